// TerminalProgress: redraws "\rarcbuild: packed N/M members (P%)" when the
// percentage changes.
#include "tools/arcbuild/progress.h"

#include <cstdio>

namespace kelvra::tools::arcbuild {

// The display is enabled only on a terminal with at least kMinimumBytes of input. Otherwise update
// and finish write nothing.
TerminalProgress::TerminalProgress(std::uint64_t totalBytes, bool isTerminal)
    : m_enabled(isTerminal && totalBytes >= kMinimumBytes) {}

void TerminalProgress::update(std::size_t done, std::size_t total) {
    if (!m_enabled || total == 0) return;
    // For example, done 3 of total 8 gives 37. The line is redrawn only when that number changes,
    // so 0 to 100 means at most 101 writes.
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == m_lastPercent) return;
    m_lastPercent = percent;
    std::fprintf(stderr, "\rarcbuild: packed %zu/%zu members (%d%%)", done, total, percent);
    std::fflush(stderr);
}

void TerminalProgress::finish() {
    // A newline is written only if a line was drawn. The reset makes the next update draw again.
    if (m_enabled && m_lastPercent >= 0) std::fputc('\n', stderr);
    m_lastPercent = -1;
}

}  // namespace kelvra::tools::arcbuild
