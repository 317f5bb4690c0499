// What the windows' side tells the notices of, as the engine's reports and
// the operator's actions reach it: each notice one line naming the profile,
// the channel and its data file. A lost link, a file not written and runs
// waiting for a resume answer are told only once they have lasted a minute,
// and their end only when they were told.
#pragma once

#include <cstdint>
#include <string>

// A run that ended: at a Stop step, at its cycle count or by the operator.
// `how` ends "run ended ...", say "at its Stop step".
void NoticeRunEnded(int16_t channel, const std::string& how);
// A start that failed, into the file it was to write.
void NoticeStartFailed(int16_t channel, const char* fileName);
// A run the program halted on a safety limit, `reason` saying which ("Uw
// 4261 mV above the safety limit 4250 mV").
void NoticeSafetyHalt(int16_t channel, const char* reason);
// From the link sink.
void NoticeLinkChange(bool up, const char* portName);
// From the status sink: a data file failing and written again.
void NoticeStatusText(const char* message);
void NoticeResumeWaiting(const std::string& offer);
void NoticeResumeAnswered();
// From the main window's end: when a signal ends the program while channels
// run.
void NoticeSignalExit();

// Forgets every outage and its wait; at the program's start.
void ResetRunNotices();

// "channel3: data not written: why" read with `words` kDataNotWrittenWords as
// channel 3 and "why"; 0 for any other text.
int16_t DataFileChannel(const char* message, const char* words, std::string& rest);

// How long an outage lasts before it is told, in the window system's
// milliseconds.
inline constexpr unsigned kNoticeGraceMilliseconds = 60000;
