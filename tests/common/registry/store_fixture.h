// A registry store in a temporary folder, for the registry tests.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "common/registry/store.h"
#include "tests/common/dosdrive/temp_home.h"

namespace kelvra::registry {

// Gives each test its own temporary folder and a store file in it. m_dir is declared before
// m_store, so the store is destroyed before the folder object.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { m_store = openStore(); }

    std::unique_ptr<Store> openStore() const {
        auto store = Store::open(dbPath());
        EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error().message);
        // Returns null after recording the failure, so a test that goes on with a bad store fails
        // at its next call.
        return store.ok() ? std::move(store).value() : nullptr;
    }
    std::filesystem::path dbPath() const { return m_dir.path() / "registry.db"; }

    // Creates or opens the key with an empty class name. A failure is recorded with the path, and
    // the handle stays 0.
    HKEY create(HKEY root, std::string_view path) {
        HKEY key = 0;
        EXPECT_EQ(m_store->createKey(root, path, "", &key), ERROR_SUCCESS) << path;
        return key;
    }

    dosdrive::test::TempDir m_dir;
    std::unique_ptr<Store> m_store;
};

}  // namespace kelvra::registry
