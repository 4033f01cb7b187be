// A thin owner of an SQLite connection and its prepared statements, so the
// registry store reads as queries rather than C API bookkeeping. Only the
// registry store uses it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::registry {

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::span<const std::uint8_t> blob);
    Statement& bindNull(int index);

    // Ready to bind and step again.
    void reset();

    // One step: SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Steps to the end; the SQLite result code of the last step.
    int run();

    std::int64_t columnInt(int column) const;
    std::string columnText(int column) const;
    std::vector<std::uint8_t> columnBlob(int column) const;
    bool columnIsNull(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

class Database {
public:
    static Result<std::unique_ptr<Database>> open(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Prepares sql; a failure here is a programming error in the store's own
    // queries or a broken database, reported through the statement's steps.
    Result<Statement> prepare(std::string_view sql);
    // Runs statements without results; the SQLite result code.
    int exec(const char* sql);
    void setBusyTimeout(int milliseconds);
    std::int64_t lastInsertId() const;
    int changes() const;
    std::string lastMessage() const;

private:
    explicit Database(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
};

}  // namespace kelvra::registry
