// The grammar's actions: code generation and the compile-time effects of
// declarations and definitions, with their diagnostics.
#include <algorithm>

#include "ventrix/script/compile_state.h"

namespace kelvra::ventrix::script {
namespace {

// These are the kind codes as SemanticValue.kind holds them, so actions compare plain integers
// with the kinds of literals, properties and expressions.
constexpr std::int32_t kNumber = kindCode(ValueKind::number);
constexpr std::int32_t kString = kindCode(ValueKind::string);
constexpr std::int32_t kScript = kindCode(ValueKind::script);
constexpr std::int32_t kNone = kindCode(ValueKind::none);

// An identifier's semantic value carries its text as a pointer. The view reads that text up to its
// terminating NUL.
std::string_view nameOf(const SemanticValue& identifier) { return valueText(identifier.value); }

// Pointers such as object instances travel as instruction operands inside a Value.
Value operandOf(const void* pointer) { return reinterpret_cast<Value>(pointer); }

}  // namespace

CompileState::CompileState(Registry& registry, MessageLog& log, CodeArena& arena, std::size_t textLength)
    : m_registry(registry), m_log(log), m_arena(arena) {
    // Reserves half an instruction per character plus four. For example, a 1000-character script
    // reserves 504 instructions.
    m_topLevel.reserve(textLength / 2 + 4);
}

void CompileState::reportError(std::string_view message) {
    // The error position carries the current line's number and text. When a scanner is attached,
    // it also carries the token being read.
    ScanPosition at{m_scan.line_number, std::string_view(m_scan.line_text, m_scan.lineLength),
                    m_scanner ? currentTokenText(m_scanner) : std::string_view()};
    m_log.report_error(message, at);
}

void CompileState::reportWarning(std::string_view message) { m_log.report_warning(message, m_scan.line_number); }

CodeBuffer* CompileState::newCode() {
    // Every buffer is owned by m_codePool and is only recycled, never freed, so a buffer pointer
    // in a SemanticValue stays valid for the whole compile. A recycled buffer is cleared but keeps
    // its capacity.
    if (!m_freeCode.empty()) {
        CodeBuffer* code = m_freeCode.back();
        m_freeCode.pop_back();
        code->clear();
        return code;
    }
    m_codePool.push_back(std::make_unique<CodeBuffer>());
    return m_codePool.back().get();
}

void CompileState::releaseCode(CodeBuffer* code) { m_freeCode.push_back(code); }

ArgumentKinds* CompileState::newKinds() {
    // A recycled kinds array is handed back as it was left. firstArgument and moreArguments write
    // the entries that a new argument list uses.
    if (!m_freeKinds.empty()) {
        ArgumentKinds* kinds = m_freeKinds.back();
        m_freeKinds.pop_back();
        return kinds;
    }
    m_kindsPool.push_back(std::make_unique<ArgumentKinds>());
    return m_kindsPool.back().get();
}

// Names are copied into m_names, a separate arena from m_arena, which holds the code lists and
// pushed literals.
const char* CompileState::copyName(std::string_view text) { return m_names.copyText(text); }

// Reports the message and returns whatever outcome the caller chose, so an action can end with
// return error(...).
Outcome CompileState::error(std::string_view message, Outcome outcome) {
    reportError(message);
    return outcome;
}

// The top level's statement list: one buffer for the whole script, reserved
// from the text's size so it rarely moves (reserved pages are not touched).
void CompileState::topList(SemanticValue& out, const SemanticValue& statement) {
    // Appends the statement's code to m_topLevel and returns the statement's buffer to the pool.
    // out always names m_topLevel, so every top-level statement lands in that one buffer.
    append_code(m_topLevel, *statement.code);
    releaseCode(statement.code);
    out.code = &m_topLevel;
}

// statement_list -> statement_list statement
void CompileState::statementListMore(SemanticValue& out, const SemanticValue& list, const SemanticValue& statement) {
    // The list's own buffer grows in place and is handed on. Only the statement's buffer is
    // released for reuse.
    append_code(*list.code, *statement.code);
    releaseCode(statement.code);
    out.code = list.code;
}

const CodeList* CompileState::finishTopLevel() {
    // RETURN closes the program's code. adoptList then moves the buffer into the arena, so the
    // top-level code is not copied.
    append_instruction(*result, Opcode::RETURN, 0);
    return m_arena.adoptList(std::move(*result));
}

// A construct with no code still needs a buffer, because the rules around it append and release
// whatever out.code points at.
void CompileState::emptyCode(SemanticValue& out) { out.code = newCode(); }

// statement -> error ; | error }
void CompileState::errorStatement(SemanticValue& out) {
    // The error is counted and an empty buffer stands in for the statement. The enclosing rules
    // can then keep appending, and the parse goes on.
    ++error_count;
    out.code = newCode();
}

// while ( condition ) block: the final BRA leads back to the condition's first instruction.
void CompileState::whileStatement(SemanticValue& out, const SemanticValue& condition, const SemanticValue& block) {
    CodeBuffer& code = *condition.code;
    // Branch offsets count from the instruction after the branch. With a 3-instruction condition
    // and a 4-instruction block, BRAZERO sits at index 3 with operand 5 and lands at 9, just past
    // the BRA. The BRA at index 8 gets operand -9 and lands at index 0.
    append_instruction(code, Opcode::BRAZERO, static_cast<Value>(block.code->size()) + 1);
    append_code(code, *block.code);
    append_instruction(code, Opcode::BRA, -(static_cast<Value>(code.size()) + 1));
    releaseCode(block.code);
    out.code = &code;
}

// if ( condition ) block
void CompileState::ifStatement(SemanticValue& out, const SemanticValue& condition, const SemanticValue& block) {
    CodeBuffer& code = *condition.code;
    // BRAZERO skips exactly the block when the condition is zero. There is no BRA, so both paths
    // meet right after the block.
    append_instruction(code, Opcode::BRAZERO, static_cast<Value>(block.code->size()));
    append_code(code, *block.code);
    releaseCode(block.code);
    out.code = &code;
}

// if ( condition ) block else block
void CompileState::ifElseStatement(SemanticValue& out, const SemanticValue& condition,
                                   const SemanticValue& thenBlock, const SemanticValue& elseBlock) {
    CodeBuffer& code = *condition.code;
    // A zero condition skips the then block and the BRA after it, landing on the else block. That
    // BRA skips the else block. For example, a 2-instruction then block and a 3-instruction else
    // block give BRAZERO 3 and BRA 3.
    append_instruction(code, Opcode::BRAZERO, static_cast<Value>(thenBlock.code->size()) + 1);
    append_code(code, *thenBlock.code);
    append_instruction(code, Opcode::BRA, static_cast<Value>(elseBlock.code->size()));
    append_code(code, *elseBlock.code);
    releaseCode(thenBlock.code);
    releaseCode(elseBlock.code);
    out.code = &code;
}

// definition -> define name literal
Outcome CompileState::definition(const SemanticValue& name, const SemanticValue& literal) {
    int added = 0;
    // The literal's kind picks which registry table receives the name. Any other kind stops the
    // compile.
    switch (literal.kind) {
    case kNumber: added = m_registry.register_number(nameOf(name), toNumber(literal.value)); break;
    case kString: added = m_registry.register_string(nameOf(name), valueText(literal.value)); break;
    case kScript: added = m_registry.register_script(nameOf(name), valueList(literal.value)); break;
    default: return error("Invalid type code", Outcome::kStop);
    }
    // A zero from the registry means the name was not added, and that stops the compile too.
    if (!added) return error("Could not add new definition", Outcome::kStop);
    // Only string and script definitions set definedSomething; number definitions never do.
    if (literal.kind != kNumber) definedSomething = true;
    return Outcome::kOk;
}

Outcome CompileState::newObject(std::int32_t typeCode, std::string_view name) {
    // The instance is created before its name is registered. A failure at either step stops the
    // compile rather than recovering.
    void* instance = m_registry.createInstance(typeCode);
    if (!instance) return error("Failed to allocate object", Outcome::kStop);
    if (!m_registry.register_object(typeCode, name, instance)) return error("Failed to add object", Outcome::kStop);
    return Outcome::kOk;
}

// object_declaration -> object type name
Outcome CompileState::objectDeclaration(SemanticValue& out, const SemanticValue& typeName,
                                        const SemanticValue& name) {
    std::optional<std::int32_t> type = m_registry.findType(nameOf(typeName));
    // An unknown type name lets the parse recover, whereas failures in newObject stop it.
    if (!type) return error("Undefined type", Outcome::kRecover);
    // The type code stays in out.value, so moreObjects gives each further name in the same
    // declaration that same type.
    out.value = *type;
    return newObject(*type, nameOf(name));
}

// object_declaration -> object_declaration , name
Outcome CompileState::moreObjects(SemanticValue& out, const SemanticValue& declaration, const SemanticValue& name) {
    out.value = declaration.value;
    return newObject(static_cast<std::int32_t>(declaration.value), nameOf(name));
}

// assignment -> property = expression
Outcome CompileState::assignment(SemanticValue& out, const SemanticValue& property, const SemanticValue& expression) {
    // The two kinds must match exactly. A kNone expression gets its own message because it comes
    // from a call that yields no result.
    if (property.kind != expression.kind) {
        if (expression.kind == kNone) return error("Routine or method does not return a value", Outcome::kRecover);
        return error("LValue type does not match expression type", Outcome::kRecover);
    }
    // STORE follows the expression's code, so the value is computed before it is stored. Its
    // operand is the property's address, built in property().
    append_instruction(*expression.code, Opcode::STORE, property.value);
    out.code = expression.code;
    return Outcome::kOk;
}

// script_call -> property ( )
Outcome CompileState::propertyScriptCall(SemanticValue& out, const SemanticValue& property) {
    // Only a script-kind property can be called. ICALL takes the property's address, while
    // constantScriptCall below emits CALL with the constant's value itself.
    if (property.kind != kScript) return error("Not a script property", Outcome::kRecover);
    out.code = newCode();
    append_instruction(*out.code, Opcode::ICALL, property.value);
    return Outcome::kOk;
}

// script_call -> %constant ( )
void CompileState::constantScriptCall(SemanticValue& out, const SemanticValue& constant) {
    out.code = newCode();
    append_instruction(*out.code, Opcode::CALL, constant.value);
}

// call_statement -> call
void CompileState::callStatement(SemanticValue& out, const SemanticValue& call) {
    // POP drops the value the call leaves, since a call used as a statement has no use for it.
    append_instruction(*call.code, Opcode::POP);
    out.code = call.code;
}

namespace {

// The diagnostic for a call whose arguments do not fit the signature, or nullptr.
const char* argumentError(const RoutineEntry& routine, const SemanticValue& arguments) {
    // The full kinds array of kMaxArguments entries goes along with the count, so check_arguments
    // also sees counts above the number of recorded kinds.
    switch (check_arguments(routine.signature, arguments.arg_count,
                            std::span<const std::int32_t>(arguments.arg_kinds->kinds, kMaxArguments))) {
    case kTooManyArguments: return "You may not exceed the maximum number of arguments";
    case kWrongArgumentCount: return "Invalid number of arguments";
    case kWrongArgumentType: return "Invalid argument type";
    default: return nullptr;
    }
}

}  // namespace

// call -> name ( argument_list )
Outcome CompileState::routineCall(SemanticValue& out, const SemanticValue& name, const SemanticValue& arguments) {
    m_freeKinds.push_back(arguments.arg_kinds);  // still readable below: nothing takes it meanwhile
    const RoutineEntry* routine = m_registry.findRoutine(nameOf(name));
    if (!routine) return error("Undefined routine", Outcome::kRecover);
    if (const char* message = argumentError(*routine, arguments)) return error(message, Outcome::kRecover);
    CodeBuffer& code = *arguments.code;
    // The arguments' code comes first, then the count, then EXEC with the native's address as
    // operand. For example, f(a, b) becomes the code of b, the code of a, PUSH 2, EXEC f.
    append_instruction(code, Opcode::PUSH, arguments.arg_count);
    append_instruction(code, Opcode::EXEC, reinterpret_cast<Value>(routine->native));
    out.code = &code;
    // The call takes the routine's result kind, which assignment and comparison check later.
    out.kind = kindCode(routine->result_kind);
    return Outcome::kOk;
}

// call -> object : method ( argument_list )
Outcome CompileState::methodCall(SemanticValue& out, const SemanticValue& object, const SemanticValue& method,
                                 const SemanticValue& arguments) {
    m_freeKinds.push_back(arguments.arg_kinds);  // still readable below: nothing takes it meanwhile
    const ObjectEntry* entry = m_registry.findObject(nameOf(object));
    if (!entry) return error("Undefined object", Outcome::kRecover);
    const RoutineEntry* routine = m_registry.findMethod(entry->type_code, nameOf(method));
    if (!routine) return error("Undefined method", Outcome::kRecover);
    if (const char* message = argumentError(*routine, arguments)) return error(message, Outcome::kRecover);
    CodeBuffer& code = *arguments.code;
    // The instance is pushed last, above the first argument, and counted as one more. For example,
    // obj:m(a, b) becomes b, a, PUSH instance, PUSH 3, EXEC m, which puts the instance in element
    // 0 of the call record.
    append_instruction(code, Opcode::PUSH, operandOf(entry->instance));
    // The instance pointer is noted with its type's kind, so a listing does not show it as a
    // number.
    m_arena.notePush(operandOf(entry->instance), kindOfType(entry->type_code));
    append_instruction(code, Opcode::PUSH, static_cast<Value>(arguments.arg_count) + 1);
    append_instruction(code, Opcode::EXEC, reinterpret_cast<Value>(routine->native));
    out.code = &code;
    out.kind = kindCode(routine->result_kind);
    return Outcome::kOk;
}

// argument_list -> (empty)
void CompileState::noArguments(SemanticValue& out) {
    // An empty list still gets a kinds array and a buffer, so routineCall and methodCall can use
    // both without checks.
    out.arg_count = 0;
    out.arg_kinds = newKinds();
    out.code = newCode();
}

// argument_list -> expression
void CompileState::firstArgument(SemanticValue& out, const SemanticValue& expression) {
    out.arg_count = 1;
    out.arg_kinds = newKinds();
    // The first argument's kind goes into slot 0, and its expression buffer becomes the list's
    // buffer.
    out.arg_kinds->kinds[0] = expression.kind;
    out.code = expression.code;
}

// argument_list -> argument_list , expression: later arguments are evaluated
// first, so the first argument ends up nearest the top of the stack.
void CompileState::moreArguments(SemanticValue& out, const SemanticValue& list, const SemanticValue& expression) {
    // When the parser gives out and list separate slots, the list is copied into out first. The
    // buffer and kinds array are then shared, not duplicated.
    if (&out != &list) out = list;
    // Kinds are recorded for at most kMaxArguments arguments, but the count keeps rising, up to
    // INT32_MAX. A call with too many arguments is therefore still caught by argumentError.
    if (out.arg_count < kMaxArguments) out.arg_kinds->kinds[out.arg_count] = expression.kind;
    if (out.arg_count < INT32_MAX) ++out.arg_count;
    // Prepending puts each new argument's code before the earlier ones. For (a, b, c) the
    // evaluation order is c, b, a.
    prepend_code(*out.code, *expression.code);
    releaseCode(expression.code);
}

// condition -> expression (== != > <) expression
Outcome CompileState::comparison(SemanticValue& out, const SemanticValue& left, Opcode opcode,
                                 const SemanticValue& right, Outcome onMismatch) {
    // Both sides must have the same kind, and the caller picks the outcome of a mismatch. The code
    // runs left, then right, then the comparison opcode.
    if (left.kind != right.kind) return error("Can't compare apples and oranges", onMismatch);
    append_code(*left.code, *right.code);
    append_instruction(*left.code, opcode);
    releaseCode(right.code);
    out.code = left.code;
    return Outcome::kOk;
}

// condition -> condition (&& ||) condition: both sides always run.
void CompileState::joinConditions(SemanticValue& out, const SemanticValue& left, Opcode opcode,
                                  const SemanticValue& right) {
    // The right side's code follows the left's, and the joining opcode comes last, with no branch
    // between them.
    append_code(*left.code, *right.code);
    append_instruction(*left.code, opcode);
    releaseCode(right.code);
    out.code = left.code;
}

// condition -> ! condition
void CompileState::notCondition(SemanticValue& out, const SemanticValue& condition) {
    append_instruction(*condition.code, Opcode::NOT);
    out.code = condition.code;
}

// expression -> - expression
Outcome CompileState::negate(SemanticValue& out, const SemanticValue& expression) {
    // Only numbers can be negated, and the result is always a number.
    if (expression.kind != kNumber) return error("Can't negate a non-numeric value", Outcome::kRecover);
    append_instruction(*expression.code, Opcode::NEG);
    out.code = expression.code;
    out.kind = kNumber;
    return Outcome::kOk;
}

// expression -> expression (+ - * / & | ^) expression
Outcome CompileState::arithmetic(SemanticValue& out, const SemanticValue& left, Opcode opcode,
                                 const SemanticValue& right) {
    // Both operands must be numbers; a string or script on either side is rejected.
    if (left.kind != kNumber || right.kind != kNumber) {
        return error("Invalid operator for non-numeric type", Outcome::kRecover);
    }
    append_code(*left.code, *right.code);
    append_instruction(*left.code, opcode);
    releaseCode(right.code);
    out.code = left.code;
    out.kind = kNumber;
    return Outcome::kOk;
}

// primary -> literal
void CompileState::pushLiteral(SemanticValue& out, const SemanticValue& literal) {
    // The literal's value itself becomes the operand: either a number, or a pointer to a text or a
    // code list.
    Value payload = literal.value;
    std::int32_t kind = literal.kind;
    out.code = newCode();
    append_instruction(*out.code, Opcode::PUSH, payload);
    if (kind != kNumber) m_arena.notePush(payload, ValueKind{kind});
    out.kind = kind;
}

// primary -> property
void CompileState::pushProperty(SemanticValue& out, const SemanticValue& property) {
    Value address = property.value;
    std::int32_t kind = property.kind;
    out.code = newCode();
    // IPUSH takes the property's address, and the property's kind becomes the expression's kind.
    append_instruction(*out.code, Opcode::IPUSH, address);
    out.kind = kind;
}

// property -> object . name
Outcome CompileState::property(SemanticValue& out, const SemanticValue& object, const SemanticValue& name) {
    const ObjectEntry* entry = m_registry.findObject(nameOf(object));
    if (!entry) return error("Undefined object", Outcome::kRecover);
    const PropertyEntry* property = m_registry.findProperty(entry->type_code, nameOf(name));
    if (!property) return error("Undefined property", Outcome::kRecover);
    out.kind = kindCode(property->kind);
    // The operand is the instance's address plus the property's offset. With an offset of 8, it
    // points 8 bytes into the object.
    out.value = reinterpret_cast<Value>(entry->instance) + property->offset;
    return Outcome::kOk;
}

// object_reference -> name
Outcome CompileState::objectReference(SemanticValue& out, const SemanticValue& name) {
    const ObjectEntry* entry = m_registry.findObject(nameOf(name));
    if (!entry) return error("Undefined object", Outcome::kRecover);
    // For an object reference, the kind is the object's type code itself and the value is its
    // instance pointer.
    out.kind = entry->type_code;
    out.value = operandOf(entry->instance);
    return Outcome::kOk;
}

// script_value -> block
void CompileState::scriptLiteral(SemanticValue& out, const SemanticValue& block) {
    // RETURN ends the script. makeList copies the buffer into the arena and adds the trailing
    // instruction, so the buffer can go back to the pool.
    append_instruction(*block.code, Opcode::RETURN, 0);
    const CodeList* list = m_arena.makeList(*block.code);
    releaseCode(block.code);
    out.value = listValue(list);
}

}  // namespace kelvra::ventrix::script
