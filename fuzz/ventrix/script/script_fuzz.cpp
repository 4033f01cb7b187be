// Fuzzes the compiler with script texts (mutated from the seed scripts):
// every input compiles against a fresh registry, and a successful compile is
// listed. Nothing may crash, and everything a compile allocates must be freed
// with its registry and result.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/ventrix/script/fuzz_catalogue.h"
#include "ventrix/script/compiler.h"
#include "ventrix/script/listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvra::ventrix::script;
    if (size > fuzz::kMaxFuzzText) return -1;
    Registry registry;
    MessageLog log;
    fuzz::registerFuzzCatalogue(registry);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CompileResult result = compileScript(text, registry, log);
    if (result) (void)listing(*result.list, registry, result.arena.get());
    return 0;
}
