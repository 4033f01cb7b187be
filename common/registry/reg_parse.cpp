// The .reg text parser (see reg_parse.h).
#include "common/registry/reg_parse.h"

#include <optional>

#include "common/registry/reg_encoding.h"
#include "common/text/hex_digits.h"

namespace kelvra::registry {

using text::parseHexNumber;

namespace {

// Strips spaces and tabs from both ends, and CR only from the end, so CRLF lines lose their CR.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// parse checks the header line, then sends each logical line to parseKey or parseValue, which
// append to m_changes in file order. m_inKey says whether the last section opened a key.
// m_version5, set from the header, changes how quoted escapes and hex text data are read.
class Parser {
public:
    explicit Parser(std::string_view utf8) : m_text(utf8) {}
    Result<std::vector<RegChange>> parse();

private:
    // The next logical line (continuations joined), or nothing at the end.
    std::optional<std::string> nextLine();
    Error error(const std::string& what) const { return makeError("line " + std::to_string(m_line) + ": " + what); }
    Status parseKey(std::string_view line);
    Status parseValue(std::string_view line);
    Result<std::string> parseQuoted(std::string_view& rest) const;
    Result<ValueData> parseData(std::string_view data) const;
    Result<std::vector<std::uint8_t>> parseHexBytes(std::string_view list) const;

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 0;      // first physical line of the current logical line
    int m_physical = 0;  // physical lines consumed
    bool m_inKey = false;
    std::vector<RegChange> m_changes;
    bool m_version5 = false;  // "Windows Registry Editor Version 5.00": text data in UTF-16
};

std::optional<std::string> Parser::nextLine() {
    if (m_pos >= m_text.size()) return std::nullopt;
    std::string joined;
    m_line = m_physical + 1;
    while (m_pos < m_text.size()) {
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos) end = m_text.size();
        std::string_view piece = trim(m_text.substr(m_pos, end - m_pos));
        m_pos = end + 1;
        ++m_physical;
        // Only value lines continue: hex data split over lines ends each part with "\".
        bool continues = !piece.empty() && piece.back() == '\\' && (joined.empty() ? (piece.front() == '"' || piece.front() == '@') : true);
        if (!continues) {
            joined += piece;
            break;
        }
        piece.remove_suffix(1);
        joined += piece;
    }
    return joined;
}

Result<std::vector<RegChange>> Parser::parse() {
    std::optional<std::string> line;
    // Blank lines before the header are skipped; the first non-blank line must be the header.
    while ((line = nextLine()) && line->empty()) {
    }
    if (line && *line == kRegedit5Header) m_version5 = true;
    if (!line || (*line != kRegedit4Header && !m_version5))
        return error("not a registry file: the first line must be \"REGEDIT4\" or \"" +
                     std::string(kRegedit5Header) + "\"");
    while ((line = nextLine())) {
        std::string_view text = *line;
        // Lines starting with ';' are comments.
        if (text.empty() || text.front() == ';') continue;
        Status parsed = text.front() == '['                        ? parseKey(text)
                        : (text.front() == '"' || text.front() == '@') ? parseValue(text)
                                                                     : Status(error("unexpected text '" + std::string(text) + "'"));
        if (!parsed) return parsed.error();
    }
    return std::move(m_changes);
}

// A leading '-' makes a deletion. The path must name a known root, split into valid names and keep
// the key limits, and a root itself cannot be deleted. After a deletion m_inKey is false, so value
// lines fail until the next [key].
Status Parser::parseKey(std::string_view line) {
    if (line.back() != ']') return error("a key line must end with ']'");
    std::string_view path = line.substr(1, line.size() - 2);
    RegChange change;
    change.line = m_line;
    change.kind = RegChange::Kind::kOpenKey;
    if (!path.empty() && path.front() == '-') {
        change.kind = RegChange::Kind::kDeleteKey;
        path.remove_prefix(1);
    }
    auto full = parseFullKeyPath(path);
    if (!full) return error("unknown root key in '" + std::string(path) + "'");
    const auto names = splitKeyPath(full->subKey);
    if (!names) return error("bad key path '" + std::string(path) + "'");
    if (change.kind == RegChange::Kind::kDeleteKey && names->empty())
        return error(std::string("'").append(path).append("' is a root key, which cannot be deleted"));
    if (auto violation = keyLimitViolation(*names)) return error(*violation);
    change.key = std::move(*full);
    m_inKey = change.kind == RegChange::Kind::kOpenKey;
    m_changes.push_back(std::move(change));
    return success();
}

// A name, or @ for the default, then '=', then either '-' to delete or data to set.
Status Parser::parseValue(std::string_view line) {
    if (!m_inKey) return error("a value outside a key section");
    RegChange change;
    change.line = m_line;
    std::string_view rest = line;
    if (rest.front() == '@') {
        rest.remove_prefix(1);
    } else {
        auto name = parseQuoted(rest);
        if (!name) return name.error();
        if (nameLength(*name) > kMaxValueNameLength)
            return error("a value name may have at most " + std::to_string(kMaxValueNameLength) + " characters");
        change.name = std::move(*name);
    }
    rest = trim(rest);
    if (rest.empty() || rest.front() != '=') return error("'=' expected after the value name");
    rest = trim(rest.substr(1));
    // Only a lone '-' deletes; "-" in quotes is string data.
    if (rest == "-") {
        change.kind = RegChange::Kind::kDeleteValue;
    } else {
        auto data = parseData(rest);
        if (!data) return data.error();
        change.kind = RegChange::Kind::kSetValue;
        change.value = std::move(*data);
    }
    m_changes.push_back(std::move(change));
    return success();
}

// rest starts at the opening quote, so scanning begins at index 1. On the closing quote, rest is
// moved past it so the caller sees what follows.
Result<std::string> Parser::parseQuoted(std::string_view& rest) const {
    std::string out;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '"') {
            rest.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            // A backslash at the very end reads as NUL, which none of the checks accepts, so it is
            // an error.
            char next = i + 1 < rest.size() ? rest[i + 1] : '\0';
            // Version 5 files written by Wine also escape line breaks and NULs.
            constexpr std::string_view kVersion5Escapes = "nr0";
            bool version5Escape = m_version5 && kVersion5Escapes.find(next) != std::string_view::npos;
            if (next != '\\' && next != '"' && !version5Escape)
                return error("only \\\\ and \\\" may follow a backslash in a quoted text");
            ++i;
            // In REGEDIT4, next can only be a backslash or a quote here, so only version 5 reaches
            // the n, r and 0 cases.
            c = next == 'n' ? '\n' : next == 'r' ? '\r' : next == '0' && version5Escape ? '\0' : next;
        }
        out += c;
    }
    return error("a quoted text has no closing '\"'");
}

