// The settings record and folders in a real registry store file: defaults,
// the start-up check, wrong types, short values and the round trip.
#include <gtest/gtest.h>

#include "common/registry/store.h"
#include "sunvel/player/preferences.h"
#include "tests/qellib/test_movie.h"

namespace kelvra::sunvel::player {
namespace {

using namespace kelvra::registry;

class PreferencesTest : public ::testing::Test {
protected:
    // Each test opens its own store file in a fresh temporary folder.
    void SetUp() override {
        auto store = Store::open(m_dir.file("registry.db"));
        ASSERT_TRUE(store.ok()) << store.error().message;
        m_store = std::move(*store);
    }
    // Creates or opens the player's key under the current user; if that fails the expectation
    // fails and 0 is returned.
    HKEY productKey() {
        HKEY key = 0;
        EXPECT_EQ(m_store->createKey(HKEY_CURRENT_USER, "Software\\Kelvra Productions\\Sunvel Movie Player", "Vindals",
                                     &key),
                  ERROR_SUCCESS);
        return key;
    }
    qellib::test::TempDir m_dir;
    std::unique_ptr<Store> m_store;
};

TEST_F(PreferencesTest, AFirstRunGetsTheDefaults) {
    Preferences prefs(*m_store);
    const SettingsRecord r = prefs.startupSettings();
    EXPECT_EQ(r.dialogLeft, 0);
    EXPECT_EQ(r.videoLeft, 200);
    EXPECT_EQ(r.editorTop, 200);
    EXPECT_EQ(r.editorWidth, 300);
    EXPECT_EQ(r.editorHeight, 250);
    EXPECT_EQ(r.depthBits(), 16);
    EXPECT_FALSE(r.is565());
    const auto bytes = encodeSettings(r);
    // The encoded defaults are checked byte by byte at fixed offsets as well as through their
    // fields.
    EXPECT_EQ(bytes[0], 48);
    EXPECT_EQ(bytes[16], 200);
    EXPECT_EQ(bytes[41], 1);
    EXPECT_EQ(bytes[42], 1);
}

TEST_F(PreferencesTest, SavedRecordComesBackByteForByte) {
    Preferences prefs(*m_store);
    SettingsRecord r;
    r.dialogLeft = -20;
    r.videoTop = 333;
    r.format565 = kMenuChecked;
    r.colorDepth = 2;
    r.fastDecompression = kMenuChecked;
    r.editorShow = 5;
    ASSERT_TRUE(prefs.saveSettings(r));
    // The record read back at start-up equals the saved one, field for field.
    EXPECT_EQ(prefs.startupSettings(), r);
    ValueData v;
    ASSERT_EQ(m_store->queryValue(productKey(), "User Defaults", &v), ERROR_SUCCESS);
    EXPECT_EQ(v.type, REG_BINARY);
    // Saved as one REG_BINARY value of exactly 48 bytes.
    ASSERT_EQ(v.bytes.size(), 48u);
    EXPECT_EQ(v.bytes[8], 0xEC);  // -20, little-endian
    EXPECT_EQ(v.bytes[9], 0xFF);
    EXPECT_EQ(v.bytes[43], 8);
}

TEST_F(PreferencesTest, RecordsThatFailTheCheckAreIgnoredWhole) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t type;
    };
    // Builds an encoded record with a chosen size and version; dialogLeft 77 makes an accepted
    // record visible, since the defaults would not have it.
    auto record = [](std::uint32_t size, std::uint32_t version) {
        SettingsRecord r;
        r.size = size;
        r.version = version;
        r.dialogLeft = 77;
        const auto b = encodeSettings(r);
        return std::vector<std::uint8_t>(b.begin(), b.end());
    };
    // One byte longer than the 48-byte record.
    std::vector<std::uint8_t> tooLong = record(48, 0);
    tooLong.push_back(0);
    // Version 1, 47 bytes, 49 bytes and the wrong value type: each must leave every field at its
    // default.
    const Case cases[] = {{record(48, 1), REG_BINARY}, {record(47, 0), REG_BINARY}, {tooLong, REG_BINARY},
                          {record(48, 0), REG_SZ}};
    for (const Case& c : cases) {
        int badValues = 0;
        // A fresh Preferences and counter for each case, so the count belongs to that case alone.
        Preferences prefs(*m_store, [&] { ++badValues; });
        // Each case overwrites the same value before reading it.
        ASSERT_EQ(m_store->setValue(productKey(), "User Defaults", c.type, c.bytes), ERROR_SUCCESS);
        EXPECT_EQ(prefs.startupSettings(), SettingsRecord{});
        // Only the wrong value type is reported as a bad value; bad sizes and versions are dropped
        // silently.
        EXPECT_EQ(badValues, c.type == REG_SZ ? 1 : 0);
    }
}

TEST_F(PreferencesTest, AShortRecordFillsTheStartOnly) {
    SettingsRecord r;
    r.dialogLeft = 9;
    const auto full = encodeSettings(r);
    // Only the first 12 bytes of the encoded record are stored.
    ASSERT_EQ(m_store->setValue(productKey(), "User Defaults", REG_BINARY, std::span(full.data(), 12)), ERROR_SUCCESS);
    Preferences prefs(*m_store);
    SettingsRecord loaded;
    loaded.videoLeft = 555;
    ASSERT_TRUE(prefs.loadSettings(&loaded));
    EXPECT_EQ(loaded.dialogLeft, 9);
    // Fields past the stored bytes keep what the caller had, so videoLeft stays 555.
    EXPECT_EQ(loaded.videoLeft, 555);
}

TEST_F(PreferencesTest, FoldersAreKeptPerFilter) {
    int badValues = 0;
    Preferences prefs(*m_store, [&] { ++badValues; });
    std::string folder;
    // Reading a folder never written gives false and is not counted as a bad value.
    EXPECT_FALSE(prefs.readFolder(2, &folder));
    ASSERT_TRUE(prefs.writeFolder("C:\\MOVIES", 2));
    ASSERT_TRUE(prefs.writeFolder("C:\\SOUNDS", 10));
    ASSERT_TRUE(prefs.readFolder(2, &folder));
    EXPECT_EQ(folder, "C:\\MOVIES");
    ASSERT_TRUE(prefs.readFolder(10, &folder));
    EXPECT_EQ(folder, "C:\\SOUNDS");
    // The folder of filter 16 lives in the value named "16"; a DWORD there is the wrong type, so
    // the read fails and counts one bad value.
    ASSERT_EQ(m_store->setDword(productKey(), "16", 3), ERROR_SUCCESS);
    EXPECT_FALSE(prefs.readFolder(16, &folder));
    EXPECT_EQ(badValues, 1);
}

}  // namespace
}  // namespace kelvra::sunvel::player
