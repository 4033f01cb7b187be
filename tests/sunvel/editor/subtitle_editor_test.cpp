// The subtitle editor's logic without a display: inserting, the keypad's
// frame stamping, Commit's sort, Undo, the save questions and their loops,
// the language box, damaged files, the additions (entry at the current frame,
// nudging, going to an entry) and SubRip import and export.
#include "sunvel/editor/subtitle_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <random>
#include <sys/stat.h>

#include "sunvel/subtitles/subrip_convert.h"
#include "tests/sunvel/subtitles/iff_test_support.h"

namespace kelvra::sunvel::editor {
namespace {

namespace ks = subtitles;
using ks::test::makeLangFile;
using ks::test::makeRecords;
using ks::test::TempDir;

// Answers each question, dialog and file dialog from a script and records
// what was asked; running out of answers fails the test.
struct ScriptedUi : EditorUi {
    // Each askYesNo call takes the front answer; if none are left, the test fails and the question
    // gets No.
    std::deque<bool> answers;
    std::vector<std::string> questions;
    // A nullopt name acts as a cancelled dialog. An empty queue also gives nullopt after failing
    // the test, so the editor keeps running as if the user had cancelled.
    std::deque<std::optional<std::string>> openNames, saveNames;
    // Counted before the queue is read, so a test can check how many times the editor brought the
    // save dialog back after a cancel.
    int saveDialogs = 0;
    // A nullopt entry makes editEntry return false and leaves the fields as the editor proposed
    // them.
    std::deque<std::optional<EditorItem>> entries;  // nothing: Cancel, or OK without a change
    // Holds the fields the editor proposed, taken before the script overwrites them; Insert at the
    // top, for example, proposes {"0000", ""}.
    std::vector<EditorItem> entryShown;
    std::vector<std::string> messages;
    // Returned by currentFrame; tests set it before a command that stamps, finds or adds at the
    // movie position.
    std::uint32_t frame = 0;
    // Holds each frame the editor asked to seek to, in order, for GoToEntry to be checked.
    std::vector<std::uint32_t> seeks;
    int plays = 0, backs = 0, forwards = 0;

    // Stores caption and text joined by '|' so one string comparison checks both; the third
    // argument is ignored.
    bool askYesNo(const std::string& text, const std::string& caption, bool) override {
        questions.push_back(caption + "|" + text);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void showMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
    // Shared by the open and save dialogs: it pops the next scripted name, and `what` only labels
    // the failure message.
    static std::optional<std::string> next(std::deque<std::optional<std::string>>& q, const char* what) {
        if (q.empty()) {
            ADD_FAILURE() << "unexpected " << what << " dialog";
            return std::nullopt;
        }
        auto n = q.front();
        q.pop_front();
        return n;
    }
    std::optional<std::string> openFileName(FileKind) override { return next(openNames, "open"); }
    std::optional<std::string> saveFileName(FileKind) override {
        ++saveDialogs;
        return next(saveNames, "save");
    }
    // Pushes the proposed fields before consulting the script, so entryShown records them even
    // when the answer is Cancel.
    bool editEntry(EditorItem& fields) override {
        entryShown.push_back(fields);
        if (entries.empty()) {
            ADD_FAILURE() << "unexpected entry dialog";
            return false;
        }
        auto e = entries.front();
        entries.pop_front();
        if (!e) return false;
        fields = *e;
        return true;
    }
    std::uint32_t currentFrame() override { return frame; }
    // A fixed 10 frames per second makes SubRip times easy to check: 1 second is frame 10 and 4.5
    // seconds is frame 45.
    double frameRate() override { return 10.0; }
    void play() override { ++plays; }
    void stepBack() override { ++backs; }
    void stepForward() override { ++forwards; }
    void seekTo(std::uint32_t f) override { seeks.push_back(f); }
};

// The members are built in declaration order, so dir, document and ui exist before editor binds to
// document and ui.
struct Fixture {
    TempDir dir;
    ks::SubtitleDocument document;
    ScriptedUi ui;
    SubtitleEditor editor{document, ui};

