// Candidate names from text and their variants.
#include "tools/arcbuild/name_recovery.h"

#include <algorithm>
#include <cctype>

namespace kelvra::tools::arcbuild {
namespace {

// Candidates longer than this are dropped by keep in nameCandidates, along with empty ones.
constexpr std::size_t kMaxNameLength = 260;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Bytes 0x80 and above count as word characters, so accented letters stay inside a word.
// Separators, the colon and the dot count too, so a whole path such as "c:\art\x.bmp" scans as one
// word.
bool isWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || u >= 0x80) return true;
    return std::string_view("_.-\\/:~$!#@&").find(c) != std::string_view::npos;
}

// A dot, then one to four letters or digits ending the word, after at least
// one other character; a letter somewhere (numbers such as 1.5 are not names).
bool looksLikeFileName(std::string_view word) {
    // For example, "1.5" has no letter and is rejected. "logo.bmp" has its dot at 4 and a
    // three-character extension, so it passes. ".bmp" fails because its dot is at 0, and "a.jpeg5"
    // fails because its extension has five characters.
    if (std::none_of(word.begin(), word.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }))
        return false;
    const auto dot = word.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = word.substr(dot + 1);
    if (extension.empty() || extension.size() > 4) return false;
    return std::all_of(extension.begin(), extension.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Every separator made `separator`, runs of them made one ("art\\x" in a
// script whose strings escape backslashes).
std::string withSeparator(std::string_view name, char separator) {
    std::string out;
    for (char c : name) {
        if (!isSeparator(c)) out += c;
        else if (out.empty() || out.back() != separator) out += separator;
    }
    return out;
}

// Without a drive letter and leading ".\", "..\" or separators.
std::string stripped(std::string_view name) {
    // The drive letter is removed once. The loop then repeats until no leading separator, ".\" or
    // "..\" remains, so "C:\..\.\art\x" becomes "art\x". A bare ".." or "." with no separator
    // after it stays.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        name.remove_prefix(2);
    for (bool more = true; more;) {
        more = false;
        while (!name.empty() && isSeparator(name.front())) {
            name.remove_prefix(1);
            more = true;
        }
        for (std::string_view dots : {"..", "."}) {
            if (name.size() > dots.size() && name.substr(0, dots.size()) == dots &&
                isSeparator(name[dots.size()])) {
                name.remove_prefix(dots.size() + 1);
                more = true;
                break;
            }
        }
    }
    return std::string(name);
}

// Only ASCII letters change. Bytes 0x80 and above are left alone, whatever the locale.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// Empty contents, or any zero byte, mean not text. Control bytes other than tab, CR, LF, form feed
// and 0x1A may make up at most one percent. With 1000 bytes, 10 such bytes pass and 11 fail.
bool looksLikeText(std::span<const std::uint8_t> contents) {
    if (contents.empty()) return false;
    std::size_t control = 0;
    for (std::uint8_t byte : contents) {
        if (byte == 0) return false;
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n' && byte != '\f' && byte != 0x1A)
            ++control;
    }
    return control * 100 <= contents.size();
}

std::vector<std::string> nameCandidates(std::string_view text) {
    std::vector<std::string> found;
    auto keep = [&](std::string_view candidate) {
        if (!candidate.empty() && candidate.size() <= kMaxNameLength) found.emplace_back(candidate);
    };
    // Quoted literals, each whole.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char quote = text[i];
        if (quote != '"' && quote != '\'') continue;
        const std::size_t end = text.find_first_of(std::string{quote, '\n'}, i + 1);
        if (end == std::string_view::npos) break;
        if (text[end] == quote) {
            keep(text.substr(i + 1, end - i - 1));
            i = end;
        }
    }
    // Bare words that look like file names, inside literals too ("play x.wav").
    for (std::size_t i = 0; i < text.size();) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isWordChar(text[end])) ++end;
        std::string_view word = text.substr(i, end - i);
        while (!word.empty() && (word.back() == '.' || word.back() == ':')) word.remove_suffix(1);
        if (looksLikeFileName(word)) keep(word);
        i = end;
    }
    return found;
}

std::set<std::string> foldersOf(std::span<const std::string> names) {
    std::set<std::string> folders;
    for (const std::string& name : names) {
        const std::string path = stripped(name);
        const auto last = path.find_last_of("\\/");
        if (last != std::string::npos && last > 0) folders.insert(path.substr(0, last));
    }
    return folders;
}

namespace {

// An empty name adds nothing. The set keeps one copy each of the spelling as given, its
// all-backslash form and its all-slash form.
void addWithSeparators(std::set<std::string>& spellings, const std::string& name) {
    if (name.empty()) return;
    spellings.insert(name);
    spellings.insert(withSeparator(name, '\\'));
    spellings.insert(withSeparator(name, '/'));
}

// `first` (when not empty), then each spelling in its own, upper and lower case.
std::vector<std::string> withCases(const std::string& first, const std::set<std::string>& spellings) {
    std::vector<std::string> variants;
    std::set<std::string> seen;
    if (!first.empty()) {
        variants.push_back(first);
        seen.insert(first);
    }
    for (const std::string& spelling : spellings)
        for (std::string cased : {spelling, upper(spelling), lower(spelling)})
            if (seen.insert(cased).second) variants.push_back(std::move(cased));
    return variants;
}

}  // namespace

std::vector<std::string> nameVariants(const std::string& candidate) {
    std::set<std::string> spellings;
    addWithSeparators(spellings, candidate);
    const std::string path = stripped(candidate);
    addWithSeparators(spellings, path);
    for (std::size_t i = 0; i < path.size(); ++i)
        if (isSeparator(path[i])) addWithSeparators(spellings, path.substr(i + 1));
    // The spelling as written comes first: it names the member when it finds it.
    return withCases(candidate, spellings);
}

// Only the part after the last separator is kept and joined to each folder with a backslash;
// addWithSeparators then adds the slash form. A candidate ending in a separator gives no variants.
std::vector<std::string> folderVariants(const std::string& candidate,
                                        const std::set<std::string>& folders) {
    const std::string path = stripped(candidate);
    const auto last = path.find_last_of("\\/");
    const std::string file = last == std::string::npos ? path : path.substr(last + 1);
    std::set<std::string> spellings;
    if (!file.empty())
        for (const std::string& folder : folders) addWithSeparators(spellings, folder + '\\' + file);
    return withCases({}, spellings);
}

}  // namespace kelvra::tools::arcbuild
