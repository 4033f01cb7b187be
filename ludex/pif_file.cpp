// Reading a program information file (.pif): the code behind pif_file.h.
#include "ludex/pif_file.h"

#include <string_view>
#include <system_error>

#include "common/base/byte_reader.h"
#include "common/base/file_io.h"

namespace kelvra::ludex {

namespace {
// A zero-terminated field; a field filled to its end has no terminator.
std::string readField(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
    ByteReader reader(bytes);
    std::string text;
    if (!reader.seek(offset)) return text;
    for (std::size_t i = 0; i < size; ++i) {
        auto c = reader.readUint8();
        if (!c || *c == 0) break;
        text += static_cast<char>(*c);
    }
    return text;
}

// "'<path>': <what>", built step by step (concatenating onto a literal trips
// a false -Wrestrict in some compilers).
Error fileError(const std::filesystem::path& path, std::string_view what) {
    std::string message = "'";
    message += path.string();
    message += "': ";
    message += what;
    return makeError(std::move(message));
}

std::string trimTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}
}  // namespace

Result<PifInfo> parsePif(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kPifBasicSectionSize)
        return makeError("not a program information file: " + std::to_string(bytes.size()) +
                         " bytes, its basic section alone has " + std::to_string(kPifBasicSectionSize));
    PifInfo info;
    info.title = trimTrailingBlanks(readField(bytes, kPifTitleOffset, kPifTitleSize));
    info.program = trimTrailingBlanks(readField(bytes, kPifProgramOffset, kPifProgramSize));
    info.folder = trimTrailingBlanks(readField(bytes, kPifFolderOffset, kPifFolderSize));
    info.parameters = readField(bytes, kPifParametersOffset, kPifParametersSize);
    if (info.program.empty()) return makeError("the program information file names no program");
    return info;
}

Result<PifInfo> readPif(const std::filesystem::path& path) {
    // Shortcuts are a few hundred bytes; anything far larger is not one.
    constexpr std::uintmax_t kLargestShortcut = 1 << 20;
    std::error_code ec;
    if (auto size = std::filesystem::file_size(path, ec); !ec && size > kLargestShortcut)
        return fileError(path, "too large for a program information file");
    auto bytes = readWholeFile(path);
    if (!bytes) return bytes.error();
    auto info = parsePif(*bytes);
    if (!info) return fileError(path, info.error().message);
    return info;
}

}  // namespace kelvra::ludex
