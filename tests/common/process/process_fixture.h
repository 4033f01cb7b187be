// Helpers for the process runner tests: executable scripts written into a
// temporary folder, and files read back whole.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/common/dosdrive/temp_home.h"

namespace kelvra::process {

inline void writeScript(const std::filesystem::path& path, const std::string& body) {
    dosdrive::test::writeTextFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace kelvra::process
