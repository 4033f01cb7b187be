// Fuzzes the grammar with random token streams: each input byte picks one
// token from the language's vocabulary (keywords, punctuation, operators,
// literals, constants, known and unknown names), so inputs reach parser
// states and error recoveries that byte-level mutation rarely finds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/ventrix/script/fuzz_catalogue.h"
#include "ventrix/script/compiler.h"
#include "ventrix/script/listing.h"

namespace {

constexpr const char* kVocabulary[] = {
    "object", "define", "if", "else", "while", "{", "}", "(", ")", ";", ",", ".", ":", "=", "==", "!=", "<",
    ">", "&&", "||", "!", "+", "-", "*", "/", "&", "|", "^", "dialog", "number", "d", "n", "m", "caption",
    "startup", "width", "value", "exit", "f", "sound", "keys", "run", "display", "add", "1", "0", "12.5",
    "\"text\"", "\"a//b/x41\"", "#TRUE", "#X", "$EMPTY", "$NOPE", "%NULL", "%S", "X", "S", "gadget", "\"open\n",
    "// note\n", "\n", "d.caption", "n.value", "d:display", "\xff", "2147483648",
};
constexpr std::size_t kWords = sizeof(kVocabulary) / sizeof(kVocabulary[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvra::ventrix::script;
    std::string text;
    for (std::size_t i = 0; i < size && text.size() < fuzz::kMaxFuzzText - 32; ++i) {
        text += kVocabulary[data[i] % kWords];
        text += ' ';
    }
    Registry registry;
    MessageLog log;
    fuzz::registerFuzzCatalogue(registry);
    CompileResult result = compileScript(text, registry, log);
    if (result) (void)listing(*result.list, registry, result.arena.get());
    return 0;
}
