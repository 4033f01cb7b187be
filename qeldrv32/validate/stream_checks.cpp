// Walking prefix-coded and LZ-packed streams for the frame validator. The
// tree walk follows the decoder's rules bit by bit; a tree whose inner nodes
// loop without output shows up as a walk that runs out of frame.
#include "qeldrv32/validate/stream_checks.h"

#include <vector>


namespace qel::validate {

namespace {

constexpr unsigned kCodeLimit = 128;

kelvra::Error fail(const std::string& what, const std::string& why) { return kelvra::makeError(what + ": " + why); }

// What eight bits do from one inner node: the symbols they emit, whether the
// end code comes among them, and the node they leave the walk at.
struct ByteStep {
    bool known = false;
    bool ended = false;
    std::uint8_t symbols = 0;
    std::uint8_t firstSymbol = 0;
    std::uint8_t next = 0;
};

// The walk one whole byte at a time, each (node, byte) step worked out the
// first time it is needed: a frame visits few of them, and a long stream
// then costs one lookup a byte instead of eight.
class ByteSteps {
public:
    ByteSteps(const std::uint8_t* pairs, unsigned endCode, unsigned innerCount)
        : m_pairs(pairs), m_end(endCode), m_root(endCode + innerCount), m_steps(std::size_t(innerCount) * 256) {}

    const ByteStep& at(unsigned node, unsigned byte) {
        ByteStep& step = m_steps[std::size_t(node - m_end - 1) * 256 + byte];
        if (!step.known) step = walk(node, byte);
        return step;
    }

private:
    ByteStep walk(unsigned node, unsigned byte) const {
        ByteStep step;
        step.known = true;
        for (int bit = 7; bit >= 0; --bit) {
            const unsigned child = m_pairs[2 * (node - m_end - 1) + ((byte >> bit) & 1)];
            if (child == m_end) {
                step.ended = true;
                return step;
            }
            if (child > m_end) {
                node = child;
                continue;
            }
            if (step.symbols++ == 0) step.firstSymbol = static_cast<std::uint8_t>(child);
            node = m_root;
        }
        step.next = static_cast<std::uint8_t>(node);
        return step;
    }

    const std::uint8_t* m_pairs;
    unsigned m_end;
    unsigned m_root;
    std::vector<ByteStep> m_steps;
};

}  // namespace

kelvra::Result<TreeWalk> walkTreeStream(FrameBytes frame, std::uint64_t start, std::size_t expectedSymbols,
                                        const std::string& what) {
    if (start + 2 > frame.size)
        return fail(what, "tree header at offset " + std::to_string(start) + " lies outside the " +
                              std::to_string(frame.size) + "-byte frame");
    const std::uint8_t* s = frame.data + start;
    const unsigned n = s[0], e = s[1];
    if (n == 0) return fail(what, "tree has no inner node (N = 0)");
    if (e + n >= kCodeLimit)
        return fail(what, "tree codes reach " + std::to_string(e + n) + ", not below 128");
    const std::uint64_t bitsStart = start + 2 + 2ull * n;
    if (bitsStart > frame.size) return fail(what, "tree pairs run past the frame end");
    for (unsigned i = 0; i < 2 * n; ++i) {
        if (s[2 + i] > e + n)
            return fail(what, "tree pair " + std::to_string(i / 2) + " names code " + std::to_string(s[2 + i]) +
                                  ", above the last node " + std::to_string(e + n));
    }
    ByteSteps steps(s + 2, e, n);
    TreeWalk walk;
    unsigned node = e + n;
    for (std::uint64_t at = bitsStart; at < frame.size; ++at) {
        const ByteStep& step = steps.at(node, frame.data[at]);
        if (walk.symbols == 0 && step.symbols > 0) walk.firstSymbol = step.firstSymbol;
        walk.symbols += step.symbols;
        if (walk.symbols > expectedSymbols)
            return fail(what, "stream holds more than " + std::to_string(expectedSymbols) + " symbols");
        if (step.ended) {
            if (walk.symbols != expectedSymbols)
                return fail(what, "stream holds " + std::to_string(walk.symbols) + " symbols, needs " +
                                      std::to_string(expectedSymbols));
            return walk;
        }
        node = step.next;
    }
    return fail(what, "bit stream runs past the frame end without its end code (after " +
                          std::to_string(walk.symbols) + " symbols)");
}

}  // namespace qel::validate

