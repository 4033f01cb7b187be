// The vocabulary of the registry store, shaped like the Win32 registry calls
// its callers were written against: key handles, value type codes and ERROR_*
// result codes with their Win32 numbers. Used by Ventrix's registry objects,
// Sunvel's preferences and the kelreg tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvra::registry {

// A key handle: one of the two predefined roots, or a handle that openKey or
// createKey returned and that stays valid until closeKey.
using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Value type codes as stored; any other number is kept as raw bytes.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

// Results of every call, numbered as Win32 numbers them.
enum RegStatus : std::int32_t {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_BAD_PATHNAME = 161,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_REGISTRY_CORRUPT = 1015,
    ERROR_REGISTRY_IO_FAILED = 1016,
    ERROR_KEY_DELETED = 1018,
};

// What createKey did.
inline constexpr std::uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr std::uint32_t REG_OPENED_EXISTING_KEY = 2;

struct ValueData {
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> bytes;
};

struct KeyInfo {
    std::string className;
    std::uint32_t subKeys = 0;
    std::uint32_t values = 0;
};

// The text of a status for messages ("ERROR_FILE_NOT_FOUND").
const char* statusName(RegStatus status);

}  // namespace kelvra::registry
