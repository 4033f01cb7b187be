// Running one compile: reader over the text, a fresh scanner, the parser,
// and the top-level list when everything went well.
#include "ventrix/script/compiler.h"

#include "ventrix/script/compile_state.h"
#include "ventrix/script/token_stream.h"

namespace kelvra::ventrix::script {
namespace {

// Frees the scanner however the compile ends.
class ScannerScope {
public:
    // Creates the scanner over cs, which reads through cs.scan(), so the reader must be set before
    // this scope opens. The destructor frees the scanner on every way out of the scope, an
    // exception included.
    explicit ScannerScope(CompileState& cs) : m_scanner(createScanner(cs)) {}
    ~ScannerScope() { destroyScanner(m_scanner); }
    ScannerScope(const ScannerScope&) = delete;
    ScannerScope& operator=(const ScannerScope&) = delete;
    void* get() const { return m_scanner; }

private:
    void* m_scanner;
};

// The reader keeps only text's data pointer and size, so the characters must stay alive for as
// long as the scanner reads them.
void startReading(ScanState& scan, std::string_view text) {
    scan.input = text.data();
    scan.inputLength = text.size();
    scan.inputPosition = 0;
}

}  // namespace

CompileResult compileScript(std::string_view text, Registry& registry, MessageLog& log) {
    CompileResult result;
    result.arena = std::make_shared<CodeArena>();
    log.reset();
    // text.size() sizes the top-level code buffer before parsing starts.
    CompileState cs(registry, log, *result.arena, text.size());
    startReading(cs.scan(), text);
    int parsed = 0;
    {
        ScannerScope scanner(cs);
        parsed = runParser(scanner.get(), cs);
        // Clears cs's pointer to the scanner before the scope's end destroys it, so finishTopLevel
        // runs with no dangling scanner pointer in cs.
        cs.setScanner(nullptr);
    }
    // Constants this compile defined stay defined, so what they point at stays too.
    if (cs.definedSomething) registry.retain(result.arena);
    // The parser can accept the text after recovering from errors, so error_count is checked too.
    // On failure the caller still gets the arena, with list left null.
    if (parsed != 0 || cs.error_count != 0 || cs.result == nullptr) return result;
    result.list = cs.finishTopLevel();
    return result;
}

const CodeList* compile(const char* text, std::size_t length) {
    Registry& registry = programRegistry();
    CompileResult result = compileScript(std::string_view(text, length), registry, programMessageLog());
    if (!result) return nullptr;
    // On success the registry also keeps the arena, so the returned list outlives the local
    // result.
    registry.retain(result.arena);
    return result.list;
}

TokenStream::TokenStream(std::string_view text, Registry& registry, MessageLog& log)
    : m_text(text), m_state(std::make_unique<CompileState>(registry, log, m_arena)) {
    log.reset();
    startReading(m_state->scan(), m_text);
    m_scanner = createScanner(*m_state);
}

TokenStream::~TokenStream() { destroyScanner(m_scanner); }

ScannedToken TokenStream::next_token() {
    // Zeroed so that any field the scanner leaves unset reads as zero.
    SemanticValue value{};
    int code = scanToken(m_scanner, value);
    return ScannedToken{code, value.value};
}

int TokenStream::errorCount() const { return m_state->error_count; }
int TokenStream::lineNumber() const { return m_state->scan().line_number; }
std::string_view TokenStream::lineText() const {
    return std::string_view(m_state->scan().line_text, m_state->scan().lineLength);
}
std::string_view TokenStream::tokenText() const { return currentTokenText(m_scanner); }

}  // namespace kelvra::ventrix::script
