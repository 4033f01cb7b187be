// The subtitle editor's commands (see subtitle_editor.h).
#include "sunvel/editor/subtitle_editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/base/file_io.h"
#include "common/text/code_page_437.h"
#include "sunvel/subtitles/subrip_convert.h"

namespace kelvra::sunvel::editor {

namespace ks = subtitles;

namespace {

// Stops at the first NUL, so a code with trailing zero bytes comes back shorter; spaces are kept,
// so "EN  " stays four characters.
std::string languageText(const ks::FourCC& code) {
    std::string text(code.data(), 4);
    return text.substr(0, text.find('\0'));
}

std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Parses at most the first 14 characters as a decimal number with strtoul: leading blanks are
// skipped, parsing stops at the first non-digit, and text with no digits gives 0, so "12ab" gives
// 12.
std::uint32_t frameNumber(std::string_view text) {
    std::string head(text.substr(0, 14));
    return std::uint32_t(std::strtoul(head.c_str(), nullptr, 10));
}

// Normalises a typed frame to at least four digits: "7" becomes "0007", "abc" becomes "0000", and
// "12345" stays as it is.
std::string frameField(std::string_view text) {
    char out[16];
    std::snprintf(out, sizeof out, "%04u", frameNumber(text));
    return out;
}

// Returns the item indices sorted by frame, with equal frames kept in list order. The search
// starts at the previous node when the new frame is not below it, so input already in order costs
// one step per node. For example, frames {5, 3, 5} give {1, 0, 2}.
std::vector<std::uint32_t> stableFrameOrder(const std::vector<std::uint32_t>& frames) {
    // A linked list through the node pool, as the original builds it: a node
    // goes after every node whose frame is not above its own.
    constexpr std::size_t kNone = std::size_t(-1);
    std::vector<std::size_t> next(frames.size(), kNone);
    std::size_t head = kNone, previous = kNone;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::size_t after = kNone;
        std::size_t at = head;
        if (previous != kNone && frames[i] >= frames[previous]) {
            after = previous;
            at = next[previous];
        }
        while (at != kNone && frames[at] <= frames[i]) {
            after = at;
            at = next[at];
        }
        next[i] = at;
        if (after == kNone)
            head = i;
        else
            next[after] = i;
        previous = i;
    }
    std::vector<std::uint32_t> order;
    order.reserve(frames.size());
    for (std::size_t at = head; at != kNone; at = next[at]) order.push_back(std::uint32_t(at));
    return order;
}

SubtitleEditor::SubtitleEditor(ks::SubtitleDocument& document, EditorUi& ui) : m_document(document), m_ui(ui) {}

// New, Open and Import are always available; everything else follows the three m_enabling flags,
// and ids not listed fall under the document flag.
bool SubtitleEditor::enabled(int id) const {
    switch (id) {
    case kNew:
    case kOpen:
    case kImportSubRip:
        return true;
    case kClose:
    case kExportSubRip:
        return m_enabling.document;
    case kSave:
    case kSaveAs:
        return m_enabling.save;
    case kCommit:
    case kUndo:
        return m_enabling.commit;
    default:
        return m_enabling.document;  // the rest of the Edit menu
    }
}

void SubtitleEditor::command(int id) {
    // Disabled commands are ignored here, so callers need no check of their own. The scroll target
    // is cleared first so only commands that set one move the view.
    if (!enabled(id)) return;
    m_scrollTarget = -1;
    switch (id) {
    case kNew: newDocument(); break;
    case kOpen: openDocument(); break;
    case kClose: closeDocument(); break;
    case kSave: save(false); break;
    case kSaveAs: save(true); break;
    case kModify: modify(); break;
    case kInsert: insert(); break;
    case kDelete: remove(); break;
    // Set Frame stamps the player's frame and moves the selection down, so successive entries can
    // be timed in one pass; Frame From Movie stamps without moving.
    case kSetFrame: setFrame(m_ui.currentFrame(), true); break;
    case kAddBlank: addBlank(); break;
    case kCommit: commit(); break;
    case kUndo: undo(); break;
    case kPlay: m_ui.play(); break;
    case kStepBack: m_ui.stepBack(); break;
    case kStepForward: m_ui.stepForward(); break;
    case kSelectShown: selectShown(); break;
    case kFrameFromMovie: setFrame(m_ui.currentFrame(), false); break;
    case kNudgeBack: nudge(-1); break;
    case kNudgeForward: nudge(1); break;
    case kGoToEntry: goToEntry(); break;
    case kImportSubRip: importSubRip(); break;
    case kExportSubRip: exportSubRip(); break;
    default: break;
    }
}

void SubtitleEditor::select(int index) {
    m_selected = index >= 0 && index < int(m_items.size()) ? index : -1;
}

// Refills the items from the subtitle list. The selection is not kept; the
// view scrolls to where it was.
void SubtitleEditor::fill() {
    m_scrollTarget = m_selected;
    m_selected = -1;
    m_items.clear();
    for (const ks::SubtitleRecord& record : m_document.list().decoded()) {
        char frame[16];
        std::snprintf(frame, sizeof frame, "%04u", record.frame);
        m_items.push_back({frame, kelvra::text::cp437ToUtf8(record.text)});
    }
    // Every change to the items bumps m_revision, which marks them as changed for anything
    // comparing revisions.
    ++m_revision;
}

void SubtitleEditor::edited() {
    m_uncommitted = true;
    m_enabling.commit = true;
    ++m_revision;
}

void SubtitleEditor::documentShown() {
    m_enabling.document = true;
    fill();
}

void SubtitleEditor::newDocument() {
    // Closing first may ask to save the old document; if loading the untitled one then fails, the
    // editor is left with no document.
    if (hasDocument()) closeDocument();
    m_document.setUntitled(true);
    if (auto ok = m_document.loadFile(); !ok) {
        m_ui.showMessage(ok.error().message, ks::kEditorTitle);
        return;
    }
    documentShown();
}

void SubtitleEditor::openDocument() {
    // The name is asked for before the current document is closed, so Cancel leaves that document
    // open and untouched.
    auto name = m_ui.openFileName(FileKind::kSubtitles);
    if (!name) return;
    if (hasDocument()) closeDocument();
    m_document.setUntitled(false);
    m_document.setFileName(*name);
    if (auto ok = m_document.loadFile(); !ok) {
        m_ui.showMessage(ok.error().message, ks::kEditorTitle);
        return;
    }
    documentShown();
    // Damage found while loading is reported after the list is filled, so the loaded entries are
    // already in view.
    if (!m_document.damageReport().empty()) m_ui.showMessage(m_document.damageReport(), ks::kEditorTitle);
}

void SubtitleEditor::askToSave() {
    char text[1100];
    // The name is cut to 1024 characters to fit the buffer with the question; snprintf truncates
    // the whole text if it is still too long.
    std::snprintf(text, sizeof text, kSaveFileQuestion, m_document.displayName().substr(0, 1024).c_str());
    // On No, closeDocument goes on to discard the changes.
    if (!m_ui.askYesNo(text, ks::kEditorTitle, false)) return;
    save(false);
    // The question has no Cancel: a document the user chose to keep is not
    // dropped until it is in a file.
    while (m_document.modified()) save(true);
}

void SubtitleEditor::closeDocument() {
    if (!hasDocument()) return;
    if (m_document.modified() || m_uncommitted) askToSave();
    m_document.close();
    m_enabling = {};
    m_uncommitted = false;
    m_document.setModified(false);
    m_items.clear();
    m_selected = -1;
    ++m_revision;
}

// Save (askName false) and Save As (true). True when the file was written.
bool SubtitleEditor::save(bool askName) {
    // Pending edits are committed only on Yes; on No the last committed list is saved and the
    // edits stay pending. A failed commit cancels the save.
    if (m_uncommitted && m_ui.askYesNo(kSaveUncommittedQuestion, ks::kEditorTitle, false)) {
        if (!commit()) return false;
    }
    std::string target = m_document.fileName();
    // An untitled document always asks for a name, even on plain Save; Cancel returns false with
    // nothing written.
    if (askName || m_document.untitled()) {
        auto name = m_ui.saveFileName(FileKind::kSubtitles);
        if (!name) return false;
        target = *name;
    }
    if (auto ok = m_document.save(target); !ok) {
        m_ui.showMessage(ok.error().message, ks::kEditorTitle);
        m_enabling.save = true;
        return false;
    }
    m_enabling.save = false;
    return true;
}

void SubtitleEditor::modify() {
    // The dialog edits a copy, so Cancel, or OK without a change, leaves the item as it was; an
    // accepted frame is normalised by frameField.
    if (m_selected < 0) return;
    m_ui.resetFrameTiming();
    EditorItem fields = m_items[std::size_t(m_selected)];
    if (!m_ui.editEntry(fields)) return;
    EditorItem& item = m_items[std::size_t(m_selected)];
    item.frame = frameField(fields.frame);
    item.text = fields.text;
    edited();
}

void SubtitleEditor::insert() {
    // Inserts after the selection, or at the top when nothing is selected (-1 + 1 = 0); the new
    // entry starts with the frame of the entry above it, or 0000 at the top.
    const int at = m_selected + 1;
    EditorItem fields{at == 0 ? "0000" : m_items[std::size_t(at - 1)].frame, ""};
    m_ui.resetFrameTiming();
    // The new line is in the view while the dialog is open; without a change
    // it goes again.
    m_items.insert(m_items.begin() + at, fields);
    ++m_revision;
    if (!m_ui.editEntry(fields)) {
        m_items.erase(m_items.begin() + at);
        ++m_revision;
        return;
    }
    m_items[std::size_t(at)] = {frameField(fields.frame), fields.text};
    m_selected = at;
    m_scrollTarget = at;
    edited();
}

void SubtitleEditor::remove() {
    if (m_selected < 0) return;
    m_items.erase(m_items.begin() + m_selected);
    // The index is kept, so the next item becomes selected; removing the last item leaves nothing
    // selected, for example when deleting index 2 of three.
    select(m_selected);  // the item that took its place, if any
    m_scrollTarget = m_selected;
    edited();
}

void SubtitleEditor::setFrame(std::uint32_t frame, bool moveDown) {
    if (m_selected < 0) return;
    char text[16];
    std::snprintf(text, sizeof text, "%04u", frame);
    m_items[std::size_t(m_selected)].frame = text;
    if (moveDown && m_selected + 1 < int(m_items.size())) ++m_selected;
    m_scrollTarget = m_selected;
    edited();
}

void SubtitleEditor::addBlank() {
    // The blank entry gets the player's frame and goes after the selection; the selection then
    // moves to the item that followed the old one. For example, with four items and index 1
    // selected, the blank lands at 2 and index 3 is selected; with the last item selected, the
    // selection stays.
    const int at = m_selected + 1;
    char text[16];
    std::snprintf(text, sizeof text, "%04u", m_ui.currentFrame());
    m_items.insert(m_items.begin() + at, EditorItem{text, ""});
    if (at + 1 < int(m_items.size())) m_selected = at + 1;
    m_scrollTarget = m_selected < 0 ? at : m_selected;
    edited();
}

bool SubtitleEditor::commit() {
    // Both limits are checked before the document is touched; on either failure the edits stay
    // uncommitted and false is returned.
    if (m_items.size() > ks::kMaxEditorRecords) {
        m_ui.showMessage("Commit takes at most " + std::to_string(ks::kMaxEditorRecords) +
                             " subtitles; the list has " + std::to_string(m_items.size()) +
                             ". Nothing was committed.",
                         ks::kEditorTitle);
        return false;
    }
    std::vector<std::uint32_t> frames;
    frames.reserve(m_items.size());
    for (const EditorItem& item : m_items) frames.push_back(frameNumber(item.frame));
    std::vector<std::uint8_t> records;
    for (std::uint32_t index : stableFrameOrder(frames)) {
        std::string text = kelvra::text::utf8ToCp437(m_items[index].text).text;
        // Texts longer than kMaxTextLength bytes after conversion to code page 437 are cut to that
        // length.
        if (text.size() > ks::kMaxTextLength) text.resize(ks::kMaxTextLength);
        (void)ks::encodeRecord(records, frames[index], text);
    }
    if (records.size() > ks::kMaxRecordBytes) {
        m_ui.showMessage("The subtitles take " + std::to_string(records.size()) + " bytes; at most " +
                             std::to_string(ks::kMaxRecordBytes) + " fit. Nothing was committed.",
                         ks::kEditorTitle);
        return false;
    }
    {
        ks::SubtitleDocument::EditorHold hold(m_document);
        (void)m_document.list().assign(records);
        m_document.setModified(true);
    }
    m_enabling.save = true;
    m_uncommitted = false;
    m_enabling.commit = false;
    // Refilling shows the list as stored, in frame order, with the selection cleared.
    fill();
    return true;
}

void SubtitleEditor::undo() {
    // Undo discards pending edits by rebuilding the items from the committed list.
    fill();
    m_uncommitted = false;
    m_enabling.commit = false;
}

std::vector<std::string> SubtitleEditor::languages() const {
    std::vector<std::string> out;
    for (const ks::FourCC& code : m_document.languages()) out.push_back(languageText(code));
    return out;
}

std::string SubtitleEditor::currentLanguage() const { return languageText(m_document.currentLanguage()); }

void SubtitleEditor::changeLanguage(const ks::FourCC& code) {
    // keptModified is true only when the document had unsaved changes and the user declined to
    // save them; if the switch fails, that state is restored. Pending edits are dropped either
    // way.
    const bool wasModified = m_document.modified();
    if (m_document.modified() || m_uncommitted) askToSave();
    const bool keptModified = wasModified && m_document.modified();
    m_uncommitted = false;
    m_document.setModified(false);
    m_enabling.save = false;
    m_enabling.commit = false;
    if (auto ok = m_document.selectLanguage(code); !ok) {
        // The list still holds the current language: its unsaved state stays
        // visible so it cannot be lost silently later.
        m_document.setModified(keptModified);
        m_enabling.save = keptModified;
        m_ui.showMessage(ok.error().message, ks::kEditorTitle);
    }
    fill();
}

void SubtitleEditor::pickLanguage(const std::string& code) {
    // Codes longer than four characters are cut, and shorter ones are padded with spaces; picking
    // the current language does nothing.
    if (!hasDocument() || code == currentLanguage()) return;
    ks::FourCC four{' ', ' ', ' ', ' '};
    std::copy_n(code.begin(), std::min<std::size_t>(4, code.size()), four.begin());
    changeLanguage(four);
}

void SubtitleEditor::typedLanguage(const std::string& typed) {
    if (!hasDocument()) return;
    // The typed text is taken as code page 437, cut to four characters and uppercased, then
    // matched as a case-insensitive prefix of the known codes, with the first match in the order
    // of languages() winning. For example, "fr" matches "FRA "; with no match, "DE" asks first and
    // then becomes "DE  ".
    const std::string code = upper(kelvra::text::utf8ToCp437(typed).text.substr(0, 4));
    if (code.empty() || code == currentLanguage()) return;
    for (const std::string& entry : languages()) {
        if (upper(entry).compare(0, code.size(), code) == 0) {
            pickLanguage(entry);
            return;
        }
    }
    char text[80];
    std::snprintf(text, sizeof text, kNewLanguageQuestion, code.c_str());
    if (!m_ui.askYesNo(text, kNewLanguageCaption, true)) return;
    // Codes shorter than four characters are padded with spaces, as chunk
    // identifiers are.
    pickLanguage(code + std::string(4 - code.size(), ' '));
}

// The entry whose subtitle is on the screen: the last one (in list order)
// whose frame is not after the current frame.
void SubtitleEditor::selectShown() {
    // Picks the entry with the greatest frame not after now, taking the later one among equal
    // frames; with frames 30 and 10 and now 40, index 0 is picked. If no entry qualifies, the
    // selection is left unchanged.
    const std::uint32_t now = m_ui.currentFrame();
    int best = -1;
    std::uint32_t bestFrame = 0;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const std::uint32_t frame = frameNumber(m_items[std::size_t(i)].frame);
        if (frame <= now && (best < 0 || frame >= bestFrame)) best = i, bestFrame = frame;
    }
    if (best < 0) return;
    m_selected = best;
    m_scrollTarget = best;
}

