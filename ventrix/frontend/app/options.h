// Ventrix's command line as it arrives on this system: the original tokens
// (script name, archives, +d/-d, -h), read in order at start-up, and the
// options of our own, all spelled with two dashes, taken out before that so
// they never change how an original token is read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::ventrix::frontend::app {

struct ProgramOptions {
    std::vector<std::string> tokens;           // original tokens, in order
    std::optional<std::filesystem::path> disc; // --disc DIR, made absolute
    bool headless = false;                     // --headless
    std::vector<std::string> answers;          // --answer TEXT, in order
    bool allowExec = false;                    // --allow-exec
    bool allowRemoteScripts = false;           // --allow-remote-scripts
    bool check = false;                        // --check
    bool help = false;                         // --help
    bool version = false;                      // --version
    std::optional<std::filesystem::path> snapshot;   // --snapshot DIR, made absolute
    std::optional<std::filesystem::path> regImport;  // --reg-import FILE
    std::optional<std::filesystem::path> regExport;  // --reg-export FILE
};

// args excludes the program name. Fails on an option of ours that lacks its value.
kelvra::Result<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args);

// How start-up reads one original token.
enum class TokenKind { kHelp, kDebugOff, kIgnored, kArchiveOption, kDebugOn, kArchive, kScript };

TokenKind classifyToken(std::string_view token);

// The extension as the C library's path splitter finds it: from the last dot
// of the last name (after the last "\" or "/"), dot included; empty without one.
std::string_view splitExtension(std::string_view path);

}  // namespace kelvra::ventrix::frontend::app
