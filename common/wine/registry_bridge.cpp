// One registry for Windows programs and the suite: the code behind registry_bridge.h.
#include "common/wine/registry_bridge.h"

#include <array>
#include <optional>

#include "common/base/file_io.h"
#include "common/registry/key_path.h"
#include "common/wine/software_tree.h"

namespace kelvra::wine {

namespace fs = std::filesystem;
namespace reg = kelvra::registry;

namespace {

// The header of the files that remember Wine's own keys, written with fileOfTree.
constexpr const char* kOwnHeader = "WINE REGISTRY Version 2\n;; Wine's own keys, kept by the suite\n\n";

struct Root {
    reg::HKEY root;
    fs::path wineFile;
    fs::path ownFile;
};

// Machine first, then user; pullFromWine pairs this order with m_pushed by index.
std::array<Root, 2> rootsOf(const WinePrefix& prefix) {
    const fs::path& home = prefix.home();
    return {Root{reg::HKEY_LOCAL_MACHINE, prefix.machineFile(), home / "wine-own-machine.reg"},
            Root{reg::HKEY_CURRENT_USER, prefix.userFile(), home / "wine-own-user.reg"}};
}

Result<WineRegistryFile> readRegistryFile(const fs::path& file) {
    auto bytes = readWholeFile(file);
    if (!bytes) return bytes.error();
    auto parsed = parseWineRegistry(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // Parse errors are prefixed with the file's path; read errors are passed on as they are.
    if (!parsed) return makeError(file.string() + ": " + parsed.error().message);
    return parsed;
}

Status writeRegistryFile(const fs::path& file, const WineRegistryFile& contents) {
    std::string text = writeWineRegistry(contents);
    // The registry text goes to disk byte for byte through the atomic write.
    return writeFileAtomically(file, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Wine's drive types live in its own branch: "d:"="cdrom" under Software\Wine\Drives.
bool markCdDrive(WineRegistryFile& file, char letter) {
    // Compared against folded key paths, so it is spelled in folded form.
    constexpr std::string_view kDrivesKey = "SOFTWARE\\WINE\\DRIVES";
    // OR-ing with 0x20 lowers an ASCII letter: 'D' or 'd' gives "d:".
    std::string name = std::string(1, static_cast<char>(letter | 0x20)) + ":";
    // The text includes its terminating NUL and is put into Wine's UTF-16LE form like any store
    // value.
    WineValue cdrom{name, reg::REG_SZ, storeDataToWine(reg::REG_SZ, {'c', 'd', 'r', 'o', 'm', 0})};
    for (WineKey& key : file.keys) {
        if (reg::foldName(key.path) != kDrivesKey) continue;
        for (WineValue& value : key.values) {
            if (reg::foldName(value.name) != reg::foldName(name)) continue;
            // Already marked: false keeps the file from being rewritten for this alone.
            if (value.type == cdrom.type && value.data == cdrom.data) return false;
            value = cdrom;
            key.changed = true;
            return true;
        }
        // Only the first key whose path matches is looked at.
        key.values.push_back(cdrom);
        key.changed = true;
        return true;
    }
    WineKey key;
    key.path = "Software\\Wine\\Drives";
    key.values.push_back(cdrom);
    stampNow(key);
    file.keys.push_back(std::move(key));
    return true;
}

// Every bridge error starts with "registry bridge: ".
Error bridgeError(const std::string& what) { return makeError(std::string(kBridgeFailed) + ": " + what); }

// The remembered Wine-own keys, or, the first time, all of Wine's.
Result<SoftwareTree> ownKeys(const Root& root, const WineRegistryFile& wine) {
    std::error_code ec;
    // With no remembered file (or when its existence cannot be checked), all of Wine's bridged
    // keys count as Wine's own.
    if (!fs::exists(root.ownFile, ec)) return treeOfFile(wine);
    auto own = readRegistryFile(root.ownFile);
    if (!own) return own.error();
    return treeOfFile(*own);
}

}  // namespace

Status RegistryBridge::pushToWine() {
    // Cleared first, so after a failed push pullFromWine refuses to run.
    m_pushed.clear();
    std::vector<SoftwareTree> pushed;
    std::vector<std::pair<fs::path, WineRegistryFile>> writes;
    for (const Root& root : rootsOf(m_prefix)) {
        auto wine = readRegistryFile(root.wineFile);
        if (!wine) return bridgeError(wine.error().message);
        auto own = ownKeys(root, *wine);
        if (!own) return bridgeError(own.error().message);
        auto ours = treeOfStore(m_store, root.root);
        if (!ours) return bridgeError(ours.error().message);
        // Store values win over Wine's own values of the same folded name. Bridged keys in Wine's
        // file that are in neither tree are dropped from the file.
        SoftwareTree target = overlay(*own, *ours);
        std::error_code ec;
        // The first push records Wine's keys as they are before any store key is laid over them.
        if (!fs::exists(root.ownFile, ec)) writes.emplace_back(root.ownFile, fileOfTree(*own, kOwnHeader));
        bool changed = applyTreeToFile(*wine, target);
        // markCdDrive is called before ||, so the drive is marked even when the tree already
        // changed the file.
        if (root.root == reg::HKEY_LOCAL_MACHINE && m_cdDrive != 0) changed = markCdDrive(*wine, m_cdDrive) || changed;
        // Unchanged files are not rewritten.
        if (changed) writes.emplace_back(root.wineFile, std::move(*wine));
        pushed.push_back(std::move(target));
    }
    // Each file is replaced only once complete; nothing is written before every file was read.
    for (const auto& [file, contents] : writes)
        if (auto written = writeRegistryFile(file, contents); !written) return bridgeError(written.error().message);
    // Set only after every write succeeded; this is what the next pull compares against.
    m_pushed = std::move(pushed);
    return success();
}

Status RegistryBridge::pullFromWine() {
    struct Pulled {
        const Root* root;
        TreeChanges changes;
        SoftwareTree own;
    };
    std::vector<Pulled> pulled;
    auto roots = rootsOf(m_prefix);
    // Both roots must have been pushed by this bridge.
    if (m_pushed.size() != roots.size()) return bridgeError("nothing was given to Wine before the run");
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const Root& root = roots[i];
        auto wine = readRegistryFile(root.wineFile);
        if (!wine) return bridgeError(wine.error().message);
        const SoftwareTree& before = m_pushed[i];
        SoftwareTree after = treeOfFile(*wine);
        // A registry without "Software" is a damaged file, not a deletion.
        if (after.empty() && !before.empty())
            return bridgeError(root.wineFile.string() + " lost its Software key; nothing taken over");
        TreeChanges changes = compareTrees(before, after);
        SoftwareTree own;
        // The remembered keys are read only when the run removed something, since only then must
        // they be trimmed.
        if (!changes.removedKeys.empty() || !changes.removedValues.empty()) {
            auto remembered = ownKeys(root, *wine);
            if (!remembered) return bridgeError(remembered.error().message);
            own = std::move(*remembered);
        }
        pulled.push_back({&root, std::move(changes), std::move(own)});
    }
    reg::Transaction transaction(m_store);
    if (transaction.status() != reg::ERROR_SUCCESS)
        return bridgeError(std::string("cannot change the registry store: ") + reg::statusName(transaction.status()));
    // Both roots' changes go through the one transaction before anything is committed.
    for (const Pulled& p : pulled)
        if (auto applied = applyChangesToStore(m_store, p.root->root, p.changes); !applied)
            return bridgeError(applied.error().message);
    // The remembered files are touched only after the store has committed.
    if (auto st = transaction.commit(); st != reg::ERROR_SUCCESS)
        return bridgeError(std::string("cannot change the registry store: ") + reg::statusName(st));
    // Wine's own keys that the run removed stay removed.
    for (Pulled& p : pulled) {
        // Roots without removals keep their remembered file as it is.
        if (p.changes.removedKeys.empty() && p.changes.removedValues.empty()) continue;
        forgetRemoved(p.own, p.changes);
        if (auto written = writeRegistryFile(p.root->ownFile, fileOfTree(p.own, kOwnHeader)); !written)
            return bridgeError(written.error().message);
    }
    return success();
}

}  // namespace kelvra::wine
