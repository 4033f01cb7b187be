// Fuzzes arcbuild's read side with whole archive files: loading with every
// name source and recovery from the text members forced on, decoding each
// member, and the extraction path of every name found.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/arcbuild/archive_contents.h"
#include "tools/arcbuild/name_recovery.h"
#include "tools/arcbuild/names_member.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The raw bytes as text, as a names member would be read.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto candidates = kelvra::tools::arcbuild::nameCandidates(text);
    const auto folders = kelvra::tools::arcbuild::foldersOf(candidates);
    for (std::size_t i = 0; i < candidates.size() && i < 16; ++i) {
        (void)kelvra::tools::arcbuild::nameVariants(candidates[i]);
        (void)kelvra::tools::arcbuild::folderVariants(candidates[i], folders);
    }
    (void)kelvra::tools::arcbuild::parseNamesMember(std::span<const std::uint8_t>(data, size));

    static const std::string path = "/tmp/arcbuild_names_fuzz_" + std::to_string(::getpid()) + ".tre";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    auto archive = kelvra::tools::arcbuild::loadArchive(path, {}, kelvra::tools::arcbuild::Recovery::Always);
    if (!archive) return 0;
    for (std::uint32_t i = 0; i < archive->names.size(); ++i) {
        (void)kelvra::tools::arcbuild::memberContents(*archive, i);
        for (const std::string& name : archive->names[i]) {
            if (kelvra::tools::arcbuild::lookup(*archive, name) != i) __builtin_trap();  // a name must find its member
            (void)kelvra::tools::arcbuild::extractionPath(name);
        }
    }
    return 0;
}
