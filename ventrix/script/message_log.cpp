// Formatting diagnostic lines and growing the log in 1 KiB steps.
#include "ventrix/script/message_log.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kelvra::ventrix::script {
namespace {

// Texts are zero-terminated in the scanner; quote them as such.
std::string_view asCText(std::string_view text) {
    // find returns npos when there is no NUL, and min then keeps the whole text. Otherwise the
    // text is cut at the first NUL: "abc\0junk" gives "abc".
    return text.substr(0, std::min(text.size(), text.find('\0')));
}

}  // namespace

void MessageLog::report_error(std::string_view message, const ScanPosition& at) {
    std::string line;
    line.reserve(48 + message.size() + at.line_text.size() + at.token_text.size());
    line.append("Error:\"").append(message).append("\", line ");
    line.append(std::to_string(at.line_number + 1));
    line.append(":\"").append(asCText(at.line_text)).append("\", near \"");
    line.append(asCText(at.token_text)).append("\".\n");
    append(line);
}

void MessageLog::report_warning(std::string_view message, std::int32_t line_number) {
    std::string line;
    line.append("Warning:\"").append(message).append("\", line ");
    line.append(std::to_string(line_number + 1)).append("\n");
    append(line);
}

void MessageLog::append(std::string_view line) {
    // The +1 leaves room for the terminating NUL. The new size is rounded up in 1024-byte steps: a
    // length of 1000 plus a 100-byte line gives (1100/1024+1)*1024 = 2048. That rounding always
    // leaves at least one spare byte.
    if (m_capacity < m_length + line.size() + 1) {
        std::size_t capacity = ((m_length + line.size()) / kLogGrowth + 1) * kLogGrowth;
        auto grown = std::make_unique<char[]>(capacity);
        if (m_length > 0) std::memcpy(grown.get(), m_text.get(), m_length);
        m_text = std::move(grown);
        m_capacity = capacity;
    }
    std::memcpy(m_text.get() + m_length, line.data(), line.size());
    m_length += line.size();
    m_text[m_length] = '\0';
}

void show_diagnostics(const MessageLog& log, DiagnosticsBox& box) {
    box.showInformation(kDiagnosticsCaption, log.text());
}

MessageLog& programMessageLog() {
    // Built on the first call and shared by every later caller in the program.
    static MessageLog log;
    return log;
}

}  // namespace kelvra::ventrix::script
