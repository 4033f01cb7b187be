// The suite's own programs started by their Windows names: the code behind suite_program.h.
#include "common/process/suite_program.h"

#include <system_error>

#include "common/dosdrive/case_resolve.h"
#include "common/dosdrive/dos_path.h"

namespace kelvra::process {

namespace fs = std::filesystem;

namespace {

// These spellings are returned by suiteProgramName and are also the file names looked for in
// suiteBinDirectory.
constexpr std::string_view kSuitePrograms[] = {"sunvel", "ludex", "ventrix"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Only a letter and a colon count: "1:" is not a drive.
bool hasDrive(std::string_view text) { return text.size() >= 2 && isLetter(text[0]) && text[1] == ':'; }

}  // namespace

std::optional<std::string> suiteProgramName(std::string_view windowsPath) {
    std::size_t slash = windowsPath.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? windowsPath : windowsPath.substr(slash + 1);
    // The drive is stripped only when there is no separator, so "d:ludex.exe" gives "ludex".
    // "D:\Games\VENTRIX.EXE" becomes "VENTRIX" and then "ventrix". The size test keeps a bare
    // ".exe" from becoming an empty name.
    if (slash == std::string_view::npos && hasDrive(name)) name.remove_prefix(2);
    // CreateProcess adds ".exe" to a name without an extension.
    constexpr std::string_view kExe = ".exe";
    if (name.size() > kExe.size() && dosdrive::equalsIgnoringCase(name.substr(name.size() - kExe.size()), kExe))
        name.remove_suffix(kExe.size());
    for (std::string_view program : kSuitePrograms)
        if (dosdrive::equalsIgnoringCase(name, program)) return std::string(program);
    return std::nullopt;
}

fs::path runningProgramFolder() {
    std::error_code ec;
    // /proc/self/exe is Linux's link to the running executable; any error gives an empty path.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

std::string mapSuiteArgument(const std::string& argument, const dosdrive::DriveMap* drives,
                             const fs::path& currentDirectory) {
    // A separator must follow the colon, so drive-relative "C:foo" goes to the checks below. With
    // no drives, or a drive toHost cannot place, the argument is passed unchanged.
    if (hasDrive(argument) && argument.size() > 2 && (argument[2] == '\\' || argument[2] == '/')) {
        if (!drives) return argument;
        auto host = drives->toHost(argument);
        return host ? host->string() : argument;
    }
    bool switchLike = !argument.empty() && (argument.front() == '-' || argument.front() == '/');
    // Anything starting with '-' or '/' stays as it is, including host paths like "/tmp/x"; so
    // does anything without a backslash.
    if (switchLike || argument.find('\\') == std::string::npos) return argument;
    dosdrive::DosPath parsed = dosdrive::parseDosPath(argument);
    fs::path base = parsed.rooted ? fs::path("/") : currentDirectory;
    fs::path host = dosdrive::resolveNames(base, parsed.names, dosdrive::ParentNames::kKeep);
    // A relative argument stays relative: with currentDirectory /home/a, "Movies\X.AVI" resolved
    // to /home/a/Movies/X.AVI becomes "Movies/X.AVI".
    return parsed.rooted ? host.string() : host.lexically_relative(currentDirectory).string();
}

}  // namespace kelvra::process
