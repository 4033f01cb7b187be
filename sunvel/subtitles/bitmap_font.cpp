// A subtitle bitmap font read from its resource: the code behind bitmap_font.h.
#include "sunvel/subtitles/bitmap_font.h"

#include <cstring>
#include <string>

#include "common/base/byte_reader.h"
#include "sunvel/subtitles/font_resources.h"

namespace kelvra::sunvel::subtitles {

namespace {

// The first four bytes of every font resource: "1." followed by two zero bytes.
constexpr std::uint8_t kFormatMark[4] = {'1', '.', 0, 0};
// Mark, slot count, glyph height and a reserved word, four bytes each.
constexpr std::size_t kHeaderSize = 16;
constexpr std::uint32_t kMaxHeight = 255;

Error badFont(const std::string& what) { return makeError("subtitle font resource: " + what); }

}  // namespace

Result<BitmapFont> BitmapFont::parse(std::span<const std::uint8_t> resource) {
    ByteReader reader(resource);
    auto mark = reader.readBytes(4);
    if (!mark || std::memcmp(mark->data(), kFormatMark, 4) != 0) return badFont("missing format mark \"1.\"");
    auto slots = reader.readUint32LE();
    auto height = reader.readUint32LE();
    auto reserved = reader.readUint32LE();
    if (!slots || !height || !reserved) return badFont("header cut short");
    // At least 256 slots are needed. Only the first 256 offsets are read, so any extra slots are
    // ignored.
    if (*slots < kFontCodes) return badFont("only " + std::to_string(*slots) + " glyph slots");
    if (*height == 0 || *height > kMaxHeight) return badFont("glyph height " + std::to_string(*height));
    // The whole slot table must fit: 256 slots need 16 + 1024 = 1040 bytes. The product is taken
    // in 64 bits so a huge slot count cannot wrap.
    if (resource.size() < kHeaderSize + std::uint64_t{*slots} * 4) return badFont("slot table cut short");
    BitmapFont font;
    font.m_slots = *slots;
    font.m_height = static_cast<int>(*height);
    for (std::size_t code = 0; code < kFontCodes; ++code) {
        std::uint32_t offset = loadUint32LE(resource.data() + kHeaderSize + 4 * code);
        // Offsets count from the start of the resource, so each glyph gets a fresh reader over the
        // whole resource.
        ByteReader glyph(resource);
        if (!glyph.seek(offset)) return badFont("slot " + std::to_string(code) + " points outside the resource");
        auto width = glyph.readUint32LE();
        if (!width || *width > 255) return badFont("slot " + std::to_string(code) + " has a bad width");
        // A glyph 7 wide in a 12-high font needs 84 pixel bytes after its width word.
        auto pixels = glyph.readBytes(std::size_t{*width} * *height);
        if (!pixels) return badFont("slot " + std::to_string(code) + " pixels cut short");
        font.m_widths[code] = static_cast<std::uint8_t>(*width);
        // A zero-width slot keeps a null pointer, which is what glyphPixels reports for an empty
        // slot.
        font.m_pixels[code] = *width == 0 ? nullptr : pixels->data();
    }
    return font;
}

std::span<const std::uint8_t> findFontResource(std::uint32_t type, int id) {
    if (type != kFontResourceType) return {};
    if (id == kSmallFontId) return smallFontResource();
    if (id == kLargeFontId) return largeFontResource();
    return {};
}

Result<SubtitleFonts> loadFonts() {
    // The large font is parsed first, and the first error is returned without parsing the other
    // font.
    auto large = BitmapFont::parse(findFontResource(kFontResourceType, kLargeFontId));
    if (!large) return large.error();
    auto small = BitmapFont::parse(findFontResource(kFontResourceType, kSmallFontId));
    if (!small) return small.error();
    return SubtitleFonts{*small, *large};
}

}  // namespace kelvra::sunvel::subtitles
