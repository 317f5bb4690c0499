// SIGTERM and SIGINT ask the program to stop; it does so between batches,
// never inside one.
#pragma once

void CatchStopSignals();
bool StopRequested();
// Sleeps up to `milliseconds`, less when a stop is asked for meanwhile.
void WaitUnlessStopped(int milliseconds);
