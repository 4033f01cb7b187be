// The subtitle editor window under the offscreen platform: subtitles on the
// playing demo movie (the band appears, an entry stamped from the keypad
// shows in it after Commit, and turning subtitles off shrinks the window
// again), SubRip import and export through the File menu, a typed language
// code, and the save questions when the user closes the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/base/file_io.h"
#include "sunvel/app/main_dialog.h"
#include "sunvel/app/subtitle_editor_window.h"
#include "sunvel/app/subtitle_entry_dialog.h"
#include "sunvel/app/video_window.h"
#include "sunvel/subtitles/subrip_convert.h"
#include "tests/sunvel/app/step_driver.h"
#include "tests/sunvel/subtitles/iff_test_support.h"
#include "tests/support/file_dialog_answer.h"

namespace kelvra::sunvel::app {
namespace {

namespace ks = subtitles;
using namespace editor;

// Answers the modal windows that come up, in order: each answer waits for a
// modal window of its kind and acts on it. A window still open half a second
// after its answer gets the answer again (a file dialog may not take the
// first one while its folder is still being read). A modal window nobody
// answers, or one that its answer does not close within five seconds, is
// rejected (and the test fails), so a test cannot hang.
class ModalAnswers : public QObject {
public:
    using Answer = std::function<bool(QWidget*)>;

    // Each answer is kept type-erased. An answer returns false, and stays first in the queue,
    // while the active modal window is not of its type.
    template <typename Window>
    void add(std::function<void(Window*)> act) {
        m_answers.push_back([act](QWidget* w) {
            auto* window = qobject_cast<Window*>(w);
            if (!window) return false;
            act(window);
            return true;
        });
    }
    // The timer fires from whichever event loop is running, including a modal window's own loop,
    // so answers reach windows opened from inside exec().
    ModalAnswers() {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(10);
    }
    bool done() const { return m_answers.empty(); }

private:
    // With no modal window open, any wait for an unanswered window is cancelled.
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            m_waiting.invalidate();
            return;
        }
        // The window already answered is still open. It gets the same answer again after 500 ms,
        // then 1000 ms, and so on, since m_tries grows with each retry. After 5 seconds the window
        // is given up on.
        if (modal == m_answered) {
            if (m_answeredAt.elapsed() > 5000) {
                giveUp(modal, "modal window not closed by its answer: ");
            } else if (m_answeredAt.elapsed() > 500 * m_tries) {
                ++m_tries;
                m_lastAnswer(modal);
            }
            return;
        }
        // Only the first queued answer is tried, so answers are matched to windows strictly in
        // order.
        if (!m_answers.empty() && m_answers.front()(modal)) {
            // QPointer becomes null once the answered window is destroyed, so a later window at
            // the same address cannot be mistaken for it.
            m_answered = modal;
            m_lastAnswer = m_answers.front();
            m_answers.erase(m_answers.begin());
            m_answeredAt.start();
            m_tries = 1;
            return;
        }
        // A modal window that no queued answer fits starts the 5-second wait.
        if (!m_waiting.isValid()) m_waiting.start();
        if (m_waiting.elapsed() > 5000) giveUp(modal, "unanswered modal window: ");
    }
    // After the failure is recorded, a dialog is rejected so its loop returns. The state is
    // cleared so the next modal window starts fresh.
    void giveUp(QWidget* modal, const char* why) {
        ADD_FAILURE() << why << modal->windowTitle().toStdString();
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        m_waiting.invalidate();
        m_answered = nullptr;
    }

    std::vector<Answer> m_answers;
    Answer m_lastAnswer;
    QPointer<QWidget> m_answered;
    QElapsedTimer m_answeredAt;
    int m_tries = 0;
    QTimer m_timer;
    QElapsedTimer m_waiting;
};

void pressBox(QMessageBox* box, QMessageBox::StandardButton which) {
    // The click is queued so it happens after tick returns, from the message box's own loop.
    QMetaObject::invokeMethod(box->button(which), "click", Qt::QueuedConnection);
}

void chooseFile(QFileDialog* files, const std::string& path) {
    kelvra::test::chooseFile(files, QString::fromStdString(path));
}

// Rows of the band (the bottom 38 of the picture) that are not all black.
int lightBandRows(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int rows = 0;
    for (int y = rgb.height() - 38; y < rgb.height(); ++y) {
        bool light = false;
        for (int x = 0; x < rgb.width(); ++x) light = light || (rgb.pixel(x, y) & 0xFFFFFF) != 0;
        rows += light;
    }
    return rows;
}

