// `--snapshot DIR`: each window's client area saved as DIR/NNN-KIND.png
// after its first complete paint, NNN counting the snapshots from 001.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

class QWidget;

namespace kelvra::ventrix::frontend::qt {

class Snapshots {
public:
    explicit Snapshots(std::optional<std::filesystem::path> folder) : m_folder(std::move(folder)) {}

    bool enabled() const { return m_folder.has_value(); }
    // Paints `client` now and saves it; nothing without a folder. A failure
    // to write is reported on standard error and the run goes on.
    void save(QWidget& client, std::string_view kind);

private:
    std::optional<std::filesystem::path> m_folder;
    int m_count = 0;
};

}  // namespace kelvra::ventrix::frontend::qt
