// Building code buffers and the arena that owns finished lists and texts.
#include "ventrix/script/code_list.h"

#include <algorithm>
#include <cstring>

namespace kelvra::ventrix::script {
namespace {

// Ordinary allocations share blocks of this size. A request that does not fit, with its padding,
// in a block of this size gets a larger block of its own.
constexpr std::size_t kBlockBytes = 16 * 1024;
// NULL's code is only the end-of-list instruction, with length 0. It is the same trailing
// instruction that every arena list gets.
constexpr Instruction kNullCode[1] = {{kEndOfListOpcode, 0}};
constexpr CodeList kNullList{kNullCode, 0};
constexpr char kEmpty[1] = {0};

}  // namespace

void append_instruction(CodeBuffer& list, Opcode opcode, Value operand) {
    list.push_back(Instruction{static_cast<std::int32_t>(opcode), operand});
}

void append_code(CodeBuffer& list, const CodeBuffer& other) {
    list.insert(list.end(), other.begin(), other.end());
}

void prepend_code(CodeBuffer& list, const CodeBuffer& other) {
    list.insert(list.begin(), other.begin(), other.end());
}

void* CodeArena::allocate(std::size_t size, std::size_t align) {
    // pad is the number of bytes that aligns m_next. At an address 5 past a multiple of 8 with
    // align 8, pad is 3; an aligned address gives 0.
    std::size_t pad = m_next ? (align - reinterpret_cast<std::uintptr_t>(m_next) % align) % align : 0;
    if (!m_next || pad + size > m_left) {
        // Large requests get a block of their own so small ones keep filling the current block.
        std::size_t blockSize = std::max(kBlockBytes, size + align);
        // Not zeroed: every byte handed out is written by its user first.
        m_blocks.push_back(std::unique_ptr<std::byte[]>(new std::byte[blockSize]));
        // Adding align to size leaves room for any alignment pad. The big block is not made
        // current, so m_next and m_left still point into the block being filled.
        if (blockSize > kBlockBytes) {
            std::byte* own = m_blocks.back().get();
            std::size_t ownPad = (align - reinterpret_cast<std::uintptr_t>(own) % align) % align;
            return own + ownPad;
        }
        // A fresh standard block becomes current. Whatever was left unused at the end of the
        // previous block is abandoned.
        m_next = m_blocks.back().get();
        m_left = blockSize;
        pad = (align - reinterpret_cast<std::uintptr_t>(m_next) % align) % align;
    }
    std::byte* result = m_next + pad;
    m_next = result + size;
    m_left -= pad + size;
    return result;
}

const char* CodeArena::copyText(std::string_view text) {
    char* copy = static_cast<char*>(allocate(text.size() + 1, 1));
    // An empty view may have a null data pointer, so memcpy runs only for non-empty text. The
    // terminating NUL is written in every case.
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

const CodeList* CodeArena::makeList(std::span<const Instruction> code) {
    auto* instructions =
        static_cast<Instruction*>(allocate((code.size() + 1) * sizeof(Instruction), alignof(Instruction)));
    std::copy(code.begin(), code.end(), instructions);
    // The trailing instruction sits after the last instruction and is not counted in length.
    instructions[code.size()] = Instruction{kEndOfListOpcode, 0};
    auto* list = static_cast<CodeList*>(allocate(sizeof(CodeList), alignof(CodeList)));
    *list = CodeList{instructions, static_cast<std::int32_t>(code.size())};
    return list;
}

const CodeList* CodeArena::adoptList(CodeBuffer&& code) {
    auto length = static_cast<std::int32_t>(code.size());
    // The trailing instruction goes into the buffer itself. length was read before it was pushed,
    // so length excludes it.
    code.push_back(Instruction{kEndOfListOpcode, 0});
    // A deque does not move its elements as it grows, and a moved vector keeps its storage. So
    // data() stays valid for as long as the arena lives.
    m_adopted.push_back(std::move(code));
    auto* list = static_cast<CodeList*>(allocate(sizeof(CodeList), alignof(CodeList)));
    *list = CodeList{m_adopted.back().data(), length};
    return list;
}

void CodeArena::notePush(Value operand, ValueKind kind) { m_pushNotes.emplace_back(operand, kind); }

const char* emptyText() { return kEmpty; }
const CodeList* nullScript() { return &kNullList; }

}  // namespace kelvra::ventrix::script