TEST(SubtitleEditorWindow, SubtitlesOnThePlayingMovieAppearInTheBandAndGoWhenTurnedOff) {
    MainDialog dialog(nullptr);
    player::Player& p = dialog.player();
    SubtitleEditorWindow& editor = dialog.editorWindow();
    p.c.bDemo = false;
    dialog.applySettings(player::SettingsRecord{});
    dialog.show();
    p.c.szMovieFile = KELVRA_DEMO_MOVIE;
    // Both heights are taken with subtitles off, so the band's 38 rows can be checked as added and
    // then removed.
    int windowHeight = 0, movieHeight = 0;
    ModalAnswers answers;
    test::StepDriver driver([&] { p.c.bQuit = true; });
    driver.add("first frame, subtitles off", [&] { return p.movieOpen() && p.c.bPaused && !p.c.bStep; }, [&] {
        EXPECT_FALSE(editor.isVisible());
        movieHeight = p.nMovieHeight;
        windowHeight = dialog.videoWindow().height();
        EXPECT_EQ(dialog.videoWindow().frameImage().height(), movieHeight);
        // Item 40025 switches subtitles on and shows the editor, as the next step checks.
        dialog.menuItem(40025)->trigger();
    });
    // Activating the editor restarts the movie one frame back (a seek):
    // wait until the player has settled before stamping frames.
    int settled = 0;
    // Counts consecutive idle polls and reports settled on the eleventh one in a row, about 110 ms
    // at the driver's 10 ms poll. Any busy poll starts the count again.
    auto still = [&] {
        const bool idle = p.movieOpen() && !p.c.bSeek && p.c.bPaused && !p.c.bStep;
        settled = idle ? settled + 1 : 0;
        return settled > 10;
    };
    std::uint32_t stampFrame = 0;
    driver.add("subtitles on: the band is there, blank", [&] { return editor.isVisible() && still(); }, [&] {
        EXPECT_TRUE(p.c.bSubtitles);
        EXPECT_TRUE(dialog.menuItem(40025)->isChecked());
        EXPECT_EQ(dialog.videoWindow().height(), windowHeight + 38);
        EXPECT_EQ(dialog.videoWindow().frameImage().height(), movieHeight + 38);
        EXPECT_EQ(lightBandRows(dialog.videoWindow().frameImage()), 0);
        // Before any document exists, nothing follows the dash in the title.
        EXPECT_EQ(editor.windowTitle(), "Subtitle Editor - ");
        // New gives an untitled document in ENGL, and Commit stays disabled while nothing has
        // changed.
        editor.menuItem(kNew)->trigger();
        EXPECT_EQ(editor.windowTitle(), "Subtitle Editor - Untitled.iff [ENGL]");
        EXPECT_FALSE(editor.commitButton()->isEnabled());
        // Keypad minus: a blank entry at the frame on the screen.
        stampFrame = p.currentFrame();
        // Keypad minus adds a blank entry at the frame on the screen.
        QTest::keyClick(editor.list(), Qt::Key_Minus, Qt::KeypadModifier);
    });
    driver.add("blank entry added", [&] { return editor.list()->topLevelItemCount() == 1; }, [&] {
        // The first column shows the entry's frame as four digits.
        EXPECT_EQ(editor.list()->topLevelItem(0)->text(0), QString::asprintf("%04u", stampFrame));
        EXPECT_TRUE(editor.commitButton()->isEnabled());
        editor.list()->setCurrentItem(editor.list()->topLevelItem(0));
        // The answer is queued before Return opens the entry dialog modally. The answer's accept
        // is itself queued, so it runs inside that dialog's loop.
        answers.add<SubtitleEntryDialog>([](SubtitleEntryDialog* d) {
            d->frameField()->setText("0000");
            d->textField()->setPlainText("Hello");
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        });
        QTest::keyClick(editor.list(), Qt::Key_Return);
    });
    driver.add("text entered", [&] { return editor.list()->topLevelItem(0)->text(1) == "Hello"; }, [&] {
        // Commit disables itself and enables Save. Play then runs through frame 0, where the entry
        // now starts.
        QTest::mouseClick(editor.commitButton(), Qt::LeftButton);
        EXPECT_FALSE(editor.commitButton()->isEnabled());
        EXPECT_TRUE(editor.menuItem(kSave)->isEnabled());
        dialog.runCommand(player::kIdPlay);
    });
    // More than 5 lit rows in the band means the text is drawn.
    driver.add("the subtitle shows in the band", [&] { return lightBandRows(dialog.videoWindow().frameImage()) > 5; },
               [&] {
                   dialog.runCommand(player::kIdStep);
               });
    driver.add("paused again", still, [&] {
        // Keypad plus stamps the frame on the screen into the selected entry.
        stampFrame = p.currentFrame();
        // A frame other than 0 ensures the stamp visibly changes the entry from "0000".
        EXPECT_NE(stampFrame, 0u);
        editor.list()->setCurrentItem(editor.list()->topLevelItem(0));
        QTest::keyClick(editor.list(), Qt::Key_Plus, Qt::KeypadModifier);
    });
    driver.add("stamped", [&] { return editor.list()->topLevelItem(0)->text(0) != "0000"; }, [&] {
        EXPECT_EQ(editor.list()->topLevelItem(0)->text(0), QString::asprintf("%04u", stampFrame));
        // Subtitles off: the editor asks about the unsaved document; No drops it.
        answers.add<QMessageBox>([](QMessageBox* box) {
            EXPECT_EQ(box->text(), "Save subtitle file 'Untitled.iff' ?");
            EXPECT_EQ(box->windowTitle(), "Subtitle Editor - ");
            pressBox(box, QMessageBox::No);
        });
        // The toggle is queued so that the message box's modal loop runs after this action has
        // returned.
        QTimer::singleShot(0, &dialog, [&] { dialog.menuItem(40025)->trigger(); });
    });
    // Waiting for answers.done() as well ensures the question was asked and answered.
    driver.add("subtitles off", [&] { return !p.c.bSubtitles && answers.done(); }, [&] {
        EXPECT_FALSE(editor.isVisible());
        EXPECT_FALSE(dialog.menuItem(40025)->isChecked());
        EXPECT_EQ(dialog.videoWindow().height(), windowHeight);
        EXPECT_EQ(dialog.videoWindow().frameImage().height(), movieHeight);
        EXPECT_EQ(editor.windowTitle(), "Subtitle Editor - ");
        // Discarding the document empties the list and clears the title back to its blank form.
        EXPECT_EQ(editor.list()->topLevelItemCount(), 0);
    });
    driver.start();
    p.mainLoop();
    EXPECT_TRUE(driver.completed()) << "stuck at: " << driver.stuckAt();
}

