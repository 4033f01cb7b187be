// The small application framework Ludex is written against: the code behind app_framework.h.
#include "ludex/app_framework.h"

#include <QApplication>

#include "ludex/app_title.h"
#include "ludex/message_box.h"

namespace kelvra::ludex {

namespace {
// The command line as the program gets it on Windows: the arguments after
// the program's name, joined by single spaces.
std::string joinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}
}  // namespace

AppFramework::~AppFramework() = default;

int AppFramework::run(int argc, char** argv) {
    std::string line = joinArguments(argc, argv);
    std::string name = applicationTitle(currentExecutable(argc > 0 ? argv[0] : nullptr));
    QApplication app(argc, argv);
    useDialogFont();
    return start(std::move(line), std::move(name));
}

int AppFramework::start(std::string commandLine, std::string title) {
    m_commandLine = std::move(commandLine);
    m_title = std::move(title);
    if (!InitInstance()) return 0;
    return QApplication::exec();
}

void AppFramework::messageBox(std::string_view text) const {
    showMessageBox(QString::fromStdString(m_title),
                   QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace kelvra::ludex
