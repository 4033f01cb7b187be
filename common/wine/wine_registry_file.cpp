// Reading and writing Wine's registry files (see wine_registry_file.h).
#include "common/wine/wine_registry_file.h"

#include <cstdio>
#include <ctime>

#include "common/registry/unicode_text.h"
#include "common/text/hex_digits.h"

namespace kelvra::wine {

using text::hexDigit;
using text::parseHexNumber;

namespace {

// These are the Windows registry type numbers REG_SZ, REG_BINARY and REG_DWORD. The writer also
// treats types 2 and 7 as text.
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
// Single-letter escapes by control code, as Wine writes them.
constexpr std::string_view kEscapes = ".......abtnvfr.............e....";

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// Appends one UTF-16 code unit, low byte first. The escapes read at most four hex or three octal
// digits, so a unit never exceeds 16 bits.
void putUnit(std::vector<std::uint8_t>& out, std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
}

// Wine's escaped text up to the unescaped end character, as UTF-16LE;
// pos ends after the end character. Nothing when the end never comes.
std::optional<std::vector<std::uint8_t>> parseEscaped(std::string_view text, std::size_t& pos, char end) {
    std::vector<std::uint8_t> out;
    while (pos < text.size() && text[pos] != end) {
        char c = text[pos];
        if (c == '\\') {
            // A backslash as the last character of the text fails the parse.
            if (++pos >= text.size()) return std::nullopt;
            char e = text[pos];
            std::size_t letter = std::string_view("abtnvfre").find(e);
            if (letter != std::string_view::npos) {
                // Letters map by position, so "\n" (index 3) gives 10 and "\e" (index 7) gives 27.
                constexpr std::uint32_t kCodes[] = {7, 8, 9, 10, 11, 12, 13, 27};
                putUnit(out, kCodes[letter]);
                ++pos;
            } else if (e == 'x' && pos + 1 < text.size() && hexDigit(text[pos + 1]) >= 0) {
                std::uint32_t unit = 0;
                ++pos;
                for (int i = 0; i < 4 && pos < text.size() && hexDigit(text[pos]) >= 0; ++i, ++pos)
                    unit = unit * 16 + static_cast<std::uint32_t>(hexDigit(text[pos]));
                putUnit(out, unit);
            } else if (isOctal(e)) {
                std::uint32_t unit = 0;
                // This takes up to three octal digits, so "\033" gives 27. A lone "\0" gives 0,
                // and a following non-octal character is read normally.
                for (int i = 0; i < 3 && pos < text.size() && isOctal(text[pos]); ++i, ++pos)
                    unit = unit * 8 + static_cast<std::uint32_t>(text[pos] - '0');
                putUnit(out, unit);
            } else {
                // Any other escaped character stands for itself, which covers "\\" and "\"".
                putUnit(out, static_cast<unsigned char>(e));
                ++pos;
            }
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) {
            putUnit(out, static_cast<unsigned char>(c));
            ++pos;
            continue;
        }
        // Other bytes are decoded as one UTF-8 sequence and re-encoded, so a character above
        // U+FFFF becomes a surrogate pair. Invalid UTF-8 fails the whole parse.
        auto point = registry::decodeUtf8(text, pos);
        if (!point) return std::nullopt;
        std::string one;
        registry::appendUtf8(one, *point);
        auto units = registry::utf8ToUtf16le(one);
        out.insert(out.end(), units->begin(), units->end());
    }
    // Running out of text before the end character fails; otherwise pos steps past it.
    if (pos >= text.size()) return std::nullopt;
    ++pos;
    return out;
}

// Units to UTF-8 for names and paths; lone surrogates become U+FFFD.
std::string unitsToUtf8(const std::vector<std::uint8_t>& units) {
    // Valid UTF-16 converts directly. The fallback goes unit by unit, replaces every surrogate
    // unit with U+FFFD and drops an odd trailing byte.
    if (auto text = registry::utf16leToUtf8(units)) return *text;
    std::string out;
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        char32_t c = static_cast<char32_t>(units[i] | (units[i + 1] << 8));
        registry::appendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    return out;
}

// Reads two-digit hex bytes separated by any run of spaces, commas or tabs. "de,ad, be" gives
// {0xde, 0xad, 0xbe}, while "d e" fails. An empty list gives no bytes.
std::optional<std::vector<std::uint8_t>> parseHexList(std::string_view list) {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && (list[pos] == ' ' || list[pos] == ',' || list[pos] == '\t')) ++pos;
        if (pos >= list.size()) break;
        if (pos + 1 >= list.size() || hexDigit(list[pos]) < 0 || hexDigit(list[pos + 1]) < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hexDigit(list[pos]) * 16 + hexDigit(list[pos + 1])));
        pos += 2;
    }
    return bytes;
}

