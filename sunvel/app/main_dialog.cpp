// The main dialog and the windows' seams (see main_dialog.h).
#include "sunvel/app/main_dialog.h"

#include <algorithm>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QThread>

#include "sunvel/app/audio_tracks_dialog.h"
#include "sunvel/app/file_dialogs.h"
#include "sunvel/app/subtitle_editor_window.h"
#include "sunvel/app/video_window.h"
#include "sunvel/player/player_strings.h"

namespace kelvra::sunvel::app {

namespace {

// Dialog units of 8-point "MS Sans Serif" in pixels (base units 6 x 13).
QRect dlu(int x, int y, int w, int h, int top) {
    // X units are quarters of the base width 6 and Y units are eighths of the base height 13,
    // rounded to nearest. For example, x=18 gives (108+2)/4=27 and y=20 gives (260+4)/8=33. Only
    // the y origin is shifted down by top.
    auto px = [](int v) { return (v * 6 + 2) / 4; };
    auto py = [](int v) { return (v * 13 + 4) / 8; };
    return QRect(px(x), py(y) + top, px(w), py(h));
}

}  // namespace

// The Player is made first, with this dialog as its PlayerUi, because the video window, the editor
// window and the sliders' initial values all read it. buildMenu precedes buildControls because the
// controls are offset by the menu bar's height.
MainDialog::MainDialog(player::Preferences* preferences) : m_preferences(preferences) {
    m_player = std::make_unique<player::Player>(*this);
    setWindowTitle("Sunvel Movie Player");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    buildMenu();
    buildControls();
    m_video = new VideoWindow(*m_player, this);
    // Closing the video window goes through the same path as File, Close.
    connect(m_video, &VideoWindow::closeRequested, this, [this] { runCommand(player::kIdClose); });
    m_editorWindow = std::make_unique<SubtitleEditorWindow>(*m_player, preferences, this);
    connect(m_editorWindow.get(), &SubtitleEditorWindow::activated, this, [this] { m_player->command(40026, 0, 1); });
    connect(m_editorWindow.get(), &SubtitleEditorWindow::closedByUser, this, [this] {
        // The toggle command runs only while the menu flag is still set, so the check mark follows
        // a user-initiated close of the editor.
        if (m_player->menu.subtitleEditor) runCommand(40025);
    });
    // The filter is application-wide, so the accelerators in eventFilter work whichever window has
    // focus.
    qApp->installEventFilter(this);
}

MainDialog::~MainDialog() {
    qApp->removeEventFilter(this);
    // m_editorWindow is declared after m_player and is destroyed first. Nulling the player's
    // pointer to the editor's document here keeps the player from holding a dangling pointer while
    // members are torn down.
    m_player->subtitles = nullptr;
}

bool MainDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) m_player->command(40026, 0, 0);
    return QDialog::event(event);
}

void MainDialog::buildMenu() {
    m_menuBar = new QMenuBar(this);
    // Each action is stored in m_menu under its id and routed through runCommand. Menu items and
    // buttons therefore share one dispatch, and enableControl can grey either one.
    auto add = [this](QMenu* menu, const QString& text, int id, bool checkable) {
        QAction* a = menu->addAction(text);
        a->setCheckable(checkable);
        m_menu[id] = a;
        connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
        return a;
    };
    QMenu* file = m_menuBar->addMenu("&File");
    add(file, "&Open...", 40002, false);
    // Close and Attach Wave start disabled; the player enables them later through enableControl,
    // which also searches m_menu.
    add(file, "&Close", player::kIdClose, false)->setEnabled(false);
    add(file, "&Attach Wave...", player::kIdAttachWave, false)->setEnabled(false);
    file->addSeparator();
    add(file, "E&xit", 40005, false);
    QMenu* prefs = m_menuBar->addMenu("&Preferences");
    add(prefs, "&Always on top", 40003, true);
    QMenu* format = prefs->addMenu("16 Bit &Color Format");
    add(format, "5-5-5 Color (15 bit)", 40006, true);
    add(format, "5-6-5 Color (16 bit)", 40007, true);
    add(prefs, "Fast Decompression", 40008, true);
    add(prefs, "Subtitle Editor On", 40025, true);
    connect(m_menuBar, &QMenuBar::hovered, this, [this] {
        if (m_player->movie()) m_player->movie()->resetFrameTiming();
    });
}

