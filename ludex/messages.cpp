// What Ludex says when the game's shortcut is missing: the code behind messages.h.
#include "ludex/messages.h"

#include "common/text/code_page_1252.h"

namespace kelvra::ludex {

namespace {
// Plain ASCII, which the code page 1252 conversion leaves as it is.
constexpr std::string_view kEnglishMessage =
    "Vornak is a MS-DOS game and requires you to reboot into DOS. One way that you can do this is "
    "by making a Shortcut To DOS inside of this program.";

// Code page 1252 bytes: 0xFC is ü, 0xF6 is ö.
constexpr std::string_view kGermanMessage =
    "Vornak ist ein Spiel, das f\xFCr DOS entwickelt wurde. Sie m\xFCssen daher ihren Computer zu "
    "DOS hochfahren, um dieses Spiel starten zu k\xF6nnen. Eine einfache M\xF6glichkeit dies zu tun "
    "besteht innerhalb dieses Programms, indem Sie eine \"Abk\xFCrzung zu DOS\" erstellen.";
// Both DOSBox texts are ASCII (the German one writes "laeuft"), so they go to messageBox as UTF-8
// with no conversion.
constexpr std::string_view kEnglishNoDosbox =
    "Vornak is a MS-DOS game and runs here in DOSBox, which is not installed. Install the package "
    "dosbox (for example: apt install dosbox) and start Vornak again.";
constexpr std::string_view kGermanNoDosbox =
    "Vornak ist ein Spiel, das hier in DOSBox laeuft, und DOSBox ist nicht installiert. Installieren "
    "Sie das Paket dosbox (zum Beispiel: apt install dosbox) und starten Sie Vornak erneut.";
}  // namespace

Language chooseLanguage(std::string_view commandLine) {
    // Upper-casing first lets any spelling match: "/german" becomes "/GERMAN", which contains the
    // word, so the result is German.
    return text::toUpperWindows1252(commandLine).find(kGermanWord) != std::string::npos ? Language::kGerman
                                                                          : Language::kEnglish;
}

std::string_view messageAnsi(Language language) {
    // These are raw code page 1252 bytes, not UTF-8; they must go through messageText before they
    // are shown.
    return language == Language::kGerman ? kGermanMessage : kEnglishMessage;
}

std::string messageText(Language language) { return text::windows1252ToUtf8(messageAnsi(language)); }

std::string_view dosboxMissingText(Language language) {
    return language == Language::kGerman ? kGermanNoDosbox : kEnglishNoDosbox;
}

}  // namespace kelvra::ludex
