// kelreg's subcommands: export, import, query, set and delete, each reading
// its words and reporting through the streams it is given.
#include "tools/kelreg/kelreg_commands.h"

#include <functional>
#include <map>

#include "common/cli/tool_messages.h"
#include "common/registry/key_path.h"
#include "common/registry/reg_export.h"
#include "common/registry/reg_import.h"
#include "tools/kelreg/value_text.h"

namespace kelvra::tools::kelreg {

using namespace kelvra::registry;

const char* const kUsage =
    "usage: kelreg export FILE [KEY]      write KEY (default: everything) to a REGEDIT4 file\n"
    "       kelreg import FILE            apply a REGEDIT4 file\n"
    "       kelreg query KEY [NAME]       show the values and subkeys of KEY, or one value\n"
    "       kelreg set KEY NAME TYPE VALUE  set a value (TYPE: REG_SZ, REG_DWORD, REG_BINARY\n"
    "                                     or a type number; creates KEY)\n"
    "       kelreg delete KEY [NAME]      delete KEY with its subkeys, or one value\n"
    "KEY starts with HKEY_LOCAL_MACHINE (HKLM) or HKEY_CURRENT_USER (HKCU); an empty NAME (\"\")\n"
    "is the key's default value. The store is $KELVRA_HOME/registry.db.\n";

namespace {

struct Context {
    Store& store;
    std::ostream& out;
    std::ostream& err;
    const std::vector<std::string>& args;  // after the command name
};

int failWith(Context& c, const std::string& message) { return kelvra::cli::fail(c.err, "kelreg", message); }

// Builds "what: status name"; only for IO failures and corrupt stores does it also append the
// store's lastError text, since the status name alone does not say what went wrong there.
int failWith(Context& c, const std::string& what, RegStatus status) {
    std::string detail = statusName(status);
    if (status == ERROR_REGISTRY_IO_FAILED || status == ERROR_REGISTRY_CORRUPT) detail += " (" + c.store.lastError() + ")";
    return failWith(c, what + ": " + detail);
}

// Accepts a key only when it parses and its subKey also splits into path parts. Otherwise it
// prints the error itself, so callers just return 1 on nullopt without reporting again. The return
// repeats the same test so the message and the result always agree.
std::optional<FullKeyPath> keyArgument(Context& c, const std::string& text) {
    auto key = parseFullKeyPath(text);
    if (!key || !splitKeyPath(key->subKey))
        failWith(c, "'" + text + "' is not a key (it must start with HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER)");
    return key && splitKeyPath(key->subKey) ? key : std::nullopt;
}

// An empty name is the key's default value, so it prints as "(default)" in listings and in error
// messages alike.
std::string shownName(const std::string& name) { return name.empty() ? "(default)" : name; }

// args[0] is the file. A second word limits the export to that key, and a key that does not parse
// stops before exportRegFile runs. With one word, key stays empty, which the usage text describes
// as exporting everything.
int exportCommand(Context& c) {
    std::optional<FullKeyPath> key;
    // The assignment inside the test keeps the parsed key for exportRegFile; short-circuit
    // evaluation skips it when no key word was given.
    if (c.args.size() == 2 && !(key = keyArgument(c, c.args[1]))) return 1;
    if (auto done = exportRegFile(c.store, c.args[0], key); !done) return failWith(c, done.error().message);
    return 0;
}

int importCommand(Context& c) {
    if (auto done = importRegFile(c.store, c.args[0]); !done) return failWith(c, done.error().message);
    return 0;
}

// Enumerates by increasing index until ERROR_NO_MORE_ITEMS: values first, as tab-separated name,
// type and data, then subkey names with a trailing backslash. Any other status stops the listing
// partway, after earlier lines were already written to out.
int printValues(Context& c, HKEY key) {
    for (std::uint32_t i = 0;; ++i) {
        std::string name;
        ValueData value;
        RegStatus st = c.store.enumValue(key, i, &name, &value);
        if (st == ERROR_NO_MORE_ITEMS) break;
        if (st != ERROR_SUCCESS) return failWith(c, "cannot list values", st);
        c.out << shownName(name) << "\t" << typeName(value.type) << "\t" << formatData(value) << "\n";
    }
    for (std::uint32_t i = 0;; ++i) {
        std::string name;
        RegStatus st = c.store.enumKey(key, i, &name);
        if (st == ERROR_NO_MORE_ITEMS) break;
        if (st != ERROR_SUCCESS) return failWith(c, "cannot list subkeys", st);
        c.out << name << "\\\n";
    }
    return 0;
}

int queryCommand(Context& c) {
    auto key = keyArgument(c, c.args[0]);
    if (!key) return 1;
    HKEY handle = 0;
    if (RegStatus st = c.store.openKey(key->root, key->subKey, &handle); st != ERROR_SUCCESS)
        return failWith(c, "cannot open '" + c.args[0] + "'", st);
    // The result is kept rather than returned early so the handle opened above is closed on every
    // path after a successful open.
    int result = 0;
    if (c.args.size() == 1) {
        result = printValues(c, handle);
    } else {
        ValueData value;
        RegStatus st = c.store.queryValue(handle, c.args[1], &value);
        if (st == ERROR_SUCCESS)
            c.out << shownName(c.args[1]) << "\t" << typeName(value.type) << "\t" << formatData(value) << "\n";
        else
            result = failWith(c, "cannot read '" + shownName(c.args[1]) + "'", st);
    }
    c.store.closeKey(handle);
    return result;
}

// Validates the key, type and data before touching the store, so a bad word leaves nothing
// created. createKey then makes the key path if needed, and the handle is closed before the
// setValue status is reported. Example: "set HKCU\\A n REG_DWORD 0x10" stores 16 under value n.
int setCommand(Context& c) {
    auto key = keyArgument(c, c.args[0]);
    if (!key) return 1;
    auto type = parseTypeName(c.args[2]);
    if (!type) return failWith(c, "'" + c.args[2] + "' is not a value type");
    auto value = parseData(*type, c.args[3]);
    if (!value) return failWith(c, value.error().message);
    HKEY handle = 0;
    if (RegStatus st = c.store.createKey(key->root, key->subKey, "", &handle); st != ERROR_SUCCESS)
        return failWith(c, "cannot create '" + c.args[0] + "'", st);
    RegStatus st = c.store.setValue(handle, c.args[1], value->type, value->bytes);
    c.store.closeKey(handle);
    return st == ERROR_SUCCESS ? 0 : failWith(c, "cannot set '" + shownName(c.args[1]) + "'", st);
}

// With only a key, removes it and all its subkeys; a bare root (empty subKey) is refused before
// reaching the store. With a name, opens the key, removes that one value and closes the handle
// before reporting.
int deleteCommand(Context& c) {
    auto key = keyArgument(c, c.args[0]);
    if (!key) return 1;
    if (c.args.size() == 1) {
        if (key->subKey.empty()) return failWith(c, "a root key cannot be deleted");
        RegStatus st = c.store.deleteTree(key->root, key->subKey);
        return st == ERROR_SUCCESS ? 0 : failWith(c, "cannot delete '" + c.args[0] + "'", st);
    }
    HKEY handle = 0;
    if (RegStatus st = c.store.openKey(key->root, key->subKey, &handle); st != ERROR_SUCCESS)
        return failWith(c, "cannot open '" + c.args[0] + "'", st);
    RegStatus st = c.store.deleteValue(handle, c.args[1]);
    c.store.closeKey(handle);
    return st == ERROR_SUCCESS ? 0 : failWith(c, "cannot delete '" + shownName(c.args[1]) + "'", st);
}

// Inclusive range of words accepted after the command name. runKelreg checks it before run is
// called, so a command may index args up to minArgs - 1 freely and must test size() for the
// optional ones.
struct Command {
    std::size_t minArgs;
    std::size_t maxArgs;
    std::function<int(Context&)> run;
};

// Built on first use as a function-local static and shared by every later call.
const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"export", {1, 2, exportCommand}}, {"import", {1, 1, importCommand}},
        {"query", {1, 2, queryCommand}},   {"set", {4, 4, setCommand}},
        {"delete", {1, 2, deleteCommand}},
    };
    return table;
}

}  // namespace

// Prints the usage and returns 2 for no words, an unknown command or a word count outside the
// table's range. Otherwise it hands the words after the command name to the command. For example,
// "set HKCU\\A n REG_DWORD 5" leaves four words, within set's 4..4. The Context refers to the
// local rest vector, so it lives only for this call.
int runKelreg(const std::vector<std::string>& args, Store& store, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    auto found = commands().find(args[0]);
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (found == commands().end() || rest.size() < found->second.minArgs || rest.size() > found->second.maxArgs) {
        err << kUsage;
        return 2;
    }
    Context context{store, out, err, rest};
    return found->second.run(context);
}

}  // namespace kelvra::tools::kelreg
