// Dialogs, movies and slide shows on screen, driven by answers in scripted runs.
#include "ventrix/frontend/qt/qt_windows.h"

#include <cstdio>
#include <vector>
#include <string>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "ventrix/frontend/app/app_services.h"
#include "ventrix/frontend/app/movie_check.h"
#include "ventrix/frontend/qt/dialog_window.h"
#include "ventrix/frontend/qt/directory_picker.h"
#include "ventrix/frontend/qt/movie_window.h"
#include "ventrix/frontend/qt/slide_window.h"
#include "ventrix/frontend/windows/dialog_session.h"
#include "ventrix/frontend/windows/media_session.h"

namespace kelvra::ventrix::frontend::qt {

using windows::DialogSession;
using windows::fieldText;

QtWindows::QtWindows(platform::ScriptedRun* run, Snapshots& snapshots) : m_run(run), m_snapshots(snapshots) {}

windows::WindowMetrics QtWindows::metrics() const {
    windows::WindowMetrics metrics;
    // fullScreen is the available area and screen the whole geometry. Pixels per inch are rounded
    // to the nearest whole number, so 95.6 becomes 96. Without a primary screen the metrics keep
    // their defaults.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QRect whole = screen->geometry();
        metrics.fullScreen = {available.width(), available.height()};
        metrics.screen = {whole.width(), whole.height()};
        metrics.pixelsPerInch = static_cast<std::int32_t>(screen->logicalDotsPerInchY() + 0.5);
    }
    return metrics;
}

std::int32_t QtWindows::runDialog(DialogSession& session) {
    // When create fails, no window opens. The transcript line and the result still come from the
    // session's value.
    if (session.create()) {
        DialogWindow window(session, metrics());
        // A snapshot is saved after every rebuild and again when the dialog is shown.
        window.onRebuilt([this, &window] { m_snapshots.save(window.client(), "dialog"); });
        window.onShown([this, &window, &session] {
            m_snapshots.save(window.client(), "dialog");
            // Only a scripted run feeds answers; a person answers the window directly.
            if (m_run != nullptr) answerDialog(window, session);
        });
        if (!session.ended()) window.exec();
    }
    if (m_run != nullptr)
        m_run->printLine("[dialog] " + std::string(fieldText(session.dialog().caption)) + " -> " +
                         std::to_string(session.value()));
    return session.value();
}

void QtWindows::answerDialog(DialogWindow& window, DialogSession& session) {
    if (session.ended()) return;
    const std::optional<std::string> answer = m_run->takeAnswer();
    // With no answer left, the dialog closes as the system menu's Close would.
    if (!answer) {
        window.QWidget::close();  // the system menu's Close
        return;
    }
    const std::int32_t number = windows::answerNumber(*answer);
    // A number below the first control id, or one with no button, is never clicked. kClosedResult
    // closes the window, and any other number ends the session with that value.
    QAbstractButton* button = number >= windows::kFirstControlId ? window.button(number) : nullptr;
    if (button == nullptr) {
        if (number == windows::kClosedResult)
            window.QWidget::close();
        else
            session.end(number);
        return;
    }
    if (session.stayOpen() != 0) m_run->printLine("[click] " + std::to_string(number));
    button->click();
    // After a click that leaves the dialog open, the next answer is fed on a later turn of the
    // event loop, once the click's effects have been handled.
    if (!session.ended()) QTimer::singleShot(0, &window, [this, &window, &session] { answerDialog(window, session); });
}

std::int32_t QtWindows::runSlides(windows::SlideSession& session) {
    if (m_run != nullptr) m_run->printLine("[slides] " + session.caption());
    // A show that cannot be created returns its value without opening a window.
    if (!session.create()) return windows::mediaResult(session.value());
    SlideWindow window(session, metrics().screen);
    // Once exec's loop runs, the slides are saved. In a scripted run, an answer other than 0
    // aborts as a key press would, while 0 or no answer plays to the end.
    QTimer::singleShot(0, &window, [this, &window] {
        m_snapshots.save(window, "slides");
        if (m_run == nullptr) return;
        const std::optional<std::string> answer = m_run->takeAnswer();
        if (answer && *answer != "0")
            window.keyPressed();
        else
            window.runToEnd();  // as headless mode's 0
    });
    window.exec();
    return windows::mediaResult(session.value());
}

// The transcript lists the movies as headless mode does, up to the first
// that cannot be opened; with such a movie in the list the answers are left
// alone, as headless mode leaves them, and the window runs into the error.
std::int32_t QtWindows::runMovie(windows::MovieSession& session) {
    // Stays true when a person watches. Only a scripted run checks whether each named movie opens.
    bool allOpen = true;
    if (m_run != nullptr) {
        const std::vector<std::string> names =
            session.isPlayList() ? session.playList() : std::vector<std::string>{session.name()};
        for (const std::string& name : names) {
            m_run->printLine("[movie] " + name);
            if (!app::movieOpens(name)) {
                allOpen = false;
                break;
            }
        }
    }
    MovieWindow window(session, metrics().screen);
    window.onFirstFrame([this, &window, &session, allOpen] {
        m_snapshots.save(window, "movie");
        // Runs after the first frame is painted, so the snapshot holds a picture. With an
        // unopenable movie in the list, no answer is taken.
        if (m_run == nullptr || !allOpen) return;
        const std::optional<std::string> answer = m_run->takeAnswer();
        if (answer && *answer != "0")
            window.keyPressed();
        else
            session.stopLooping();  // runs to its end, as headless mode's 0
    });
    // The session may already have ended before exec, and then no window is shown.
    if (!session.ended()) window.exec();
    return windows::mediaResult(session.value());
}

std::optional<std::string> QtWindows::selectDirectory(std::string_view startPath,
                                                      std::optional<std::string_view> prompt) {
    if (m_run != nullptr) m_run->printLine("[select_dir] " + std::string(startPath));
    const kelvra::dosdrive::DriveMap* drives = app::driveMap();
    // Without a drive map no picker opens and the result is none.
    if (drives == nullptr) return std::nullopt;
    DirectoryPicker picker(*drives, [](std::string_view path) { return app::hostPath(path); }, startPath, prompt,
                           app::discDrive());
    QTimer::singleShot(0, &picker, [this, &picker] {
        m_snapshots.save(picker, "select_dir");
        if (m_run == nullptr) return;
        const std::optional<std::string> answer = m_run->takeAnswer();
        // No answer, or an empty one, cancels. Any other answer is typed into the edit field and
        // confirmed with OK.
        if (!answer || answer->empty()) {
            picker.cancelButton().click();
            return;
        }
        picker.edit().setText(QString::fromStdString(*answer));
        picker.okButton().click();
    });
    // Cancel, or any other way of closing, gives none.
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    return picker.chosenPath();
}

void QtWindows::playSound(std::span<const std::uint8_t> wave, std::string_view name, bool wait) {
    if (m_run != nullptr) m_run->printLine("[sound] " + std::string(name) + (wait ? " wait" : ""));
    // The callback handed to the player only processes pending Qt events; when it is called is up
    // to the player.
    m_sound.play(wave, wait, [] { QCoreApplication::processEvents(); });
}

}  // namespace kelvra::ventrix::frontend::qt
