// Gathering arcbuild's inputs: files and folders on the command line become
// members, named by file name or by their path inside the folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "tools/arcbuild/archive_writer.h"

namespace kelvra::tools::arcbuild {

struct InputSpec {
    std::filesystem::path path;
    std::string name;  // empty: derived from the path
    MemberInput settings;  // method and DCL options; name and data filled in
};

struct NamingOptions {
    char separator = '\\';  // between folder levels in member names
};

// Reads every input: a file becomes one member, a folder every regular file
// under it (in sorted order) named by its relative path.
kelvra::Result<std::vector<MemberInput>> gatherMembers(const std::vector<InputSpec>& inputs,
                                                      const NamingOptions& naming);

}  // namespace kelvra::tools::arcbuild