void MainDialog::buildControls() {
    // Every control's y is shifted by the menu bar's height through dlu's top argument.
    const int top = m_menuBar->sizeHint().height();
    // Buttons start disabled and never become the default button. Only the player's enableControl
    // calls turn them on.
    auto button = [this, top](int id, const char* text, QRect r) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(r);
        b->setEnabled(false);
        b->setAutoDefault(false);
        m_controls[id] = b;
        connect(b, &QPushButton::clicked, this, [this, id] { runCommand(id); });
        (void)top;
        return b;
    };
    auto group = [this](const char* text, QRect r) {
        auto* g = new QGroupBox(text, this);
        g->setGeometry(r);
        // Lowering the group box keeps it behind the controls laid over its area.
        g->lower();
    };
    button(player::kIdPlay, "Play", dlu(18, 20, 40, 19, top));
    button(player::kIdStep, "Step", dlu(18, 55, 40, 18, top));
    group("Color depth", dlu(79, 17, 77, 51, top));
    // Each row holds id, x, y, width and height in dialog units.
    const int radios[3][5] = {{1004, 84, 28, 65, 10}, {1005, 84, 41, 69, 10}, {1006, 84, 54, 70, 10}};
    const char* radioText[3] = {"8 Bit (palettized)", "16 Bit (High Color)", "24 Bit (True Color)"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(radioText[i], this);
        r->setGeometry(dlu(radios[i][1], radios[i][2], radios[i][3], radios[i][4], top));
        const int id = radios[i][0];
        m_controls[id] = r;
        connect(r, &QRadioButton::clicked, this, [this, id] { runCommand(id); });
    }
    auto slider = [this](int id, QRect r, int lo, int hi) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setGeometry(r);
        s->setRange(lo, hi);
        s->setTickPosition(QSlider::NoTicks);
        m_controls[id] = s;
        return s;
    };
    group("Saturation", dlu(15, 79, 49, 31, top));
    // The saturation slider (0–255) and the brightness slider (32–128) start from the player's
    // stored values. Their changes go straight to the player, not through runCommand.
    m_saturation = slider(1007, dlu(17, 88, 45, 19, top), 0, 255);
    m_saturation->setValue(m_player->c.nSaturation);
    connect(m_saturation, &QSlider::valueChanged, this, [this](int v) { m_player->setSaturation(v); });
    group("Brightness", dlu(76, 79, 49, 31, top));
    m_brightness = slider(1008, dlu(78, 88, 45, 19, top), 32, 128);
    m_brightness->setValue(m_player->c.nBrightness);
    connect(m_brightness, &QSlider::valueChanged, this, [this](int v) { m_player->setBrightness(v); });
    auto* label = new QLabel("Frame number", this);
    label->setGeometry(dlu(132, 89, 52, 10, top));
    m_frameText = new QLabel(" ", this);
    m_frameText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_frameText->setGeometry(dlu(132, 99, 47, 10, top));
    m_controls[1010] = m_frameText;
    group("Movie position", dlu(5, 112, 184, 32, top));
    // The range starts as 0..0 and is widened by setPositionRange once a movie is known. Page
    // Up/Down moves 15 frames.
    m_position = slider(player::kIdPosition, dlu(7, 122, 179, 16, top), 0, 0);
    m_position->setPageStep(15);
    connect(m_position, &QSlider::valueChanged, this, [this](int v) {
        // m_updatingPosition is set while the player moves the slider itself, so only user moves
        // reach positionTrackbar.
        if (!m_updatingPosition) m_player->positionTrackbar(v);
    });
    group("Branch points", dlu(5, 148, 76, 33, top));
    button(player::kIdBack, "<<", dlu(9, 158, 31, 20, top));
    button(player::kIdForward, ">>", dlu(45, 158, 31, 20, top));
    auto* full = new QCheckBox("Full Screen", this);
    full->setGeometry(dlu(91, 152, 53, 11, top));
    m_controls[player::kIdFullScreen] = full;
    // The checkbox sends its new checked state as the command's second argument instead of using
    // runCommand.
    connect(full, &QCheckBox::clicked, this, [this, full] { m_player->command(player::kIdFullScreen, full->isChecked()); });
    // 194 x 186 units come to 291 x 302 pixels; the menu bar's height is then added to the height,
    // since dlu only shifts the origin.
    const QRect all = dlu(0, 0, 194, 186, top);
    setFixedSize(all.width(), all.height() + top);
}

// Returns null for an unregistered id; enableControl and focusControl rely on that check.
QWidget* MainDialog::control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QAction* MainDialog::menuItem(int id) const {
    auto it = m_menu.find(id);
    return it == m_menu.end() ? nullptr : it->second;
}

void MainDialog::syncMenu() {
    const player::MenuState& m = m_player->menu;
    // operator[] here relies on buildMenu having registered all five ids. 40006 and 40007 are
    // driven by one flag, so exactly one of them is checked.
    m_menu[40003]->setChecked(m.alwaysOnTop);
    m_menu[40006]->setChecked(!m.format565);
    m_menu[40007]->setChecked(m.format565);
    m_menu[40008]->setChecked(m.fastDecompression);
    m_menu[40025]->setChecked(m.subtitleEditor);
}

