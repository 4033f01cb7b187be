// Instance records of the built-in library's own types (system, number,
// string, script, registry, file), as arrays of script words so properties
// sit at word offsets. Also the one way text gets into a `string` object,
// which every native that writes a string argument uses (get_dir,
// registry.get_string, file.readline, select_dir ...). Header-only so the
// window types can fill string objects without linking this library.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "ventrix/script/code_list.h"
#include "ventrix/script/value.h"

namespace kelvra::ventrix::frontend::platform {

using script::Value;

// The one `system` record: the product's registration name.
struct SystemRecord {
    Value install_key = script::textValue(script::emptyText());
};

struct NumberRecord {
    Value value = 0;
};

// Keeps a text buffer that an object has replaced until the process ends.
// Other fields (another string's `value`, a dialog's caption ...) may still
// point into it, and texts handed out as values stay readable for the whole
// run; the buffers go when the program exits.
inline void retireText(char* buffer) {
    static std::vector<std::unique_ptr<char[]>> retired;
    if (buffer != nullptr) retired.emplace_back(buffer);
}

// `value` is what the script sees; `data` is the object's own buffer of
// `capacity` bytes, which `value` may or may not point at. A buffer the
// object outgrows is retired, never freed during the run.
struct StringRecord {
    Value value = script::textValue(script::emptyText());
    Value data = 0;
    Value capacity = 0;

    StringRecord() = default;
    StringRecord(const StringRecord&) = delete;
    StringRecord& operator=(const StringRecord&) = delete;
    // Instances live until the script world is torn down, with everything
    // that could point into them.
    ~StringRecord() { delete[] buffer(); }

    char* buffer() const { return reinterpret_cast<char*>(data); }
    const char* text() const {
        const char* t = script::valueText(value);
        return t != nullptr ? t : script::emptyText();
    }

    // Replaces `data` by a fresh buffer of `size` bytes (old contents gone).
    char* replaceBuffer(std::size_t size) {
        char* fresh = new char[size];
        fresh[0] = '\0';
        retireText(buffer());
        data = reinterpret_cast<Value>(fresh);
        capacity = static_cast<Value>(size);
        return fresh;
    }

    // Makes sure `data` holds at least `size` bytes; keeps it when it does.
    char* reserve(std::size_t size) {
        if (buffer() != nullptr && static_cast<std::size_t>(capacity) >= size) return buffer();
        return replaceBuffer(size);
    }

    // Copies text into the object's own buffer and points `value` at it. The
    // text may lie inside the current buffer.
    void assign(std::string_view text) {
        const std::size_t needed = text.size() + 1;
        if (buffer() != nullptr && static_cast<std::size_t>(capacity) >= needed) {
            std::memmove(buffer(), text.data(), text.size());
            buffer()[text.size()] = '\0';
        } else {
            char* fresh = new char[needed];
            std::memcpy(fresh, text.data(), text.size());
            fresh[text.size()] = '\0';
            retireText(buffer());
            data = reinterpret_cast<Value>(fresh);
            capacity = static_cast<Value>(needed);
        }
        value = data;
    }
};

// `value` is the script the object holds; `owned` is the one it compiled.
struct ScriptRecord {
    Value value = script::listValue(script::nullScript());
    Value owned = 0;
};

// An open key of the registry store, or 0.
struct RegistryRecord {
    Value key = 0;
};

// An open stdio stream (FILE*), or 0.
struct FileRecord {
    Value stream = 0;
};

}  // namespace kelvra::ventrix::frontend::platform
