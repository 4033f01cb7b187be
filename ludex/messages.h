// What Ludex says when the game's shortcut is missing, and how it decides
// which language to say it in.
#pragma once

#include <string>
#include <string_view>

namespace kelvra::ludex {

enum class Language { kEnglish, kGerman };

// The word that selects German, looked for in the upper-cased command line.
inline constexpr std::string_view kGermanWord = "GERMAN";

// German when the command line holds "GERMAN" in any case, anywhere, also
// inside a longer word ("Germany"); English otherwise.
Language chooseLanguage(std::string_view commandLine);

// The message as stored, in code page 1252.
std::string_view messageAnsi(Language language);

// The message as UTF-8, for display.
std::string messageText(Language language);

// What Ludex says when the shortcut is there but DOSBox, which runs the
// game here, is not installed: names the package to install. ASCII.
std::string_view dosboxMissingText(Language language);

}  // namespace kelvra::ludex