    // Returns the full path so the result can go straight into open().
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        ks::test::writeBytes(dir.file(name), bytes);
        return dir.file(name);
    }
    // Queues the path first, because kOpen asks the scripted open dialog for a name.
    void open(const std::string& path) {
        ui.openNames.push_back(path);
        editor.command(kOpen);
    }
    void newDocument() { editor.command(kNew); }
    // Items as "frame text" lines, to compare at a glance.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        // item.frame is already the padded text, so the lines read as "0012 Hello".
        for (const auto& item : editor.items()) out.push_back(item.frame + " " + item.text);
        return out;
    }
    // Reads the document's committed list rather than the editor's items, so uncommitted edits do
    // not show here.
    std::vector<ks::SubtitleRecord> committed() const { return document.list().decoded(); }
};

using Lines = std::vector<std::string>;

// The data of one language chunk of a file as the independent reader finds it.
std::vector<std::uint8_t> chunkData(const std::string& path, const std::string& id) {
    // The chunks come from the test's own parser, not the editor's reader.
    auto chunks = ks::test::parseLangFile(ks::test::readBytes(path));
    // The one-byte markers {'?'} for an unparsable file and {'-'} for a missing chunk make a
    // failing comparison show which case happened.
    if (!chunks) return {'?'};
    for (const auto& chunk : *chunks)
        if (chunk.id == id) return chunk.data;
    return {'-'};
}

TEST(SubtitleEditor, StartsWithOnlyNewAndOpenAndTheBareTitle) {
    Fixture f;
    // Without a document the title ends after the dash and only New and Open are enabled.
    EXPECT_EQ(f.editor.title(), "Subtitle Editor - ");
    for (int id : {kNew, kOpen}) EXPECT_TRUE(f.editor.enabled(id)) << id;
    for (int id : {kClose, kSave, kSaveAs, kInsert, kDelete, kModify, kCommit, kUndo, kSetFrame, kAddBlank, kPlay})
        EXPECT_FALSE(f.editor.enabled(id)) << id;
    f.editor.command(kInsert);  // greyed: nothing happens, no dialog
    EXPECT_TRUE(f.editor.items().empty());
    f.newDocument();
    // A new document is an untitled file with a single ENGL language.
    EXPECT_EQ(f.editor.title(), "Subtitle Editor - Untitled.iff [ENGL]");
    EXPECT_TRUE(f.editor.enabled(kInsert));
    EXPECT_FALSE(f.editor.enabled(kSave));
    EXPECT_FALSE(f.editor.enabled(kCommit));
    EXPECT_EQ(f.editor.languages(), std::vector<std::string>{"ENGL"});
}

TEST(SubtitleEditor, InsertAtTheTopProposesFrameZeroAndOkWithoutAChangeRemovesIt) {
    Fixture f;
    f.newDocument();
    // nullopt answers the first Insert as Cancel or an unchanged OK, and the test expects the
    // proposed empty item to be dropped.
    f.ui.entries.push_back(std::nullopt);
    f.editor.command(kInsert);
    ASSERT_EQ(f.ui.entryShown.size(), 1u);
    // With an empty list the proposal is frame 0000 with no text.
    EXPECT_EQ(f.ui.entryShown[0], (EditorItem{"0000", ""}));
    EXPECT_TRUE(f.editor.items().empty());
    EXPECT_FALSE(f.editor.uncommitted());
    EXPECT_FALSE(f.editor.enabled(kCommit));

    // The typed "12" is shown padded to four digits.
    f.ui.entries.push_back(EditorItem{"12", "Hello"});
    f.editor.command(kInsert);
    EXPECT_EQ(f.shown(), (Lines{"0012 Hello"}));
    EXPECT_EQ(f.editor.selected(), 0);
    EXPECT_TRUE(f.editor.uncommitted());
    EXPECT_TRUE(f.editor.enabled(kCommit) && f.editor.enabled(kUndo));
    // The next insert goes after the selection and copies its frame.
    f.ui.entries.push_back(EditorItem{"0012", "World"});
    f.editor.command(kInsert);
    EXPECT_EQ(f.ui.entryShown.back(), (EditorItem{"0012", ""}));
    EXPECT_EQ(f.shown(), (Lines{"0012 Hello", "0012 World"}));
    EXPECT_EQ(f.editor.selected(), 1);
    // Nothing selected: the top again.
    f.editor.select(-1);
    // "abc" has no digits, so its frame reads as 0000 and the item is placed at the top.
    f.ui.entries.push_back(EditorItem{"abc", "First"});
    f.editor.command(kInsert);
    EXPECT_EQ(f.shown(), (Lines{"0000 First", "0012 Hello", "0012 World"}));
}

TEST(SubtitleEditor, KeypadPlusStampsTheCurrentFrameAndMovesDown) {
    Fixture f;
    f.open(f.write("a.iff", makeLangFile({{"ENGL", makeRecords({{10, "a"}, {20, "b"}, {30, "c"}})}})));
    f.editor.select(0);
    f.ui.frame = 123;
    // SetFrame writes frame 123 into item 0 and moves the selection down to item 1, ready for the
    // next keypress.
    f.editor.command(kSetFrame);
    EXPECT_EQ(f.shown(), (Lines{"0123 a", "0020 b", "0030 c"}));
    EXPECT_EQ(f.editor.selected(), 1);
    EXPECT_TRUE(f.editor.uncommitted());
    // At the last entry the selection stays.
    f.editor.select(2);
    f.ui.frame = 7;
    f.editor.command(kSetFrame);
    EXPECT_EQ(f.shown().back(), "0007 c");
    EXPECT_EQ(f.editor.selected(), 2);
    // Without a selection nothing changes.
    f.editor.select(-1);
    f.editor.command(kSetFrame);
    EXPECT_EQ(f.shown(), (Lines{"0123 a", "0020 b", "0007 c"}));
}

TEST(SubtitleEditor, KeypadMinusAddsABlankThatEndsTheSubtitleBeforeIt) {
    Fixture f;
    f.open(f.write("a.iff", makeLangFile({{"ENGL", makeRecords({{100, "shown"}, {300, "later"}})}})));
    f.editor.select(0);
    f.ui.frame = 200;
    // The blank gets frame 200 and goes after the selected item 0, and the selection moves past it
    // to "later" at index 2.
    f.editor.command(kAddBlank);
    EXPECT_EQ(f.shown(), (Lines{"0100 shown", "0200 ", "0300 later"}));
    EXPECT_EQ(f.editor.selected(), 2);  // the item after the new one
    f.editor.command(kCommit);
    EXPECT_EQ(f.committed(), (std::vector<ks::SubtitleRecord>{{100, "shown"}, {200, ""}, {300, "later"}}));
    // lookUp(200, true) returns a pointer to the stored record; the check below skips its first
    // byte and reads the rest as a NUL-terminated string.
    const std::uint8_t* at200 = f.document.list().lookUp(200, true);
    ASSERT_NE(at200, nullptr);
    EXPECT_TRUE(ks::isBlankText(std::string_view(reinterpret_cast<const char*>(at200 + 1))));
    // An empty list: the blank goes at the top and nothing gets selected.
    Fixture g;
    g.newDocument();
    g.ui.frame = 5;
    g.editor.command(kAddBlank);
    EXPECT_EQ(g.shown(), (Lines{"0005 "}));
    EXPECT_EQ(g.editor.selected(), -1);
}

TEST(SubtitleEditor, CommitSortsByFrameKeepingEqualFramesInListOrder) {
    Fixture f;
    f.newDocument();
    // Three entries share frame 0100 so the order among ties can be checked; "x" reads as frame 0
    // and "200" as 0200.
    const std::vector<EditorItem> typed = {
        {"0300", "c"}, {"0100", "a1"}, {"x", "zero"}, {"0100", "a2"}, {"200", "b"}, {"0100", "a3"}};
    for (const auto& item : typed) {
        f.ui.entries.push_back(item);
        // Selecting the last item makes each Insert append. On the first pass the size is 0, so
        // select(-1) puts the item at the top.
        f.editor.select(int(f.editor.items().size()) - 1);
        f.editor.command(kInsert);
    }
    f.editor.command(kCommit);
    // The sort is by frame only: a1, a2 and a3 keep their typed order, even though c was typed
    // before them.
    EXPECT_EQ(f.committed(), (std::vector<ks::SubtitleRecord>{
                                 {0, "zero"}, {100, "a1"}, {100, "a2"}, {100, "a3"}, {200, "b"}, {300, "c"}}));
    EXPECT_EQ(f.shown(), (Lines{"0000 zero", "0100 a1", "0100 a2", "0100 a3", "0200 b", "0300 c"}));
    EXPECT_FALSE(f.editor.uncommitted());
    EXPECT_TRUE(f.editor.enabled(kSave) && f.editor.enabled(kSaveAs));
    EXPECT_FALSE(f.editor.enabled(kCommit) || f.editor.enabled(kUndo));
    // A commit changes the document, so it counts as modified and changed for the player, even
    // though nothing is saved yet.
    EXPECT_TRUE(f.document.modified());
    EXPECT_TRUE(f.document.changedForPlayer());
}

TEST(SubtitleEditor, StableFrameOrderMatchesAStableSortOnRandomInput) {
    // Seed 7 makes the 200 rounds the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Up to 39 frames with values 0 to 7 give many ties, and every third round is already
        // sorted.
        std::vector<std::uint32_t> frames(random() % 40);
        for (auto& v : frames) v = random() % 8;
        if (round % 3 == 0) std::sort(frames.begin(), frames.end());
        // The expected result is the index permutation that std::stable_sort gives.
        // stableFrameOrder must return indices in exactly that order, with ties in index order.
        std::vector<std::uint32_t> expected(frames.size());
        for (std::uint32_t i = 0; i < frames.size(); ++i) expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) { return frames[a] < frames[b]; });
        EXPECT_EQ(stableFrameOrder(frames), expected);
    }
}

