// The state of one compile as the scanner and the grammar's actions see it:
// the semantic value of every symbol, the scanner's line bookkeeping, the
// error count, and one function per grammar rule that needs more than a line.
// Private to the compiler (compiler.cpp, grammar.y, scanner.l).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ventrix/script/code_list.h"
#include "ventrix/script/message_log.h"
#include "ventrix/script/registry.h"
#include "ventrix/script/signature.h"

namespace kelvra::ventrix::script {

// The kinds of an argument list's first 16 arguments, in source order.
struct ArgumentKinds {
    std::int32_t kinds[kMaxArguments];
};

// The value of a token or grammar symbol on the parser's value stack. The
// parser copies it on every shift and reduction, so it stays small: code and
// argument kinds are held through pointers into the compile's pools. Kinds
// are kept as 32-bit codes, the same width as signature places.
struct SemanticValue {
    Value value;       // token value, literal or property payload, declared type code
    CodeBuffer* code;  // the construct's code
    ArgumentKinds* arg_kinds;  // argument_list
    std::int32_t kind;
    std::int32_t arg_count;
};

// What an action tells the parser: go on, recover from an error, or stop.
enum class Outcome { kOk, kRecover, kStop };

inline constexpr std::size_t kLineTextChars = 499;
inline constexpr std::size_t kLiteralChars = 255;

struct ScanState {
    std::int32_t line_number = 0;
    char line_text[kLineTextChars + 1] = {};
    std::size_t lineLength = 0;
    char literal[kLiteralChars + 1] = {};
    std::size_t literalLength = 0;
    // The reader over the compile's text.
    const char* input = nullptr;
    std::size_t inputLength = 0;
    std::size_t inputPosition = 0;
};

class CompileState {
public:
    // textLength sizes the top-level code buffer up front.
    CompileState(Registry& registry, MessageLog& log, CodeArena& arena, std::size_t textLength = 0);

    Registry& registry() { return m_registry; }
    CodeArena& arena() { return m_arena; }
    ScanState& scan() { return m_scan; }
    const ScanState& scan() const { return m_scan; }
    void setScanner(void* scanner) { m_scanner = scanner; }

    std::int32_t error_count = 0;
    CodeBuffer* result = nullptr;  // the top-level code once the top rule is reduced
    bool definedSomething = false; // registered a constant that points into the arena

    void reportError(std::string_view message);
    void reportWarning(std::string_view message);

    // Storage that lives until the compile ends.
    CodeBuffer* newCode();
    ArgumentKinds* newKinds();
    void releaseCode(CodeBuffer* code);
    const char* copyName(std::string_view text);

    // Grammar actions, one per rule that needs more than joining code.
    void topList(SemanticValue& out, const SemanticValue& statement);
    void statementListMore(SemanticValue& out, const SemanticValue& list, const SemanticValue& statement);
    // The top-level list, ending in RETURN, made in the arena.
    const CodeList* finishTopLevel();
    void emptyCode(SemanticValue& out);
    void errorStatement(SemanticValue& out);
    void whileStatement(SemanticValue& out, const SemanticValue& condition, const SemanticValue& block);
    void ifStatement(SemanticValue& out, const SemanticValue& condition, const SemanticValue& block);
    void ifElseStatement(SemanticValue& out, const SemanticValue& condition, const SemanticValue& thenBlock,
                         const SemanticValue& elseBlock);
    Outcome definition(const SemanticValue& name, const SemanticValue& literal);
    Outcome objectDeclaration(SemanticValue& out, const SemanticValue& typeName, const SemanticValue& name);
    Outcome moreObjects(SemanticValue& out, const SemanticValue& declaration, const SemanticValue& name);
    Outcome assignment(SemanticValue& out, const SemanticValue& property, const SemanticValue& expression);
    Outcome propertyScriptCall(SemanticValue& out, const SemanticValue& property);
    void constantScriptCall(SemanticValue& out, const SemanticValue& constant);
    void callStatement(SemanticValue& out, const SemanticValue& call);
    Outcome routineCall(SemanticValue& out, const SemanticValue& name, const SemanticValue& arguments);
    Outcome methodCall(SemanticValue& out, const SemanticValue& object, const SemanticValue& method,
                       const SemanticValue& arguments);
    void noArguments(SemanticValue& out);
    void firstArgument(SemanticValue& out, const SemanticValue& expression);
    void moreArguments(SemanticValue& out, const SemanticValue& list, const SemanticValue& expression);
    Outcome comparison(SemanticValue& out, const SemanticValue& left, Opcode opcode, const SemanticValue& right,
                       Outcome onMismatch);
    void joinConditions(SemanticValue& out, const SemanticValue& left, Opcode opcode, const SemanticValue& right);
    void notCondition(SemanticValue& out, const SemanticValue& condition);
    Outcome negate(SemanticValue& out, const SemanticValue& expression);
    Outcome arithmetic(SemanticValue& out, const SemanticValue& left, Opcode opcode, const SemanticValue& right);
    void pushLiteral(SemanticValue& out, const SemanticValue& literal);
    void pushProperty(SemanticValue& out, const SemanticValue& property);
    Outcome property(SemanticValue& out, const SemanticValue& object, const SemanticValue& name);
    Outcome objectReference(SemanticValue& out, const SemanticValue& name);
    void scriptLiteral(SemanticValue& out, const SemanticValue& block);

private:
    // Moves code of a child symbol into a fresh buffer that the caller owns.
    CodeBuffer* take(const SemanticValue& symbol);
    Outcome error(std::string_view message, Outcome outcome);
    Outcome newObject(std::int32_t typeCode, std::string_view name);

    Registry& m_registry;
    MessageLog& m_log;
    CodeArena& m_arena;
    ScanState m_scan;
    void* m_scanner = nullptr;
    std::vector<std::unique_ptr<CodeBuffer>> m_codePool;
    std::vector<CodeBuffer*> m_freeCode;
    CodeBuffer m_topLevel;
    std::vector<std::unique_ptr<ArgumentKinds>> m_kindsPool;
    std::vector<ArgumentKinds*> m_freeKinds;
    CodeArena m_names;  // identifier copies, gone with the compile
};

// The scanner's side (scanner.l): create one over the compile's text, pull
// tokens, and the text it matched last.
void* createScanner(CompileState& cs);
void destroyScanner(void* scanner);
int scanToken(void* scanner, SemanticValue& value);
std::string_view currentTokenText(void* scanner);
// Writes the message and a newline to standard error and ends the program with status 1.
[[noreturn]] void scannerFatal(const char* message);

// The parser (grammar.y): 0 when the input was accepted.
int runParser(void* scanner, CompileState& cs);

}  // namespace kelvra::ventrix::script
