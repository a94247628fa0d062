#pragma once
// A drop-down list tells assistive technology its own name, as an edit does: its accessible name, or
// else the caption of the label that is its buddy. Qt on Linux names a drop-down list by its current
// item instead, so a screen reader would say "1. Замена ФН" where the operator needs to hear what the
// list is for; the item stays its value.

// Installs the accessible interface for drop-down lists without typing. Idempotent; call it once a
// QApplication exists.
void InstallComboBoxAccessibility();
