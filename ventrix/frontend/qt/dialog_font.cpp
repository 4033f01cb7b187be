// The dialog font from /usr/share/wine/fonts.
#include "ventrix/frontend/qt/dialog_font.h"

#include <QFontDatabase>
#include <QString>

#include "ventrix/frontend/windows/layout.h"

namespace ventrix::qt {
namespace {

constexpr const char* kFontFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";
constexpr const char* kFamily = "MS Sans Serif";
constexpr std::int32_t kPointSize = 8;

}  // namespace

bool loadDialogFont() {
    static const bool loaded = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile)) >= 0;
    return loaded;
}

std::int32_t dialogFontPixels(std::int32_t pixelsPerInch) {
    return windows::mulDiv(kPointSize, pixelsPerInch, 72);
}

QFont dialogFontOfHeight(std::int32_t height) {
    // The font's strikes are sized by cell (13, 16, 20 pixels); a 13-pixel
    // cell holds 11-pixel characters, so character heights scale by 13 / 11.
    const std::int32_t cell = height < 0 ? windows::mulDiv(-height, 13, 11) : height;
    QFont font(QString::fromLatin1(kFamily));
    font.setPixelSize(cell > 0 ? cell : 1);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont dialogFont() { return dialogFontOfHeight(-dialogFontPixels(96)); }

}  // namespace ventrix::qt
