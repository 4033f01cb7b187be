// The read side of arcbuild: whole archive in memory, parsed and decoded by
// the same code the front end's reader uses, names gathered from every source
// the archive and the user offer.
#include "tools/arcbuild/archive_contents.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/base/file_io.h"
#include "tools/arcbuild/name_recovery.h"
#include "tools/arcbuild/names_member.h"
#include "ventrix/file/tree_hash.h"

namespace kelvra::tools::arcbuild {
namespace {

// The script a disc starts with when none is named; no other script names it.
constexpr const char* kStartScript = "ventrix.cfg";

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
               return fold(x) == fold(y);
           });
}

// Records `name` for the descriptor it finds, unless that descriptor already
// has it in some letter case. True when the name was new.
bool addName(ArchiveImage& archive, const std::string& name) {
    const auto index = lookup(archive, name);
    if (!index || archive.namesMember == index) return false;
    auto& names = archive.names[*index];
    if (std::any_of(names.begin(), names.end(),
                    [&](const std::string& known) { return equalIgnoringCase(known, name); }))
        return false;
    names.push_back(name);
    return true;
}

void recoverNames(ArchiveImage& archive) {
    archive.recovery.ran = true;
    std::vector<std::string> candidates{kStartScript};
    for (std::uint32_t i = 0; i < archive.tables.descriptors.size(); ++i) {
        if (archive.namesMember == i) continue;
        auto contents = memberContents(archive, i);
        if (!contents || !looksLikeText(*contents)) continue;
        ++archive.recovery.textMembers;
        const std::string_view text(reinterpret_cast<const char*>(contents->data()), contents->size());
        for (std::string& candidate : nameCandidates(text)) candidates.push_back(std::move(candidate));
    }
    std::vector<std::string> folderSources = candidates;
    for (const auto& names : archive.names) folderSources.insert(folderSources.end(), names.begin(), names.end());
    const std::set<std::string> folders = foldersOf(folderSources);
    std::vector<std::string> unique;  // scripts repeat names; each is tried once
    std::set<std::string> seen;
    for (std::string& candidate : candidates)
        if (seen.insert(candidate).second) unique.push_back(std::move(candidate));

    // The candidates' own spellings first.
    for (const std::string& candidate : unique)
        for (const std::string& variant : nameVariants(candidate))
            if (addName(archive, variant)) ++archive.recovery.recovered;

    // Then the file names under known folders, for members still unnamed. A
    // member found by several candidates' guesses takes the guess of the
    // candidate that finds the fewest members: a false friend comes from a
    // candidate whose true member lies in another folder.
    struct Guess {
        std::string name;
        std::size_t candidate;
    };
    std::map<std::uint32_t, std::vector<Guess>> guesses;
    std::vector<std::size_t> found(unique.size(), 0);
    for (std::size_t c = 0; c < unique.size(); ++c) {
        std::set<std::uint32_t> members;
        for (std::string& variant : folderVariants(unique[c], folders)) {
            const auto index = lookup(archive, variant);
            if (!index || archive.namesMember == index || !archive.names[*index].empty()) continue;
            members.insert(*index);
            guesses[*index].push_back({std::move(variant), c});
        }
        found[c] = members.size();
    }
    for (auto& [index, list] : guesses) {
        const auto best = std::min_element(list.begin(), list.end(), [&](const Guess& a, const Guess& b) {
            return found[a.candidate] < found[b.candidate];
        });
        if (addName(archive, best->name)) ++archive.recovery.recovered;
    }
}

}  // namespace

std::size_t ArchiveImage::unnamedCount() const {
    std::size_t count = 0;
    for (std::uint32_t i = 0; i < names.size(); ++i)
        if (names[i].empty() && namesMember != i) ++count;
    return count;
}

kelvra::Result<ArchiveImage> loadArchive(const std::filesystem::path& path,
                                         std::span<const std::string> candidateNames,
                                         Recovery recovery) {
    auto bytes = kelvra::readWholeFile(path);
    if (!bytes) return bytes.error();
    auto tables = ventrix::file::parseTreeFile(*bytes);
    if (!tables)
        return kelvra::makeError(path.string() + ": not a usable archive tree file: " +
                                 tables.error().message);
    ArchiveImage archive;
    archive.bytes = std::move(*bytes);
    archive.tables = std::move(*tables);
    archive.names.resize(archive.tables.descriptors.size());

    std::vector<std::string> stored;
    archive.namesMember = lookup(archive, kNamesMember);
    if (archive.namesMember) {
        auto contents = memberContents(archive, *archive.namesMember);
        if (contents) stored = parseNamesMember(*contents);
        else archive.namesMember.reset();  // a damaged list: verify reports the member
    }
    for (const std::string& name : stored) {
        addName(archive, name);
        if (!lookup(archive, name)) archive.staleNames.push_back(name);
    }
    for (const auto& record : ventrix::file::parseCollisionList(archive.tables.collisions))
        addName(archive, record.name.substr(0, record.name.find('\0')));
    for (const std::string& name : candidateNames) addName(archive, name);

    const bool missing = archive.unnamedCount() != 0;
    if (recovery == Recovery::Always || (recovery == Recovery::WhenMissing && missing))
        recoverNames(archive);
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

}  // namespace kelvra::tools::arcbuild
