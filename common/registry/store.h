// The registry of the suite: keys under HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER with typed values, kept in an SQLite file
// ($KELVRA_HOME/registry.db) that several processes may change at once.
// Calls mirror the Win32 registry calls (open, create, query, set, delete,
// enumerate) with their ERROR_* results; every call is atomic on its own,
// and a Transaction groups several. Used by Ventrix's registry objects and
// natives, Sunvel's preferences, the .reg import/export and kelreg.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/base/result.h"
#include "common/registry/reg_types.h"

namespace kelvra::registry {

class Database;

class Store {
public:
    // Opens (creating when missing) the store in file.
    static Result<std::unique_ptr<Store>> open(const std::filesystem::path& file);
    // The user's store, $KELVRA_HOME/registry.db.
    static Result<std::unique_ptr<Store>> openDefault();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // RegOpenKeyEx: the key must exist. An empty path opens parent again.
    RegStatus openKey(HKEY parent, std::string_view subKey, HKEY* result);
    // RegCreateKeyEx: opens the key, creating it and any missing keys above
    // it (those get className). Keys past the depth and name limits of
    // key_path.h are refused with ERROR_INVALID_PARAMETER (lastError says why). disposition: REG_CREATED_NEW_KEY or
    // REG_OPENED_EXISTING_KEY.
    RegStatus createKey(HKEY parent, std::string_view subKey, std::string_view className, HKEY* result,
                        std::uint32_t* disposition = nullptr);
    RegStatus closeKey(HKEY key);

    // RegQueryValueEx into a ValueData; "" names the default value.
    RegStatus queryValue(HKEY key, std::string_view name, ValueData* value);
    // RegQueryValueEx with the caller's buffer: with data null, *size gets
    // the value's size; with a buffer smaller than the value, ERROR_MORE_DATA
    // and *size gets the size needed, the buffer is untouched.
    RegStatus queryValue(HKEY key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                         std::uint32_t* size);
    // RegSetValueEx: any type code, the bytes as given.
    RegStatus setValue(HKEY key, std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data);
    // REG_SZ with its terminating NUL, and REG_DWORD little-endian.
    RegStatus setString(HKEY key, std::string_view name, std::string_view text);
    RegStatus setDword(HKEY key, std::string_view name, std::uint32_t number);
    RegStatus deleteValue(HKEY key, std::string_view name);

    // RegDeleteKey as Windows NT does it: only a key without subkeys goes
    // (ERROR_ACCESS_DENIED otherwise); an empty path deletes key itself.
    // Roots cannot be deleted.
    RegStatus deleteKey(HKEY key, std::string_view subKey);
    // The key with everything below it, as Windows 95's RegDeleteKey does.
    // An empty path empties key (its subkeys and values) but keeps it.
    // A root is never touched: ERROR_ACCESS_DENIED, however it is named.
    RegStatus deleteTree(HKEY key, std::string_view subKey);
    // Everything under a root, which itself stays. Deliberately a call of
    // its own that no script native and no .reg line reaches.
    RegStatus emptyRoot(HKEY root);

    // RegEnumKey: subkeys in the order of their folded names;
    // ERROR_NO_MORE_ITEMS past the last.
    RegStatus enumKey(HKEY key, std::uint32_t index, std::string* name);
    // RegEnumValue: values in the order they were first set.
    RegStatus enumValue(HKEY key, std::uint32_t index, std::string* name, ValueData* value);
    RegStatus queryInfoKey(HKEY key, KeyInfo* info);

    // "HKEY_LOCAL_MACHINE\Software\X", each name as first spelled.
    RegStatus keyPath(HKEY key, std::string* path);

    // Why the last call that failed with a store error failed.
    const std::string& lastError() const { return m_lastError; }

private:
    friend class Transaction;
    Store(std::unique_ptr<Database> db, std::filesystem::path file);

    RegStatus run(bool write, const std::function<RegStatus()>& body);
    // run() for a call on the key `id`: ERROR_KEY_DELETED when the key went
    // after its handle was opened.
    RegStatus onLiveKey(std::int64_t id, bool write, const std::function<RegStatus()>& body);
    // deleteKey (withSubkeys false) and deleteTree (true).
    RegStatus deleteBelow(HKEY key, std::string_view subKey, bool withSubkeys);
    std::int64_t keyId(HKEY key) const;
    HKEY addHandle(std::int64_t id);

    std::unique_ptr<Database> m_db;
    std::filesystem::path m_file;
    std::unordered_map<HKEY, std::int64_t> m_handles;
    HKEY m_nextHandle = 0x100;
    int m_transactionDepth = 0;
    std::string m_lastError;
};

// Several calls as one: all of them or none reach the file. A write
// transaction holds the store's write lock from its start, so a
// read-modify-write inside it never loses another process's update.
// Destroyed without commit(), it rolls back.
class Transaction {
public:
    enum class Mode { kWrite, kRead };
    explicit Transaction(Store& store, Mode mode = Mode::kWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // ERROR_SUCCESS when the transaction began.
    RegStatus status() const { return m_status; }
    RegStatus commit();

private:
    Store& m_store;
    RegStatus m_status;
    bool m_open = false;
};

}  // namespace kelvra::registry
