// The "Software" branch of one registry root as a plain tree of keys and
// typed values, in Wine's value form (text types in UTF-16LE), keyed by
// folded names so that case never matters. Built from Wine's registry file,
// from the suite's store and from the remembered Wine-own keys; compared to
// find what a Windows program changed. Wine's own configuration
// ("Software\Wine") is left out: Wine keeps it itself. Used by the bridge.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "common/registry/store.h"
#include "common/wine/wine_registry_file.h"

namespace kelvra::wine {

struct TreeKey {
    std::string path;                              // as first spelled, "Software\..."
    std::map<std::string, WineValue> values;       // by folded name
    std::vector<std::string> meta;                 // from Wine's file, when it came from there
};

using SoftwareTree = std::map<std::string, TreeKey>;  // by folded path

// True for "Software" and the keys below it, Wine's own branch excepted.
bool isBridgedPath(const std::string& path);

// The bridged keys of a Wine registry file, with the keys above them.
SoftwareTree treeOfFile(const WineRegistryFile& file);

// The bridged keys of root in the store, values turned into Wine's form.
Result<SoftwareTree> treeOfStore(registry::Store& store, registry::HKEY root);

// base with over's keys and values laid on top.
SoftwareTree overlay(SoftwareTree base, const SoftwareTree& over);

// Makes the file's bridged keys those of tree; true when anything changed.
bool applyTreeToFile(WineRegistryFile& file, const SoftwareTree& tree);

// What a run changed: keys of `after` missing from `before` come with all
// their values; removed keys are listed by their topmost removed key.
struct TreeChanges {
    std::vector<std::string> removedKeys;                       // paths
    std::vector<std::string> createdKeys;                       // paths, parents first
    std::vector<std::pair<std::string, WineValue>> setValues;   // key path, value
    std::vector<std::pair<std::string, std::string>> removedValues;  // key path, value name
    bool empty() const { return removedKeys.empty() && createdKeys.empty() && setValues.empty() && removedValues.empty(); }
};
TreeChanges compareTrees(const SoftwareTree& before, const SoftwareTree& after);

// Applies changes to the store under root; the caller holds the transaction.
Status applyChangesToStore(registry::Store& store, registry::HKEY root, const TreeChanges& changes);

// The remembered Wine-own keys without what a run removed.
void forgetRemoved(SoftwareTree& tree, const TreeChanges& changes);

// Value data between the store's form (text in UTF-8) and Wine's (UTF-16LE).
std::vector<std::uint8_t> storeDataToWine(std::uint32_t type, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> wineDataToStore(std::uint32_t type, const std::vector<std::uint8_t>& data);

// A tree written as a registry file of its own (for remembering it).
WineRegistryFile fileOfTree(const SoftwareTree& tree, std::string header);

}  // namespace kelvra::wine