TEST(SubtitleEditor, FrameFieldsAreReadInBaseTenAndShownWithFourDigits) {
    // Parsing stops at the first non-digit: "42x" gives 42, while "0x10" reads only the leading 0.
    // Five digits are kept as they are, not cut to four.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"7", "0007"}, {"0123", "0123"}, {"12345", "12345"}, {"abc", "0000"}, {"", "0000"}, {"42x", "0042"},
        {" 9", "0009"}, {"0x10", "0000"}, {"123456789012345678", "12345678901234"}};
    for (const auto& [in, out] : cases) {
        // For input longer than 14 characters the listed output is not used. Only frameNumber is
        // checked, against the uint32_t cast of strtoul over the first 14 characters.
        if (in.size() > 14) {
            EXPECT_EQ(frameNumber(in), std::uint32_t(std::strtoul(in.substr(0, 14).c_str(), nullptr, 10))) << in;
            continue;
        }
        EXPECT_EQ(frameField(in), out) << in;
    }
}

TEST(SubtitleEditor, UndoAfterSeveralEditsRestoresTheCommittedState) {
    Fixture f;
    f.open(f.write("a.iff", makeLangFile({{"ENGL", makeRecords({{10, "one"}, {20, "two"}, {30, "three"}})}})));
    const Lines before = f.shown();
    f.editor.select(1);
    // After Delete the selection stays at index 1, which now holds "three".
    f.editor.command(kDelete);
    EXPECT_EQ(f.editor.selected(), 1);  // the item that took its place
    f.ui.entries.push_back(EditorItem{"25", "changed"});
    // Modify replaces the selected "three" with frame 25 "changed" through the scripted dialog.
    f.editor.command(kModify);
    f.ui.frame = 99;
    f.editor.command(kAddBlank);
    EXPECT_NE(f.shown(), before);
    // One Undo drops the delete, the modify and the blank together and brings back the committed
    // list.
    f.editor.command(kUndo);
    EXPECT_EQ(f.shown(), before);
    EXPECT_FALSE(f.editor.uncommitted());
    EXPECT_FALSE(f.editor.enabled(kUndo) || f.editor.enabled(kCommit));
    // None of the edits were committed, so the document was never marked modified.
    EXPECT_FALSE(f.document.modified());
}

