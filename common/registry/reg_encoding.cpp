// The text encodings a .reg file comes in: the code behind reg_encoding.h.
#include "common/registry/reg_encoding.h"

#include "common/registry/reg_types.h"
#include "common/registry/unicode_text.h"
#include "common/text/code_page_1252.h"

namespace kelvra::registry {

namespace {
// The UTF-16LE byte-order mark; it is tested first in decodeRegFileText.
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// The REG_MULTI_SZ type code, which isUnicodeTextType needs beside REG_SZ and REG_EXPAND_SZ.
constexpr std::uint32_t kRegMultiSz = 7;
}  // namespace

// The UTF-16 mark is tried before the UTF-8 one, and with neither the bytes are converted from
// Windows-1252; in every case the mark itself is dropped from the text.
Result<std::string> decodeRegFileText(std::string_view bytes) {
    if (bytes.substr(0, kUtf16Mark.size()) == kUtf16Mark) {
        bytes.remove_prefix(kUtf16Mark.size());
        std::span<const std::uint8_t> units(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        auto text = utf16leToUtf8(units);
        if (!text) return makeError("line 1: the file starts as UTF-16 but is not valid UTF-16 text");
        return std::move(*text);
    }
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        bytes.remove_prefix(kUtf8Mark.size());
        // This loop only validates: it relies on decodeUtf8 moving pos past each character, and
        // the text is then returned unchanged.
        std::size_t pos = 0;
        while (pos < bytes.size())
            if (!decodeUtf8(bytes, pos)) return makeError("line 1: the file starts as UTF-8 but is not valid UTF-8 text");
        return std::string(bytes);
    }
    return kelvra::text::windows1252ToUtf8(bytes);
}

bool isUnicodeTextType(std::uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == kRegMultiSz; }

std::vector<std::uint8_t> unicodeTextDataToStore(std::vector<std::uint8_t> bytes) {
    auto text = utf16leToUtf8(bytes);
    // Data that is not valid UTF-16LE is kept as raw bytes rather than failing the import.
    if (!text) return bytes;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace kelvra::registry
