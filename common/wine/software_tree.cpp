// The "Software" branch of one registry root as a plain tree of keys and typed values: the code
// behind software_tree.h.
#include "common/wine/software_tree.h"

#include <algorithm>
#include <set>

#include "common/registry/key_path.h"
#include "common/registry/reg_encoding.h"
#include "common/registry/unicode_text.h"
#include "common/text/code_page_1252.h"

namespace kelvra::wine {

namespace reg = kelvra::registry;

namespace {

// Compared against folded paths, so these are spelled in folded form.
constexpr std::string_view kSoftware = "SOFTWARE";
constexpr std::string_view kWineOwn = "SOFTWARE\\WINE";

// Matches whole path components only: "SOFTWARE\\WINEX" does not start with "SOFTWARE\\WINE", and
// "SOFTWAREX" does not start with "SOFTWARE".
bool startsWithKey(const std::string& folded, std::string_view prefix) {
    return folded.size() >= prefix.size() && folded.compare(0, prefix.size(), prefix) == 0 &&
           (folded.size() == prefix.size() || folded[prefix.size()] == '\\');
}

// "Software\\A\\B" gives "Software\\A"; a path without a backslash gives the empty string.
std::string parentOf(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Adds path and every key above it down to "Software".
TreeKey& ensureKey(SoftwareTree& tree, const std::string& path) {
    // An existing key keeps its first spelling. Parents are added before the key itself, and the
    // reference stays valid because std::map nodes do not move when others are inserted.
    std::string folded = reg::foldName(path);
    auto found = tree.find(folded);
    if (found != tree.end()) return found->second;
    std::string parent = parentOf(path);
    if (!parent.empty()) ensureKey(tree, parent);
    TreeKey& key = tree[folded];
    key.path = path;
    return key;
}

// Both maps are ordered by folded name, so they are compared pair by pair. The spelled names are
// not compared, so a change of case only is not a change.
bool sameValues(const std::map<std::string, WineValue>& a, const std::map<std::string, WineValue>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.first == y.first && x.second.type == y.second.type && x.second.data == y.second.data;
           });
}

// The tree holds the values of `key` under `path`, then every bridged key below it, depth first.
Status walkStore(reg::Store& store, reg::HKEY key, const std::string& path, SoftwareTree& tree) {
    TreeKey& node = ensureKey(tree, path);
    reg::ValueData data;
    std::string name;
    for (std::uint32_t i = 0; store.enumValue(key, i, &name, &data) == reg::ERROR_SUCCESS; ++i) {
        WineValue value{name, data.type, storeDataToWine(data.type, data.bytes)};
        // Values whose names differ only in case collapse to the last one enumerated.
        node.values[reg::foldName(name)] = std::move(value);
    }
    std::vector<std::string> children;
    for (std::uint32_t i = 0; store.enumKey(key, i, &name) == reg::ERROR_SUCCESS; ++i) children.push_back(name);
    for (const std::string& child : children) {
        std::string childPath = path + "\\" + child;
        // Skips the Software\\Wine branch and its subkeys.
        if (!isBridgedPath(childPath)) continue;
        reg::HKEY sub = 0;
        if (auto st = store.openKey(key, child, &sub); st != reg::ERROR_SUCCESS)
            return makeError("cannot read '" + childPath + "' from the registry store: " + reg::statusName(st));
        Status walked = walkStore(store, sub, childPath, tree);
        // The handle is closed before the result is checked, so a failing walk still releases it.
        store.closeKey(sub);
        if (!walked) return walked;
    }
    return success();
}

}  // namespace

// For example, "Software" and "software\\Foo" are bridged; "Software\\Wine" and
// "Software\\Wine\\Drives" are not.
bool isBridgedPath(const std::string& path) {
    std::string folded = reg::foldName(path);
    return startsWithKey(folded, kSoftware) && !startsWithKey(folded, kWineOwn);
}

// Keys above a bridged key that have no entry of their own in the file get an empty entry with no
// meta. A key listed twice merges its values, and the later meta wins.
SoftwareTree treeOfFile(const WineRegistryFile& file) {
    SoftwareTree tree;
    for (const WineKey& key : file.keys) {
        if (!isBridgedPath(key.path)) continue;
        TreeKey& node = ensureKey(tree, key.path);
        node.meta = key.meta;
        for (const WineValue& value : key.values) node.values[reg::foldName(value.name)] = value;
    }
    return tree;
}

