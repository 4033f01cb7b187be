// Message log cases: line formats, growth in 1 KiB steps, reset, and the
// diagnostics box.
#include <gtest/gtest.h>

#include <string>

#include "ventrix/script/message_log.h"

namespace kelvra::ventrix::script {
namespace {

// Records every caption and text it is shown, so a test can check how many times it was called and
// with what.
class CapturingBox : public DiagnosticsBox {
public:
    void showInformation(std::string_view caption, std::string_view text) override {
        captions.emplace_back(caption);
        texts.emplace_back(text);
    }
    std::vector<std::string> captions;
    std::vector<std::string> texts;
};

TEST(MessageLog, FormatsErrorAndWarningLines) {
    MessageLog log;
    log.report_error("parse error", ScanPosition{2, "a.b = ;", ";"});
    log.report_warning("Unterminated character string", 3);
    EXPECT_EQ(log.text(),
              "Error:\"parse error\", line 3:\"a.b = ;\", near \";\".\n"
              "Warning:\"Unterminated character string\", line 4\n");
}

TEST(MessageLog, GrowsInKilobyteSteps) {
    MessageLog log;
    // No buffer exists until the first line is written; the first write then reserves 1024.
    EXPECT_EQ(log.capacity(), 0u);
    log.report_warning("w", 0);
    EXPECT_EQ(log.length(), std::string("Warning:\"w\", line 1\n").size());
    EXPECT_EQ(log.capacity(), 1024u);
    // A warning on line 1 adds 19 characters around its message; fill up to 1023 (+ the zero).
    std::string filler(1023 - log.length() - 19, 'x');
    log.report_warning(filler, 0);
    EXPECT_EQ(log.length(), 1023u);
    EXPECT_EQ(log.capacity(), 1024u);
    // 1023 characters plus the terminating zero fill 1024 exactly. The empty warning's 19 more
    // characters push the buffer to 2048.
    log.report_warning("", 0);
    EXPECT_EQ(log.capacity(), 2048u);
    EXPECT_EQ(log.text().back(), '\n');
}

TEST(MessageLog, LongLineIsKeptWhole) {
    MessageLog log;
    std::string text(5000, 't');
    log.report_error("m", ScanPosition{0, text, "n"});
    // Error:"m", line 1:"<5000>", near "n".\n
    EXPECT_EQ(log.length(), 5000u + 32u);
    EXPECT_EQ(log.capacity(), 5120u);
}

TEST(MessageLog, ResetKeepsBuffer) {
    MessageLog log;
    log.report_warning("w", 0);
    // reset empties the text but keeps the 1024-byte buffer.
    log.reset();
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(log.capacity(), 1024u);
}

TEST(MessageLog, DiagnosticsBoxShowsWholeLog) {
    MessageLog log;
    CapturingBox box;
    // The box is shown even with an empty log, and it gets the whole log text under a fixed
    // caption.
    show_diagnostics(log, box);
    log.report_error("a", ScanPosition{0, "", "x"});
    log.report_error("b", ScanPosition{1, "l", "y"});
    show_diagnostics(log, box);
    ASSERT_EQ(box.texts.size(), 2u);
    EXPECT_EQ(box.captions[0], "Parser Errors and Warnings");
    EXPECT_EQ(box.texts[0], "");
    EXPECT_EQ(box.texts[1], "Error:\"a\", line 1:\"\", near \"x\".\nError:\"b\", line 2:\"l\", near \"y\".\n");
}

}  // namespace
}  // namespace kelvra::ventrix::script
