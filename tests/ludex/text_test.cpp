// Language choice and the messages' exact texts.
#include <gtest/gtest.h>

#include "ludex/app_title.h"
#include "ludex/messages.h"

namespace kelvra::ludex {
namespace {

struct LanguageCase {
    const char* commandLine;
    Language expected;
};

class ChooseLanguage : public ::testing::TestWithParam<LanguageCase> {};

// A case-insensitive search for "german" anywhere in the line: "xgermanx" and "GERMANY" match,
// while "germ an", "germa" and "deutsch" fall back to English.
TEST_P(ChooseLanguage, LooksForGermanInAnyCase) {
    EXPECT_EQ(chooseLanguage(GetParam().commandLine), GetParam().expected) << GetParam().commandLine;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChooseLanguage,
                         ::testing::Values(LanguageCase{"", Language::kEnglish},
                                           LanguageCase{"german", Language::kGerman},
                                           LanguageCase{"GERMAN", Language::kGerman},
                                           LanguageCase{"GERMANY", Language::kGerman},
                                           LanguageCase{"/lang=GeRmAn /x", Language::kGerman},
                                           LanguageCase{"xgermanx", Language::kGerman},
                                           LanguageCase{"germ an", Language::kEnglish},
                                           LanguageCase{"germa", Language::kEnglish},
                                           LanguageCase{"english deutsch", Language::kEnglish}));

TEST(Messages, EnglishText) {
    EXPECT_EQ(messageText(Language::kEnglish),
              "Vornak is a MS-DOS game and requires you to reboot into DOS. One way that you can do this "
              "is by making a Shortcut To DOS inside of this program.");
}

// messageText gives the UTF-8 form, and messageAnsi gives the code page 1252 bytes of the same
// text.
TEST(Messages, GermanTextIsStoredInCodePage1252AndShownAsUnicode) {
    const std::string expected =
        "Vornak ist ein Spiel, das für DOS entwickelt wurde. Sie müssen daher ihren Computer zu DOS "
        "hochfahren, um dieses Spiel starten zu können. Eine einfache Möglichkeit dies zu tun besteht "
        "innerhalb dieses Programms, indem Sie eine \"Abkürzung zu DOS\" erstellen.";
    EXPECT_EQ(messageText(Language::kGerman), expected);
    std::string_view ansi = messageAnsi(Language::kGerman);
    // The three ü and two ö take two bytes each in UTF-8 and one byte each in code page 1252, so
    // the one-byte form is five bytes shorter.
    EXPECT_EQ(ansi.size(), expected.size() - 5);  // five two-byte umlauts, one byte each
    EXPECT_NE(ansi.find("f\xFCr"), std::string_view::npos);
}

// The title is the last path component minus its final extension only, with case kept:
// "Ludex.Launcher.bin" loses just ".bin", and a bare "ludex" stays as it is.
TEST(ApplicationTitle, IsTheFileNameWithoutExtensionAsSpelled) {
    EXPECT_EQ(applicationTitle("/usr/bin/ludex"), "ludex");
    EXPECT_EQ(applicationTitle("/opt/disc/LUDEX.EXE"), "LUDEX");
    EXPECT_EQ(applicationTitle("/opt/Ludex.Launcher.bin"), "Ludex.Launcher");
    EXPECT_EQ(applicationTitle("ludex"), "ludex");
}

}  // namespace
}  // namespace kelvra::ludex