Result<SoftwareTree> treeOfStore(reg::Store& store, reg::HKEY root) {
    SoftwareTree tree;
    reg::HKEY software = 0;
    auto st = store.openKey(root, "Software", &software);
    // A root without Software is an empty tree, not an error.
    if (st == reg::ERROR_FILE_NOT_FOUND) return tree;
    if (st != reg::ERROR_SUCCESS) return makeError(std::string("cannot read the registry store: ") + reg::statusName(st));
    // The Software key keeps the spelling the store gives it: the text after the last backslash of
    // its path, or "Software" when the path cannot be had or has no backslash.
    std::string spelled;
    if (store.keyPath(software, &spelled) != reg::ERROR_SUCCESS || spelled.rfind('\\') == std::string::npos)
        spelled = "\\Software";
    Status walked = walkStore(store, software, spelled.substr(spelled.rfind('\\') + 1), tree);
    store.closeKey(software);
    if (!walked) return walked.error();
    return tree;
}

// Keys of base keep their spelling and meta, and values that only base has survive.
SoftwareTree overlay(SoftwareTree base, const SoftwareTree& over) {
    for (const auto& [folded, key] : over) {
        TreeKey& node = ensureKey(base, key.path);
        for (const auto& [name, value] : key.values) node.values[name] = value;
    }
    return base;
}

// Keys outside the bridged branch stay as they are, in their order. Bridged keys missing from tree
// are dropped. Keys whose values differ are rewritten and stamped, and keys new to the file are
// appended in folded-path order.
bool applyTreeToFile(WineRegistryFile& file, const SoftwareTree& tree) {
    bool changed = false;
    std::set<std::string> present;
    std::vector<WineKey> kept;
    kept.reserve(file.keys.size());
    for (WineKey& key : file.keys) {
        if (!isBridgedPath(key.path)) {
            kept.push_back(std::move(key));
            continue;
        }
        std::string folded = reg::foldName(key.path);
        auto wanted = tree.find(folded);
        if (wanted == tree.end()) {
            changed = true;  // removed
            continue;
        }
        present.insert(folded);
        std::map<std::string, WineValue> now;
        for (const WineValue& value : key.values) now[reg::foldName(value.name)] = value;
        // Equal keys keep their time stamp and meta untouched.
        if (!sameValues(now, wanted->second.values)) {
            key.values.clear();
            for (const auto& [name, value] : wanted->second.values) key.values.push_back(value);
            stampNow(key);
            key.changed = true;
            changed = true;
        }
        kept.push_back(std::move(key));
    }
    for (const auto& [folded, node] : tree) {
        if (present.count(folded)) continue;
        WineKey key;
        key.path = node.path;
        key.meta = node.meta;
        for (const auto& [name, value] : node.values) key.values.push_back(value);
        stampNow(key);
        kept.push_back(std::move(key));
        changed = true;
    }
    file.keys = std::move(kept);
    return changed;
}

// Only the topmost removed key is listed. If before has A, A\\B and A\\B\\C, and after has only A,
// the list holds A\\B alone, and deleting it takes C with it.
TreeChanges compareTrees(const SoftwareTree& before, const SoftwareTree& after) {
    TreeChanges changes;
    for (const auto& [folded, key] : before) {
        if (after.count(folded)) continue;
        std::string parent = reg::foldName(parentOf(key.path));
        if (parent.empty() || after.count(parent)) changes.removedKeys.push_back(key.path);
    }
    // Folded paths sort parents before their children.
    for (const auto& [folded, key] : after) {
        auto old = before.find(folded);
        if (old == before.end()) changes.createdKeys.push_back(key.path);
        for (const auto& [name, value] : key.values) {
            const WineValue* was = nullptr;
            if (old != before.end()) {
                auto v = old->second.values.find(name);
                if (v != old->second.values.end()) was = &v->second;
            }
            // A created key has no earlier values, so every one of its values is listed.
            if (!was || was->type != value.type || was->data != value.data) changes.setValues.emplace_back(key.path, value);
        }
        if (old == before.end()) continue;
        for (const auto& [name, value] : old->second.values)
            if (!key.values.count(name)) changes.removedValues.emplace_back(key.path, value.name);
    }
    return changes;
}

