// Writing keys of the store as a REGEDIT4 .reg file: the code behind reg_export.h.
#include "common/registry/reg_export.h"

#include <cstdio>
#include <span>
#include <vector>

#include "common/base/byte_reader.h"
#include "common/base/file_io.h"
#include "common/text/code_page_1252.h"

namespace kelvra::registry {

namespace {

constexpr const char* kNewline = "\r\n";
// Regedit keeps hex lines within 80 columns.
constexpr std::size_t kHexLineLimit = 77;

// Puts a backslash before each backslash and double quote and passes every other character
// through, so say "hi" becomes say \"hi\".
std::string escapeQuoted(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Text the file can hold as a quoted name or string: representable in
// Windows-1252, on one line, without NULs.
std::optional<std::string> ansiForLine(std::string_view utf8) {
    // The three-character view is needed so that NUL is one of the characters searched for; a
    // plain literal would end before it.
    if (utf8.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return std::nullopt;
    return text::utf8ToWindows1252(utf8);
}

// Writes lowercase two-digit hex bytes, comma-separated, after prefix. A byte whose digits and
// comma would pass kHexLineLimit starts a new line instead: backslash, CRLF and two spaces, with
// column reset to 2. The last byte is never moved. With a 70-character prefix, bytes two and three
// end at columns 73 and 76, and the fourth wraps.
std::string hexLine(std::string prefix, std::span<const std::uint8_t> bytes) {
    std::string out = std::move(prefix);
    std::size_t column = out.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        bool last = i + 1 == bytes.size();
        if (column + 3 > kHexLineLimit && !last) {
            out += "\\";
            out += kNewline;
            out += "  ";
            column = 2;
        }
        out += digits;
        column += 2;
        if (!last) {
            out += ',';
            ++column;
        }
    }
    return out;
}

// The whole "name"=data line (without its newline).
std::string valueLine(const std::string& nameField, const ValueData& value) {
    // A REG_SZ goes out quoted only if it ends in its NUL and the rest fits ansiForLine. Text with
    // line breaks, inner NULs or characters outside Windows-1252 falls through to hex(1).
    if (value.type == REG_SZ && !value.bytes.empty() && value.bytes.back() == 0) {
        std::string_view text(reinterpret_cast<const char*>(value.bytes.data()), value.bytes.size() - 1);
        if (auto ansi = ansiForLine(text)) return nameField + "=\"" + escapeQuoted(*ansi) + "\"";
    }
    if (value.type == REG_DWORD && value.bytes.size() == 4) {
        char digits[16];
        // The data is read little-endian, so bytes 01 00 00 00 give dword:00000001. A DWORD of any
        // other length goes out as hex(4).
        std::snprintf(digits, sizeof digits, "dword:%08x", loadUint32LE(value.bytes.data()));
        return nameField + "=" + digits;
    }
    if (value.type == REG_BINARY) return hexLine(nameField + "=hex:", value.bytes);
    // Every other type, REG_EXPAND_SZ and REG_NONE included, gets its number in hex. Type 2 gives
    // =hex(2):.
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "=hex(%x):", value.type);
    return hexLine(nameField + prefix, value.bytes);
}

// Builds the whole file in m_text: the header at construction, then for each key a blank line, its
// [path] line and one line per value. take adds the closing newline.
class Exporter {
public:
    explicit Exporter(Store& store) : m_store(store) {}

    Status writeTree(HKEY key);
    // Moves m_text out, so it is meant to be called once, after the last writeTree.
    std::string take() { return std::move(m_text) + kNewline; }

private:
    Status writeValues(HKEY key);
    Status failure(RegStatus status, const std::string& what) const {
        std::string detail = statusName(status);
        // Only I/O and corruption statuses add the store's last error text.
        if (status == ERROR_REGISTRY_IO_FAILED || status == ERROR_REGISTRY_CORRUPT) detail += " (" + m_store.lastError() + ")";
        return makeError("cannot export " + what + ": " + detail);
    }

