// The windows' side of the station: starting it for the profile in use,
// commands to it, its reports shown where the single-threaded program showed
// them (the display sinks, the run tick's texts, the answers of commands),
// and its end at the exit.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "station/station.h"

// Posted to the main window from the station's thread when reports wait.
inline constexpr UINT kStationReportsMessage = WM_APP + 2;
// How long the exit waits for a station stuck in a line call.
inline constexpr DWORD kStationEndMilliseconds = 5000;

// The program runs the station on its own thread; otherwise it runs inline on
// the windows' thread, serviced by the main window's run tick.
extern bool StationOnItsOwnThread;

// Starts the station for the profile just loaded: every channel's program,
// then the profile's port. The main window's handle is set already.
void StartProfileStation(HWND mainWindow);
// Posts `command`; inline, it has run and its reports are shown on return.
void AskStation(StationCommand command);
// The channel's program as the windows hold it, for the station to run.
void SendProgramToStation(int16_t channel);
// Shows every report the station has made so far, in order.
void DeliverStationReports();
// Every current off, the port closed, the station ended (or given up after
// kStationEndMilliseconds), and its last reports shown.
void EndProfileStation();
