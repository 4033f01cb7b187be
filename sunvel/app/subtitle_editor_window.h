// The subtitle editor window: its menu, the "Language" label and box, the
// "Commit" button and the two-column list with its keys. A thin view over
// editor::SubtitleEditor; the questions, file dialogs and the player's frame
// reach the logic through EditorUi.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <map>

#include "sunvel/editor/subtitle_editor.h"
#include "sunvel/subtitles/subtitle_document.h"

namespace kelvra::sunvel::player {
class Player;
class Preferences;
}  // namespace kelvra::sunvel::player

namespace kelvra::sunvel::app {

class SubtitleEditorWindow : public QWidget, public editor::EditorUi {
    Q_OBJECT
public:
    // `mainDialog` receives Play, the page steps, activation and closing.
    SubtitleEditorWindow(player::Player& player, player::Preferences* preferences, QWidget* mainDialog);

    subtitles::SubtitleDocument& document() { return m_document; }
    editor::SubtitleEditor& editor() { return m_editor; }
    QAction* menuItem(int id) const;
    QComboBox* languageBox() const { return m_languages; }
    QPushButton* commitButton() const { return m_commit; }
    QTreeWidget* list() const { return m_list; }
    // Runs a command as the menu does, then shows its outcome.
    void runCommand(int id);
    // WM_CLOSE: from the main dialog (`fromMainDialog`) or the user.
    void closeEditor(bool fromMainDialog);

    // EditorUi
    bool askYesNo(const std::string& text, const std::string& caption, bool question) override;
    void showMessage(const std::string& text, const std::string& caption) override;
    std::optional<std::string> openFileName(editor::FileKind kind) override;
    std::optional<std::string> saveFileName(editor::FileKind kind) override;
    bool editEntry(editor::EditorItem& fields) override;
    std::uint32_t currentFrame() override;
    double frameRate() override;
    void play() override;
    void stepBack() override;
    void stepForward() override;
    void seekTo(std::uint32_t frame) override;
    void resetFrameTiming() override;

signals:
    // The user closed the window: the main dialog unchecks "Subtitle Editor On".
    void closedByUser();
    void activated();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenu();
    void buildControls();
    void sync();
    bool listKey(QKeyEvent* key);

    player::Player& m_player;
    player::Preferences* m_preferences;
    QWidget* m_mainDialog;
    subtitles::SubtitleDocument m_document;
    editor::SubtitleEditor m_editor;
    QMenuBar* m_menuBar = nullptr;
    std::map<int, QAction*> m_menu;
    QLabel* m_label = nullptr;
    QComboBox* m_languages = nullptr;
    QPushButton* m_commit = nullptr;
    QTreeWidget* m_list = nullptr;
    unsigned m_shownRevision = ~0u;
    bool m_typed = false;
    bool m_syncing = false;
    int m_lineHeight = 16;
};

}  // namespace kelvra::sunvel::app
