// Walking an LZ-packed stream for the frame validator without unpacking it.
// Commands are decoded through a table indexed by the op byte, so that the
// four command forms cost the same few loads and no branch on the form; the
// last bytes of a stream go through the plain decoding, which never reads a
// parameter byte past the frame. Long streams are first walked in pieces at
// once (lz_split_walk.h); this walk finishes from where that one stops.
#include <algorithm>
#include <string>

#include "qeldrv32/validate/lz_commands.h"
#include "qeldrv32/validate/lz_split_walk.h"
#include "qeldrv32/validate/stream_checks.h"

namespace kelvra::qeldrv32::validate {

namespace {

using namespace lz_commands;

// Walks a stream command by command from `pos`. Far from the end of the
// frame no command can run past it, so the loop only asks one question per
// command: is anything unusual here (the end command, output past the
// capacity, a copy from before the start, a literal out of range)? Only then
// is the command taken again with every check, in order, by exactStep.
template <bool kCheckRange>
Step walkFrom(const std::uint8_t* in, std::size_t size, std::size_t capacity, const LiteralRange* range,
              WalkPosition& pos, LzMeasure& m) {
    std::size_t produced = pos.produced;
    std::size_t ip = pos.ip;
    const std::size_t roomy = size > kLongestCommand ? size - kLongestCommand : 0;
    for (;;) {
        if (ip < roomy) {
            const LzCommand c = decodeWithRow(in + ip);
            const std::size_t literalsAt = ip + c.header;
            const std::size_t afterLiterals = produced + c.literals;
            bool unusual = c.last | (c.offset > afterLiterals) | (afterLiterals + c.length > capacity);
            if constexpr (kCheckRange) unusual |= range->anyOutside(in + literalsAt, c.literals);
            if (!unusual) {
                ip += c.advance;
                produced = afterLiterals + c.length;
                continue;
            }
        }
        const Step s = exactStep<kCheckRange>(in, size, capacity, range, ip, produced, m);
        if (s == Step::Go) continue;
        pos = {ip, produced};
        return s;
    }
}

template <bool kCheckRange>
kelvra::Result<LzMeasure> walkStream(const std::uint8_t* in, std::size_t size, std::size_t capacity,
                                     const std::string& what, const LiteralRange* range, std::size_t likelyBytes) {
    LzMeasure m;
    WalkPosition pos;
    Step s = walkSplit<kCheckRange>(in, size, capacity, range, likelyBytes, pos, m);
    if (s == Step::Go) s = walkFrom<kCheckRange>(in, size, capacity, range, pos, m);
    switch (s) {
    case Step::Last:
        m.produced = pos.produced;
        return m;
    case Step::TooLong:
        return streamError(what, "packed stream unpacks to more than " + std::to_string(capacity) + " bytes");
    case Step::CopiesBefore:
        return streamError(what, "packed stream copies from before its output start (after " +
                                     std::to_string(pos.produced) + " bytes)");
    case Step::Unended:
    case Step::Go:
        break;
    }
    return streamError(what, "packed stream runs past the frame end without its end command");
}

}  // namespace

kelvra::Result<LzMeasure> measureLzStream(FrameBytes frame, std::uint64_t start, std::size_t capacity,
                                          const std::string& what, unsigned low, unsigned high,
                                          std::uint64_t likelyEnd) {
    if (start >= frame.size)
        return streamError(what, "packed stream at offset " + std::to_string(start) + " lies outside the " +
                                     std::to_string(frame.size) + "-byte frame");
    const std::uint8_t* in = frame.data + start;
    const std::size_t size = frame.size - start;
    const std::size_t likelyBytes = likelyEnd > start ? std::size_t(std::min<std::uint64_t>(likelyEnd - start, size)) : 0;
    if (low == 0 && high >= 255) return walkStream<false>(in, size, capacity, what, nullptr, likelyBytes);
    const LiteralRange range(low, high);
    return walkStream<true>(in, size, capacity, what, &range, likelyBytes);
}

}  // namespace kelvra::qeldrv32::validate