// The data after "=": "text", str(n):"text", dword:x, hex:.., hex(n):..
std::optional<WineValue> parseData(std::string_view data) {
    WineValue value;
    std::size_t pos = 0;
    value.type = kRegSz;
    if (data.substr(0, 4) == "str(") {
        std::size_t close = data.find("):");
        // The number in str(n) is hex, so "str(2):" gives type 2.
        auto type = close == std::string_view::npos ? std::nullopt : parseHexNumber(data.substr(4, close - 4));
        if (!type) return std::nullopt;
        value.type = *type;
        pos = close + 2;
    }
    if (pos < data.size() && data[pos] == '"') {
        ++pos;
        auto units = parseEscaped(data, pos, '"');
        if (!units) return std::nullopt;
        value.data = std::move(*units);
        // A terminating NUL unit is added here, and escapeUnits drops it again when writing.
        putUnit(value.data, 0);
        return value;
    }
    // After "str(n):" only a quoted string may follow.
    if (pos != 0) return std::nullopt;
    if (data.substr(0, 6) == "dword:") {
        auto number = parseHexNumber(data.substr(6));
        if (!number) return std::nullopt;
        value.type = kRegDword;
        // Stored little-endian: "dword:00000010" gives the bytes 10 00 00 00.
        for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<std::uint8_t>(*number >> (8 * i)));
        return value;
    }
    std::string_view list;
    if (data.substr(0, 4) == "hex:") {
        value.type = kRegBinary;
        list = data.substr(4);
    } else if (data.substr(0, 4) == "hex(") {
        std::size_t close = data.find("):");
        auto type = close == std::string_view::npos ? std::nullopt : parseHexNumber(data.substr(4, close - 4));
        if (!type) return std::nullopt;
        value.type = *type;
        // The type n and the raw bytes are kept as they are, whatever n is.
        list = data.substr(close + 2);
    } else {
        return std::nullopt;
    }
    auto bytes = parseHexList(list);
    if (!bytes) return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

std::optional<WineValue> parseValueLine(std::string_view line) {
    std::string name;
    std::size_t pos = 0;
    // '@' marks the default value, which is stored with an empty name. Any other line starts with
    // a quote, and its name runs to the next unescaped quote.
    if (line.front() == '@') {
        pos = 1;
    } else {
        pos = 1;
        auto units = parseEscaped(line, pos, '"');
        if (!units) return std::nullopt;
        name = unitsToUtf8(*units);
    }
    // The name must be followed directly by '=', with no spaces between.
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    auto value = parseData(line.substr(pos + 1));
    if (!value) return std::nullopt;
    value->name = std::move(name);
    return value;
}

// A cursor over the text's lines. m_line counts the lines returned by next, so after each call it
// holds that line's 1-based number.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    std::size_t position() const { return m_pos; }
    int lineNumber() const { return m_line; }
    std::string_view next() {
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos) end = m_text.size();
        std::string_view line = m_text.substr(m_pos, end - m_pos);
        // After a last line with no newline, m_pos ends one past the text's size. atEnd still
        // holds there, and callers clamp with std::min.
        m_pos = end + 1;
        ++m_line;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    std::string_view peek() const {
        std::size_t end = m_text.find('\n', m_pos);
        return m_text.substr(m_pos, (end == std::string_view::npos ? m_text.size() : end) - m_pos);
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 0;
};

Error lineError(int line, const std::string& what) {
    return makeError("Wine registry line " + std::to_string(line) + ": " + what);
}

