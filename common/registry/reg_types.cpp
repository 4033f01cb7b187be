// The vocabulary of the registry store: the code behind reg_types.h.
#include "common/registry/reg_types.h"

namespace kelvra::registry {

// Each listed RegStatus maps to its own spelling, and the strings are literals, so the pointer
// stays valid.
const char* statusName(RegStatus status) {
    switch (status) {
        case ERROR_SUCCESS: return "ERROR_SUCCESS";
        case ERROR_FILE_NOT_FOUND: return "ERROR_FILE_NOT_FOUND";
        case ERROR_ACCESS_DENIED: return "ERROR_ACCESS_DENIED";
        case ERROR_INVALID_HANDLE: return "ERROR_INVALID_HANDLE";
        case ERROR_INVALID_PARAMETER: return "ERROR_INVALID_PARAMETER";
        case ERROR_BAD_PATHNAME: return "ERROR_BAD_PATHNAME";
        case ERROR_MORE_DATA: return "ERROR_MORE_DATA";
        case ERROR_NO_MORE_ITEMS: return "ERROR_NO_MORE_ITEMS";
        case ERROR_REGISTRY_CORRUPT: return "ERROR_REGISTRY_CORRUPT";
        case ERROR_REGISTRY_IO_FAILED: return "ERROR_REGISTRY_IO_FAILED";
        case ERROR_KEY_DELETED: return "ERROR_KEY_DELETED";
    }
    // Any number outside the enumerators, such as a cast from an unlisted Win32 code, lands here.
    return "ERROR_UNKNOWN";
}

}  // namespace kelvra::registry
