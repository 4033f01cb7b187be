// The subtitle editor window (see subtitle_editor_window.h).
#include "sunvel/app/subtitle_editor_window.h"

#include <span>

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

#include "sunvel/app/file_dialogs.h"
#include "sunvel/app/subtitle_entry_dialog.h"
#include "sunvel/player/player.h"
#include "sunvel/player/player_strings.h"

namespace kelvra::sunvel::app {

using namespace editor;

namespace {
// This id is set as the language box's object name.
constexpr int kLanguageBoxId = 1020;
// This rate is used when no movie is open or the movie's time per frame is zero.
constexpr double kDefaultFrameRate = 15.0;  // without a movie to take it from

// A menu command, or a separator where the text is null.
struct MenuEntry {
    const char* text;
    int id;
};
// A null text becomes a menu separator in addMenu.
constexpr MenuEntry kSeparator{nullptr, 0};

constexpr MenuEntry kFileMenu[] = {
    {"&New", kNew},
    {"&Open...", kOpen},
    {"&Close", kClose},
    kSeparator,
    {"&Save", kSave},
    {"Save &As...", kSaveAs},
    kSeparator,
    {"&Import SubRip...", kImportSubRip},
    {"&Export SubRip...", kExportSubRip},
};

constexpr MenuEntry kEditMenu[] = {
    {"&Insert \t(Ins)", kInsert},
    {"&Delete \t(Del)", kDelete},
    {"&Modify \t(Enter)", kModify},
    kSeparator,
    {"&Commit", kCommit},
    {"&Undo", kUndo},
    {"&Set Frame Number \t(+)", kSetFrame},
    {"&Add Blank Subtitle\t(-)", kAddBlank},
    {"&Play Movie \t(Num5)", kPlay},
    {"Step Movie Back\t(Num4)", kStepBack},
    {"Step Movie Forward\t(Num6)", kStepForward},
    kSeparator,
    {"Select Subtitle &Shown", kSelectShown},
    {"Frame from Mo&vie", kFrameFromMovie},
    {"Frame &-1", kNudgeBack},
    {"Frame &+1", kNudgeForward},
    {"&Go to Subtitle's Frame", kGoToEntry},
};

}  // namespace

// Registering its document as player.subtitles lets the player read the subtitles; the main
// dialog's destructor clears that pointer again. The final sync shows the editor's initial state.
SubtitleEditorWindow::SubtitleEditorWindow(player::Player& player, player::Preferences* preferences, QWidget* mainDialog)
    : QWidget(nullptr, Qt::Window), m_player(player), m_preferences(preferences), m_mainDialog(mainDialog),
      m_editor(m_document, *this) {
    setWindowTitle(subtitles::kEditorTitle);
    buildMenu();
    buildControls();
    m_player.subtitles = &m_document;
    sync();
}

void SubtitleEditorWindow::buildMenu() {
    m_menuBar = new QMenuBar(this);
    const auto addMenu = [this](const char* title, std::span<const MenuEntry> entries) {
        QMenu* menu = m_menuBar->addMenu(title);
        for (const MenuEntry& entry : entries) {
            if (entry.text == nullptr) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(entry.text);
            m_menu[entry.id] = action;
            // Each action captures its own id and goes through runCommand, which calls sync
            // afterwards.
            connect(action, &QAction::triggered, this, [this, id = entry.id] { runCommand(id); });
        }
        // Opening either menu resets the movie's frame timing.
        connect(menu, &QMenu::aboutToShow, this, [this] { resetFrameTiming(); });
    };
    addMenu("&File", kFileMenu);
    addMenu("&Edit", kEditMenu);
}

void SubtitleEditorWindow::buildControls() {
    const int top = m_menuBar->sizeHint().height();
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics metrics(fixed);
    // h is the fixed font's line height and a is its average character width. The label, the
    // language box and Commit are placed from them, starting at x=50 under the menu bar.
    const int h = metrics.height(), a = metrics.averageCharWidth();
    m_lineHeight = h;
    m_label = new QLabel("Language", this);
    m_label->setFont(QFont("MS Sans Serif", 8));
    m_label->setAutoFillBackground(true);
    m_label->setStyleSheet("background: #c0c0c0");
    m_label->setGeometry(50, top, a * 8, h);
    m_languages = new QComboBox(this);
    m_languages->setObjectName(QString::number(kLanguageBoxId));
    m_languages->setEditable(true);
    m_languages->setInsertPolicy(QComboBox::NoInsert);
    m_languages->setMaxVisibleItems(5);
    m_languages->setGeometry(50, top + h, a * 8 + 24, h + 6);
    QLineEdit* line = m_languages->lineEdit();
    // Typed text is uppercased in place, and the cursor is put back so it does not jump to the
    // end. m_typed marks text to be handed to the editor when focus leaves.
    connect(line, &QLineEdit::textEdited, this, [this, line](const QString& text) {
        m_typed = true;
        const int at = line->cursorPosition();
        line->setText(text.toUpper());
        line->setCursorPosition(at);
    });
    // Picking from the list clears m_typed, so leaving focus does not submit the text again. The
    // handler is ignored while sync refills the box.
    connect(m_languages, &QComboBox::activated, this, [this](int index) {
        if (m_syncing) return;
        m_typed = false;
        m_editor.pickLanguage(m_languages->itemText(index).toStdString());
        sync();
    });
    line->installEventFilter(this);
    m_languages->installEventFilter(this);
    m_commit = new QPushButton("Commit", this);
    // With a=8 and h=16, Commit sits at x=170, y=top+14, and measures 64 x 26.
    m_commit->setGeometry(12 * a + 50 + 24, top + h - h / 6, a * 8, h + 2 * h / 3);
    connect(m_commit, &QPushButton::clicked, this, [this] { runCommand(kCommit); });
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({"Frame Number", "Text"});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setColumnWidth(0, 75);
    m_list->setColumnWidth(1, 200);
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_syncing) return;
        const auto chosen = m_list->selectedItems();
        // The row index is forwarded, or -1 for no selection. Changes that sync makes itself are
        // ignored.
        m_editor.select(chosen.isEmpty() ? -1 : m_list->indexOfTopLevelItem(chosen.front()));
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { runCommand(kModify); });
    // Focus given to the window lands on the list.
    setFocusProxy(m_list);
}

void SubtitleEditorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_menuBar->setGeometry(0, 0, width(), m_menuBar->sizeHint().height());
    // The list starts three lines below the menu bar. The text column takes whatever width is left
    // after the frame column and the scroll bar, never less than 0.
    const int top = m_menuBar->sizeHint().height() + 3 * m_lineHeight;
    m_list->setGeometry(0, top, width(), std::max(0, height() - top));
    const int bar = m_list->verticalScrollBar()->sizeHint().width();
    m_list->setColumnWidth(1, std::max(0, width() - bar - m_list->columnWidth(0)));
}

QAction* SubtitleEditorWindow::menuItem(int id) const {
    auto it = m_menu.find(id);
    return it == m_menu.end() ? nullptr : it->second;
}

void SubtitleEditorWindow::runCommand(int id) {
    // These three commands act on the list, so it gets focus before the editor runs them.
    if (id == kSelectShown || id == kModify || id == kSetFrame) m_list->setFocus();
    m_editor.command(id);
    sync();
}

// Shows the editor's state: title, greyed items, the language box and the
// list with its selection.
void SubtitleEditorWindow::sync() {
    // m_syncing silences the list and language-box handlers while this method changes those
    // widgets.
    m_syncing = true;
    setWindowTitle(QString::fromStdString(m_editor.title()));
    for (const auto& [id, action] : m_menu) action->setEnabled(m_editor.enabled(id));
    const EditorEnabling& on = m_editor.enabling();
    m_languages->setEnabled(on.document);
    m_commit->setEnabled(on.commit);
    QStringList codes;
    for (const std::string& code : m_editor.languages()) codes << QString::fromStdString(code);
    QStringList shown;
    for (int i = 0; i < m_languages->count(); ++i) shown << m_languages->itemText(i);
    // The box is refilled only when the codes differ, so an unchanged list keeps its state.
    if (codes != shown) {
        m_languages->clear();
        m_languages->addItems(codes);
    }
    if (on.document) {
        // indexOf gives -1 for a language not in the list, which clears the index; the edit text
        // is still set.
        m_languages->setCurrentIndex(codes.indexOf(QString::fromStdString(m_editor.currentLanguage())));
        m_languages->setEditText(QString::fromStdString(m_editor.currentLanguage()));
    } else {
        m_languages->setEditText({});
    }
    const auto& items = m_editor.items();
    // Rows are rebuilt only when the editor's revision changes; otherwise only the selection is
    // updated.
    if (m_shownRevision != m_editor.revision()) {
        m_shownRevision = m_editor.revision();
        m_list->clear();
        QList<QTreeWidgetItem*> rows;
        rows.reserve(qsizetype(items.size()));
        for (const EditorItem& item : items)
            rows << new QTreeWidgetItem(QStringList{QString::fromStdString(item.frame), QString::fromStdString(item.text)});
        m_list->addTopLevelItems(rows);
    }
    const int selected = m_editor.selected();
    if (selected >= 0) {
        QTreeWidgetItem* row = m_list->topLevelItem(selected);
        m_list->setCurrentItem(row);
        row->setSelected(true);
    } else {
        m_list->clearSelection();
    }
    if (const int target = m_editor.scrollTarget(); target >= 0 && target < m_list->topLevelItemCount()) {
        // Scrolling first to target+4 (clamped to the last row) and then to target leaves up to
        // four rows visible below the target. For example, with target 10 of 12 rows, the view
        // scrolls to row 11 and then row 10.
        m_list->scrollToItem(m_list->topLevelItem(std::min(target + 4, m_list->topLevelItemCount() - 1)));
        m_list->scrollToItem(m_list->topLevelItem(target));
    }
    m_syncing = false;
}