TEST(SubtitleEditor, ClosingAModifiedDocumentAndAnsweringNoDiscardsTheChanges) {
    Fixture f;
    const auto bytes = makeLangFile({{"ENGL", makeRecords({{10, "keep"}})}});
    const std::string path = f.write("a.iff", bytes);
    f.open(path);
    f.editor.select(0);
    f.editor.command(kDelete);
    // Committing the deletion marks the document modified, which is why Close asks below.
    f.editor.command(kCommit);
    // No to the save question closes without writing.
    f.ui.answers = {false};
    f.editor.command(kClose);
    ASSERT_EQ(f.ui.questions.size(), 1u);
    // The caption is the bare title, and the question quotes the full path.
    EXPECT_EQ(f.ui.questions[0], "Subtitle Editor - |Save subtitle file '" + path + "' ?");
    // Answering No left the file byte for byte as it was.
    EXPECT_EQ(ks::test::readBytes(path), bytes);
    EXPECT_EQ(f.editor.title(), "Subtitle Editor - ");
    EXPECT_TRUE(f.editor.items().empty());
    EXPECT_FALSE(f.editor.enabled(kClose) || f.editor.enabled(kSave) || f.editor.enabled(kInsert));
    EXPECT_FALSE(f.document.fileOpen() || f.document.untitled() || f.document.modified());
}

