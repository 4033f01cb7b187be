// The message box of Ludex's framework: modal, with only an OK button.
#pragma once

#include <QString>

namespace kelvra::ludex {

// Shows text under caption and waits until the user closes the box.
void showMessageBox(const QString& caption, const QString& text);

// Makes "MS Sans Serif" (from the fonts-wine package) the application font when it
// is installed, so boxes have the same metrics on every machine.
void useDialogFont();

}  // namespace kelvra::ludex
