#pragma once
// Where the simulated register keeps its state for the user who runs the program.

#include <filesystem>

// $XDG_DATA_HOME/kktreg, else ~/.local/share/kktreg (a relative XDG_DATA_HOME is ignored, as the XDG
// base directory rules say); on Windows %LOCALAPPDATA%\kktreg. Raises EOleException when the
// environment names no such place.
std::filesystem::path DefaultDataFolder();