TEST(SubtitleEditorWindow, SubRipRoundTripThroughTheFileMenu) {
    ks::test::TempDir dir;
    const std::string in = dir.file("in.srt"), out = dir.file("out.srt");
    // The file has CRLF line ends, an italic tag, an em dash in UTF-8 and a two-line cue.
    const std::string text =
        "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>One</i> \xE2\x80\x94 two\r\n\r\n"
        "2\r\n00:00:04,000 --> 00:00:06,000\r\nThree\r\nfour\r\n\r\n";
    ks::test::writeBytes(in, std::vector<std::uint8_t>(text.begin(), text.end()));
    MainDialog dialog(nullptr);
    SubtitleEditorWindow& editor = dialog.editorWindow();
    editor.show();
    ModalAnswers answers;
    answers.add<QFileDialog>([&](QFileDialog* f) { chooseFile(f, in); });
    editor.menuItem(kImportSubRip)->trigger();
    // trigger returns only after the modal file dialog has closed, so the answer must already have
    // been used by this point.
    ASSERT_TRUE(answers.done());
    // The two cues give four rows in the list.
    ASSERT_EQ(editor.list()->topLevelItemCount(), 4);
    // The italic tag is dropped and the em dash is shown as "-".
    EXPECT_EQ(editor.list()->topLevelItem(0)->text(1), "One - two");
    EXPECT_TRUE(editor.commitButton()->isEnabled());
    // Export asks whether the uncommitted import goes in: Yes.
    answers.add<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Save uncommitted changes too?");
        pressBox(box, QMessageBox::Yes);
    });
    answers.add<QFileDialog>([&](QFileDialog* f) { chooseFile(f, out); });
    editor.menuItem(kExportSubRip)->trigger();
    ASSERT_TRUE(answers.done());
    // Saying Yes commits the import, which disables Commit.
    EXPECT_FALSE(editor.commitButton()->isEnabled());
    auto written = kelvra::readWholeFile(out);
    ASSERT_TRUE(written.ok());
    // The exported file must import to the same records as the original text at the editor's frame
    // rate, and to the committed document's decoded list.
    auto back = ks::importSubRip(std::string(written->begin(), written->end()), editor.frameRate());
    auto first = ks::importSubRip(text, editor.frameRate());
    ASSERT_TRUE(back && first);
    EXPECT_EQ(back->records, first->records);
    EXPECT_EQ(back->records, editor.document().list().decoded());
}