Result<WineKey> parseKeyLine(std::string_view line, int number) {
    std::size_t pos = 1;
    auto units = parseEscaped(line, pos, ']');
    if (!units) return lineError(number, "a key line without its closing ']'");
    WineKey key;
    key.path = unitsToUtf8(*units);
    // Everything after the closing ']' and its leading spaces is kept as the stamp, unparsed.
    // changed=false lets the writer reuse the raw text.
    std::string_view stamp = line.substr(pos);
    while (!stamp.empty() && stamp.front() == ' ') stamp.remove_prefix(1);
    key.stamp = std::string(stamp);
    key.changed = false;
    return key;
}

// The escaped form of UTF-16 text as Wine writes it; for value data the
// closing NUL is left out (reading adds it back), names keep every unit.
std::string escapeUnits(const std::vector<std::uint8_t>& data, std::string_view special, bool isData) {
    std::vector<std::uint32_t> units;
    // Bytes are paired into little-endian units, and an odd trailing byte is ignored.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) units.push_back(data[i] | (data[i + 1] << 8));
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        bool hasNext = i + 1 < units.size();
        char buffer[16];
        if (c > 127) {
            // When the next unit is a hex digit character, the four-digit form stops a reader from
            // taking that digit as well, so é followed by 'a' becomes "\x00e9a".
            bool hexNext = hasNext && units[i + 1] < 128 && hexDigit(static_cast<char>(units[i + 1])) >= 0;
            std::snprintf(buffer, sizeof buffer, hexNext ? "\\x%04x" : "\\x%x", c);
            out += buffer;
        } else if (c < 32) {
            // Only the data's final NUL is dropped. NULs inside, as in multi-strings, are written
            // as escapes.
            if (c == 0 && !hasNext && isData) continue;
            if (kEscapes[c] != '.') {
                out += '\\';
                out += kEscapes[c];
            } else {
                // The octal form is padded to three digits when an octal digit follows, so unit 1
                // before '5' becomes "\0015".
                bool octalNext = hasNext && units[i + 1] >= '0' && units[i + 1] <= '7';
                std::snprintf(buffer, sizeof buffer, octalNext ? "\\%03o" : "\\%o", c);
                out += buffer;
            }
        } else {
            // A backslash and the caller's special characters get a backslash: '"' in names and
            // data, '[' and ']' in key paths.
            if (c == '\\' || special.find(static_cast<char>(c)) != std::string_view::npos) out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string escapeName(std::string_view utf8, std::string_view special) {
    auto units = registry::utf8ToUtf16le(utf8);
    // Text that is not valid UTF-8 is written as an empty escaped string.
    return escapeUnits(units ? *units : std::vector<std::uint8_t>(), special, false);
}

bool isProperText(const WineValue& value) {
    const auto& d = value.data;
    bool textType = value.type == 1 || value.type == 2 || value.type == 7;
    // Quoted text is used only for types 1, 2 and 7 (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) with an
    // even length ending in a NUL unit. Anything else, such as a REG_SZ without its terminator,
    // falls through to hex(n) so every byte survives.
    return textType && d.size() >= 2 && d.size() % 2 == 0 && d[d.size() - 2] == 0 && d[d.size() - 1] == 0;
}

std::string valueLine(const WineValue& value) {
    // Appended, not joined with operator+, which GCC 12 misreports here.
    std::string line = value.name.empty() ? "@=" : std::string("\"").append(escapeName(value.name, "\"")).append("\"=");
    char buffer[32];
    if (isProperText(value)) {
        // REG_SZ is written as bare quoted text, while type 2, for example, gets "str(2):" in
        // front.
        if (value.type != kRegSz) {
            std::snprintf(buffer, sizeof buffer, "str(%x):", value.type);
            line += buffer;
        }
        return line + "\"" + escapeUnits(value.data, "\"", true) + "\"\n";
    }
    // A DWORD is written as "dword:" only with exactly four bytes. Otherwise it becomes "hex(4):".
    if (value.type == kRegDword && value.data.size() == 4) {
        std::uint32_t n = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                          static_cast<std::uint32_t>(value.data[3]) << 24;
        std::snprintf(buffer, sizeof buffer, "dword:%08x\n", n);
        return line + buffer;
    }
    if (value.type == kRegBinary) {
        line += "hex:";
    } else {
        std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
        line += buffer;
    }
    // count tracks the width of the current output line. When a comma pushes it past 76, the line
    // continues after a backslash with a two-space indent, which the parser strips when joining.
    std::size_t count = line.size();
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02x", value.data[i]);
        line += buffer;
        count += 2;
        if (i + 1 < value.data.size()) {
            line += ',';
            if (++count > 76) {
                line += "\\\n  ";
                count = 2;
            }
        }
    }
    return line + "\n";
}

}  // namespace

