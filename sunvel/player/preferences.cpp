// Reading and writing the preferences key (see preferences.h).
#include "sunvel/player/preferences.h"

#include <array>
#include <string>

namespace kelvra::sunvel::player {

using namespace kelvra::registry;

// Opens HKEY_CURRENT_USER\Software, then the company key, then the product key, closing each
// parent once its child has been tried. On true the caller owns *key and must close it; on false
// nothing stays open.
bool Preferences::openProductKey(HKEY* key) {
    HKEY software = 0, company = 0;
    if (m_store.openKey(HKEY_CURRENT_USER, "Software", &software) != ERROR_SUCCESS) return false;
    const bool companyOpen = m_store.openKey(software, kCompanyKey, &company) == ERROR_SUCCESS;
    m_store.closeKey(software);
    if (!companyOpen) return false;
    const bool productOpen = m_store.openKey(company, kProductKey, key) == ERROR_SUCCESS;
    m_store.closeKey(company);
    return productOpen;
}

// Reads the settings value into a zeroed buffer the size of the record. *record changes only when
// the value exists and is binary.
bool Preferences::loadSettings(SettingsRecord* record) {
    HKEY key = 0;
    if (!openProductKey(&key)) return false;
    std::array<std::uint8_t, kSettingsRecordSize> bytes{};
    std::uint32_t type = 0, size = kSettingsRecordSize;
    const RegStatus status = m_store.queryValue(key, kSettingsValue, &type, bytes.data(), &size);
    m_store.closeKey(key);
    if (status != ERROR_SUCCESS) return false;  // missing, or longer than the record
    // A value of the wrong type is reported through the optional bad-value callback, then ignored.
    if (type != REG_BINARY) {
        if (m_badValue) m_badValue();
        return false;
    }
    *record = decodeSettings(std::span(bytes.data(), size), *record);
    return true;
}

bool Preferences::createProductKey(HKEY* product) {
    HKEY software = 0;
    // Windows always has the current user's "Software"; a fresh store may not.
    if (m_store.openKey(HKEY_CURRENT_USER, "Software", &software) != ERROR_SUCCESS &&
        m_store.createKey(HKEY_CURRENT_USER, "Software", "", &software) != ERROR_SUCCESS)
        return false;
    // Company and product are joined into one backslash path and handed to a single createKey
    // call.
    const std::string path = std::string(kCompanyKey) + "\\" + kProductKey;
    const bool created = m_store.createKey(software, path, kKeyClass, product) == ERROR_SUCCESS;
    m_store.closeKey(software);
    return created;
}

bool Preferences::saveSettings(const SettingsRecord& record) {
    HKEY product = 0;
    if (!createProductKey(&product)) return false;
    const auto bytes = encodeSettings(record);
    const bool written = m_store.setValue(product, kSettingsValue, REG_BINARY, bytes) == ERROR_SUCCESS;
    m_store.closeKey(product);
    return written;
}

bool Preferences::readFolder(int filterId, std::string* folder) {
    HKEY key = 0;
    if (!openProductKey(&key)) return false;
    std::array<std::uint8_t, 256> bytes{};
    std::uint32_t type = 0, size = bytes.size();
    // Each folder lives under a value named by the filter id in decimal, so filter 16 reads the
    // value "16".
    const RegStatus status = m_store.queryValue(key, std::to_string(filterId), &type, bytes.data(), &size);
    m_store.closeKey(key);
    if (status != ERROR_SUCCESS) return false;
    if (type != REG_SZ) {
        if (m_badValue) m_badValue();
        return false;
    }
    // The byte count may or may not include a terminator; cutting at the first NUL gives the same
    // text either way.
    std::string text(reinterpret_cast<const char*>(bytes.data()), size);
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    *folder = text;
    return true;
}

bool Preferences::writeFolder(const std::string& folder, int filterId) {
    HKEY product = 0;
    if (!createProductKey(&product)) return false;
    const bool written = m_store.setString(product, std::to_string(filterId), folder) == ERROR_SUCCESS;
    m_store.closeKey(product);
    return written;
}

SettingsRecord Preferences::startupSettings() {
    SettingsRecord record;
    // A missing, wrongly typed or unusable record is dropped whole, so start-up gets default
    // settings and never a partly loaded record.
    if (!loadSettings(&record) || !settingsUsable(record)) return SettingsRecord{};
    return record;
}

}  // namespace kelvra::sunvel::player
