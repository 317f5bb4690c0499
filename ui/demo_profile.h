// A profile to try the program with: "Demo", four channels on COM1, each
// with a charge, rest, discharge, rest, repeat program.
#pragma once

// Writes the profile with `dataPath` as its data folder when the store holds
// no profile yet; true when the store has profiles afterwards. The channel
// table and the profile settings are left as they were.
bool SeedDemoProfile(const char* dataPath);
