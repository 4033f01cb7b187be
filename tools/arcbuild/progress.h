// A one-line progress display on a terminal for arcbuild's long builds; silent
// when standard error is not a terminal or the input is small.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvra::tools::arcbuild {

class TerminalProgress {
public:
    static constexpr std::uint64_t kMinimumBytes = 4u << 20;

    TerminalProgress(std::uint64_t totalBytes, bool isTerminal);
    void update(std::size_t done, std::size_t total);
    void finish();

private:
    bool m_enabled = false;
    int m_lastPercent = -1;
};

}  // namespace kelvra::tools::arcbuild
