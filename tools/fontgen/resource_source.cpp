// Lays the glyphs out in the subtitle font resource format and writes them: the code behind
// resource_source.h.
#include "tools/fontgen/resource_source.h"

#include <cstdio>
#include <sstream>

#include "common/base/byte_writer.h"

namespace kelvra::tools::fontgen {

namespace {

constexpr std::size_t kHeaderSize = 16;

struct Layout {
    std::uint32_t emptyRecord = 0;
    std::array<std::uint32_t, 256> offsets{};
};

Layout layOut(const FontPlan& plan, const GlyphSet& glyphs) {
    Layout layout;
    std::uint32_t at = static_cast<std::uint32_t>(kHeaderSize + 4 * plan.slots);
    layout.emptyRecord = at;
    at += 4;
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        if (glyphs[code].width == 0) {
            layout.offsets[code] = layout.emptyRecord;
            continue;
        }
        layout.offsets[code] = at;
        at += 4 + static_cast<std::uint32_t>(glyphs[code].pixels.size());
    }
    return layout;
}

std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    char item[8];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(item, sizeof item, "0x%02X,", bytes[i]);
        out += item;
    }
    return out;
}

std::string describeCode(std::uint8_t code) {
    char text[32];
    if (code > 32 && code < 127 && code != '\\')
        std::snprintf(text, sizeof text, "'%c' (%u)", code, code);
    else
        std::snprintf(text, sizeof text, "code %u", code);
    return text;
}

void writeFont(std::ostringstream& out, const NamedFont& font) {
    const FontPlan& plan = *font.plan;
    const GlyphSet& glyphs = *font.glyphs;
    std::vector<std::uint8_t> bytes = buildResource(plan, glyphs);
    Layout layout = layOut(plan, glyphs);
    out << "// " << font.description << "\n";
    out << "constexpr std::uint8_t " << font.arrayName << "[] = {\n";
    out << "    // mark \"1.\", " << plan.slots << " slots, height " << plan.height << ", 0\n";
    out << "    " << hexBytes(bytes.data(), kHeaderSize) << "\n";
    out << "    // slot offsets\n";
    for (std::size_t slot = 0; slot < plan.slots; slot += 4)
        out << "    " << hexBytes(bytes.data() + kHeaderSize + 4 * slot, 4 * std::min<std::size_t>(4, plan.slots - slot))
            << "\n";
    out << "    // the record every slot without pixels points to: width 0\n";
    out << "    " << hexBytes(bytes.data() + layout.emptyRecord, 4) << "\n";
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        const Glyph& glyph = glyphs[code];
        if (glyph.width == 0) continue;
        std::size_t at = layout.offsets[code];
        out << "    // " << describeCode(static_cast<std::uint8_t>(code)) << ", width " << glyph.width << "\n";
        out << "    " << hexBytes(bytes.data() + at, 4) << "\n";
        for (int row = 0; row < plan.height; ++row) {
            const std::uint8_t* pixels = bytes.data() + at + 4 + static_cast<std::size_t>(row * glyph.width);
            std::string picture;
            for (int c = 0; c < glyph.width; ++c) picture += pixels[c] ? '#' : '.';
            out << "    " << hexBytes(pixels, static_cast<std::size_t>(glyph.width)) << "  // " << picture << "\n";
        }
    }
    out << "};\n\n";
}

}  // namespace

std::vector<std::uint8_t> buildResource(const FontPlan& plan, const GlyphSet& glyphs) {
    Layout layout = layOut(plan, glyphs);
    ByteWriter out;
    out.writeText(std::string_view("1.\0\0", 4));
    out.writeUint32LE(plan.slots);
    out.writeUint32LE(static_cast<std::uint32_t>(plan.height));
    out.writeUint32LE(0);
    for (std::uint32_t slot = 0; slot < plan.slots; ++slot)
        out.writeUint32LE(slot < 256 ? layout.offsets[slot] : layout.emptyRecord);
    out.writeUint32LE(0);
    for (const Glyph& glyph : glyphs) {
        if (glyph.width == 0) continue;
        out.writeUint32LE(static_cast<std::uint32_t>(glyph.width));
        out.writeBytes(glyph.pixels);
    }
    return std::move(out.bytes());
}

std::string writeSource(const std::string& fontFileName, const std::vector<NamedFont>& fonts) {
    std::ostringstream out;
    out << "// The subtitle fonts built into the programs: resources of type 257, id 1\n"
           "// (small, 12 pixels) and id 2 (large, 17 pixels), in the subtitle font\n"
           "// resource format. Made by tools/fontgen from "
        << fontFileName
        << "; do not edit by hand,\n"
           "// run `fontgen <font file> <this file>` instead.\n"
           "#include \"sunvel/subtitles/font_resources.h\"\n\n"
           "namespace kelvra::sunvel::subtitles {\n\nnamespace {\n\n";
    for (const NamedFont& font : fonts) writeFont(out, font);
    out << "}  // namespace\n\n";
    for (const NamedFont& font : fonts)
        out << "std::span<const std::uint8_t> " << font.functionName << "() { return " << font.arrayName << "; }\n";
    out << "\n}  // namespace kelvra::sunvel::subtitles\n";
    return out.str();
}

}  // namespace kelvra::tools::fontgen
