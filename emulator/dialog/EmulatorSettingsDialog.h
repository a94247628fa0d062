#pragma once
// The settings dialog of the simulated register, opened by its ShowProperties.

// Makes ShowProperties of every simulated register open the settings dialog. Called once at program
// start; the Qt-free core only keeps the hook.
void InstallEmulatorSettingsDialog();