bool SubtitleEditorWindow::listKey(QKeyEvent* key) {
    // Plus and Minus count only when they come from the keypad. Key_Clear maps to Play.
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    int id = 0;
    switch (key->key()) {
    case Qt::Key_Clear: id = kPlay; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: id = kModify; break;
    case Qt::Key_Left: id = kStepBack; break;
    case Qt::Key_Right: id = kStepForward; break;
    case Qt::Key_Insert: id = kInsert; break;
    case Qt::Key_Delete: id = kDelete; break;
    case Qt::Key_Plus: id = keypad ? kSetFrame : 0; break;
    case Qt::Key_Minus: id = keypad ? kAddBlank : 0; break;
    default: break;
    }
    // Keys without a command pass on to the list unchanged.
    if (!id) return false;
    // Commands that open dialogs run after the key has been delivered.
    QTimer::singleShot(0, this, [this, id] { runCommand(id); });
    // Arrows and Enter would move the list's own selection: the editor's
    // commands decide the selection instead.
    return true;
}

bool SubtitleEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) return listKey(static_cast<QKeyEvent*>(event));
    // Gaining focus drops any pending typed text. Losing focus with typed text hands a copy of it
    // to the editor on the next event-loop pass.
    if ((watched == m_languages || watched == m_languages->lineEdit()) && !m_syncing) {
        if (event->type() == QEvent::FocusIn) m_typed = false;
        if (event->type() == QEvent::FocusOut && m_typed) {
            m_typed = false;
            const std::string text = m_languages->currentText().toStdString();
            QTimer::singleShot(0, this, [this, text] {
                m_editor.typedLanguage(text);
                sync();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SubtitleEditorWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) emit activated();
    return QWidget::event(event);
}

void SubtitleEditorWindow::closeEvent(QCloseEvent* event) {
    // The window is never closed directly; closeEditor hides it instead.
    event->ignore();
    closeEditor(false);
}

// The editor's document is closed before hiding. closedByUser is emitted only for user closes, so
// the main dialog's toggle is not re-entered when that toggle itself started the close.
void SubtitleEditorWindow::closeEditor(bool fromMainDialog) {
    m_editor.closeWindow();
    sync();
    hide();
    if (!fromMainDialog) emit closedByUser();
}

// --- EditorUi ---

bool SubtitleEditorWindow::askYesNo(const std::string& text, const std::string& caption, bool question) {
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, this);
    // Only Yes yields true; any other result is false.
    return box.exec() == QMessageBox::Yes;
}

void SubtitleEditorWindow::showMessage(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, this);
    box.exec();
}

std::optional<std::string> SubtitleEditorWindow::openFileName(FileKind kind) {
    const QString chosen =
        openFileNameId(kind == FileKind::kSubtitles ? player::kStrSubtitleFilter : player::kStrSubRipFilter, this, m_preferences);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<std::string> SubtitleEditorWindow::saveFileName(FileKind kind) {
    const QString chosen =
        saveFileNameId({}, kind == FileKind::kSubtitles ? player::kStrSubtitleFilter : player::kStrSubRipFilter, this, m_preferences);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

bool SubtitleEditorWindow::editEntry(EditorItem& fields) {
    sync();  // the entry being inserted is in the list while the dialog is open
    SubtitleEntryDialog dialog(fields, this);
    return dialog.run(fields);
}

std::uint32_t SubtitleEditorWindow::currentFrame() { return m_player.currentFrame(); }

double SubtitleEditorWindow::frameRate() {
    // The rate is 1e6 divided by microseconds per frame; for example, 66666 gives about 15.0.
    if (m_player.movieOpen() && m_player.handler() && m_player.handler()->nMicrosPerFrame)
        return 1e6 / double(m_player.handler()->nMicrosPerFrame);
    return kDefaultFrameRate;
}

// Posted to the main dialog, as the original's PostMessage does.
void SubtitleEditorWindow::play() {
    // With the main dialog as context, the call runs on a later event-loop pass and is dropped if
    // that dialog is destroyed first.
    QTimer::singleShot(0, m_mainDialog, [this] { m_player.command(player::kIdPlay); });
}

void SubtitleEditorWindow::stepBack() {
    QTimer::singleShot(0, m_mainDialog, [this] { m_player.editorPage(false); });
}

void SubtitleEditorWindow::stepForward() {
    QTimer::singleShot(0, m_mainDialog, [this] { m_player.editorPage(true); });
}

void SubtitleEditorWindow::seekTo(std::uint32_t frame) {
    // Without an open movie the seek is ignored. Otherwise frame timing is reset before the
    // request.
    if (!m_player.movieOpen()) return;
    resetFrameTiming();
    m_player.seekRequest(frame);
}

void SubtitleEditorWindow::resetFrameTiming() {
    // Does nothing when no movie is loaded.
    if (m_player.movie()) m_player.movie()->resetFrameTiming();
}

}  // namespace kelvra::sunvel::app