Result<ValueData> Parser::parseData(std::string_view data) const {
    if (data.empty()) return error("value data expected after '='");
    if (data.front() == '"') {
        auto text = parseQuoted(data);
        if (!text) return text.error();
        if (!trim(data).empty()) return error("text after the closing '\"'");
        // The stored string is the UTF-8 bytes plus one NUL, so "ab" gives 61 62 00.
        ValueData value{REG_SZ, std::vector<std::uint8_t>(text->begin(), text->end())};
        value.bytes.push_back(0);
        return value;
    }
    if (startsWith(data, "dword:")) {
        auto number = parseHexNumber(data.substr(6), 8);
        if (!number) return error("dword: needs 1 to 8 hex digits");
        ValueData value{REG_DWORD, std::vector<std::uint8_t>(4)};
        // The number is stored little-endian: dword:12345678 gives 78 56 34 12.
        for (int i = 0; i < 4; ++i) value.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*number >> (8 * i));
        return value;
    }
    std::uint32_t type = REG_BINARY;
    std::string_view list;
    if (startsWith(data, "hex:")) {
        list = data.substr(4);
    } else if (startsWith(data, "hex(")) {
        // The type is the hex between "hex(" and "):", so hex(7):00 gives type 7 and list 00.
        std::size_t close = data.find("):");
        auto number = close == std::string_view::npos ? std::nullopt : parseHexNumber(data.substr(4, close - 4), 8);
        if (!number) return error("hex(n): needs a hex type number n");
        type = *number;
        list = data.substr(close + 2);
    } else {
        return error("value data must be \"text\", dword:, hex: or hex(n):");
    }
    auto bytes = parseHexBytes(list);
    if (!bytes) return bytes.error();
    // Only version 5 text types are converted from UTF-16LE; REGEDIT4 hex data is kept as given.
    if (m_version5 && isUnicodeTextType(type)) return ValueData{type, unicodeTextDataToStore(std::move(*bytes))};
    return ValueData{type, std::move(*bytes)};
}

// Each comma-separated item must be a hex byte of at most two digits. An empty list gives no
// bytes, and "01,02," ends after 02.
Result<std::vector<std::uint8_t>> Parser::parseHexBytes(std::string_view list) const {
    std::vector<std::uint8_t> bytes;
    list = trim(list);
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view item = trim(list.substr(0, comma));
        auto byte = parseHexNumber(item, 2);
        if (!byte) return error(std::string("'").append(item).append("' is not a hex byte"));
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        if (comma == std::string_view::npos) break;
        list = trim(list.substr(comma + 1));  // a trailing comma ends the list
    }
    return bytes;
}

}  // namespace

// The encoding is decoded first. Parser keeps only a view of utf8, which lives until parse
// returns.
Result<std::vector<RegChange>> parseRegText(std::string_view text) {
    auto utf8 = decodeRegFileText(text);
    if (!utf8) return utf8.error();
    return Parser(*utf8).parse();
}

}  // namespace kelvra::registry
