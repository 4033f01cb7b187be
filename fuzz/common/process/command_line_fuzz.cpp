// Fuzzes the Windows command-line splitting with arbitrary lines. Besides
// "no crash, no UB" it checks what callers rely on: splitting never invents
// characters or arguments, a line without quotes splits at blanks only, and
// any arguments, quoted back the usual way, split into themselves again.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/process/command_line.h"
#include "fuzz/support/invariant.h"

namespace {

using kelvra::process::splitArguments;
using kelvra::process::splitCommandLine;
using Arguments = std::vector<std::string>;

using kelvra::fuzz::require;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Every argument takes a character and two need a blank between them, and
// no byte comes out more often than it went in.
void checkBounds(std::string_view text, const Arguments& args) {
    require(args.size() <= (text.size() + 1) / 2, "more arguments than the text has room for");
    std::array<std::size_t, 256> budget{};
    for (char c : text) ++budget[static_cast<std::uint8_t>(c)];
    for (const std::string& arg : args) {
        for (char c : arg) {
            std::size_t& left = budget[static_cast<std::uint8_t>(c)];
            require(left > 0, "an argument holds a character the text did not have");
            --left;
        }
    }
}

Arguments splitAtBlanks(std::string_view text) {
    Arguments args;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        std::size_t end = pos;
        while (end < text.size() && !isBlank(text[end])) ++end;
        if (end > pos) args.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return args;
}

// Quotes around everything; backslashes are doubled only where a quote
// follows them, and quotes inside are escaped.
std::string quoteArgument(std::string_view arg) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') out.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        out += c;
    }
    out.append(backslashes, '\\');
    out += '"';
    return out;
}

std::string joinArguments(const Arguments& args, std::size_t first) {
    std::string line;
    for (std::size_t i = first; i < args.size(); ++i) {
        if (i > first) line += ' ';
        line += quoteArgument(args[i]);
    }
    return line;
}

void checkArguments(std::string_view text) {
    const Arguments args = splitArguments(text);
    checkBounds(text, args);
    if (text.find('"') == std::string_view::npos)
        require(args == splitAtBlanks(text), "a line without quotes split other than at blanks");
    require(splitArguments(joinArguments(args, 0)) == args, "quoted arguments do not split into themselves");
}

void checkCommandLine(std::string_view line) {
    const Arguments args = splitCommandLine(line);
    require(!args.empty(), "a command line without a program");
    require(args.size() <= 1 + (line.size() + 1) / 2, "more arguments than the line has room for");
    if (line.find('"') == std::string_view::npos) {
        std::size_t end = 0;
        while (end < line.size() && !isBlank(line[end])) ++end;
        require(args.front() == line.substr(0, end), "an unquoted program name not ended by the first blank");
    }

    // The program goes back in quotes unless it holds one, in which case it
    // came unquoted and without blanks and can go back as it is.
    const std::string& program = args.front();
    std::string rebuilt = program.find('"') == std::string::npos ? "\"" + program + "\"" : program;
    if (args.size() > 1) rebuilt += ' ' + joinArguments(args, 1);
    require(splitCommandLine(rebuilt) == args, "a rebuilt command line does not split into the same arguments");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkArguments(text);
    checkCommandLine(text);
    return 0;
}
