// The application title: with no title among its resources, a program is
// called by its executable's file name without the extension, spelled as is.
#pragma once

#include <filesystem>
#include <string>

namespace kelvra::ludex {

std::string applicationTitle(const std::filesystem::path& executable);

// The running executable's path (argv0 when the system cannot tell).
std::filesystem::path currentExecutable(const char* argv0);

}  // namespace kelvra::ludex