Result<WineRegistryFile> parseWineRegistry(std::string_view text) {
    WineRegistryFile file;
    LineReader reader(text);
    // Every line before the first one starting with '[' becomes the header, copied byte for byte
    // with its line endings.
    while (!reader.atEnd() && (reader.peek().empty() || reader.peek().front() != '[')) {
        std::size_t start = reader.position();
        reader.next();
        file.header.append(text.substr(start, std::min(reader.position(), text.size()) - start));
    }
    while (!reader.atEnd()) {
        std::size_t start = reader.position();
        std::string_view line = reader.next();
        // Blank lines between sections are skipped.
        if (line.empty()) continue;
        if (line.front() != '[') return lineError(reader.lineNumber(), "a key line expected");
        auto key = parseKeyLine(line, reader.lineNumber());
        if (!key) return key.error();
        // A section's body runs until a blank line, the next '[' line or the end of the text.
        while (!reader.atEnd() && !reader.peek().empty() && reader.peek().front() != '[') {
            std::string logical(reader.next());
            int number = reader.lineNumber();
            // A trailing backslash joins the next line, with its leading blanks removed. Comment
            // lines starting with '#' never continue.
            while (!logical.empty() && logical.back() == '\\' && logical.front() != '#' && !reader.atEnd()) {
                logical.pop_back();
                std::string_view more = reader.next();
                while (!more.empty() && (more.front() == ' ' || more.front() == '\t')) more.remove_prefix(1);
                logical += more;
            }
            if (logical.empty()) break;  // a line of only "\r" ends the section like an empty one
            if (logical.front() == '#') {
                key->meta.push_back(logical);
            } else if (logical.front() == '"' || logical.front() == '@') {
                auto value = parseValueLine(logical);
                if (!value) return lineError(number, "a value line Wine would not write: '" + logical + "'");
                key->values.push_back(std::move(*value));
            } else {
                return lineError(number, "unexpected text '" + logical + "'");
            }
        }
        // raw covers the key line through the last body line, but not the blank line that ended
        // it. The writer adds that separator back itself.
        key->raw = std::string(text.substr(start, std::min(reader.position(), text.size()) - start));
        if (key->raw.back() != '\n') key->raw += '\n';
        file.keys.push_back(std::move(*key));
    }
    return file;
}

std::string writeWineRegistry(const WineRegistryFile& file) {
    std::string out = file.header;
    for (const WineKey& key : file.keys) {
        // A newline goes before every key except the first, which restores the blank line between
        // sections.
        if (&key != &file.keys.front()) out += '\n';
        // A key built in code starts with changed=true, so only sections read from a file and left
        // unchanged are copied verbatim.
        if (!key.changed && !key.raw.empty()) {
            out += key.raw;
            continue;
        }
        // A rebuilt section writes the key line, then the meta lines in their stored order, then
        // each value.
        out.append("[").append(escapeName(key.path, "[]")).append("] ").append(key.stamp).append("\n");
        for (const std::string& meta : key.meta) out += meta + "\n";
        for (const WineValue& value : key.values) out += valueLine(value);
    }
    return out;
}

void stampNow(WineKey& key) {
    std::time_t now = std::time(nullptr);
    // The stamp holds Unix seconds, and #time holds the same moment as FILETIME ticks in hex.
    key.stamp = std::to_string(static_cast<long long>(now));
    // FILETIME: 100 ns ticks since 1601.
    unsigned long long ticks = (static_cast<unsigned long long>(now) + 11644473600ULL) * 10000000ULL;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "#time=%llx", ticks);
    std::vector<std::string> meta{buffer};
    // The new #time line goes first and replaces every earlier #time line, while other meta lines
    // keep their order. The function does not touch changed.
    for (const std::string& line : key.meta)
        if (line.rfind("#time=", 0) != 0) meta.push_back(line);
    key.meta = std::move(meta);
}

}  // namespace kelvra::wine
