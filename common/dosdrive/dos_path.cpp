// Splitting a DOS or Windows path: the code behind dos_path.h.
#include "common/dosdrive/dos_path.h"

namespace kelvra::dosdrive {

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Bytes outside a-z pass unchanged, so letters beyond ASCII compare exactly.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

DosPath parseDosPath(std::string_view text) {
    DosPath path;
    // Only a letter followed by a colon counts as a drive, so "1:" stays part of the first name.
    if (text.size() >= 2 && isLetter(text[0]) && text[1] == ':') {
        path.drive = upperAscii(text[0]);
        text.remove_prefix(2);
        // Without a current folder per drive, "C:X" means "C:\X".
        path.rooted = true;
    }
    if (!text.empty() && isSeparator(text.front())) path.rooted = true;
    std::size_t start = 0;
    // Using <= lets the text after the last separator become a name; empty pieces are skipped, so
    // "C:\A\\B\" gives drive C, rooted, names {A, B}.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        if (end > start) path.names.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

std::string formatDosPath(const DosPath& path) {
    std::string text;
    if (path.drive) {
        text += path.drive;
        text += ':';
    }
    // A rooted path with no names ends at "C:\"; with no drive, no root and no names the result is
    // empty.
    if (path.rooted) text += '\\';
    for (std::size_t i = 0; i < path.names.size(); ++i) {
        if (i > 0) text += '\\';
        text += path.names[i];
    }
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

}  // namespace kelvra::dosdrive
