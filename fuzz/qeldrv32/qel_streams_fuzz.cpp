// Differential fuzzing of the frame validator's stream walks: the walks
// that split a long stream into pieces and jump over what the pieces saw
// must give exactly the verdict, message and counts of a plain walk, bit by
// bit or command by command, whatever the stream, the expected count, the
// literal range or the layout hint. A difference stops the fuzzer.
#include <cstddef>
#include <cstdint>

#include "qel_streams_input.h"
#include "tests/qeldrv32/validate/reference_walks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty stream is refused for its offset before any walk starts.
    if (size <= kelvra::qeldrv32::fuzz::kStreamParamBytes) return 0;
    const kelvra::qeldrv32::fuzz::StreamParams p = kelvra::qeldrv32::fuzz::readStreamParams(data);
    // A heap copy of exactly the stream: a read past it is caught.
    const kelvra::qeldrv32::validate::test::Bytes stream(data + kelvra::qeldrv32::fuzz::kStreamParamBytes, data + size);
    const std::uint64_t hint = p.hintShare ? stream.size() * p.hintShare / 128 : ~std::uint64_t(0);
    if (p.lz) {
        const std::size_t capacity = p.count % (std::size_t(1) << 24);
        if (kelvra::qeldrv32::validate::test::validatorLzWalk(stream, capacity, p.low, p.high, hint) !=
            kelvra::qeldrv32::validate::test::referenceLzWalk(stream, capacity, p.low, p.high))
            __builtin_trap();
    } else {
        if (kelvra::qeldrv32::validate::test::validatorTreeWalk(stream, p.count, hint) != kelvra::qeldrv32::validate::test::referenceTreeWalk(stream, p.count))
            __builtin_trap();
    }
    return 0;
}
