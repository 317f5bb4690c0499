// Termination signals belong to the windows' thread, whose wait they end; a
// worker thread keeps them off so that none is handled in its place.
#pragma once

// Blocks SIGTERM, SIGHUP and SIGINT for the calling thread.
void KeepTerminationSignalsOffThisThread();