void MainDialog::applySettings(const player::SettingsRecord& record) {
    m_record = record;
    move(record.dialogLeft, record.dialogTop);
    m_video->move(record.videoLeft, record.videoTop);
    // Without a screen, a 24-bit depth is assumed.
    const int screenDepth = screen() ? screen()->depth() : 24;
    m_player->applySettings(record, screenDepth);
    if (m_player->menu.alwaysOnTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_editorWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    if (!m_player->directDraw) control(player::kIdFullScreen)->setEnabled(false);
    m_editorWindow->setGeometry(record.editorLeft, record.editorTop, std::max(1, record.editorWidth),
                                std::max(1, record.editorHeight));
    // The editor opens at start-up only when its flag is set and demo mode is off.
    if (m_player->menu.subtitleEditor && !m_player->c.bDemo) m_editorWindow->show();
    syncMenu();
}

player::SettingsRecord MainDialog::captureSettings() const {
    // The last applied record is the base, so fields not overwritten here keep their values; the
    // player fills in its own fields last.
    player::SettingsRecord r = m_record;
    r.dialogLeft = pos().x();
    r.dialogTop = pos().y();
    r.videoLeft = m_video->pos().x();
    r.videoTop = m_video->pos().y();
    r.editorShow = m_player->menu.subtitleEditor ? 1 : 0;
    const QRect editor = m_editorWindow->geometry();
    r.editorLeft = editor.x();
    r.editorTop = editor.y();
    r.editorWidth = editor.width();
    r.editorHeight = editor.height();
    m_player->captureSettings(r);
    return r;
}

// Every case that breaks ends in syncMenu, so the check marks follow the player's state. Open and
// Exit return early and skip that step.
void MainDialog::runCommand(int id) {
    switch (id) {
    case 40002:
        openFile();
        return;
    case 40005:
        close();
        return;
    case 40003:
        m_player->command(id);
        // Changing a window flag hides a visible widget, so the dialog is shown again, except in
        // demo mode.
        setWindowFlag(Qt::WindowStaysOnTopHint, m_player->menu.alwaysOnTop);
        if (!m_player->c.bDemo) show();
        {
            // The editor follows the main dialog (changing the flag hides a window).
            const bool shown = m_editorWindow->isVisible();
            m_editorWindow->setWindowFlag(Qt::WindowStaysOnTopHint, m_player->menu.alwaysOnTop);
            if (shown) m_editorWindow->show();
        }
        break;
    case 40025:
        // Off: the editor closes its document (asking to save) and hides; on: it shows.
        if (m_player->menu.subtitleEditor)
            m_editorWindow->closeEditor(true);
        else
            m_editorWindow->show();
        m_player->command(id);
        break;
    case player::kIdAttachWave: {
        // Nothing happens without an open movie or when isWave() is true. Otherwise the modal
        // dialog starts at the slider's current frame.
        if (!m_player->movieOpen() || m_player->isWave()) break;
        AudioTracksDialog tracks(*m_player, m_preferences, m_position->value(), this);
        tracks.exec();
        break;
    }
    default:
        m_player->command(id);
        break;
    }
    syncMenu();
}

void MainDialog::openFile() {
    const QString chosen = openFileNameId(player::kStrMovieFilter, this, m_preferences);
    if (chosen.isEmpty()) return;
    // The name is cut to 255 characters and stored before kIdClose is sent; no open call is made
    // here.
    m_player->c.szMovieFile = chosen.left(255).toStdString();
    m_player->command(player::kIdClose);
}

void MainDialog::closeEvent(QCloseEvent* event) {
    // Because the event is ignored, the window remains. The captured settings and the quit flag
    // make processEvents return false.
    event->ignore();  // the dialog stays; the main loop ends
    m_record = captureSettings();
    m_player->c.bQuit = true;
}

// WM_CLOSE to the dialog, shown or not.
void MainDialog::closeMainDialog() {
    // Does the same as closeEvent, but without an event and whether or not the dialog is visible.
    m_record = captureSettings();
    m_player->c.bQuit = true;
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    // Keys are handled only while no modal widget is active. Only Shift, Ctrl and Alt are
    // compared, so keypad or meta bits do not block a match. A matched key is consumed and never
    // reaches the focused widget.
    if (event->type() == QEvent::KeyPress && !QApplication::activeModalWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        int id = 0;
        if (key->key() == Qt::Key_P && mods == Qt::AltModifier) id = player::kIdPlay;
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) id = 40027;
        if (key->key() == Qt::Key_Space && mods == Qt::ControlModifier) id = player::kIdStep;
        if (id) {
            runCommand(id);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- PlayerUi ---

bool MainDialog::processEvents(bool wait) {
    // Without a dispatcher this reports a quit. Posted events are flushed before and after one
    // dispatch pass, and with wait set that pass blocks until something arrives. The result turns
    // false once bQuit is set.
    auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!dispatcher) return false;
    QApplication::sendPostedEvents();
    dispatcher->processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    QApplication::sendPostedEvents();
    return !m_player->c.bQuit;
}

void MainDialog::messageBox(const std::string& text, player::BoxIcon icon) {
    // Stop boxes first take the movie out of full screen and hide the video window, so the box is
    // not covered.
    if (icon == player::BoxIcon::kStop) {
        m_player->leaveFullScreen();
        m_video->hide();
    }
    QMessageBox box(icon == player::BoxIcon::kStop ? QMessageBox::Critical : QMessageBox::Warning, "Qel Movie Player",
                    QString::fromStdString(text), QMessageBox::Ok, isVisible() ? this : nullptr);
    box.exec();
}

// One id can name both a control and a menu item, and both are updated.
void MainDialog::enableControl(int id, bool enabled) {
    if (QWidget* w = control(id)) w->setEnabled(enabled);
    if (QAction* a = menuItem(id)) a->setEnabled(enabled);
}

void MainDialog::focusControl(int id) {
    if (QWidget* w = control(id)) w->setFocus();
}

// Returns 0 when the focused widget is not one of the registered controls.
int MainDialog::focusedControl() const {
    QWidget* f = focusWidget();
    for (const auto& [id, w] : m_controls)
        if (w == f) return id;
    return 0;
}

void MainDialog::setPositionRange(int last) {
    m_updatingPosition = true;
    // A negative last frame is clamped to 0.
    m_position->setRange(0, std::max(0, last));
    m_updatingPosition = false;
}

void MainDialog::setPosition(int frame) {
    m_updatingPosition = true;
    m_position->setValue(frame);
    m_updatingPosition = false;
}

void MainDialog::setFrameText(const std::string& text) { m_frameText->setText(QString::fromStdString(text)); }

void MainDialog::setFullScreenCheck(bool checked) {
    static_cast<QCheckBox*>(control(player::kIdFullScreen))->setChecked(checked);
}

void MainDialog::setDepthRadio(int bits) {
    // Any depth other than 8 or 16 selects the 24-bit radio button.
    const int id = bits == 8 ? 1004 : bits == 16 ? 1005 : 1006;
    static_cast<QRadioButton*>(control(id))->setChecked(true);
}

// Qt stacks override cursors, so each wait call must be matched by one restore.
void MainDialog::setWaitCursor(bool wait) {
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainDialog::paintMovie() { m_video->repaint(); }

void MainDialog::sizeVideoWindow(const std::string* caption) {
    if (caption) {
        const std::string& path = *caption;
        std::string title = path;
        // Only names containing both ':' and '\\' are cut after the last backslash. For example,
        // "C:\m\a.qel" becomes "a.qel", while "/m/a.qel" stays whole.
        if (path.find(':') != std::string::npos && path.find('\\') != std::string::npos)
            title = path.substr(path.rfind('\\') + 1);
        m_video->setWindowTitle(QString::fromStdString(title));
    }
    // In full screen the size is left alone. Otherwise the window is hidden and sized to the
    // movie, plus kBandRows rows when subtitles are on.
    if (m_player->c.bFullScreen || m_video->isFullScreen()) return;
    const int rows = m_player->nMovieHeight + (m_player->c.bSubtitles ? player::kBandRows : 0);
    m_video->hide();
    m_video->resize(m_player->nMovieWidth, rows);
}

void MainDialog::showVideoWindow(bool shown) {
    if (shown) {
        m_video->show();
        m_video->raise();
    } else {
        m_video->hide();
    }
}

bool MainDialog::enterFullScreen() {
    // The windowed geometry is kept for leaveFullScreen; entering full screen always reports
    // success.
    m_savedGeometry = m_video->geometry();
    coverScreen();
    return true;
}

void MainDialog::coverScreen() {
    if (QScreen* s = m_video->screen()) m_video->setGeometry(s->geometry());
    m_video->setCursor(Qt::BlankCursor);
    m_video->showFullScreen();
}

void MainDialog::leaveFullScreen() {
    m_video->setCursor(Qt::CrossCursor);
    m_video->showNormal();
    // A default QRect is invalid, so the geometry is restored only when one was saved.
    if (m_savedGeometry.isValid()) m_video->setGeometry(m_savedGeometry);
}

void MainDialog::presentSurface() { m_video->repaint(); }

std::unique_ptr<qellib::SoundDevice> MainDialog::openSound(const QELWAVEFORMAT& format) {
    // When opening fails, null is returned; otherwise the device is moved out of the result.
    auto device = qellib::SoundDevice::open(format);
    if (!device) return nullptr;
    return std::move(*device);
}

}  // namespace kelvra::sunvel::app