void SubtitleEditor::nudge(int delta) {
    if (m_selected < 0) return;
    const std::uint32_t frame = frameNumber(m_items[std::size_t(m_selected)].frame);
    // Frame 0 is never nudged below zero; the selection stays on the entry.
    if (delta < 0 && frame == 0) return;
    setFrame(frame + std::uint32_t(delta), false);
}

void SubtitleEditor::goToEntry() {
    if (m_selected < 0) return;
    m_ui.seekTo(frameNumber(m_items[std::size_t(m_selected)].frame));
}

// A SubRip file replaces the list view's entries as uncommitted edits, so the
// user sees them before Commit and Undo brings the old ones back.
void SubtitleEditor::importSubRip() {
    auto name = m_ui.openFileName(FileKind::kSubRip);
    // Read and parse failures are shown and leave the list untouched; without a document an
    // untitled one is made first, and if that fails nothing is imported.
    if (!name) return;
    auto bytes = kelvra::readWholeFile(*name);
    if (!bytes) {
        m_ui.showMessage(bytes.error().message, ks::kEditorTitle);
        return;
    }
    auto imported = ks::importSubRip(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                     m_ui.frameRate());
    if (!imported) {
        m_ui.showMessage(*name + ": " + imported.error().message, ks::kEditorTitle);
        return;
    }
    if (!hasDocument()) newDocument();
    if (!hasDocument()) return;
    m_items.clear();
    for (const ks::SubtitleRecord& record : imported->records) {
        char frame[16];
        std::snprintf(frame, sizeof frame, "%04u", record.frame);
        m_items.push_back({frame, kelvra::text::cp437ToUtf8(record.text)});
    }
    m_selected = -1;
    m_scrollTarget = 0;
    edited();
    std::string notes;
    for (const ks::SubRipNote& note : imported->notes)
        notes += (note.line ? "line " + std::to_string(note.line) + ": " : std::string()) + note.text + "\n";
    if (!notes.empty()) m_ui.showMessage(notes, ks::kEditorTitle);
}

// Exports the committed subtitles; uncommitted edits are committed first
// when the user says so.
void SubtitleEditor::exportSubRip() {
    // On No, only the committed list is exported and the edits stay pending; a failed commit
    // cancels the export.
    if (m_uncommitted && m_ui.askYesNo(kSaveUncommittedQuestion, ks::kEditorTitle, false) && !commit()) return;
    auto name = m_ui.saveFileName(FileKind::kSubRip);
    if (!name) return;
    const ks::SubRipExport out = ks::exportSubRip(m_document.list().decoded(), m_ui.frameRate());
    const auto* data = reinterpret_cast<const std::uint8_t*>(out.text.data());
    if (auto ok = kelvra::writeFileAtomically(*name, {data, out.text.size()}); !ok) {
        m_ui.showMessage(ok.error().message, ks::kEditorTitle);
        return;
    }
    std::string notes;
    for (const ks::SubRipNote& note : out.notes) notes += note.text + "\n";
    if (!notes.empty()) m_ui.showMessage(notes, ks::kEditorTitle);
}

}  // namespace kelvra::sunvel::editor
