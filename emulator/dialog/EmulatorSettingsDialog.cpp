#include "emulator/dialog/EmulatorSettingsDialog.h"

// The dialog itself follows; until then ShowProperties answers 0 without a window.
void InstallEmulatorSettingsDialog() {}