TEST(SubtitleEditor, YesOnAnUntitledDocumentAsksForANameUntilOneIsSaved) {
    Fixture f;
    f.newDocument();
    f.ui.entries.push_back(EditorItem{"5", "uncommitted"});
    f.editor.command(kInsert);
    // Close: save? Yes. Uncommitted too? Yes. Then the file dialog is
    // cancelled twice and brings itself back until a name is given.
    f.ui.answers = {true, true};
    // The two cancelled save dialogs bring the dialog back, so it opens three times in all.
    f.ui.saveNames = {std::nullopt, std::nullopt, f.dir.file("new.iff")};
    f.editor.command(kClose);
    EXPECT_EQ(f.ui.questions.front(), "Subtitle Editor - |Save subtitle file 'Untitled.iff' ?");
    EXPECT_EQ(f.ui.saveDialogs, 3);
    auto chunks = ks::test::parseLangFile(ks::test::readBytes(f.dir.file("new.iff")));
    ASSERT_TRUE(chunks);
    ASSERT_EQ(chunks->size(), 1u);
    EXPECT_EQ((*chunks)[0].id, "ENGL");
    // The second Yes committed the pending insert, so it appears in the saved ENGL chunk.
    EXPECT_EQ((*chunks)[0].data, makeRecords({{5, "uncommitted"}}));
    EXPECT_FALSE(f.document.fileOpen() || f.document.untitled());
}

TEST(SubtitleEditor, SaveAndSaveAsWriteTheCommittedListAndTakeTheNewName) {
    Fixture f;
    const std::string path = f.write("a.iff", makeLangFile({{"DEUT", makeRecords({{1, "de"}})},
                                                          {"ENGL", makeRecords({{10, "en"}})}}));
    f.open(path);
    // On open, the first language in alphabetical order is chosen, as the FRAN/ENGL test below
    // also shows.
    EXPECT_EQ(f.editor.currentLanguage(), "DEUT");
    f.ui.frame = 40;
    f.editor.command(kAddBlank);
    // Save: uncommitted edits go in only on Yes.
    f.editor.command(kCommit);
    f.ui.entries.push_back(EditorItem{"50", "not saved"});
    f.editor.select(1);
    f.editor.command(kModify);
    // Save asks once whether to include the uncommitted modify. No saves only the committed list,
    // so Save greys out while the edit stays pending.
    f.ui.answers = {false};
    f.editor.command(kSave);
    EXPECT_FALSE(f.editor.enabled(kSave));
    EXPECT_TRUE(f.editor.uncommitted());
    // Only the DEUT chunk gains the blank at 40; the other language is written back unchanged.
    EXPECT_EQ(chunkData(path, "DEUT"), makeRecords({{1, "de"}, {40, ""}}));
    EXPECT_EQ(chunkData(path, "ENGL"), makeRecords({{10, "en"}}));
    // With nothing left uncommitted, Save As asks no question; the empty answers queue would fail
    // the test if it did.
    f.editor.command(kCommit);
    f.ui.saveNames = {f.dir.file("b.iff")};
    f.editor.command(kSaveAs);
    EXPECT_EQ(f.editor.title(), "Subtitle Editor - b.iff [DEUT]");
    EXPECT_EQ(chunkData(f.dir.file("b.iff"), "DEUT"), makeRecords({{1, "de"}, {50, "not saved"}}));
    EXPECT_EQ(chunkData(f.dir.file("b.iff"), "ENGL"), makeRecords({{10, "en"}}));
}

