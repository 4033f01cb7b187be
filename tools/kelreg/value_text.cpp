// Registry values as kelreg shows and takes them on the command line (see value_text.h).
#include "tools/kelreg/value_text.h"

#include <cstdio>
#include <cstdlib>

#include "common/base/byte_reader.h"
#include "common/registry/key_path.h"
#include "common/text/hex_digits.h"

namespace kelvra::tools::kelreg {

using namespace kelvra::registry;
using text::hexDigit;

namespace {

// Reads decimal, or hex after a 0x/0X prefix, and rejects empty text and any character that is not
// a digit of the base. After each digit it rejects values above 0xFFFFFFFF, so the 64-bit
// accumulator never overflows. For example, "0x1F" gives 31 and "4294967296" gives nullopt.
std::optional<std::uint64_t> parseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return value;
}

// 'text', built without the operator+ that GCC 12 misreports.
std::string quoted(std::string_view text) { return std::string("'").append(text).append("'"); }

}  // namespace

// Names the five known types; any other type shows as "type " followed by its number.
std::string typeName(std::uint32_t type) {
    switch (type) {
        case REG_NONE: return "REG_NONE";
        case REG_SZ: return "REG_SZ";
        case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
        case REG_BINARY: return "REG_BINARY";
        case REG_DWORD: return "REG_DWORD";
        default: return "type " + std::to_string(type);
    }
}

// A REG_SZ ending in NUL prints its text without the NUL. A 4-byte REG_DWORD prints as hex and
// decimal, e.g. bytes 2a 00 00 00 give "0x0000002a (42)". Everything else, including strings
// without a NUL and dwords of another size, prints as space-separated hex pairs, and empty data
// prints nothing.
std::string formatData(const ValueData& value) {
    const auto& bytes = value.bytes;
    if (value.type == REG_SZ && !bytes.empty() && bytes.back() == 0)
        return std::string(bytes.begin(), bytes.end() - 1);
    if (value.type == REG_DWORD && bytes.size() == 4) {
        std::uint32_t number = loadUint32LE(bytes.data());
        char text[40];
        std::snprintf(text, sizeof text, "0x%08x (%u)", number, number);
        return text;
    }
    std::string out;
    for (std::uint8_t b : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, out.empty() ? "%02x" : " %02x", b);
        out += pair;
    }
    return out;
}

// Names are compared after foldName and tried before numbers; the number fallback reads the
// unfolded text and accepts at most 32 bits.
std::optional<std::uint32_t> parseTypeName(std::string_view text) {
    std::string folded = foldName(text);
    if (folded == "REG_SZ") return REG_SZ;
    if (folded == "REG_DWORD") return REG_DWORD;
    if (folded == "REG_BINARY") return REG_BINARY;
    if (folded == "REG_EXPAND_SZ") return REG_EXPAND_SZ;
    if (folded == "REG_NONE") return REG_NONE;
    if (auto number = parseNumber(text)) return static_cast<std::uint32_t>(*number);
    return std::nullopt;
}

// String types store the text plus a NUL, so "" becomes one zero byte. REG_DWORD stores the number
// little-endian in 4 bytes. Every other type, REG_BINARY or a numbered one, reads hex digit pairs
// and skips commas and spaces anywhere, so "0 1,f f" also gives 01 ff.
Result<ValueData> parseData(std::uint32_t type, std::string_view text) {
    ValueData value{type, {}};
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        value.bytes.assign(text.begin(), text.end());
        value.bytes.push_back(0);
        return value;
    }
    if (type == REG_DWORD) {
        auto number = parseNumber(text);
        if (!number) return makeError(quoted(text) + " is not a 32-bit number (decimal or 0x hex)");
        value.bytes.resize(4);
        storeUint32LE(value.bytes.data(), static_cast<std::uint32_t>(*number));
        return value;
    }
    // high holds a first nibble waiting for its partner, and -1 means none is pending; a nibble
    // still pending after the loop means an odd digit count.
    int high = -1;
    for (char c : text) {
        if (c == ',' || c == ' ') continue;
        int digit = hexDigit(c);
        if (digit < 0) return makeError(quoted(text) + " is not a list of hex bytes");
        if (high < 0) {
            high = digit;
        } else {
            value.bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) return makeError(quoted(text) + " has an odd number of hex digits");
    return value;
}

}  // namespace kelvra::tools::kelreg