namespace qel::validate {

namespace {

// One command's header: how many parameter bytes, literals, and the copy.
struct LzCommand {
    unsigned header = 1;
    std::size_t literals = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
    bool last = false;
};

// Decodes the command at in[0]; `left` (>= 1) bytes remain. False when its
// parameter bytes pass the end.
inline bool readCommand(const std::uint8_t* in, std::size_t left, LzCommand& c) {
    const unsigned op = in[0];
    if (op < 0x80) {
        if (left < 2) return false;
        c = {2, op & 3u, ((op & 0x60u) << 3) + in[1] + 1u, ((op >> 2) & 7u) + 3u, false};
    } else if (op < 0xC0) {
        if (left < 3) return false;
        c = {3, std::size_t(in[1] >> 6), ((in[1] & 0x3Fu) << 8) + in[2] + 1u, (op & 0x3Fu) + 4u, false};
    } else if (op < 0xE0) {
        if (left < 4) return false;
        c = {4, op & 3u, ((op & 0x10u) << 12) + (unsigned(in[1]) << 8) + in[2] + 1u, ((op & 0x0Cu) << 6) + in[3] + 5u,
             false};
    } else if (op < 0xFC) {
        c = {1, ((op & 0x1Fu) << 2) + 4u, 0, 0, false};
    } else {
        c = {1, op & 3u, 0, 0, true};
    }
    return true;
}

// Index of the first byte outside low..high, or size when there is none;
// most runs are a few bytes, so a plain loop serves best.
inline std::size_t firstOutside(const std::uint8_t* p, std::size_t size, unsigned low, unsigned high) {
    if (low > high) return 0;  // an empty range (no table entries) refuses every byte
    const unsigned span = high - low;
    for (std::size_t i = 0; i < size; ++i)
        if (unsigned(p[i]) - low > span) return i;
    return size;
}

}  // namespace

kelvra::Result<LzMeasure> measureLzStream(FrameBytes frame, std::uint64_t start, std::size_t capacity,
                                          const std::string& what, unsigned low, unsigned high) {
    if (start >= frame.size)
        return fail(what, "packed stream at offset " + std::to_string(start) + " lies outside the " +
                              std::to_string(frame.size) + "-byte frame");
    const std::uint8_t* in = frame.data + start;
    const std::size_t size = frame.size - start;
    const bool checkRange = low > 0 || high < 255;
    LzMeasure m;
    std::size_t ip = 0;
    for (;;) {
        LzCommand c;
        if (ip >= size || !readCommand(in + ip, size - ip, c))
            return fail(what, "packed stream runs past the frame end without its end command");
        ip += c.header;
        if (c.literals > size - ip)
            return fail(what, "packed stream runs past the frame end without its end command");
        if (c.literals > capacity - m.produced)
            return fail(what, "packed stream unpacks to more than " + std::to_string(capacity) + " bytes");
        if (checkRange && !m.outOfRange) {
            const std::size_t at = firstOutside(in + ip, c.literals, low, high);
            if (at < c.literals) {
                m.outOfRange = true;
                m.badPosition = m.produced + at;
                m.badValue = in[ip + at];
            }
        }
        ip += c.literals;
        m.produced += c.literals;
        if (c.last) return m;
        if (c.length == 0) continue;
        if (c.offset > m.produced)
            return fail(what, "packed stream copies from before its output start (after " +
                                  std::to_string(m.produced) + " bytes)");
        if (c.length > capacity - m.produced)
            return fail(what, "packed stream unpacks to more than " + std::to_string(capacity) + " bytes");
        m.produced += c.length;
    }
}

}  // namespace qel::validate
