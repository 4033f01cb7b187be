// Sunvel's preferences in the registry store: the settings record and the
// last folder of each file dialog, under one key of the current user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/registry/store.h"
#include "sunvel/player/settings_record.h"

namespace kelvra::sunvel::player {

inline constexpr const char* kCompanyKey = "Kelvra Productions";
inline constexpr const char* kProductKey = "Sunvel Movie Player";
inline constexpr const char* kKeyClass = "Vindals";
inline constexpr const char* kSettingsValue = "User Defaults";

class Preferences {
public:
    // badValue is called when a value has the wrong type ("Bad registry value!").
    Preferences(kelvra::registry::Store& store, std::function<void()> badValue = {})
        : m_store(store), m_badValue(std::move(badValue)) {}

    // LoadSettings: true when "User Defaults" was read as REG_BINARY (into *record).
    bool loadSettings(SettingsRecord* record);
    bool saveSettings(const SettingsRecord& record);
    // ReadFolder / WriteFolder: the value named by the filter's string id.
    bool readFolder(int filterId, std::string* folder);
    bool writeFolder(const std::string& folder, int filterId);

    // Start-up: the stored record when usable, else the defaults.
    SettingsRecord startupSettings();

private:
    bool openProductKey(kelvra::registry::HKEY* key);
    // Opens the product's key, creating it (and "Software") when missing.
    bool createProductKey(kelvra::registry::HKEY* key);
    kelvra::registry::Store& m_store;
    std::function<void()> m_badValue;
};

}  // namespace kelvra::sunvel::player