TEST(SubtitleEditor, AFailedSaveKeepsModifiedAndSaveEnabled) {
    Fixture f;
    const std::string path = f.write("a.iff", makeLangFile({{"ENGL", makeRecords({{10, "x"}})}}));
    f.open(path);
    f.editor.select(0);
    f.editor.command(kDelete);
    f.editor.command(kCommit);
    ::chmod(path.c_str(), 0444);
    f.editor.command(kSave);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // this text.
    EXPECT_EQ(f.ui.messages[0].rfind("Write failed on file " + path + ". (Read-only?)", 0), 0u) << f.ui.messages[0];
    EXPECT_TRUE(f.document.modified());
    EXPECT_TRUE(f.editor.enabled(kSave));
    ::chmod(path.c_str(), 0644);
}

TEST(SubtitleEditor, TypedCodesSelectTheMatchingLanguageOrAskForANewOne) {
    Fixture f;
    f.open(f.write("a.iff", makeLangFile({{"FRAN", makeRecords({{1, "fr"}})}, {"ENGL", makeRecords({{2, "en"}})}})));
    EXPECT_EQ(f.editor.languages(), (std::vector<std::string>{"ENGL", "FRAN"}));
    EXPECT_EQ(f.editor.currentLanguage(), "ENGL");
    // "fr" and "en" select the existing FRAN and ENGL without any question.
    f.editor.typedLanguage("fr");
    EXPECT_EQ(f.editor.currentLanguage(), "FRAN");
    EXPECT_EQ(f.shown(), (Lines{"0001 fr"}));
    f.editor.typedLanguage("en");
    EXPECT_EQ(f.editor.currentLanguage(), "ENGL");
    EXPECT_TRUE(f.ui.questions.empty());
    // Unknown: No keeps the current language.
    f.ui.answers = {false};
    // "deutsch" is shown upper-cased and cut to four characters as 'DEUT' in the question.
    f.editor.typedLanguage("deutsch");
    EXPECT_EQ(f.ui.questions.back(), "New Language|Language 'DEUT' not found. Start a new entry?");
    EXPECT_EQ(f.editor.currentLanguage(), "ENGL");
    // Yes: a new language that starts as a copy of the current subtitles.
    f.ui.answers = {true};
    f.editor.typedLanguage("deut");
    EXPECT_EQ(f.editor.currentLanguage(), "DEUT");
    EXPECT_EQ(f.editor.languages(), (std::vector<std::string>{"DEUT", "ENGL", "FRAN"}));
    // The new DEUT starts as a copy of the ENGL entries, and the list stays in alphabetical order.
    EXPECT_EQ(f.shown(), (Lines{"0002 en"}));
    EXPECT_EQ(f.editor.title().substr(f.editor.title().size() - 7), " [DEUT]");
    // A short code is padded as chunk identifiers are.
    f.ui.answers = {true};
    f.editor.typedLanguage("it");
    EXPECT_EQ(f.editor.currentLanguage(), "IT  ");
}

TEST(SubtitleEditor, ChangingLanguageAsksToSaveFirstAndDropsWhatTheUserDeclined) {
    Fixture f;
    const std::string path = f.write("a.iff", makeLangFile({{"ENGL", makeRecords({{2, "en"}})},
                                                          {"FRAN", makeRecords({{1, "fr"}})}}));
    f.open(path);
    f.ui.frame = 9;
    f.editor.command(kAddBlank);
    // No to the save question discards the uncommitted blank, and the document stays unmodified.
    f.ui.answers = {false};
    f.editor.pickLanguage("FRAN");
    EXPECT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.shown(), (Lines{"0001 fr"}));
    EXPECT_FALSE(f.editor.uncommitted() || f.document.modified());
    f.editor.pickLanguage("ENGL");
    // Switching back shows only the file's ENGL entry, without the discarded blank at 9.
    EXPECT_EQ(f.shown(), (Lines{"0002 en"}));  // what the file holds
}

