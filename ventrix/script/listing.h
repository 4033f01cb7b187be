// A readable listing of compiled code, one instruction per line as
// "<index> <OPNAME> <operand>", with pointer operands shown by what they are:
// quoted texts, object and property names, native names and nested lists,
// which follow the main list. Used by tests, tools and debugging output.
#pragma once

#include <string>

#include "ventrix/script/code_list.h"
#include "ventrix/script/registry.h"

namespace kelvra::ventrix::script {

// arena, when given, tells which pushed words are texts, lists or objects.
std::string listing(const CodeList& list, const Registry& registry, const CodeArena* arena = nullptr);

// A text as a literal of the language would write it (escapes with "/").
std::string quoteText(const char* text);

}  // namespace kelvra::ventrix::script
