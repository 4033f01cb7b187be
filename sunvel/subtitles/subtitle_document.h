// The subtitle document the editor works on and the player reads: the open
// subtitle file, its languages, the subtitle list of the current language,
// the Untitled / Modified / changed-for-the-player / Held flags and the
// one-token semaphore that keeps the editor's rebuilds and the player's
// per-frame lookup-and-draw from interleaving.
#pragma once

#include <cstdint>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "sunvel/subtitles/chunk_file.h"
#include "sunvel/subtitles/four_cc.h"
#include "sunvel/subtitles/subtitle_list.h"

namespace kelvra::sunvel::subtitles {

inline constexpr const char* kUntitledName = "Untitled.iff";
inline constexpr const char* kEditorTitle = "Subtitle Editor - ";

class SubtitleDocument {
public:
    // Holds the semaphore for one editor step unless the editor already holds
    // it (the Held rule: a nested step must not wait for it a second time on
    // the same thread). Taking it marks the list changed for the player.
    class EditorHold {
    public:
        explicit EditorHold(SubtitleDocument& document);
        ~EditorHold();
        EditorHold(const EditorHold&) = delete;
        EditorHold& operator=(const EditorHold&) = delete;

    private:
        SubtitleDocument& m_document;
        bool m_took = false;
    };

    SubtitleDocument() = default;

    // The name Load file opens; ignored while the document is untitled.
    void setFileName(std::string name) { m_fileName = std::move(name); }
    const std::string& fileName() const { return m_fileName; }
    // "Untitled.iff" or the file name.
    std::string displayName() const { return m_untitled ? kUntitledName : m_fileName; }
    // "Subtitle Editor - <file name without folder> [<language>]", or just
    // "Subtitle Editor - " when there is no document.
    std::string editorTitle() const;
    void setUntitled(bool untitled) { m_untitled = untitled; }
    bool untitled() const { return m_untitled; }
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool fileOpen() const { return m_file.isOpen(); }
    bool held() const { return m_held; }
    bool changedForPlayer() const { return m_changedForPlayer; }
    // For the player when it cannot lock (no document): it has seen the change.
    void clearChangedForPlayer() { m_changedForPlayer = false; }

    // Four characters, or all zero while a file is being loaded.
    const FourCC& currentLanguage() const { return m_currentLanguage; }
    // The language box's entries, alphabetical, without repeats.
    const std::vector<FourCC>& languages() const { return m_languages; }
    // The language chunks of the open file in file order.
    const std::vector<FourCC>& fileLanguages() const { return m_fileLanguages; }

    SubtitleList& list() { return m_list; }
    const SubtitleList& list() const { return m_list; }

    // Fills the languages and loads the alphabetically first one whose
    // records are sound (languages with damaged records are passed over and
    // named in damageReport()). On failure no file is open and the list is
    // empty; a file without a "LANG" group, or with no language that loads,
    // fails with "<name> is not valid subtitle file." and our detail on the
    // lines after it.
    Status loadFile();
    // Opens the file and lists its languages without loading any, for tools
    // that only read chunks (readLanguageChunk): a file whose languages are
    // all damaged can still be examined. Save is refused until a language
    // is selected.
    Status openForReading();
    // What the last load found wrong with a file that still opened: the file
    // cut short (the whole records of the cut language are kept), languages
    // whose records cannot be loaded. Empty when nothing was found. The editor
    // shows it after opening; Save keeps such languages as they are.
    const std::string& damageReport() const { return m_damageReport; }
    // Makes the code current and loads its chunk when the file has one; a
    // code the file lacks keeps the records, so a new language starts as a
    // copy of the current one. A chunk whose records are malformed is
    // refused: the current language and its list stay as they were, so a
    // later Save cannot write an empty list over the file's data.
    Status selectLanguage(const FourCC& code);
    // Makes the code current without reading its chunk, keeping the list:
    // for a caller that then replaces the records wholesale (a SubRip
    // import), so even a language with damaged records can be replaced.
    void adoptLanguage(const FourCC& code);

    // A language chunk as the open file holds it: the bytes there are, and
    // whether the file ends before the chunk does. Nothing when the file has
    // no such chunk. For tools that report on records the document refuses.
    struct LanguageChunk {
        std::vector<std::uint8_t> bytes;
        std::uint32_t declaredSize = 0;  // what its header says; more than bytes holds when cut short
        bool cutShort = false;
    };
    Result<std::optional<LanguageChunk>> readLanguageChunk(const FourCC& code);
    // Writes the file next to the target under a temporary name and puts it
    // in place in one step; on any failure the target is as it was, the
    // temporary file is gone and the document stays Modified.
    Status save(const std::string& target);
    // The editor's Close: no file, empty list, changed for the player,
    // not untitled.
    void close();

    // The player's side: false when there is no document. Otherwise waits for
    // the semaphore, hands out the list and the changed flag and clears the
    // flag; the semaphore stays held until UnlockSubtitles.
    bool LockSubtitles(SubtitleList*& list, bool& changed);
    void UnlockSubtitles();

private:
    void takeSemaphore();
    void releaseSemaphore();
    Status openLangGroup(const std::string& name);
    Status openAndList();
    Result<std::vector<std::uint8_t>> loadableRecords(const FourCC& code, bool& found);
    Status scanFileLanguages();
    void noteDamage(const std::string& line);
    Status writeTemporary(const std::string& tempName);
    Status copyChunk(const ChunkHeader& chunk, ChunkFile& to);
    void addLanguage(const FourCC& code);
    void failLoad();

    std::string m_fileName;
    ChunkFile m_file;
    SubtitleList m_list;
    std::vector<FourCC> m_languages;
    std::vector<FourCC> m_fileLanguages;
    std::string m_damageReport;
    bool m_fileCutShort = false;  // the load found the file's end cutting its "LANG" group
    FourCC m_currentLanguage = kDefaultLanguage;
    bool m_untitled = false;
    bool m_modified = false;
    bool m_changedForPlayer = false;
    bool m_held = false;
    std::binary_semaphore m_semaphore{1};
};

}  // namespace kelvra::sunvel::subtitles
