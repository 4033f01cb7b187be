// The listing printer.
#include "ventrix/script/listing.h"

#include <cstdio>
#include <deque>
#include <map>

namespace kelvra::ventrix::script {
namespace {

// Lists are numbered in the order they are met: the main list is 0, and each nested list takes the
// next number the first time an operand refers to it. print walks m_order while printList appends
// to it, so nested lists of nested lists are printed too.
class ListingPrinter {
public:
    ListingPrinter(const Registry& registry, const CodeArena* arena) : m_registry(registry) {
        if (arena) {
            // Without an arena there are no notes, and every PUSH operand prints as a plain
            // decimal word.
            for (const auto& [operand, kind] : arena->pushNotes()) m_pushKinds[operand] = kind;
        }
    }

    std::string print(const CodeList& list) {
        number(&list);
        std::string out;
        // m_order.size() is read again on each pass, because printing list i can add lists after
        // it.
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            // The main list gets no header. Later lists follow it as "list 1:", "list 2:" and so
            // on.
            if (i > 0) out += "list " + std::to_string(i) + ":\n";
            printList(*m_order[i], out);
        }
        return out;
    }

private:
    int number(const CodeList* list) {
        // emplace inserts only on a list's first sight and otherwise returns its old number, so a
        // list used twice is printed once. Example: the main list gets 0, and the first nested
        // list met gets 1.
        auto [it, added] = m_numbers.emplace(list, static_cast<int>(m_order.size()));
        if (added) m_order.push_back(list);
        return it->second;
    }

    void printList(const CodeList& list, std::string& out) {
        for (std::int32_t i = 0; i < list.length; ++i) {
            const Instruction& in = list.instructions[i];
            out += std::to_string(i);
            out += ' ';
            const OpcodeInfo* info = opcodeInfo(in.opcode);
            // An opcode with no info prints as "?", its code, then its raw operand.
            if (!info) {
                out += '?';
                out += std::to_string(in.opcode);
                out += ' ';
                out += std::to_string(in.operand);
                out += '\n';
                continue;
            }
            out += info->name;
            std::string operand = operandText(*info, in);
            if (!operand.empty()) {
                out += ' ';
                out += operand;
            }
            out += '\n';
        }
    }

    std::string operandText(const OpcodeInfo& info, const Instruction& in) {
        switch (info.operand) {
        // A kNone operand is shown only when it is nonzero.
        case OperandKind::kNone: return in.operand == 0 ? std::string() : std::to_string(in.operand);
        case OperandKind::kValue: return valueText(in.operand);
        case OperandKind::kAddress: return m_registry.nameOfProperty(in.operand).value_or(hex(in.operand));
        case OperandKind::kList: return listText(valueList(in.operand));
        case OperandKind::kNative:
            return m_registry.nameOfNative(reinterpret_cast<Native>(in.operand)).value_or(hex(in.operand));
        case OperandKind::kIndex:
        case OperandKind::kOffset: return std::to_string(in.operand);
        }
        return std::to_string(in.operand);
    }

    std::string valueText(Value operand) {
        auto it = m_pushKinds.find(operand);
        // Only words recorded in the push notes are decoded; any other word prints as a decimal
        // number.
        if (it == m_pushKinds.end()) return std::to_string(operand);
        switch (it->second) {
        case ValueKind::string: return quoteText(ventrix::script::valueText(operand));
        case ValueKind::script: return listText(valueList(operand));
        // Every kind other than string and script is looked up as an object pointer, with hex as
        // the fallback.
        default: return m_registry.nameOfObject(reinterpret_cast<const void*>(operand)).value_or(hex(operand));
        }
    }

    std::string listText(const CodeList* list) {
        std::string name;
        if (auto constant = m_registry.nameOfScript(list)) name = "%" + *constant;
        // A null script or an empty list gets no number and no printed body: it shows as its
        // constant's "%" name, or as "<empty list>". A named non-empty list shows both, as in
        // "%name <list 2>".
        if (list == nullScript() || list->length == 0) return name.empty() ? "<empty list>" : name;
        std::string label = "<list " + std::to_string(number(list)) + ">";
        return name.empty() ? label : name + " " + label;
    }

    static std::string hex(Value value) {
        char buffer[32];
        // Example: 255 prints as "0xff".
        std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
        return buffer;
    }

    const Registry& m_registry;
    std::map<Value, ValueKind> m_pushKinds;
    std::map<const CodeList*, int> m_numbers;
    std::deque<const CodeList*> m_order;
};

}  // namespace

// The escape character is '/', so '/' itself doubles: a/b becomes "a//b". Other control bytes and
// 0x7f become "/x" and two hex digits (byte 1 gives "/x01"). Bytes from 0x80 up are copied
// unchanged.
std::string quoteText(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '\n': out += "/n"; break;
        case '\t': out += "/t"; break;
        case '\r': out += "/r"; break;
        case '"': out += "/\""; break;
        case '/': out += "//"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "/x%02x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string listing(const CodeList& list, const Registry& registry, const CodeArena* arena) {
    // A fresh printer for each call starts the list numbering at 0 again.
    return ListingPrinter(registry, arena).print(list);
}

}  // namespace kelvra::ventrix::script
