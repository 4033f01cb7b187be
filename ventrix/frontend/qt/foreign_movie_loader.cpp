// Finds the foreign-movie plugin beside the executable and opens a movie with it.
#include <QCoreApplication>
#include <QLibrary>

#include "ventrix/frontend/qt/foreign_movie.h"

namespace kelvra::ventrix::frontend::qt {

std::unique_ptr<ForeignMovie> openForeignMovie(const std::string& hostPath, std::string& why) {
    using Open = ForeignMovie* (*)(const char*);
    static QLibrary plugin(QCoreApplication::applicationDirPath() + QStringLiteral("/libventrix_foreign_movie"));
    static const Open open = reinterpret_cast<Open>(plugin.resolve("ventrix_open_foreign_movie"));
    if (open == nullptr) {
        why = "no player for AVIs other than Qel movies: " + plugin.errorString().toStdString();
        return nullptr;
    }
    return std::unique_ptr<ForeignMovie>(open(hostPath.c_str()));
}

}  // namespace kelvra::ventrix::frontend::qt
