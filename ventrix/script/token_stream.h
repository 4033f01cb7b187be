// The scanner on its own: the tokens of a text with their values, as the
// parser would receive them. For tests and the token fuzzer.
#pragma once

#include <memory>
#include <string_view>

#include "ventrix/script/code_list.h"
#include "ventrix/script/message_log.h"
#include "ventrix/script/registry.h"

namespace kelvra::ventrix::script {

class CompileState;
struct SemanticValue;

struct ScannedToken {
    int code;
    Value value;  // the first word of the token's value (undefined for tokens without one)
};

class TokenStream {
public:
    TokenStream(std::string_view text, Registry& registry, MessageLog& log);
    ~TokenStream();
    TokenStream(const TokenStream&) = delete;
    TokenStream& operator=(const TokenStream&) = delete;

    ScannedToken next_token();
    int errorCount() const;
    int lineNumber() const;
    std::string_view lineText() const;
    std::string_view tokenText() const;

private:
    std::string m_text;
    CodeArena m_arena;
    std::unique_ptr<CompileState> m_state;
    void* m_scanner = nullptr;
};

}  // namespace kelvra::ventrix::script