TEST(SubtitleEditorWindow, TypedCodeSelectsTheLanguageAndClosingAsksToSave) {
    ks::test::TempDir dir;
    const std::string iff = dir.file("subs.iff"), saved = dir.file("saved.iff");
    ks::test::writeBytes(iff, ks::test::makeLangFile({{"DEUT", ks::test::makeRecords({{1, "eins"}})},
                                                            {"ENGL", ks::test::makeRecords({{2, "two"}})}}));
    MainDialog dialog(nullptr);
    SubtitleEditorWindow& editor = dialog.editorWindow();
    dialog.applySettings(player::SettingsRecord{});
    // Item 40025 shows the editor even with no movie open.
    dialog.runCommand(40025);
    ASSERT_TRUE(editor.isVisible());
    ModalAnswers answers;
    answers.add<QFileDialog>([&](QFileDialog* f) { chooseFile(f, iff); });
    editor.menuItem(kOpen)->trigger();
    // Opening selects DEUT, the file's first language.
    EXPECT_EQ(editor.windowTitle(), "Subtitle Editor - subs.iff [DEUT]");
    EXPECT_EQ(editor.languageBox()->count(), 2);
    QLineEdit* line = editor.languageBox()->lineEdit();
    editor.activateWindow();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, "en");
    // The language box turns typed letters into upper case.
    EXPECT_EQ(line->text(), "EN");
    editor.list()->setFocus();
    // If setting the focus did not move it away from the line edit, a focus-out event is sent so
    // that the box still acts on the typed code.
    if (line->hasFocus() || !editor.list()->hasFocus()) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(line, &out);
    }
    // The typed "EN" selects ENGL. QTRY_COMPARE processes events until the title changes or its
    // timeout passes.
    QTRY_COMPARE(editor.windowTitle(), QString("Subtitle Editor - subs.iff [ENGL]"));
    EXPECT_EQ(editor.languageBox()->currentText(), "ENGL");
    ASSERT_EQ(editor.list()->topLevelItemCount(), 1);
    EXPECT_EQ(editor.list()->topLevelItem(0)->text(1), "two");

    // An uncommitted insert, then the user closes the window: Yes to saving,
    // Yes to the uncommitted change; the file is written in place.
    answers.add<SubtitleEntryDialog>([](SubtitleEntryDialog* d) {
        d->textField()->setPlainText("new");
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    editor.menuItem(kInsert)->trigger();
    ASSERT_EQ(editor.list()->topLevelItemCount(), 2);
    // Closing asks two questions in order: whether to save the file, named by its full path, and
    // then whether to include the uncommitted insert.
    answers.add<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->text().toStdString(), "Save subtitle file '" + iff + "' ?");
        pressBox(box, QMessageBox::Yes);
    });
    answers.add<QMessageBox>([](QMessageBox* box) { pressBox(box, QMessageBox::Yes); });
    // close() runs both questions modally and returns once they are answered.
    editor.close();
    EXPECT_TRUE(answers.done());
    EXPECT_FALSE(editor.isVisible());
    // Closing the editor also unchecks item 40025 in the main dialog.
    EXPECT_FALSE(dialog.menuItem(40025)->isChecked());
    auto chunks = ks::test::parseLangFile(ks::test::readBytes(iff));
    ASSERT_TRUE(chunks);
    std::vector<std::string> ids;
    for (const auto& c : *chunks) {
        ids.push_back(c.id);
        if (c.id == "ENGL") {
            // The ENGL chunk is rewritten with the inserted entry at frame 0 ahead of the entry at
            // 2. DEUT is left as it was, and no chunk is added.
            EXPECT_EQ(c.data, ks::test::makeRecords({{0, "new"}, {2, "two"}}));
        }
        if (c.id == "DEUT") {
            EXPECT_EQ(c.data, ks::test::makeRecords({{1, "eins"}}));
        }
    }
    EXPECT_EQ(ids.size(), 2u);

    // An untitled document: cancelling the file dialog brings it back.
    dialog.runCommand(40025);
    editor.menuItem(kNew)->trigger();
    QTest::keyClick(editor.list(), Qt::Key_Minus, Qt::KeypadModifier);
    QTRY_COMPARE(editor.list()->topLevelItemCount(), 1);
    // Committing first leaves only the save question to answer.
    QTest::mouseClick(editor.commitButton(), Qt::LeftButton);
    answers.add<QMessageBox>([](QMessageBox* box) { pressBox(box, QMessageBox::Yes); });
    // The first file dialog is cancelled, and the save brings up a second one, which the next
    // answer fills in.
    answers.add<QFileDialog>([](QFileDialog* f) { QMetaObject::invokeMethod(f, "reject", Qt::QueuedConnection); });
    answers.add<QFileDialog>([&](QFileDialog* f) { chooseFile(f, saved); });
    editor.close();
    EXPECT_TRUE(answers.done());
    chunks = ks::test::parseLangFile(ks::test::readBytes(saved));
    ASSERT_TRUE(chunks);
    ASSERT_EQ(chunks->size(), 1u);
    // The saved file holds one language chunk containing the blank entry at frame 0.
    EXPECT_EQ((*chunks)[0].data, ks::test::makeRecords({{0, ""}}));
}

}  // namespace
}  // namespace kelvra::sunvel::app
