// The registry of the suite: the code behind store.h.
#include "common/registry/store.h"

#include <sqlite3.h>

#include <optional>
#include <system_error>
#include <vector>

#include "common/dosdrive/kelvra_home.h"
#include "common/registry/key_path.h"
#include "common/registry/sqlite_db.h"

namespace kelvra::registry {

namespace {

// Row ids of the two roots. kSchema inserts the roots with these fixed ids, and keyId and
// addHandle map HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER straight to them without touching
// m_handles.
constexpr std::int64_t kLocalMachineId = 1;
constexpr std::int64_t kCurrentUserId = 2;
// keyId returns this for a handle it does not know. keyPath uses it as the stop mark once it
// passes a root, whose parent column is NULL.
constexpr std::int64_t kNoKey = 0;
// Long enough for another process's transaction of any realistic size.
constexpr int kBusyTimeoutMs = 30000;

// A failing SQLite call inside one store call. Thrown only between the
// helpers below and Store::run, which turns it into a status.
struct SqlFailure {
    // The full SQLite result code. statusOf looks only at its low byte.
    int code;
    std::string message;
};

// The message is read from the connection at the moment of failure, so it describes the SQLite
// call that just returned code.
[[noreturn]] void fail(Database& db, int code) { throw SqlFailure{code, db.lastMessage()}; }

// A failed prepare is thrown as SQLITE_ERROR whatever Database::prepare reported, so statusOf
// turns it into ERROR_REGISTRY_IO_FAILED.
Statement prepare(Database& db, std::string_view sql) {
    auto stmt = db.prepare(sql);
    if (!stmt) throw SqlFailure{SQLITE_ERROR, stmt.error().message};
    return std::move(stmt).value();
}

// exec runs every statement in sql, so one call can carry kSchema or a pair such as "ROLLBACK TO
// call; RELEASE call".
void execute(Database& db, const char* sql) {
    if (int rc = db.exec(sql); rc != SQLITE_OK) fail(db, rc);
}

// For statements that return no rows. Any result of the last step other than SQLITE_DONE throws,
// with that code.
void finish(Database& db, Statement& stmt) {
    if (int rc = stmt.run(); rc != SQLITE_DONE) fail(db, rc);
}

// True when the statement produced a row.
bool stepRow(Database& db, Statement& stmt) {
    int rc = stmt.step();
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(db, rc);
    return false;
}

// Each key and value row keeps its name as first spelled plus its foldName form, and the unique
// indexes forbid two equal folded names under one parent or one key. INSERT OR IGNORE lets every
// open run this script again without touching the existing roots.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  class TEXT NOT NULL DEFAULT '');
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, folded);
CREATE TABLE IF NOT EXISTS vals(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS vals_by_key ON vals(key, folded);
INSERT OR IGNORE INTO keys(id, parent, name, folded)
  VALUES(1, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
        (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER');
)sql";

// Used by onLiveKey inside the caller's transaction, so the answer holds for the body that follows
// it.
bool keyExists(Database& db, std::int64_t id) {
    auto stmt = prepare(db, "SELECT 1 FROM keys WHERE id = ?");
    stmt.bind(1, id);
    return stepRow(db, stmt);
}

// Matches on the folded form, so any spelling that folds the same way finds the child.
std::optional<std::int64_t> findChild(Database& db, std::int64_t parent, std::string_view name) {
    auto stmt = prepare(db, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
    stmt.bind(1, parent).bind(2, foldName(name));
    if (!stepRow(db, stmt)) return std::nullopt;
    return stmt.columnInt(0);
}

// The key reached from `start` through `names`, one level a name.
std::optional<std::int64_t> findDescendant(Database& db, std::int64_t start, const std::vector<std::string>& names) {
    // With no names the loop does not run and start itself comes back. That is how an empty path
    // reopens the parent.
    std::int64_t key = start;
    for (const auto& name : names) {
        auto child = findChild(db, key, name);
        if (!child) return std::nullopt;
        key = *child;
    }
    return key;
}

// A second child with the same folded name would break keys_by_parent, and finish would throw with
// the constraint code. createKey calls this only after findChild found nothing.
std::int64_t insertChild(Database& db, std::int64_t parent, std::string_view name, std::string_view className) {
    auto stmt = prepare(db, "INSERT INTO keys(parent, name, folded, class) VALUES(?, ?, ?, ?)");
    stmt.bind(1, parent).bind(2, name).bind(3, foldName(name)).bind(4, className);
    finish(db, stmt);
    return db.lastInsertId();
}

bool hasChildren(Database& db, std::int64_t id) {
    auto stmt = prepare(db, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
    stmt.bind(1, id);
    return stepRow(db, stmt);
}

// Deletes the key `id` with everything below it (only what is below when
// keepTop), deepest keys first: each row goes when it has no children left,
// so no cascade runs and no tree is too deep to delete.
void deleteSubtree(Database& db, std::int64_t id, bool keepTop) {
    // The recursive query starts at id with depth 0 and adds each child one level deeper; sorting
    // by depth descending puts leaves first. For example, key 5 with child 6 with child 7 yields
    // 7, 6, 5.
    auto walk = prepare(db,
                        "WITH RECURSIVE below(id, depth) AS ("
                        " SELECT ?, 0 UNION ALL"
                        " SELECT keys.id, below.depth + 1 FROM keys JOIN below ON keys.parent = below.id)"
                        " SELECT id FROM below ORDER BY depth DESC");
    walk.bind(1, id);
    // All ids are read before any delete, so the deletes never run while the walk is still
    // stepping over the same table.
    std::vector<std::int64_t> ids;
    while (stepRow(db, walk)) ids.push_back(walk.columnInt(0));
    // Both statements are prepared once and reset after each use so they can be bound to the next
    // id.
    auto values = prepare(db, "DELETE FROM vals WHERE key = ?");
    auto key = prepare(db, "DELETE FROM keys WHERE id = ?");
    for (std::int64_t at : ids) {
        // Values go for every id, the kept top included; keepTop spares only the key row itself.
        values.bind(1, at);
        finish(db, values);
        values.reset();
        if (keepTop && at == id) continue;
        key.bind(1, at);
        finish(db, key);
        key.reset();
    }
}

// Levels between the key and its root (0 for a root).
std::size_t depthOf(Database& db, std::int64_t id) {
    // Follows parent links with one query per level. For example, key 9 under 5 under root 1 goes
    // 9→5 (depth 1), 5→1 (depth 2), then the root's NULL parent returns 2. A missing row also ends
    // the walk at the depth reached.
    auto stmt = prepare(db, "SELECT parent FROM keys WHERE id = ?");
    std::size_t depth = 0;
    for (std::int64_t at = id;; ++depth) {
        stmt.bind(1, at);
        if (!stepRow(db, stmt) || stmt.columnIsNull(0)) return depth;
        at = stmt.columnInt(0);
        stmt.reset();
    }
}

// The type comes back from an INTEGER column, so setValue's std::int64_t{type} round-trips through
// this cast.
std::optional<ValueData> findValue(Database& db, std::int64_t key, std::string_view name) {
    auto stmt = prepare(db, "SELECT type, data FROM vals WHERE key = ? AND folded = ?");
    stmt.bind(1, key).bind(2, foldName(name));
    if (!stepRow(db, stmt)) return std::nullopt;
    return ValueData{static_cast<std::uint32_t>(stmt.columnInt(0)), stmt.columnBlob(1)};
}

// An extended code keeps its primary code in the low byte. So corrupt and not-a-database results,
// plain or extended, become ERROR_REGISTRY_CORRUPT. Every other code, a busy timeout included,
// becomes ERROR_REGISTRY_IO_FAILED.
RegStatus statusOf(int sqliteCode) {
    int primary = sqliteCode & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? ERROR_REGISTRY_CORRUPT : ERROR_REGISTRY_IO_FAILED;
}

bool isRoot(std::int64_t id) { return id == kLocalMachineId || id == kCurrentUserId; }

Status prepareConnection(Database& db) {
    try {
        // The journal mode is a property of the file; another process may be
        // switching it at this moment, which the busy timeout waits out.
        auto mode = prepare(db, "PRAGMA journal_mode = WAL");
        if (!stepRow(db, mode) || mode.columnText(0) != "wal")
            return makeError("the registry cannot use write-ahead logging");
        mode.run();
        // FULL: a commit that returned is on disk, even across a power cut.
        execute(db, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");
        // IMMEDIATE takes the write lock before the schema runs, so the CREATE and INSERT
        // statements never meet another writer halfway.
        execute(db, "BEGIN IMMEDIATE");
        try {
            execute(db, kSchema);
            execute(db, "COMMIT");
        } catch (const SqlFailure&) {
            // The rollback's own result is ignored; the original failure is rethrown to the outer
            // catch, which reports it.
            db.exec("ROLLBACK");
            throw;
        }
    } catch (const SqlFailure& failure) {
        return makeError("cannot prepare the registry: " + failure.message);
    }
    return success();
}

}  // namespace

Store::Store(std::unique_ptr<Database> db, std::filesystem::path file)
    : m_db(std::move(db)), m_file(std::move(file)) {}

Store::~Store() = default;

Result<std::unique_ptr<Store>> Store::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    if (!db) return db.error();
    (*db)->setBusyTimeout(kBusyTimeoutMs);
    // The error message is prefixed with the file path.
    if (auto ready = prepareConnection(**db); !ready) return makeError(file.string() + ": " + ready.error().message);
    return std::unique_ptr<Store>(new Store(std::move(db).value(), file));
}

// create_directories reports no error when the directory already exists, so only a failure to
// create it stops the open.
Result<std::unique_ptr<Store>> Store::openDefault() {
    auto home = dosdrive::kelvraHome();
    if (!home) return home.error();
    std::error_code ec;
    std::filesystem::create_directories(*home, ec);
    if (ec) return makeError("cannot create '" + home->string() + "': " + ec.message());
    return open(*home / "registry.db");
}

// Only maps the handle to a row id; whether that row still exists is checked later, inside the
// call's transaction, by onLiveKey or the call's own query.
std::int64_t Store::keyId(HKEY key) const {
    if (key == HKEY_LOCAL_MACHINE) return kLocalMachineId;
    if (key == HKEY_CURRENT_USER) return kCurrentUserId;
    auto it = m_handles.find(key);
    return it == m_handles.end() ? kNoKey : it->second;
}

// Each call gives a fresh handle, even for a key already open, by advancing m_nextHandle by 4 and
// recording the pair. Roots get their predefined handle and no table entry, which is why closeKey
// on them has nothing to erase.
HKEY Store::addHandle(std::int64_t id) {
    if (id == kLocalMachineId) return HKEY_LOCAL_MACHINE;
    if (id == kCurrentUserId) return HKEY_CURRENT_USER;
    HKEY handle = m_nextHandle;
    m_nextHandle += 4;
    m_handles[handle] = id;
    return handle;
}

// Outside a Transaction each call gets its own BEGIN or BEGIN IMMEDIATE. Inside one
// (m_transactionDepth > 0) it gets a savepoint named call, so a failing call undoes only its own
// changes and the surrounding transaction goes on. A body that returns a non-success status is
// rolled back as well.
RegStatus Store::run(bool write, const std::function<RegStatus()>& body) {
    Database& db = *m_db;
    const bool nested = m_transactionDepth > 0;
    try {
        execute(db, nested ? "SAVEPOINT call" : write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (const SqlFailure& failure) {
        m_lastError = failure.message;
        return statusOf(failure.code);
    }
    try {
        RegStatus status = body();
        if (status != ERROR_SUCCESS) {
            // ROLLBACK TO leaves the savepoint on the stack; RELEASE then removes it so the
            // enclosing transaction is as it was before the call.
            execute(db, nested ? "ROLLBACK TO call; RELEASE call" : "ROLLBACK");
            return status;
        }
        execute(db, nested ? "RELEASE call" : "COMMIT");
        return ERROR_SUCCESS;
    } catch (const SqlFailure& failure) {
        m_lastError = failure.message;
        // The rollback's result is ignored; the caller gets the status of the failure that caused
        // it.
        db.exec(nested ? "ROLLBACK TO call; RELEASE call" : "ROLLBACK");
        return statusOf(failure.code);
    }
}

// The existence check runs in the same transaction as body, so the key seen here is the one body
// works on.
RegStatus Store::onLiveKey(std::int64_t id, bool write, const std::function<RegStatus()>& body) {
    return run(write, [&] { return keyExists(*m_db, id) ? body() : ERROR_KEY_DELETED; });
}

RegStatus Store::openKey(HKEY parent, std::string_view subKey, HKEY* result) {
    std::int64_t start = keyId(parent);
    // A bad handle is reported before a null result pointer.
    if (start == kNoKey || !result) return start == kNoKey ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    auto names = splitKeyPath(subKey);
    if (!names) return ERROR_BAD_PATHNAME;
    std::int64_t found = start;
    RegStatus status = onLiveKey(start, false, [&] {
        const auto key = findDescendant(*m_db, start, *names);
        if (!key) return ERROR_FILE_NOT_FOUND;
        found = *key;
        return ERROR_SUCCESS;
    });
    // A handle is made only after the transaction succeeded, so a failed open leaves m_handles
    // unchanged.
    if (status == ERROR_SUCCESS) *result = addHandle(found);
    return status;
}

RegStatus Store::createKey(HKEY parent, std::string_view subKey, std::string_view className, HKEY* result,
                           std::uint32_t* disposition) {
    std::int64_t start = keyId(parent);
    if (start == kNoKey || !result) return start == kNoKey ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    auto names = splitKeyPath(subKey);
    if (!names) return ERROR_BAD_PATHNAME;
    std::int64_t found = start;
    bool created = false;
    RegStatus status = onLiveKey(start, true, [&] {
        // Limits are checked against the whole path plus the depth of start (0 for a root), before
        // anything is inserted.
        if (auto violation = keyLimitViolation(*names, isRoot(start) ? 0 : depthOf(*m_db, start))) {
            m_lastError = *violation;
            return ERROR_INVALID_PARAMETER;
        }
        // The whole path is created in one write transaction, so a failure partway leaves none of
        // the new keys behind.
        for (const auto& name : *names) {
            auto child = findChild(*m_db, found, name);
            // Only the last name decides: for "A\B" with A present and B missing, created ends
            // true; with both present it ends false. An empty path skips the loop and reports
            // REG_OPENED_EXISTING_KEY.
            created = !child;
            found = child ? *child : insertChild(*m_db, found, name, className);
        }
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
    *result = addHandle(found);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

RegStatus Store::closeKey(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    // erase returns the count removed, so an unknown or already closed handle gives
    // ERROR_INVALID_HANDLE.
    return m_handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

RegStatus Store::queryValue(HKEY key, std::string_view name, ValueData* value) {
    std::int64_t id = keyId(key);
    if (id == kNoKey) return ERROR_INVALID_HANDLE;
    // With value null this only tells whether the value exists.
    return onLiveKey(id, false, [&] {
        auto found = findValue(*m_db, id, name);
        if (!found) return ERROR_FILE_NOT_FOUND;
        if (value) *value = std::move(*found);
        return ERROR_SUCCESS;
    });
}

RegStatus Store::queryValue(HKEY key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                            std::uint32_t* size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    ValueData value;
    if (RegStatus status = queryValue(key, name, &value); status != ERROR_SUCCESS) return status;
    if (type) *type = value.type;
    if (!size) return ERROR_SUCCESS;
    // For example, a 10-byte value with *size 8 sets *size to 10 and returns ERROR_MORE_DATA,
    // leaving the buffer untouched. With data null it sets *size to 10 and succeeds.
    auto needed = static_cast<std::uint32_t>(value.bytes.size());
    bool fits = *size >= needed;
    *size = needed;
    if (!data) return ERROR_SUCCESS;
    if (!fits) return ERROR_MORE_DATA;
    std::copy(value.bytes.begin(), value.bytes.end(), data);
    return ERROR_SUCCESS;
}

RegStatus Store::setValue(HKEY key, std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) {
    std::int64_t id = keyId(key);
    if (id == kNoKey) return ERROR_INVALID_HANDLE;
    // Checked before any transaction begins, so an overlong name costs no lock.
    if (nameLength(name) > kMaxValueNameLength) {
        m_lastError = "a value name may have at most " + std::to_string(kMaxValueNameLength) + " characters";
        return ERROR_INVALID_PARAMETER;
    }
    return onLiveKey(id, true, [&] {
        // An update in place keeps the value's place in the enumeration order.
        auto update = prepare(*m_db, "UPDATE vals SET type = ?, data = ? WHERE key = ? AND folded = ?");
        update.bind(1, std::int64_t{type}).bind(2, data).bind(3, id).bind(4, foldName(name));
        finish(*m_db, update);
        // changes() counts rows changed by the UPDATE just run. Zero means no value with this
        // folded name, so one is inserted. The UPDATE leaves name alone, so the first spelling
        // stays.
        if (m_db->changes() > 0) return ERROR_SUCCESS;
        auto insert = prepare(*m_db, "INSERT INTO vals(key, name, folded, type, data) VALUES(?, ?, ?, ?, ?)");
        insert.bind(1, id).bind(2, name).bind(3, foldName(name)).bind(4, std::int64_t{type}).bind(5, data);
        finish(*m_db, insert);
        return ERROR_SUCCESS;
    });
}

RegStatus Store::setString(HKEY key, std::string_view name, std::string_view text) {
    // For example, "ab" is stored as the three bytes 61 62 00.
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return setValue(key, name, REG_SZ, bytes);
}

RegStatus Store::setDword(HKEY key, std::string_view name, std::uint32_t number) {
    std::uint8_t bytes[4];
    // Lowest byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(number >> (8 * i));
    return setValue(key, name, REG_DWORD, bytes);
}

RegStatus Store::deleteValue(HKEY key, std::string_view name) {
    std::int64_t id = keyId(key);
    if (id == kNoKey) return ERROR_INVALID_HANDLE;
    return onLiveKey(id, true, [&] {
        // changes() after the DELETE tells whether a value with this folded name was there.
        auto stmt = prepare(*m_db, "DELETE FROM vals WHERE key = ? AND folded = ?");
        stmt.bind(1, id).bind(2, foldName(name));
        finish(*m_db, stmt);
        return m_db->changes() > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

RegStatus Store::deleteKey(HKEY key, std::string_view subKey) { return deleteBelow(key, subKey, false); }

RegStatus Store::deleteTree(HKEY key, std::string_view subKey) { return deleteBelow(key, subKey, true); }

RegStatus Store::deleteBelow(HKEY key, std::string_view subKey, bool withSubkeys) {
    std::int64_t id = keyId(key);
    if (id == kNoKey) return ERROR_INVALID_HANDLE;
    auto names = splitKeyPath(subKey);
    if (!names) return ERROR_BAD_PATHNAME;
    return onLiveKey(id, true, [&] {
        const auto found = findDescendant(*m_db, id, *names);
        if (!found) return ERROR_FILE_NOT_FOUND;
        const std::int64_t target = *found;
        // The root test applies to the resolved target, so naming a root through an empty path is
        // refused too. deleteKey refuses a key that still has subkeys.
        if (isRoot(target) || (!withSubkeys && hasChildren(*m_db, target))) return ERROR_ACCESS_DENIED;
        // Emptying a key in place (an empty path) keeps the key itself.
        deleteSubtree(*m_db, target, withSubkeys && names->empty());
        return ERROR_SUCCESS;
    });
}

// Any handle whose id is a root is one of the two predefined handles, since addHandle never issues
// others for roots. run is used directly, without onLiveKey's existence check.
RegStatus Store::emptyRoot(HKEY root) {
    const std::int64_t id = keyId(root);
    if (!isRoot(id)) return ERROR_INVALID_HANDLE;
    return run(true, [&] {
        deleteSubtree(*m_db, id, true);
        return ERROR_SUCCESS;
    });
}

RegStatus Store::enumKey(HKEY key, std::uint32_t index, std::string* name) {
    std::int64_t id = keyId(key);
    if (id == kNoKey) return ERROR_INVALID_HANDLE;
    return onLiveKey(id, false, [&] {
        // Each index is a separate query and transaction; OFFSET index over the folded order picks
        // the index-th subkey.
        auto stmt = prepare(*m_db, "SELECT name FROM keys WHERE parent = ? ORDER BY folded LIMIT 1 OFFSET ?");
        stmt.bind(1, id).bind(2, std::int64_t{index});
        if (!stepRow(*m_db, stmt)) return ERROR_NO_MORE_ITEMS;
        if (name) *name = stmt.columnText(0);
        return ERROR_SUCCESS;
    });
}

RegStatus Store::enumValue(HKEY key, std::uint32_t index, std::string* name, ValueData* value) {
    std::int64_t id = keyId(key);
    if (id == kNoKey) return ERROR_INVALID_HANDLE;
    return onLiveKey(id, false, [&] {
        // Ids only grow on insert and setValue updates in place, so ordering by id gives the order
        // in which values were first set.
        auto stmt = prepare(*m_db, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
        stmt.bind(1, id).bind(2, std::int64_t{index});
        if (!stepRow(*m_db, stmt)) return ERROR_NO_MORE_ITEMS;
        if (name) *name = stmt.columnText(0);
        if (value) *value = ValueData{static_cast<std::uint32_t>(stmt.columnInt(1)), stmt.columnBlob(2)};
        return ERROR_SUCCESS;
    });
}

// One query reads the class and both counts, with ?1 bound once for all three uses. No row means
// the key is gone, so no separate existence check is needed.
RegStatus Store::queryInfoKey(HKEY key, KeyInfo* info) {
    std::int64_t id = keyId(key);
    if (id == kNoKey) return ERROR_INVALID_HANDLE;
    return run(false, [&] {
        auto stmt = prepare(*m_db,
                            "SELECT class, (SELECT count(*) FROM keys WHERE parent = ?1),"
                            " (SELECT count(*) FROM vals WHERE key = ?1) FROM keys WHERE id = ?1");
        stmt.bind(1, id);
        if (!stepRow(*m_db, stmt)) return ERROR_KEY_DELETED;
        if (info) {
            info->className = stmt.columnText(0);
            info->subKeys = static_cast<std::uint32_t>(stmt.columnInt(1));
            info->values = static_cast<std::uint32_t>(stmt.columnInt(2));
        }
        return ERROR_SUCCESS;
    });
}

RegStatus Store::keyPath(HKEY key, std::string* path) {
    std::int64_t id = keyId(key);
    if (id == kNoKey) return ERROR_INVALID_HANDLE;
    return run(false, [&] {
        // Names are gathered from the key up to its root, then joined in reverse. For example,
        // Software (parent 1) gives ["Software", "HKEY_LOCAL_MACHINE"], which joins to
        // "HKEY_LOCAL_MACHINE\Software".
        std::vector<std::string> names;
        auto stmt = prepare(*m_db, "SELECT name, parent FROM keys WHERE id = ?");
        for (std::int64_t at = id; at != kNoKey;) {
            stmt.bind(1, at);
            // A missing row anywhere on the way up means the key or one above it was deleted.
            if (!stepRow(*m_db, stmt)) return ERROR_KEY_DELETED;
            names.push_back(stmt.columnText(0));
            at = stmt.columnIsNull(1) ? kNoKey : stmt.columnInt(1);
            stmt.reset();
        }
        std::string joined;
        for (auto it = names.rbegin(); it != names.rend(); ++it) joined += (joined.empty() ? "" : "\\") + *it;
        if (path) *path = std::move(joined);
        return ERROR_SUCCESS;
    });
}

// Nested inside another Transaction it becomes the savepoint tx. If the begin fails, m_open stays
// false and the depth is unchanged: the destructor then does nothing and commit returns the stored
// error.
Transaction::Transaction(Store& store, Mode mode) : m_store(store), m_status(ERROR_SUCCESS) {
    Database& db = *store.m_db;
    const char* begin = store.m_transactionDepth > 0 ? "SAVEPOINT tx" : mode == Mode::kWrite ? "BEGIN IMMEDIATE" : "BEGIN";
    if (int rc = db.exec(begin); rc != SQLITE_OK) {
        store.m_lastError = db.lastMessage();
        m_status = statusOf(rc);
        return;
    }
    // A deferred transaction takes its snapshot at its first read.
    if (mode == Mode::kRead && store.m_transactionDepth == 0) db.exec("SELECT count(*) FROM keys WHERE id = 1");
    // Counted only once the begin succeeded, so run and nested transactions see it.
    ++store.m_transactionDepth;
    m_open = true;
}

// The depth is decremented first, so what remains tells whether this was nested and needs a
// savepoint rollback.
Transaction::~Transaction() {
    if (!m_open) return;
    --m_store.m_transactionDepth;
    m_store.m_db->exec(m_store.m_transactionDepth > 0 ? "ROLLBACK TO tx; RELEASE tx" : "ROLLBACK");
}

RegStatus Transaction::commit() {
    // Not open means either the begin failed (its status is returned) or commit already succeeded
    // (ERROR_INVALID_PARAMETER).
    if (!m_open) return m_status == ERROR_SUCCESS ? ERROR_INVALID_PARAMETER : m_status;
    Database& db = *m_store.m_db;
    // This transaction's own level is still counted, so more than 1 means it sits inside another.
    bool nested = m_store.m_transactionDepth > 1;
    if (int rc = db.exec(nested ? "RELEASE tx" : "COMMIT"); rc != SQLITE_OK) {
        m_store.m_lastError = db.lastMessage();
        return statusOf(rc);  // still open: the destructor rolls back
    }
    --m_store.m_transactionDepth;
    m_open = false;
    return ERROR_SUCCESS;
}

}  // namespace kelvra::registry
