// The seam between the subtitle editor's logic and its window: questions,
// file dialogs, the entry dialog, messages, and the player the editor stamps
// frames from and drives. The Qt window implements it; the tests implement
// it without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelvra::sunvel::editor {

// One line of the list view: the frame column as shown ("%04u" once edited
// or committed) and the text in UTF-8.
struct EditorItem {
    std::string frame;
    std::string text;
    bool operator==(const EditorItem&) const = default;
};

enum class FileKind { kSubtitles, kSubRip };

class EditorUi {
public:
    virtual ~EditorUi() = default;

    // A Yes / No question; true for Yes. `question` picks the icon: the
    // question mark, else the exclamation mark.
    virtual bool askYesNo(const std::string& text, const std::string& caption, bool question) = 0;
    // A message with an OK button (load and save failures, damage found).
    virtual void showMessage(const std::string& text, const std::string& caption) = 0;
    // File dialogs; nothing when the user cancels.
    virtual std::optional<std::string> openFileName(FileKind kind) = 0;
    virtual std::optional<std::string> saveFileName(FileKind kind) = 0;
    // The "Modify Subtitle" dialog on the two fields: true when OK was pressed
    // after an edit, with the fields as the user left them.
    virtual bool editEntry(EditorItem& fields) = 0;

    // The player.
    virtual std::uint32_t currentFrame() = 0;
    virtual double frameRate() = 0;
    virtual void play() {}
    virtual void stepBack() {}
    virtual void stepForward() {}
    virtual void seekTo(std::uint32_t frame) { (void)frame; }
    virtual void resetFrameTiming() {}
};

}  // namespace kelvra::sunvel::editor
