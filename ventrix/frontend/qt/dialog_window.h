// A dialog's window in Qt: the modal frame (or the desktop's caption bar
// when `titlebar` asks), the client area with the backdrop and logo, the
// owner-drawn bitmap buttons and the text controls. It shows what its
// DialogSession computed and hands the session every input; it decides
// nothing itself.
#pragma once

#include <functional>
#include <map>

#include <QDialog>
#include <QImage>
#include <QTimer>

#include "ventrix/frontend/windows/dialog_session.h"
#include "ventrix/frontend/windows/window_backend.h"

class QAbstractButton;
class QLabel;

namespace kelvra::ventrix::frontend::qt {

class DialogClient;

class DialogWindow final : public QDialog, public windows::DialogView {
public:
    DialogWindow(windows::DialogSession& session, const windows::WindowMetrics& metrics);
    ~DialogWindow() override;

    // The client area (what a snapshot saves).
    QWidget& client();
    // The control of the button with this id, nullptr when there is none.
    QAbstractButton* button(int id) const;
    // Called once the window has shown with its first focus (snapshots, answers).
    void onShown(std::function<void()> callback) { m_shown = std::move(callback); }
    // Called after every rebuild that repaints the window (snapshots).
    void onRebuilt(std::function<void()> callback) { m_rebuilt = std::move(callback); }

    void close() override;
    void rebuild() override;
    void showWindow(windows::ShowCommand command) override;
    void textChanged(const windows::TextRecord& text) override;

    // Escape does nothing: no control has an id below 300 that answers it.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The first button takes the focus when the window first shows.
    void showEvent(QShowEvent* event) override;

private:
    void giveFirstFocus();
    void createButtons();
    void createTexts();
    void placeWindow();
    void applyControls();
    void restartTimer();
    int focusedButtonId() const;

    windows::DialogSession& m_session;
    windows::WindowMetrics m_metrics;
    DialogClient* m_client;
    std::map<int, QAbstractButton*> m_buttons;
    std::map<const windows::TextRecord*, QLabel*> m_texts;
    QTimer m_timer;
    std::function<void()> m_shown;
    std::function<void()> m_rebuilt;
    bool m_closing = false;
    bool m_focusGiven = false;
};

}  // namespace kelvra::ventrix::frontend::qt