TEST(SubtitleEditor, DamageIsShownAfterOpenAndAMalformedLanguageIsRefused) {
    Fixture f;
    auto bad = makeRecords({{1, "ok"}});
    // One stray byte after a whole record makes the FRAN chunk malformed.
    bad.push_back(0);  // a record cut after one byte
    f.open(f.write("a.iff", makeLangFile({{"ENGL", makeRecords({{2, "en"}})}, {"FRAN", bad}})));
    // The damaged FRAN is not current after open, so no message is shown yet.
    EXPECT_TRUE(f.ui.messages.empty());
    f.ui.frame = 4;
    f.editor.command(kAddBlank);
    f.editor.command(kCommit);
    // The commit made the document modified, so picking FRAN first asks to save, answered No here.
    f.ui.answers = {false};
    f.editor.pickLanguage("FRAN");
    // FRAN is refused with a message, and ENGL stays current with the committed blank at 4.
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_NE(f.ui.messages[0].find("stays selected"), std::string::npos) << f.ui.messages[0];
    EXPECT_EQ(f.editor.currentLanguage(), "ENGL");
    EXPECT_EQ(f.shown(), (Lines{"0002 en", "0004 "}));
    // The edits the user kept are still marked unsaved.
    EXPECT_TRUE(f.document.modified());
    EXPECT_TRUE(f.editor.enabled(kSave));

    // A copy that stopped early opens with the whole records of the cut
    // language, and the user is told.
    Fixture c;
    auto cut = makeLangFile({{"ENGL", makeRecords({{2, "en"}, {3, "lost"}})}});
    // Dropping the last 4 bytes cuts the second record, so only "0002 en" survives and one message
    // is shown.
    cut.resize(cut.size() - 4);
    c.open(c.write("cut.iff", cut));
    ASSERT_EQ(c.ui.messages.size(), 1u);
    EXPECT_FALSE(c.ui.messages[0].empty());
    EXPECT_EQ(c.shown(), (Lines{"0002 en"}));

    Fixture g;
    // A FORM header whose type is TEXT rather than language chunks is rejected, and no document is
    // left open.
    g.open(g.write("bad.iff", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'T', 'E', 'X', 'T'}));
    ASSERT_EQ(g.ui.messages.size(), 1u);
    EXPECT_EQ(g.ui.messages[0].rfind(g.dir.file("bad.iff") + " is not valid subtitle file.", 0), 0u);
    EXPECT_FALSE(g.editor.enabled(kClose));
}

TEST(SubtitleEditor, AdditionsFindStampNudgeAndJumpToEntries) {
    Fixture f;
    f.open(f.write("a.iff", makeLangFile({{"ENGL", makeRecords({{10, "a"}, {20, "b"}, {20, "b2"}, {40, "c"}})}})));
    // SelectShown finds the entry on screen at the current frame. Frame 5 comes before any entry,
    // so -1. Frame 25 picks b2, the last entry at frame 20. Frame 40 picks c.
    f.ui.frame = 5;
    f.editor.command(kSelectShown);
    EXPECT_EQ(f.editor.selected(), -1);
    f.ui.frame = 25;
    f.editor.command(kSelectShown);
    EXPECT_EQ(f.editor.selected(), 2);
    f.ui.frame = 40;
    f.editor.command(kSelectShown);
    EXPECT_EQ(f.editor.selected(), 3);
    // Two nudges forward and one back move c from 40 to 41, and the selection stays on it.
    f.editor.command(kNudgeForward);
    f.editor.command(kNudgeForward);
    f.editor.command(kNudgeBack);
    EXPECT_EQ(f.shown()[3], "0041 c");
    EXPECT_EQ(f.editor.selected(), 3);
    // GoToEntry seeks the movie to the selected entry's frame, 41.
    f.editor.command(kGoToEntry);
    EXPECT_EQ(f.ui.seeks, std::vector<std::uint32_t>{41});
    f.ui.frame = 33;
    // FrameFromMovie stamps frame 33 like SetFrame but keeps the selection on the same entry.
    f.editor.command(kFrameFromMovie);
    EXPECT_EQ(f.shown()[3], "0033 c");
    EXPECT_EQ(f.editor.selected(), 3);
    f.editor.select(0);
    f.ui.frame = 0;
    f.editor.command(kFrameFromMovie);
    f.editor.command(kNudgeBack);  // never below frame 0
    EXPECT_EQ(f.shown()[0], "0000 a");
    // Each transport command is passed to the UI exactly once.
    f.editor.command(kPlay);
    f.editor.command(kStepBack);
    f.editor.command(kStepForward);
    EXPECT_EQ(std::make_tuple(f.ui.plays, f.ui.backs, f.ui.forwards), std::make_tuple(1, 1, 1));
}

