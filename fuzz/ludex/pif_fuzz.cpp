// Fuzzes the reader of program information files (.pif) with whole files.
// Besides "no crash, no UB" it checks what the launcher relies on: a file too
// short for the basic section is refused, and an accepted one names a
// program, and each field is the file's own bytes at its place, within its
// size, cut at the first zero and free of trailing blanks where trimmed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/support/invariant.h"
#include "ludex/pif_file.h"

namespace {

using namespace kelvra::ludex;

using kelvra::fuzz::require;

bool endsInBlank(const std::string& text) { return !text.empty() && (text.back() == ' ' || text.back() == '\t'); }

// The field is where the file has it, and stops at its size or a zero byte.
void checkField(std::span<const std::uint8_t> bytes, const std::string& field, std::size_t offset, std::size_t size,
                bool trimmed, const char* what) {
    require(field.size() <= size, what);
    require(field.find('\0') == std::string::npos, what);
    require(offset + field.size() <= bytes.size(), what);
    const std::string_view stored(reinterpret_cast<const char*>(bytes.data()) + offset, field.size());
    require(stored == field, what);
    if (trimmed) {
        require(!endsInBlank(field), what);
        return;
    }
    const std::size_t next = offset + field.size();
    require(field.size() == size || bytes[next] == 0, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto info = parsePif(bytes);
    if (size < kPifBasicSectionSize) require(!info, "a file shorter than the basic section was accepted");
    if (!info) {
        require(!info.error().message.empty(), "a refusal without a message");
        return 0;
    }
    require(!info->program.empty(), "a file accepted without a program");
    checkField(bytes, info->title, kPifTitleOffset, kPifTitleSize, true, "title field");
    checkField(bytes, info->program, kPifProgramOffset, kPifProgramSize, true, "program field");
    checkField(bytes, info->folder, kPifFolderOffset, kPifFolderSize, true, "folder field");
    checkField(bytes, info->parameters, kPifParametersOffset, kPifParametersSize, false, "parameters field");
    return 0;
}
