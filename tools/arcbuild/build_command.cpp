// Input gathering for arcbuild build.
#include "tools/arcbuild/build_command.h"

#include <algorithm>

#include "common/base/file_io.h"

namespace kelvra::tools::arcbuild {
namespace {

namespace fs = std::filesystem;

// Joins the path components with the chosen separator. For example, a/b/c.txt with '\\' becomes
// a\b\c.txt.
std::string memberName(const fs::path& relative, char separator) {
    std::string name;
    for (const auto& part : relative) {
        if (!name.empty()) name += separator;
        name += part.string();
    }
    return name;
}

kelvra::Status addFile(const fs::path& path, std::string name, const MemberInput& settings,
                       std::vector<MemberInput>& members) {
    auto data = kelvra::readWholeFile(path);
    if (!data) return data.error();
    // The copy carries the input's method and DCL options; only the name and data are replaced.
    MemberInput member = settings;
    member.name = std::move(name);
    member.data = std::move(*data);
    members.push_back(std::move(member));
    return kelvra::success();
}

kelvra::Status addFolder(const InputSpec& input, const NamingOptions& naming,
                         std::vector<MemberInput>& members) {
    std::error_code error;
    std::vector<fs::path> files;
    // Iteration stops at the first filesystem error, which is reported for the whole folder. Only
    // regular files are kept.
    for (fs::recursive_directory_iterator it(input.path, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (error) return kelvra::makeError(input.path.string() + ": " + error.message());
    // Sorting full paths makes the member order, and so the descriptor order, independent of the
    // directory listing order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string name = memberName(file.lexically_relative(input.path), naming.separator);
        // A -n name on a folder becomes a prefix joined by the same separator.
        if (!input.name.empty()) name = input.name + naming.separator + name;
        if (auto status = addFile(file, std::move(name), input.settings, members); !status)
            return status;
    }
    return kelvra::success();
}

}  // namespace

kelvra::Result<std::vector<MemberInput>> gatherMembers(const std::vector<InputSpec>& inputs,
                                                      const NamingOptions& naming) {
    std::vector<MemberInput> members;
    for (const InputSpec& input : inputs) {
        std::error_code error;
        kelvra::Status status = kelvra::success();
        // An error from is_directory yields false, so the input is treated as a file and
        // readWholeFile reports the failure.
        if (fs::is_directory(input.path, error)) {
            status = addFolder(input, naming, members);
        } else {
            const std::string name =
                input.name.empty() ? input.path.filename().string() : input.name;
            status = addFile(input.path, name, input.settings, members);
        }
        if (!status) return status.error();
    }
    return members;
}

}  // namespace kelvra::tools::arcbuild