TEST(SubtitleEditor, SubRipImportReplacesTheEntriesAsUncommittedEditsAndExportWritesThem) {
    Fixture f;
    const std::string srt = f.dir.file("in.srt");
    // CRLF line ends, italic tags and the escaped bytes around "there" all go in; the expectation
    // below shows plain text with straight quotes.
    const std::string text =
        "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>Hello</i> \xE2\x80\x9Cthere\xE2\x80\x9D\r\n\r\n"
        "2\r\n00:00:03,000 --> 00:00:04,500\r\nBye\r\n";
    ks::test::writeBytes(srt, std::vector<std::uint8_t>(text.begin(), text.end()));
    f.ui.openNames = {srt};
    f.editor.command(kImportSubRip);  // no document yet: an untitled one
    EXPECT_TRUE(f.document.untitled());
    // Each cue gives an entry at its start frame and a blank at its end frame at 10 fps: 1 s → 10,
    // 2 s → 20, 3 s → 30 and 4.5 s → 45.
    EXPECT_EQ(f.shown(), (Lines{"0010 Hello \"there\"", "0020 ", "0030 Bye", "0045 "}));
    EXPECT_TRUE(f.editor.uncommitted());
    // The import was only uncommitted edits, so one Undo empties the list.
    f.editor.command(kUndo);
    EXPECT_TRUE(f.shown().empty());
    f.ui.openNames = {srt};
    f.editor.command(kImportSubRip);
    // Yes to including the uncommitted entries commits them before export, so nothing is pending
    // afterwards.
    f.ui.answers = {true};
    f.ui.saveNames = {f.dir.file("out.srt")};
    f.editor.command(kExportSubRip);
    EXPECT_FALSE(f.editor.uncommitted());
    auto out = ks::test::readBytes(f.dir.file("out.srt"));
    const std::string written(out.begin(), out.end());
    // Importing the exported text at the same rate must give back exactly the committed records.
    auto again = ks::importSubRip(written, 10.0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->records, f.committed());

    // Text that is not SubRip: a message naming the line, nothing replaced.
    ks::test::writeBytes(srt, {'x', '\n'});
    f.ui.openNames = {srt};
    f.editor.command(kImportSubRip);
    EXPECT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.shown().size(), 4u);
}

TEST(SubtitleEditor, CommitRefusesMoreThanTheListHoldsAndKeepsTheEdits) {
    Fixture f;
    f.newDocument();
    f.ui.frame = 1;
    // Adding one more blank than kMaxEditorRecords allows makes Commit refuse with one message.
    // The items stay as uncommitted edits, and the document list stays empty.
    for (std::size_t i = 0; i <= ks::kMaxEditorRecords; ++i) f.editor.command(kAddBlank);
    f.editor.command(kCommit);
    EXPECT_EQ(f.ui.messages.size(), 1u);
    EXPECT_TRUE(f.editor.uncommitted());
    EXPECT_EQ(f.editor.items().size(), ks::kMaxEditorRecords + 1);
    EXPECT_TRUE(f.document.list().empty());
}

}  // namespace
}  // namespace kelvra::sunvel::editor
