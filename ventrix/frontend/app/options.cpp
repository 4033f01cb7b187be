// Splitting our own options from the original tokens, and the original
// tokens' reading.
#include "ventrix/frontend/app/options.h"

#include <cctype>

namespace kelvra::ventrix::frontend::app {
namespace {

// substr clamps to the text's length, so text shorter than the prefix compares unequal instead of
// throwing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Only the first four characters are compared, without regard to case, so ".tre", ".Tre" and
// ".TRE1" all match. The unsigned char cast keeps toupper defined for bytes above 127.
bool beginsWithTreIgnoringCase(std::string_view extension) {
    constexpr std::string_view kTre = ".TRE";
    if (extension.size() < kTre.size()) return false;
    for (std::size_t i = 0; i < kTre.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(extension[i])) != kTre[i]) return false;
    }
    return true;
}

}  // namespace

// Our options may appear anywhere and may repeat. The flags just become true, --answer appends
// each text in order, and the other valued options keep the last value given. Every other word,
// including unknown two-dash words, stays in tokens in its original order.
kelvra::Result<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // value advances i past the argument it consumes, so in "--answer --headless" the text
        // "--headless" becomes an answer and never acts as a flag.
        auto value = [&](std::string_view option) -> kelvra::Result<std::string> {
            if (i + 1 >= args.size())
                return kelvra::makeError(std::string(option) + " needs a value");
            return args[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--allow-exec") {
            options.allowExec = true;
        } else if (arg == "--allow-remote-scripts") {
            options.allowRemoteScripts = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--answer" || arg == "--disc" || arg == "--reg-import" || arg == "--reg-export" ||
                   arg == "--snapshot") {
            auto text = value(arg);
            if (!text) return text.error();
            if (arg == "--answer") {
                options.answers.push_back(std::move(text.value()));
            } else if (arg == "--disc") {
                // The folder is made absolute against the current directory at parse time, so a
                // later change of directory does not move it.
                options.disc = std::filesystem::absolute(text.value());
            } else if (arg == "--snapshot") {
                options.snapshot = std::filesystem::absolute(text.value());
            } else if (arg == "--reg-import") {
                options.regImport = text.value();
            } else {
                options.regExport = text.value();
            }
        } else {
            options.tokens.push_back(arg);
        }
    }
    return options;
}

// For example, "C:\GAMES\DATA.TRE" gives ".TRE", "a.b.c" gives ".c", and "dir.x/file" gives an
// empty view, because a dot before the last separator is never looked at.
std::string_view splitExtension(std::string_view path) {
    const auto nameStart = path.find_last_of("\\/");
    const std::string_view name = nameStart == std::string_view::npos ? path : path.substr(nameStart + 1);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// The order of the checks matters. Any token starting with "-h" (even "-hello") asks for help, and
// "-d..." turns debug off; any other "-" token is ignored. Only exactly "+d" turns debug on, so
// "+dx" is ignored, while any "+a..." token is an archive option. An unsigned token is an archive
// when its extension starts with ".TRE", and a script otherwise.
TokenKind classifyToken(std::string_view token) {
    if (startsWith(token, "-h")) return TokenKind::kHelp;
    if (startsWith(token, "-d")) return TokenKind::kDebugOff;
    if (startsWith(token, "-")) return TokenKind::kIgnored;
    if (startsWith(token, "+a")) return TokenKind::kArchiveOption;
    if (token == "+d") return TokenKind::kDebugOn;
    if (startsWith(token, "+")) return TokenKind::kIgnored;
    if (beginsWithTreIgnoringCase(splitExtension(token))) return TokenKind::kArchive;
    return TokenKind::kScript;
}

}  // namespace kelvra::ventrix::frontend::app
