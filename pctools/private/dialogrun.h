// Running the PC tools' modal Qt dialogs, with a test's driver in place of a user (see pctools/dialogrun.h).
//
//     if (!bCanRunDialogs()) return -1;
//     if (ExecDialog(dialog) != QDialog::Accepted) return -1;
//
// Main thread only.
#pragma once

#include <QDialog>

#include "pctools/dialogrun.h"

// A real screen, or a driver to stand in for the user.
bool bCanRunDialogs();
// QDialog::exec, with the driver called once the dialog shows.
int ExecDialog(QDialog& dialog);