// Deletions come first, then created keys, then set values, then removed values. The first failure
// stops the rest.
Status applyChangesToStore(reg::Store& store, reg::HKEY root, const TreeChanges& changes) {
    auto fail = [&](const std::string& what, const std::string& path, reg::RegStatus st) {
        return makeError("cannot " + what + " '" + std::string(reg::rootName(root)) + "\\" + path +
                         "' in the registry store: " + reg::statusName(st));
    };
    for (const std::string& path : changes.removedKeys) {
        auto st = store.deleteTree(root, path);
        // A key that is already gone counts as deleted.
        if (st != reg::ERROR_SUCCESS && st != reg::ERROR_FILE_NOT_FOUND) return fail("delete", path, st);
    }
    auto withKey = [&](const std::string& path, auto&& body) -> Status {
        reg::HKEY key = 0;
        // Opens or creates the key, so setting a value also recreates its key when needed. The key
        // is closed before the result is checked.
        auto st = store.createKey(root, path, "", &key);
        if (st != reg::ERROR_SUCCESS) return fail("create", path, st);
        auto result = body(key);
        store.closeKey(key);
        if (result != reg::ERROR_SUCCESS) return fail("change", path, result);
        return success();
    };
    for (const std::string& path : changes.createdKeys)
        if (auto done = withKey(path, [](reg::HKEY) { return reg::ERROR_SUCCESS; }); !done) return done;
    for (const auto& set : changes.setValues) {
        const WineValue& value = set.second;
        auto bytes = wineDataToStore(value.type, value.data);
        Status done =
            withKey(set.first, [&](reg::HKEY key) { return store.setValue(key, value.name, value.type, bytes); });
        if (!done) return done;
    }
    for (const auto& removed : changes.removedValues) {
        const std::string& name = removed.second;
        Status done = withKey(removed.first, [&](reg::HKEY key) {
            auto st = store.deleteValue(key, name);
            // A value that is already gone counts as removed.
            return st == reg::ERROR_FILE_NOT_FOUND ? reg::ERROR_SUCCESS : st;
        });
        if (!done) return done;
    }
    return success();
}

void forgetRemoved(SoftwareTree& tree, const TreeChanges& changes) {
    for (const std::string& path : changes.removedKeys) {
        std::string folded = reg::foldName(path);
        for (auto it = tree.begin(); it != tree.end();) {
            // Drops each removed key together with every key below it, matched by whole path
            // components.
            it = startsWithKey(it->first, folded) ? tree.erase(it) : std::next(it);
        }
    }
    for (const auto& [path, name] : changes.removedValues) {
        auto key = tree.find(reg::foldName(path));
        if (key != tree.end()) key->second.values.erase(reg::foldName(name));
    }
}

std::vector<std::uint8_t> storeDataToWine(std::uint32_t type, const std::vector<std::uint8_t>& bytes) {
    // Non-text types pass through unchanged.
    if (!reg::isUnicodeTextType(type)) return bytes;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Text that is not UTF-8 was written as Windows-1252 bytes.
    auto units = reg::utf8ToUtf16le(text);
    // windows1252ToUtf8 never fails, so only the UTF-16 step can still fail; the raw bytes are
    // then kept.
    if (!units) units = reg::utf8ToUtf16le(kelvra::text::windows1252ToUtf8(text));
    return units ? *units : bytes;
}

std::vector<std::uint8_t> wineDataToStore(std::uint32_t type, const std::vector<std::uint8_t>& data) {
    if (!reg::isUnicodeTextType(type)) return data;
    return reg::unicodeTextDataToStore(data);
}

WineRegistryFile fileOfTree(const SoftwareTree& tree, std::string header) {
    WineRegistryFile file;
    file.header = std::move(header);
    // Starting from an empty file, every key of the tree is appended and stamped, so the result of
    // applyTreeToFile is not needed.
    applyTreeToFile(file, tree);
    return file;
}

}  // namespace kelvra::wine
