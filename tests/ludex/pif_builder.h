// Writes program information files for the tests, with the field offsets
// spelled out here independently of the reader's own constants.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvra::ludex::test {

struct PifFields {
    std::string title = "VORNAK";
    std::string program = "C:\\VORNAK\\VORNAK.EXE";
    std::string folder = "C:\\VORNAK";
    std::string parameters;
};

inline void putField(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& text) {
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A basic section, followed by filler standing for the sections later versions add.
inline std::vector<std::uint8_t> makePif(const PifFields& fields, std::size_t size = 0x187) {
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(size, 0x171), 0);
    std::string title = fields.title;
    title.resize(30, ' ');
    putField(bytes, 0x02, title);
    bytes[0x20] = 0x80;  // memory fields, as real files have them
    bytes[0x21] = 0x02;
    putField(bytes, 0x24, fields.program);
    bytes[0x63] = 0x10;  // flags right after the program's field
    bytes[0x64] = 'C';
    putField(bytes, 0x65, fields.folder);
    putField(bytes, 0xA5, fields.parameters);
    bytes[0xE5] = 0x7F;  // screen mode right after the parameters
    for (std::size_t i = 0x171; i < bytes.size(); ++i) bytes[i] = 0xA5;  // later sections: not read
    bytes.resize(size);
    return bytes;
}

}  // namespace kelvra::ludex::test