    Store& m_store;
    std::string m_text = std::string("REGEDIT4") + kNewline;
};

// Depth first, each key before its subkeys, on a stack of open keys rather
// than the call stack: the deepest tree the store accepts exports too.
Status Exporter::writeTree(HKEY top) {
    struct Level {
        HKEY key;
        std::string path;
        std::uint32_t nextChild = 0;
    };
    std::vector<Level> stack;
    // top belongs to the caller and stays open; every other handle on the stack is closed.
    auto closeAll = [&] {
        for (const Level& level : stack)
            if (level.key != top) m_store.closeKey(level.key);
    };
    // Refuses paths that contain brackets, which would end the [path] line early. The key is
    // pushed before writeValues runs, so if that fails, closeAll still releases the handle.
    auto enter = [&](HKEY key) -> Status {
        std::string path;
        if (RegStatus st = m_store.keyPath(key, &path); st != ERROR_SUCCESS) return failure(st, "a key");
        auto ansiPath = ansiForLine(path);
        if (!ansiPath || path.find_first_of("[]") != std::string::npos)
            return makeError("cannot export '" + path + "': its name cannot be written in a .reg file");
        m_text += kNewline;
        m_text += "[" + *ansiPath + "]" + kNewline;
        stack.push_back({key, std::move(path)});
        return writeValues(key);
    };
    if (Status entered = enter(top); !entered) {
        closeAll();
        return entered;
    }
    // Each round takes the top level's next subkey by index. ERROR_NO_MORE_ITEMS closes and pops
    // that level. Otherwise the child is entered and becomes the new top, so its whole subtree is
    // written before its parent's next subkey.
    while (!stack.empty()) {
        Level& level = stack.back();
        std::string name;
        RegStatus st = m_store.enumKey(level.key, level.nextChild, &name);
        if (st == ERROR_NO_MORE_ITEMS) {
            if (level.key != top) m_store.closeKey(level.key);
            stack.pop_back();
            continue;
        }
        Status problem = success();
        HKEY child = 0;
        if (st != ERROR_SUCCESS) problem = failure(st, "'" + level.path + "'");
        else if (st = m_store.openKey(level.key, name, &child); st != ERROR_SUCCESS)
            problem = failure(st, "'" + level.path + "\\" + name + "'");
        else {
            // This must come before enter, because the push inside enter can reallocate stack and
            // leave level dangling.
            ++level.nextChild;
            problem = enter(child);
            // A child whose path check failed was never pushed, so closeAll would miss it; it is
            // closed here instead. A child that was pushed is left for closeAll.
            if (!problem && (stack.empty() || stack.back().key != child)) m_store.closeKey(child);
        }
        if (!problem) {
            closeAll();
            return problem;
        }
    }
    return success();
}

Status Exporter::writeValues(HKEY key) {
    // Values are enumerated by index until ERROR_NO_MORE_ITEMS.
    for (std::uint32_t index = 0;; ++index) {
        std::string name;
        ValueData value;
        RegStatus st = m_store.enumValue(key, index, &name, &value);
        if (st == ERROR_NO_MORE_ITEMS) return success();
        if (st != ERROR_SUCCESS) return failure(st, "a value");
        // An empty name is the default value and is written as @.
        std::string nameField = "@";
        if (!name.empty()) {
            auto ansiName = ansiForLine(name);
            if (!ansiName) return makeError("cannot export value '" + name + "': its name cannot be written in a .reg file");
            nameField = std::string("\"").append(escapeQuoted(*ansiName)).append("\"");
        }
        m_text += valueLine(nameField, value) + kNewline;
    }
}

}  // namespace

// Everything is read inside one read transaction. With no key, HKEY_LOCAL_MACHINE and then
// HKEY_CURRENT_USER go into one text. Otherwise the key is opened and its tree is written, and the
// handle is closed whether or not that worked.
Result<std::string> exportRegText(Store& store, const std::optional<FullKeyPath>& key) {
    // One snapshot: what another process changes meanwhile is either all in or all out.
    Transaction snapshot(store, Transaction::Mode::kRead);
    if (snapshot.status() != ERROR_SUCCESS) return makeError(std::string("cannot read the registry: ") + store.lastError());
    Exporter exporter(store);
    if (!key) {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            if (auto written = exporter.writeTree(root); !written) return written.error();
        return exporter.take();
    }
    HKEY handle = 0;
    // This path is used only in messages; with no subkey it is just the root's name.
    std::string full = std::string(rootName(key->root)) + (key->subKey.empty() ? "" : "\\" + key->subKey);
    RegStatus st = store.openKey(key->root, key->subKey, &handle);
    // A missing key and a malformed path both read as "no key".
    if (st == ERROR_FILE_NOT_FOUND || st == ERROR_BAD_PATHNAME) return makeError("no key '" + full + "'");
    if (st != ERROR_SUCCESS) return makeError("cannot open '" + full + "': " + statusName(st));
    Status written = exporter.writeTree(handle);
    store.closeKey(handle);
    if (!written) return written.error();
    return exporter.take();
}

Status exportRegFile(Store& store, const std::filesystem::path& file, const std::optional<FullKeyPath>& key) {
    auto text = exportRegText(store, key);
    if (!text) return text.error();
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    // The text is already Windows-1252 bytes, so it is written as is.
    return writeFileAtomically(file, bytes);
}

}  // namespace kelvra::registry
