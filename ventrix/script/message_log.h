// The message log that collects a compile's errors and warnings as lines of
// text, and the diagnostics box that shows it. The compiler and scanner
// report into the log; the front end shows it after a failed main compile and
// `--check` prints it as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kelvra::ventrix::script {

// Where the scanner stands when an error is reported.
struct ScanPosition {
    std::int32_t line_number;    // newlines scanned so far; printed plus 1
    std::string_view line_text;  // the line being scanned, at most 499 characters
    std::string_view token_text; // the most recently scanned token
};

inline constexpr std::size_t kLogGrowth = 1024;

class MessageLog {
public:
    void report_error(std::string_view message, const ScanPosition& at);
    void report_warning(std::string_view message, std::int32_t line_number);
    void reset() { m_length = 0; if (m_text) m_text[0] = '\0'; }

    std::string_view text() const { return std::string_view(m_text.get() ? m_text.get() : "", m_length); }
    std::size_t length() const { return m_length; }
    std::size_t capacity() const { return m_capacity; }

private:
    void append(std::string_view line);

    std::unique_ptr<char[]> m_text;
    std::size_t m_capacity = 0;
    std::size_t m_length = 0;
};

// The box the front end shows the log in (a message box there, captured text in tests).
class DiagnosticsBox {
public:
    virtual ~DiagnosticsBox() = default;
    // A task-modal information box without owner; returns when dismissed.
    virtual void showInformation(std::string_view caption, std::string_view text) = 0;
};

inline constexpr std::string_view kDiagnosticsCaption = "Parser Errors and Warnings";

void show_diagnostics(const MessageLog& log, DiagnosticsBox& box);

// The program-wide log Ventrix uses.
MessageLog& programMessageLog();

}  // namespace kelvra::ventrix::script
