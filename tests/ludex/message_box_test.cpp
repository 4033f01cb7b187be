// The message box itself: caption, exact text, OK as its only button.
#include "ludex/message_box.h"

#include <gtest/gtest.h>

#include "ludex/messages.h"
#include "tests/ludex/box_answerer.h"

namespace kelvra::ludex {
namespace {

// Passes an explicit length, so the whole std::string is decoded as UTF-8.
QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

struct BoxCase {
    const char* name;
    Language language;
};

class MessageBoxShows : public ::testing::TestWithParam<BoxCase> {};

// BoxAnswerer records each box shown. watchdogFired being set means the box ended some way other
// than through its OK button.
TEST_P(MessageBoxShows, TextUnderTheTitleWithOnlyOk) {
    test::BoxAnswerer answerer;
    QString text = fromUtf8(messageText(GetParam().language));
    showMessageBox("ludex", text);
    ASSERT_EQ(answerer.seen().size(), 1u);
    const auto& box = answerer.seen().front();
    EXPECT_EQ(box.caption, "ludex");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_FALSE(box.watchdogFired) << "the OK button did not close the box";
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxShows,
                         ::testing::Values(BoxCase{"English", Language::kEnglish},
                                           BoxCase{"German", Language::kGerman}),
                         [](const auto& row) { return std::string(row.param.name); });

// Each umlaut must decode to one QChar: three ü and two ö, as the trailing comments list. Decoding
// byte by byte would not give these counts.
TEST(MessageBoxText, GermanUmlautsAreSingleCharacters) {
    QString text = fromUtf8(messageText(Language::kGerman));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Abk\u00fcrzung zu DOS")));
    EXPECT_EQ(text.count(QChar(0x00FC)), 3);  // für, müssen, Abkürzung
    EXPECT_EQ(text.count(QChar(0x00F6)), 2);  // können, Möglichkeit
}

}  // namespace
}  // namespace kelvra::ludex
