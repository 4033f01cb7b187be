// The compile entry: one script text in, its top-level CodeList (or none) and
// the diagnostics in the message log out. Declarations in the text take
// effect in the registry as they are parsed, whether the compile succeeds or
// not. Used by the front end at start-up, by natives that read scripts, and
// by `ventrix --check`.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "ventrix/script/code_list.h"
#include "ventrix/script/message_log.h"
#include "ventrix/script/registry.h"

namespace kelvra::ventrix::script {

struct CompileResult {
    // Owns every list and literal text this compile made. The registry keeps
    // it too when a definition points into it.
    std::shared_ptr<CodeArena> arena;
    // The top-level list, ending in RETURN; nullptr when the text has errors.
    const CodeList* list = nullptr;

    explicit operator bool() const { return list != nullptr; }
};

// Compiles text against registry, replacing log's contents with this
// compile's diagnostics. The text is not kept.
CompileResult compileScript(std::string_view text, Registry& registry, MessageLog& log);

// The program's compile: uses the program-wide registry and log, and keeps
// the compiled code for the rest of the run (scripts store pointers into it).
const CodeList* compile(const char* text, std::size_t length);

}  // namespace kelvra::ventrix::script
