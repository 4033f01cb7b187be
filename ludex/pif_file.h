// Reading a program information file (.pif): the basic section every such
// file starts with names the program, its start-up folder and its
// parameters. Ludex reads the game's shortcut with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "common/base/result.h"

namespace kelvra::ludex {

struct PifInfo {
    std::string title;       // window title, blanks trimmed
    std::string program;     // e.g. "C:\VORNAK\VORNAK.EXE"
    std::string folder;      // start-up folder, may be empty
    std::string parameters;  // command tail, may be empty
};

// Offsets and sizes of the basic section's fields.
inline constexpr std::size_t kPifTitleOffset = 0x02;
inline constexpr std::size_t kPifTitleSize = 30;
inline constexpr std::size_t kPifProgramOffset = 0x24;
inline constexpr std::size_t kPifProgramSize = 63;
inline constexpr std::size_t kPifFolderOffset = 0x65;
inline constexpr std::size_t kPifFolderSize = 64;
inline constexpr std::size_t kPifParametersOffset = 0xA5;
inline constexpr std::size_t kPifParametersSize = 64;
inline constexpr std::size_t kPifBasicSectionSize = 0x171;

Result<PifInfo> parsePif(std::span<const std::uint8_t> bytes);
Result<PifInfo> readPif(const std::filesystem::path& path);

}  // namespace kelvra::ludex
