// The subtitle editor's logic without a window: the list view's items ahead
// of the subtitle list (Uncommitted), every command with its enabling rules,
// Commit's stable sort by frame, Undo, the save questions, the language box
// and the title. Its data side is the subtitle document the player reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sunvel/editor/editor_ui.h"
#include "sunvel/subtitles/subtitle_document.h"

namespace kelvra::sunvel::editor {

// Command ids of the editor's menu, button and keys.
enum Command : int {
    kCommit = 40010,
    kSave = 40011,
    kModify = 40012,
    kInsert = 40013,
    kDelete = 40014,
    kSetFrame = 40015,
    kAddBlank = 40016,
    kUndo = 40017,
    kClose = 40018,
    kOpen = 40019,
    kNew = 40020,
    kPlay = 40021,
    kStepBack = 40022,
    kStepForward = 40023,
    kSaveAs = 40024,
    // Ours, beyond the original menu.
    kSelectShown = 40030,
    kFrameFromMovie = 40031,
    kNudgeBack = 40032,
    kNudgeForward = 40033,
    kGoToEntry = 40034,
    kImportSubRip = 40035,
    kExportSubRip = 40036,
};

inline constexpr const char* kSaveUncommittedQuestion = "Save uncommitted changes too?";
inline constexpr const char* kSaveFileQuestion = "Save subtitle file '%s' ?";
inline constexpr const char* kNewLanguageQuestion = "Language '%.4s' not found. Start a new entry?";
inline constexpr const char* kNewLanguageCaption = "New Language";

// What the window greys and enables.
struct EditorEnabling {
    bool document = false;  // Close, the Edit menu and the language box
    bool save = false;      // Save and Save As
    bool commit = false;    // Commit, Undo and the Commit button
};

// "%04u" of the number a frame field starts with (base 10, at most 14
// characters read); 0 when it is not a number.
std::string frameField(std::string_view text);
std::uint32_t frameNumber(std::string_view text);

// Records sorted by frame, equal frames in list order: each goes after every
// record whose frame is less than or equal to its own, the search starting
// from the one before when the input is already in order.
std::vector<std::uint32_t> stableFrameOrder(const std::vector<std::uint32_t>& frames);

class SubtitleEditor {
public:
    SubtitleEditor(subtitles::SubtitleDocument& document, EditorUi& ui);

    // Runs a menu, button or key command. Commands that are greyed do nothing.
    void command(int id);
    bool enabled(int id) const;

    // The language box: an entry picked from its list, or text typed into it
    // when the box loses the focus.
    void pickLanguage(const std::string& code);
    void typedLanguage(const std::string& text);
    // The box's entries (sorted, four characters each) and the current one.
    std::vector<std::string> languages() const;
    std::string currentLanguage() const;

    // The main dialog's WM_CLOSE (at program end) or the user's: runs Close.
    void closeWindow() { closeDocument(); }

    const std::vector<EditorItem>& items() const { return m_items; }
    // The list view's selection: -1 for none. The window reports the user's
    // clicks here and shows what the commands leave.
    int selected() const { return m_selected; }
    void select(int index);
    // Index the view should scroll to after a command (-1: keep), and a
    // second one a few lines below it to bring into view too.
    int scrollTarget() const { return m_scrollTarget; }
    // Bumped whenever the items are rebuilt or edited, so the window knows to
    // refill the view.
    unsigned revision() const { return m_revision; }

    bool uncommitted() const { return m_uncommitted; }
    const EditorEnabling& enabling() const { return m_enabling; }
    std::string title() const { return m_document.editorTitle(); }
    subtitles::SubtitleDocument& document() { return m_document; }

private:
    bool hasDocument() const { return m_document.fileOpen() || m_document.untitled(); }
    void newDocument();
    void openDocument();
    void closeDocument();
    bool save(bool askName);
    void askToSave();
    void modify();
    void insert();
    void remove();
    void setFrame(std::uint32_t frame, bool moveDown);
    void addBlank();
    bool commit();
    void undo();
    void selectShown();
    void nudge(int delta);
    void goToEntry();
    void importSubRip();
    void exportSubRip();
    void fill();
    void edited();
    void documentShown();
    void changeLanguage(const subtitles::FourCC& code);

    subtitles::SubtitleDocument& m_document;
    EditorUi& m_ui;
    std::vector<EditorItem> m_items;
    int m_selected = -1;
    int m_scrollTarget = -1;
    unsigned m_revision = 0;
    bool m_uncommitted = false;
    EditorEnabling m_enabling;
};

}  // namespace kelvra::sunvel::editor
