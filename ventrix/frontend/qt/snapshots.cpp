// Snapshots as PNG files, pixels as painted.
#include "ventrix/frontend/qt/snapshots.h"

#include <cstdio>
#include <string>

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace kelvra::ventrix::frontend::qt {

void Snapshots::save(QWidget& client, std::string_view kind) {
    if (!m_folder) return;
    char number[16];
    // The counter rises before the name is built, so the first snapshot is 001; %03d only pads, so
    // past 999 the number just gets longer.
    std::snprintf(number, sizeof number, "%03d", ++m_count);
    const std::filesystem::path file = *m_folder / (std::string(number) + "-" + std::string(kind) + ".png");
    std::error_code ec;
    // A failure to make the folder is not reported here; it shows up only when the save below
    // fails and prints its message.
    std::filesystem::create_directories(*m_folder, ec);
    const QImage image = client.grab().toImage();
    if (!image.save(QString::fromStdString(file.string()), "PNG"))
        std::fprintf(stderr, "ventrix: cannot save the snapshot %s\n", file.string().c_str());
}

}  // namespace kelvra::ventrix::frontend::qt
