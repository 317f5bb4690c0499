// "COMn" texts: the letters "COM", all upper or all lower case, then the port
// number. The command line, the ports file and device names take the number in
// plain decimal; the bus link's port texts read it by rules of their own from
// what follows the letters.
#pragma once

inline constexpr int kHighestPortNumber = 127;

// What follows "COM" or "com" in `text`; null when the text starts otherwise
// ("Com" included).
const char* AfterPortLetters(const char* text);

// The port number of "COMn" or "comn" with n in 1..kHighestPortNumber in
// plain decimal (no leading zero, sign or blank, nothing after); 0 for any
// other text.
int ComPortNumber(const char* text);
