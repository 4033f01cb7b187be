// The LZ packer: hash-chain match finding over the 128 KiB window the format
// reaches, one step of lazy matching, and for each match the shortest command
// form that can carry it. Literals gather into runs of four (the run command)
// with the last zero to three riding on the next copy or on the end command.
#include <algorithm>
#include <cstring>

#include "common/lz/lz.h"

namespace kelvra::lz {

namespace {

constexpr std::size_t kWindow = 131072;
constexpr std::size_t kMaxLength = 1028;
constexpr int kHashBits = 16;

struct Match {
    std::size_t length = 0;
    std::size_t offset = 0;
};

// The shortest copy worth a command at this distance: a command must be
// shorter than the literals it replaces.
std::size_t minLengthFor(std::size_t offset) {
    if (offset <= 1024) return 3;
    if (offset <= 16384) return 4;
    return 5;
}

std::size_t maxLengthFor(std::size_t offset) {
    if (offset <= 16384) return kMaxLength;  // the 4-byte form reaches every distance here too
    return offset <= kWindow ? kMaxLength : 0;
}

class Packer {
public:
    Packer(std::span<const std::uint8_t> data, const PackOptions& options)
        : m_data(data), m_options(options), m_head(std::size_t(1) << kHashBits, kNone),
          m_prev(kWindow, kNone) {}

    std::vector<std::uint8_t> run() {
        m_out.reserve(m_data.size() / 2 + 16);
        std::size_t pos = 0;
        while (pos < m_data.size()) {
            Match m = findMatch(pos);
            if (m.length && m_options.lazyMatching && pos + 1 < m_data.size()) {
                insert(pos);
                Match next = findMatch(pos + 1);
                if (next.length > m.length + 1 || (next.length > m.length && next.offset <= m.offset)) {
                    ++pos;  // the byte at pos becomes a literal, the better match follows
                    continue;
                }
                emitMatch(pos, m);
                for (std::size_t i = pos + 1; i < pos + m.length; ++i) insert(i);
                pos += m.length;
                continue;
            }
            insert(pos);
            if (m.length) {
                emitMatch(pos, m);
                for (std::size_t i = pos + 1; i < pos + m.length; ++i) insert(i);
                pos += m.length;
            } else {
                ++pos;
            }
        }
        flushLiteralRuns(m_data.size());
        emitEnd(m_data.size());
        return std::move(m_out);
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    std::uint32_t hashAt(std::size_t pos) const {
        std::uint32_t v = m_data[pos] | (m_data[pos + 1] << 8) | (m_data[pos + 2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    void insert(std::size_t pos) {
        if (pos < m_inserted) return;
        m_inserted = pos + 1;
        if (pos + 3 > m_data.size()) return;
        std::uint32_t h = hashAt(pos);
        m_prev[pos % kWindow] = m_head[h];
        m_head[h] = static_cast<std::uint32_t>(pos);
    }

    Match findMatch(std::size_t pos) const {
        Match best;
        if (pos + 3 > m_data.size()) return best;
        const std::size_t limit = std::min(kMaxLength, m_data.size() - pos);
        std::uint32_t candidate = m_head[hashAt(pos)];
        // A position not inserted yet is still reachable through the chain head.
        int chain = m_options.maxChainLength;
        while (candidate != kNone && chain-- > 0) {
            if (candidate >= pos) break;
            const std::size_t offset = pos - candidate;
            if (offset > kWindow) break;
            const std::uint8_t* a = m_data.data() + candidate;
            const std::uint8_t* b = m_data.data() + pos;
            if (a[best.length] == b[best.length] || best.length == 0) {
                std::size_t len = 0;
                while (len < limit && a[len] == b[len]) ++len;
                const std::size_t usable = std::min(len, maxLengthFor(offset));
                if (usable >= minLengthFor(offset) && gain(usable, offset) > gain(best.length, best.offset)) {
                    best = {usable, offset};
                    if (usable == limit) break;
                }
            }
            const std::uint32_t next = m_prev[candidate % kWindow];
            if (next != kNone && next >= candidate) break;  // overwritten slot: chain ends
            candidate = next;
        }
        return best;
    }

    // Bytes saved by a copy against sending its bytes as literals.
    static long gain(std::size_t length, std::size_t offset) {
        if (length == 0) return 0;
        return static_cast<long>(length) - static_cast<long>(commandSize(length, offset));
    }

    static std::size_t commandSize(std::size_t length, std::size_t offset) {
        if (length <= 10 && offset <= 1024) return 2;
        if (length <= 67 && offset <= 16384) return 3;
        return 4;
    }

    // Sends pending literals in runs of four up to 112, keeping the last 0-3.
    void flushLiteralRuns(std::size_t upTo) {
        while (upTo - m_literalStart >= 4) {
            std::size_t run = std::min<std::size_t>((upTo - m_literalStart) & ~std::size_t(3), 112);
            m_out.push_back(static_cast<std::uint8_t>(0xE0 | ((run - 4) >> 2)));
            appendLiterals(run);
        }
    }

    void appendLiterals(std::size_t count) {
        m_out.insert(m_out.end(), m_data.begin() + static_cast<std::ptrdiff_t>(m_literalStart),
                     m_data.begin() + static_cast<std::ptrdiff_t>(m_literalStart + count));
        m_literalStart += count;
    }

    void emitMatch(std::size_t pos, const Match& m) {
        flushLiteralRuns(pos);
        const std::size_t lit = pos - m_literalStart;  // 0 to 3
        const std::size_t o = m.offset - 1;
        const std::size_t len = m.length;
        if (len <= 10 && m.offset <= 1024) {
            m_out.push_back(static_cast<std::uint8_t>(((o >> 3) & 0x60) | ((len - 3) << 2) | lit));
            m_out.push_back(static_cast<std::uint8_t>(o & 0xFF));
        } else if (len <= 67 && m.offset <= 16384) {
            m_out.push_back(static_cast<std::uint8_t>(0x80 | (len - 4)));
            m_out.push_back(static_cast<std::uint8_t>((lit << 6) | ((o >> 8) & 0x3F)));
            m_out.push_back(static_cast<std::uint8_t>(o & 0xFF));
        } else {
            const std::size_t l = len - 5;
            m_out.push_back(static_cast<std::uint8_t>(0xC0 | ((o >> 12) & 0x10) | ((l >> 6) & 0x0C) | lit));
            m_out.push_back(static_cast<std::uint8_t>((o >> 8) & 0xFF));
            m_out.push_back(static_cast<std::uint8_t>(o & 0xFF));
            m_out.push_back(static_cast<std::uint8_t>(l & 0xFF));
        }
        appendLiterals(lit);
        m_literalStart = pos + len;
    }

    void emitEnd(std::size_t end) {
        const std::size_t lit = end - m_literalStart;
        m_out.push_back(static_cast<std::uint8_t>(0xFC | lit));
        appendLiterals(lit);
    }

    std::span<const std::uint8_t> m_data;
    PackOptions m_options;
    std::vector<std::uint32_t> m_head;
    std::vector<std::uint32_t> m_prev;
    std::vector<std::uint8_t> m_out;
    std::size_t m_literalStart = 0;
    std::size_t m_inserted = 0;
};

}  // namespace

std::vector<std::uint8_t> pack(std::span<const std::uint8_t> data, const PackOptions& options) {
    return Packer(data, options).run();
}

}  // namespace kelvra::lz
