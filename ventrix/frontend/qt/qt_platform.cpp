// Message boxes, programs and the screen with Qt.
#include "ventrix/frontend/qt/qt_platform.h"

#include "ventrix/frontend/app/program_runner.h"

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "common/process/child_process.h"
#include "ventrix/frontend/app/app_services.h"
#include "ventrix/frontend/app/load_resource.h"

namespace kelvra::ventrix::frontend::qt {
namespace {

QMessageBox::Icon boxIcon(std::uint32_t flags) {
    // Only the icon bits of the flags count. Any other value shows no icon.
    switch (flags & 0xf0) {
        case platform::kBoxIconError: return QMessageBox::Critical;
        case platform::kBoxIconQuestion: return QMessageBox::Question;
        case platform::kBoxIconWarning: return QMessageBox::Warning;
        case platform::kBoxIconInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// Script texts are bytes in the Windows code page; Latin-1 keeps every byte.
QString fromScript(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<platform::ScriptedRun> scriptedRunOf(std::ostream& out, const QtSettings& settings) {
    // A run is scripted when answers are given or a snapshot folder is set. With snapshots alone,
    // it runs with an empty answer list.
    if (settings.answers.empty() && !settings.snapshotFolder) return std::nullopt;
    return platform::ScriptedRun(out, settings.answers);
}

}  // namespace

// m_windows receives the address inside m_run and a reference to m_snapshots. Both must therefore
// stay declared before it so they are built first.
QtPlatform::QtPlatform(std::ostream& out, QtSettings settings)
    : m_run(scriptedRunOf(out, settings)),
      m_snapshots(settings.snapshotFolder),
      m_windows(m_run ? &*m_run : nullptr, m_snapshots),
      m_allowExec(settings.allowExec),
      m_allowRemoteScripts(settings.allowRemoteScripts) {}

int QtPlatform::messageBox(std::string_view caption, std::string_view text, std::uint32_t flags) {
    if (m_run) m_run->printBox(caption, text);
    QMessageBox box(boxIcon(flags), fromScript(caption), fromScript(text), QMessageBox::Ok);
    // Task-modal boxes and the rest alike block the program's windows.
    box.setWindowModality(Qt::ApplicationModal);
    // In a scripted or snapshot run, a zero-delay timer fires once exec's loop runs. It saves the
    // box and, when scripted, clicks OK so that nothing waits for a person.
    if (m_run || m_snapshots.enabled()) {
        QTimer::singleShot(0, &box, [this, &box] {
            m_snapshots.save(box, "box");
            if (m_run) box.button(QMessageBox::Ok)->click();
        });
    }
    box.exec();
    // The result is OK however the box was closed.
    return platform::kBoxResultOk;
}

bool QtPlatform::runProgram(std::string_view commandLine, int) {
    if (m_run) m_run->printLine(std::string("[exec] ").append(commandLine));
    // A scripted run prints the command even when it may not start it.
    if (!allowExec()) return false;
    // Wine, the registry bridge and the boxes about what is missing, as headless.
    return app::runScriptProgram(*this, commandLine);
}

void QtPlatform::processEvents() { QCoreApplication::processEvents(); }

int QtPlatform::colorDepth() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a depth of 32 is reported.
    return screen != nullptr ? screen->depth() : 32;
}

std::vector<std::uint8_t> QtPlatform::loadResource(std::string_view name, bool* cameFromHttp) {
    app::LoadedResource loaded = app::load_resource(name);
    // cameFromHttp is optional and is written only when a pointer is passed.
    if (cameFromHttp != nullptr) *cameFromHttp = loaded.source == app::ResourceSource::kHttp;
    return std::move(loaded.bytes);
}

}  // namespace kelvra::ventrix::frontend::qt
