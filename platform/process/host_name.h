// The computer's own name, for what names a station when nothing else does.
#pragma once

#include <string>

// The host's name; "localhost" when the system gives none.
std::string HostName();
