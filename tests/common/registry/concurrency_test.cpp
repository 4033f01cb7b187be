// The registry store shared by real processes: two writers doing
// read-modify-write at once lose no update, and a writer killed in the
// middle of a transaction leaves the file whole, its own changes absent
// and everyone else's writes in place.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/registry/store.h"
#include "tests/common/registry/store_fixture.h"

namespace kelvra::registry {
namespace {

// Each child adds this many, so the final counter must be exactly 2 × 150 = 300.
constexpr int kIncrements = 150;

// Returns 0 when the value is missing or isn't 4 bytes; otherwise the bytes are read
// little-endian. For example, 2C 01 00 00 gives 300.
std::uint32_t readCounter(Store& store, HKEY key) {
    ValueData value;
    if (store.queryValue(key, "counter", &value) != ERROR_SUCCESS || value.bytes.size() != 4) return 0;
    return static_cast<std::uint32_t>(value.bytes[0] | value.bytes[1] << 8 | value.bytes[2] << 16 | value.bytes[3] << 24);
}

// In a child process: its own connection, never the parent's.
int incrementMany(const std::filesystem::path& db) {
    // Exit codes 10 to 14 tell which step failed; the parent sees them through waitForExit.
    auto store = Store::open(db);
    if (!store) return 10;
    HKEY key = 0;
    if ((*store)->createKey(HKEY_LOCAL_MACHINE, "Shared", "", &key) != ERROR_SUCCESS) return 11;
    for (int i = 0; i < kIncrements; ++i) {
        // Each transaction holds one read and its write together; otherwise both processes could
        // read the same value and one increment would be lost.
        Transaction tx(**store);
        if (tx.status() != ERROR_SUCCESS) return 12;
        std::uint32_t next = readCounter(**store, key) + 1;
        if ((*store)->setDword(key, "counter", next) != ERROR_SUCCESS) return 13;
        if (tx.commit() != ERROR_SUCCESS) return 14;
    }
    return 0;
}

// prefix and number, built without the operator+ that GCC 12 misreports.
std::string numbered(const char* prefix, int i) { return std::string(prefix).append(std::to_string(i)); }

// Retries waitpid on EINTR. A normal exit gives its code, and a death by signal gives 100 plus the
// signal, for example 109 for SIGKILL, apart from the child's own codes 0 and 10 to 14.
int waitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

template <typename Body>
pid_t forkChild(Body body) {
    // The child leaves through _exit, so no atexit handlers or static destructors run in the
    // copied process. The parent gets the pid, or -1 if fork fails, which the tests check with
    // ASSERT_GT.
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

// Uses a separate SQLite connection for integrity_check, whose first row reads "ok" for an
// undamaged file. The result is "no answer" if no row comes back.
std::string integrityOf(const std::filesystem::path& db) {
    sqlite3* handle = nullptr;
    sqlite3_open(db.c_str(), &handle);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &stmt, nullptr);
    std::string result = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "no answer";
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return result;
}

using ConcurrencyTest = StoreTest;

TEST_F(ConcurrencyTest, TwoProcessesIncrementingLoseNoUpdate) {
    // Both children run at once, each with its own connection.
    pid_t first = forkChild([&] { return incrementMany(dbPath()); });
    pid_t second = forkChild([&] { return incrementMany(dbPath()); });
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitForExit(first), 0);
    EXPECT_EQ(waitForExit(second), 0);
    HKEY key = 0;
    ASSERT_EQ(m_store->openKey(HKEY_LOCAL_MACHINE, "Shared", &key), ERROR_SUCCESS);
    EXPECT_EQ(readCounter(*m_store, key), 2u * kIncrements);
}

TEST_F(ConcurrencyTest, WriterKilledInsideATransactionLeavesTheStoreWhole) {
    // "Before" and "kept" are committed by the parent before the victim starts, so they must
    // survive the victim's deleteTree.
    HKEY key = create(HKEY_LOCAL_MACHINE, "Before");
    ASSERT_EQ(m_store->setString(key, "kept", "yes"), ERROR_SUCCESS);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The victim fills an open transaction with 500 values of 4096 bytes and deletes "Before". It
    // then signals through the pipe and sleeps in pause until killed; a return of 13 would mean
    // pause returned.
    pid_t victim = forkChild([&] {
        auto store = Store::open(dbPath());
        if (!store) return 10;
        Transaction tx(**store);
        HKEY doomed = 0;
        if ((*store)->createKey(HKEY_LOCAL_MACHINE, "Doomed", "", &doomed) != ERROR_SUCCESS) return 11;
        std::vector<std::uint8_t> blob(4096, 0xAB);
        for (int i = 0; i < 500; ++i) (*store)->setValue(doomed, numbered("v", i), REG_BINARY, blob);
        (*store)->deleteTree(HKEY_LOCAL_MACHINE, "Before");  // would lose "kept" if it got through
        char go = 1;
        if (::write(ready[1], &go, 1) != 1) return 12;
        ::pause();
        return 13;
    });
    ASSERT_GT(victim, 0);
    char go = 0;
    // Blocks until the victim is inside its transaction with all its writes pending.
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    // A second writer queues behind the victim's write lock.
    pid_t bystander = forkChild([&] {
        auto store = Store::open(dbPath());
        if (!store) return 10;
        HKEY other = 0;
        if ((*store)->createKey(HKEY_CURRENT_USER, "Bystander", "", &other) != ERROR_SUCCESS) return 11;
        for (int i = 0; i < 20; ++i)
            if ((*store)->setDword(other, numbered("n", i), static_cast<std::uint32_t>(i)) != ERROR_SUCCESS) return 12;
        return 0;
    });
    // Killed without committing, so waitForExit gives 100 + SIGKILL.
    ASSERT_EQ(::kill(victim, SIGKILL), 0);
    EXPECT_EQ(waitForExit(victim), 100 + SIGKILL);
    // The bystander exits 0 only if all 20 of its writes succeeded despite the victim's open
    // transaction.
    EXPECT_EQ(waitForExit(bystander), 0);
    ::close(ready[0]);
    ::close(ready[1]);

    // The parent's connection is closed before the integrity check, and a fresh store is opened
    // afterwards.
    m_store.reset();
    EXPECT_EQ(integrityOf(dbPath()), "ok");
    auto store = openStore();
    HKEY probe = 0;
    EXPECT_EQ(store->openKey(HKEY_LOCAL_MACHINE, "Doomed", &probe), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(store->openKey(HKEY_LOCAL_MACHINE, "Before", &probe), ERROR_SUCCESS);
    EXPECT_EQ(store->queryValue(probe, "kept", static_cast<ValueData*>(nullptr)), ERROR_SUCCESS);
    ASSERT_EQ(store->openKey(HKEY_CURRENT_USER, "Bystander", &probe), ERROR_SUCCESS);
    KeyInfo info;
    ASSERT_EQ(store->queryInfoKey(probe, &info), ERROR_SUCCESS);
    // All 20 of the bystander's values are present.
    EXPECT_EQ(info.values, 20u);
}

}  // namespace
}  // namespace kelvra::registry
