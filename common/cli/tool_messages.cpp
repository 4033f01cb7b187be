// Error and usage messages of the tools (see tool_messages.h).
#include "common/cli/tool_messages.h"

#include <iostream>

namespace kelvra::cli {

int fail(std::ostream& err, std::string_view who, std::string_view message, int status) {
    // Returns status unchanged so that callers can write "return fail(...)" straight from main.
    err << who << ": " << message << "\n";
    return status;
}

int fail(std::string_view who, std::string_view message, int status) { return fail(std::cerr, who, message, status); }

int usageError(std::ostream& err, std::string_view who, std::string_view message, std::string_view usage) {
    // The status from fail is dropped; usage is printed as given, with no newline added.
    fail(err, who, message);
    err << usage;
    return kBadUsage;
}

int usageError(std::string_view who, std::string_view message, std::string_view usage) {
    return usageError(std::cerr, who, message, usage);
}

}  // namespace kelvra::cli
