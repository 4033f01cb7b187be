// Compiled code: instructions, the immutable CodeList the machine runs, the
// growable CodeBuffer the compiler builds code in, and the CodeArena that owns
// every list and literal text of one compile. Also the shared EMPTY text and
// NULL script. Used by the compiler, the machine, the listing and natives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "ventrix/script/opcode.h"
#include "ventrix/script/value.h"

namespace kelvra::ventrix::script {

struct Instruction {
    std::int32_t opcode;
    Value operand;
};

// A list of `length` instructions. Lists made by a CodeArena (and NULL) are
// followed by one instruction of no known opcode, so a list that does not end
// in RETURN stops the machine with status 1 instead of running off its end.
struct CodeList {
    const Instruction* instructions;
    std::int32_t length;
};

// The code of a construct while it is being compiled.
using CodeBuffer = std::vector<Instruction>;

void append_instruction(CodeBuffer& list, Opcode opcode, Value operand = 0);
void append_code(CodeBuffer& list, const CodeBuffer& other);
void prepend_code(CodeBuffer& list, const CodeBuffer& other);

// The opcode written after the end of every finished list.
inline constexpr std::int32_t kEndOfListOpcode = -1;

// Owns the lists and texts of one compile. Everything a compile creates lives
// exactly as long as its arena, and nothing in it moves once made.
class CodeArena {
public:
    CodeArena() = default;
    CodeArena(const CodeArena&) = delete;
    CodeArena& operator=(const CodeArena&) = delete;

    const char* copyText(std::string_view text);
    const CodeList* makeList(std::span<const Instruction> code);
    // Takes over a finished buffer as a list without copying it.
    const CodeList* adoptList(CodeBuffer&& code);

    // The compiler notes the kind of every non-number it pushes so that a
    // listing can tell a text pointer from a number.
    void notePush(Value operand, ValueKind kind);
    const std::vector<std::pair<Value, ValueKind>>& pushNotes() const { return m_pushNotes; }

private:
    void* allocate(std::size_t size, std::size_t align);

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    std::vector<std::pair<Value, ValueKind>> m_pushNotes;
    std::deque<CodeBuffer> m_adopted;
};

// The shared empty text (the string constant "EMPTY") and the shared empty
// script (the script constant "NULL"); both exist before anything runs.
const char* emptyText();
const CodeList* nullScript();

inline Value textValue(const char* text) { return reinterpret_cast<Value>(text); }
inline Value listValue(const CodeList* list) { return reinterpret_cast<Value>(list); }
inline const char* valueText(Value value) { return reinterpret_cast<const char*>(value); }
inline const CodeList* valueList(Value value) { return reinterpret_cast<const CodeList*>(value); }

}  // namespace kelvra::ventrix::script
