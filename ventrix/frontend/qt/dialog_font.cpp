// The dialog font from /usr/share/wine/fonts.
#include "ventrix/frontend/qt/dialog_font.h"

#include <optional>

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QString>

#include "ventrix/frontend/windows/layout.h"

namespace kelvra::ventrix::frontend::qt {
namespace {

constexpr const char* kFontFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";
constexpr const char* kFamily = "MS Sans Serif";
constexpr std::int32_t kPointSize = 8;

std::uint32_t bigEndian32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void putBigEndian32(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// Where the embedded bitmap location table starts and how many strikes it
// lists; nothing when the file has none or is malformed.
struct StrikeTable {
    qsizetype offset = 0;
    std::uint32_t count = 0;
};
constexpr qsizetype kStrikeRecord = 48;
constexpr qsizetype kStrikesStart = 8;

std::optional<StrikeTable> findStrikes(const QByteArray& font) {
    if (font.size() < 12) return std::nullopt;
    const std::uint32_t tables = static_cast<std::uint32_t>(static_cast<unsigned char>(font[4]) << 8) |
                                 static_cast<unsigned char>(font[5]);
    for (std::uint32_t i = 0; i < tables; ++i) {
        const qsizetype entry = 12 + 16 * static_cast<qsizetype>(i);
        if (entry + 16 > font.size()) return std::nullopt;
        if (font.mid(entry, 4) != "EBLC") continue;
        const qsizetype offset = bigEndian32(font, entry + 8);
        const qsizetype length = bigEndian32(font, entry + 12);
        if (offset < 0 || length < kStrikesStart || offset + length > font.size()) return std::nullopt;
        const std::uint32_t count = bigEndian32(font, offset + 4);
        if (kStrikesStart + kStrikeRecord * static_cast<qsizetype>(count) > length) return std::nullopt;
        return StrikeTable{offset, count};
    }
    return std::nullopt;
}

// Qt registers a bitmap font at the size of its first strike only, so each
// further strike is registered as a copy of the file that lists that strike
// alone (the records point into the shared bitmap data by absolute offsets,
// so they stay valid). The family then offers every strike and a pixel size
// picks the nearest.
void addOtherStrikes(const QByteArray& font) {
    const std::optional<StrikeTable> strikes = findStrikes(font);
    if (!strikes) return;
    for (std::uint32_t k = 1; k < strikes->count; ++k) {
        QByteArray single = font;
        const qsizetype first = strikes->offset + kStrikesStart;
        single.replace(first, kStrikeRecord, font.mid(first + kStrikeRecord * static_cast<qsizetype>(k), kStrikeRecord));
        putBigEndian32(single, strikes->offset + 4, 1);
        QFontDatabase::addApplicationFontFromData(single);
    }
}

}  // namespace

bool loadDialogFont() {
    static const bool loaded = [] {
        QFile file(QString::fromLatin1(kFontFile));
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QByteArray font = file.readAll();
        if (QFontDatabase::addApplicationFontFromData(font) < 0) return false;
        addOtherStrikes(font);
        return true;
    }();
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

}  // namespace kelvra::ventrix::frontend::qt
