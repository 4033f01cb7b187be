// The message box of Ludex's framework: the code behind message_box.h.
#include "ludex/message_box.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>

namespace kelvra::ludex {

namespace {
constexpr const char* kDialogFontFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";
constexpr int kDialogFontPoints = 8;
}  // namespace

void showMessageBox(const QString& caption, const QString& text) {
    // An OK-only box without an icon of its own gets the exclamation mark.
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void useDialogFont() {
    int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kDialogFontFile));
    if (id < 0) return;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return;
    QApplication::setFont(QFont(families.front(), kDialogFontPoints));
}

}  // namespace kelvra::ludex
