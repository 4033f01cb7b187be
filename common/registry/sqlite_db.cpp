// A thin owner of an SQLite connection and its prepared statements: the code behind sqlite_db.h.
#include "common/registry/sqlite_db.h"

namespace kelvra::registry {

// The source gives up its statement, so only one destructor finalizes it.
Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) {
    other.m_stmt = nullptr;
}

Statement::~Statement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::span<const std::uint8_t> blob) {
    // A zero-length blob must still be a blob, not NULL: data columns are NOT NULL.
    static const std::uint8_t kNothing = 0;
    // An empty span may have a null data pointer, which SQLite would bind as NULL; pointing at a
    // static byte with size 0 gives an empty blob.
    const void* data = blob.empty() ? &kNothing : blob.data();
    sqlite3_bind_blob(m_stmt, index, data, static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

// Reset, then clear the bindings, so the next use starts with every parameter NULL.
void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::step() { return sqlite3_step(m_stmt); }

// Steps past any rows and returns the final code: SQLITE_DONE when the statement finished,
// otherwise the error code.
int Statement::run() {
    int rc;
    while ((rc = step()) == SQLITE_ROW) {
    }
    return rc;
}

std::int64_t Statement::columnInt(int column) const { return sqlite3_column_int64(m_stmt, column); }

// The size is read after sqlite3_column_text, so it matches the text that call produced. A NULL
// column gives an empty string.
std::string Statement::columnText(int column) const {
    const auto* text = sqlite3_column_text(m_stmt, column);
    int size = sqlite3_column_bytes(m_stmt, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::vector<std::uint8_t> Statement::columnBlob(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
    int size = sqlite3_column_bytes(m_stmt, column);
    // NULL and empty blobs both give an empty vector; columnIsNull tells them apart.
    if (!data || size <= 0) return {};
    return std::vector<std::uint8_t>(data, data + size);
}

bool Statement::columnIsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    // With SQLITE_OPEN_NOMUTEX the connection has no mutex of its own, so it must be used from one
    // thread at a time.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still return a handle that carries the message. It is closed here, and
        // sqlite3_close accepts null.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return makeError("cannot open registry '" + file.string() + "': " + message);
    }
    return std::unique_ptr<Database>(new Database(db));
}

Database::~Database() { sqlite3_close(m_db); }

Result<Statement> Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in sql is prepared; the tail pointer is discarded.
    int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) return makeError(lastMessage());
    return Statement(m_db, stmt);
}

// Runs every statement in sql and returns the SQLite code; the message is available from
// lastMessage.
int Database::exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

// Calls that meet a lock retry for up to this many milliseconds before returning SQLITE_BUSY.
void Database::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(m_db, milliseconds); }

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

// The rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
int Database::changes() const { return sqlite3_changes(m_db); }

std::string Database::lastMessage() const { return sqlite3_errmsg(m_db); }

}  // namespace kelvra::registry
