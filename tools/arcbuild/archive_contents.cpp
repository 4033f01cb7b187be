// The read side of arcbuild: whole archive in memory, parsed and decoded by
// the same code the front end's reader uses.
#include "tools/arcbuild/archive_contents.h"

#include "common/base/file_io.h"
#include "ventrix/file/tree_hash.h"

namespace arcbuild {

using ventrix::file::TreeTables;

std::vector<std::string> knownNames(const TreeTables& tables,
                                    std::span<const std::string> candidates) {
    std::vector<std::string> names(tables.descriptors.size());
    for (const auto& record : ventrix::file::parseCollisionList(tables.collisions)) {
        const std::string name = record.name.substr(0, record.name.find('\0'));
        if (record.index < names.size() && names[record.index].empty()) names[record.index] = name;
    }
    for (const std::string& name : candidates) {
        const auto index = ventrix::file::findMember(tables, ventrix::file::tree_hash(name), name);
        if (index && names[*index].empty()) names[*index] = name;
    }
    return names;
}

kelvra::Result<ArchiveImage> loadArchive(const std::filesystem::path& path,
                                         std::span<const std::string> candidateNames) {
    auto bytes = kelvra::readWholeFile(path);
    if (!bytes) return bytes.error();
    auto tables = ventrix::file::parseTreeFile(*bytes);
    if (!tables)
        return kelvra::makeError(path.string() + ": not a usable archive tree file: " +
                                 tables.error().message);
    ArchiveImage archive;
    archive.bytes = std::move(*bytes);
    archive.tables = std::move(*tables);
    archive.names = knownNames(archive.tables, candidateNames);
    return archive;
}

std::optional<std::uint32_t> lookup(const ArchiveImage& archive, const std::string& name) {
    return ventrix::file::findMember(archive.tables, ventrix::file::tree_hash(name), name);
}

kelvra::Result<std::vector<std::uint8_t>> memberContents(const ArchiveImage& archive,
                                                        std::uint32_t index) {
    if (index >= archive.tables.descriptors.size())
        return kelvra::makeError("no member " + std::to_string(index));
    const auto& descriptor = archive.tables.descriptors[index];
    // parseTreeFile has checked that every member lies inside the file.
    const auto stored =
        std::span<const std::uint8_t>(archive.bytes).subspan(descriptor.offset, descriptor.storedSize());
    return ventrix::file::decodeMember(descriptor, stored);
}

kelvra::Result<std::filesystem::path> extractionPath(const std::string& name) {
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
    const bool drive = name.size() >= 2 && name[1] == ':';
    if (absolute || drive) return kelvra::makeError("\"" + name + "\" is not a relative name");
    std::filesystem::path path;
    std::string part;
    auto flush = [&]() -> bool {
        if (part == "..") return false;
        if (!part.empty() && part != ".") path /= part;
        part.clear();
        return true;
    };
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!flush()) return kelvra::makeError("\"" + name + "\" leaves the folder");
        } else {
            part += c;
        }
    }
    if (!flush()) return kelvra::makeError("\"" + name + "\" leaves the folder");
    if (path.empty()) return kelvra::makeError("\"" + name + "\" names no file");
    return path;
}

}  // namespace arcbuild
