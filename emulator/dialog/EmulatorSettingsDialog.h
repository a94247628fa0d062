#pragma once
// The settings dialog of the simulated register, opened by its ShowProperties: fiscal drive support, the
// register's clock, opening a shift, replacing the fiscal drive with a drive of a chosen model, the OFD's
// replies and its silence, a fault to simulate and the factory reset. Every change is made on the device
// at once, like a switch on a real one, and a refusal is shown as a warning.

#include <QDialog>

#include <memory>

#include "emulator/DeviceState.h"

class EmulatorSettings;
struct Outcome;

namespace Ui {
class EmulatorSettingsDialog;
}

class EmulatorSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit EmulatorSettingsDialog(EmulatorSettings& settings, QWidget* parent = nullptr);
    ~EmulatorSettingsDialog() override;

    void chkFNSupportedClick(bool checked);
    void btnSetRegisterTimeClick();
    void btnComputerTimeClick();
    void btnOpenShiftClick();
    void btnReplaceFNClick();
    void btnDeliverToOFDClick();
    void btnSetOFDSilentDaysClick();
    void chkOFDSilentClick(bool checked);
    void cbFaultChange(int index);
    void btnFactoryResetClick();

private:
    // Shows what the device holds now; the controls never run their handlers while being filled.
    void Refresh();
    void FitHeight();
    // The tallest the dialog may be for its window to stay inside the screen less a taskbar.
    int HighestFitting() const;
    // The model chosen for the next drive, which a replacement and the factory reset install.
    FNModel ChosenModel() const;
    // A refusal is shown to the engineer; the controls then show the device as it stayed.
    void ShowOutcome(const Outcome& outcome);

    std::unique_ptr<Ui::EmulatorSettingsDialog> ui;
    EmulatorSettings& FSettings;
};

// Makes ShowProperties of every simulated register open this dialog, and a damaged state file show a
// message box at the register's first use. Called once at program start; the Qt-free core only keeps
// the hooks.
void InstallEmulatorSettingsDialog();
