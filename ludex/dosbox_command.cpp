// The DOSBox command line that runs a shortcut's program: the code behind dosbox_command.h.
#include "ludex/dosbox_command.h"

#include "common/dosdrive/dos_path.h"

namespace kelvra::ludex {

namespace fs = std::filesystem;
using dosdrive::DosPath;

namespace {
// The drive assumed when the program path names none.
constexpr char kDefaultDrive = 'C';

// What DOSBox's shell would take as quoting, redirection, a pipe or a batch
// variable inside a -c command instead of passing it on to DOS.
constexpr std::string_view kShellSpecials = "\"|<>%";

// Stops at the first bad character and names it. Control bytes and DEL are always refused, and
// shell specials too; a blank is refused only when blanksAllowed is false. Empty text passes.
Status checkText(std::string_view what, std::string_view text, bool blanksAllowed) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return makeError(std::string(what) + " holds a control character: '" + std::string(text) + "'");
        if (kShellSpecials.find(c) != std::string_view::npos || (c == ' ' && !blanksAllowed))
            return makeError(std::string(what) + " holds '" + c + "', which DOSBox would not pass on: '" +
                             std::string(text) + "'");
    }
    return success();
}

// The folder DOS starts in: the shortcut's own, else the program's, else
// the root of the drive the program is on.
DosPath startFolder(const PifInfo& pif, const DosPath& program) {
    // A folder parsed from the shortcut without a drive letter takes the program's drive, or C
    // when the program has none either.
    char drive = program.drive ? program.drive : kDefaultDrive;
    DosPath folder;
    if (!pif.folder.empty()) {
        folder = dosdrive::parseDosPath(pif.folder);
    } else if (program.rooted && program.names.size() > 1) {
        folder = program;
        folder.names.pop_back();
    }
    if (!folder.drive) folder.drive = drive;
    // The folder is marked rooted, so the cd command treats it as a path from the root.
    folder.rooted = true;
    return folder;
}

// Formats the path without its drive letter, since the drive is switched by its own command; the
// caller's copy is untouched.
std::string withoutDrive(DosPath path) {
    path.drive = 0;
    return dosdrive::formatDosPath(path);
}

std::string driveCommand(char letter) { return std::string(1, letter) + ":"; }

Result<std::string> mountCommand(char letter, const dosdrive::DriveMap& drives) {
    auto root = drives.driveRoot(letter);
    if (!root) return makeError(std::string("the shortcut names drive ") + letter + ":, which does not exist");
    std::string host = root->string();
    // The folder is quoted for DOSBox, so blanks in it are fine.
    if (auto ok = checkText("the folder of drive " + driveCommand(letter), host, true); !ok) return ok.error();
    // Upper-case letters only: 'C' gives "mount c" followed by the quoted host folder.
    char lower = static_cast<char>(letter - 'A' + 'a');
    return "mount " + std::string(1, lower) + " \"" + host + "\"";
}

Status checkExists(const dosdrive::DriveMap& drives, const DosPath& path, bool wantFolder) {
    std::string text = dosdrive::formatDosPath(path);
    auto host = drives.toHost(text);
    if (!host) return host.error();
    std::error_code ec;
    // A filesystem error counts as not found, because ec is not looked at; errors from toHost are
    // passed on unchanged.
    bool found = wantFolder ? fs::is_directory(*host, ec) : fs::is_regular_file(*host, ec);
    if (!found) return makeError("'" + text + "' (" + host->string() + ") is not there");
    return success();
}

std::string commandTail(const PifInfo& pif, std::string_view extraArgument) {
    std::string tail = pif.parameters;
    // An extra argument of only blanks, such as the shortcut's " ", adds nothing, not even the
    // separating blank.
    if (extraArgument.find_first_not_of(' ') != std::string_view::npos) {
        if (!tail.empty()) tail += ' ';
        tail += extraArgument;
    }
    return tail;
}
}  // namespace

Result<std::vector<std::string>> buildDosboxArgv(const fs::path& dosbox, const PifInfo& pif,
                                                 std::string_view extraArgument,
                                                 const dosdrive::DriveMap& drives) {
    DosPath program = dosdrive::parseDosPath(pif.program);
    if (program.names.empty()) return makeError("the shortcut names no program: '" + pif.program + "'");
    DosPath folder = startFolder(pif, program);
    // A path from the root without a drive is on the current drive.
    if (program.rooted && !program.drive) program.drive = folder.drive;

    std::string programText = dosdrive::formatDosPath(program);
    std::string folderText = withoutDrive(folder);
    std::string tail = commandTail(pif, extraArgument);
    // Program and folder go unquoted into -c commands, so blanks are refused there but allowed in
    // the parameters. All three are checked before anything is mounted.
    if (auto ok = checkText("the program", programText, false); !ok) return ok.error();
    if (auto ok = checkText("the start-up folder", folderText, false); !ok) return ok.error();
    if (auto ok = checkText("the parameters", tail, true); !ok) return ok.error();

    std::vector<char> letters{folder.drive};
    // Each drive is mounted once, the folder's drive first.
    if (program.drive && program.drive != folder.drive) letters.push_back(program.drive);
    std::vector<std::string> argv{dosbox.string()};
    for (char letter : letters) {
        auto mount = mountCommand(letter, drives);
        if (!mount) return mount.error();
        argv.insert(argv.end(), {"-c", *mount});
    }
    // These checks come after the mount commands are built, so a missing drive is reported before
    // a missing file. A relative program is not checked.
    if (auto ok = checkExists(drives, folder, true); !ok) return ok.error();
    if (program.drive)
        if (auto ok = checkExists(drives, program, false); !ok) return ok.error();

    std::string run = tail.empty() ? programText : programText + " " + tail;
    // Switch to the folder's drive, cd into it, run the program, then exit so that DOSBox closes
    // when the program ends.
    argv.insert(argv.end(), {"-c", driveCommand(folder.drive), "-c", "cd " + folderText, "-c", run, "-c", "exit"});
    return argv;
}

}  // namespace kelvra::ludex
