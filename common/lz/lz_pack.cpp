// The LZ packer: hash-chain match finding over the 128 KiB window the format
// reaches, one step of lazy matching, and for each match the shortest command
// form that can carry it. Literals gather into runs of four (the run command)
// with the last zero to three riding on the next copy or on the end command.
#include <algorithm>
#include <cstring>

#include "common/lz/lz.h"
#include "common/lz/lz_commands.h"

namespace kelvra::lz {

namespace {

// The farthest and longest copy the format carries (the long copy form).
constexpr std::size_t kWindow = kLongCopyReach.maxOffset;
constexpr std::size_t kMaxLength = kLongCopyReach.maxLength;
constexpr int kHashBits = 16;

struct Match {
    std::size_t length = 0;
    std::size_t offset = 0;
};

// The shortest copy worth a command at this distance: a command must be
// shorter than the literals it replaces.
std::size_t minLengthFor(std::size_t offset) {
    if (offset <= kShortCopyReach.maxOffset) return kShortCopyReach.minLength;
    if (offset <= kMediumCopyReach.maxOffset) return kMediumCopyReach.minLength;
    return kLongCopyReach.minLength;
}

std::size_t maxLengthFor(std::size_t offset) {
    return offset <= kWindow ? kMaxLength : 0;  // the long form reaches every distance in the window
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
        switch (copyFormFor(length, offset)) {
        case Form::ShortCopy: return kShortCopyReach.header;
        case Form::MediumCopy: return kMediumCopyReach.header;
        default: return kLongCopyReach.header;
        }
    }

    // Sends pending literals in runs of four up to the longest run, keeping
    // the last 0-3 for the next copy or the end command.
    void flushLiteralRuns(std::size_t upTo) {
        while (upTo - m_literalStart > kMaxCopyLiterals) {
            std::size_t run = std::min<std::size_t>((upTo - m_literalStart) & ~std::size_t(3), kMaxRunLiterals);
            m_out.push_back(encodeLiteralRun(run));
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
        std::uint8_t command[4];
        const std::size_t size = encodeCopy(command, lit, m.offset, m.length);
        m_out.insert(m_out.end(), command, command + size);
        appendLiterals(lit);
        m_literalStart = pos + m.length;
    }

    void emitEnd(std::size_t end) {
        const std::size_t lit = end - m_literalStart;
        m_out.push_back(encodeEnd(lit));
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
