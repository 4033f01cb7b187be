// The LZ unpacker: one command at a time, every length and distance checked
// against the input left and the output capacity before a byte moves. Copies
// go in wide chunks when the distance allows it; bytes past the produced end
// (still inside the capacity) may serve as scratch for those chunks.
#include <algorithm>
#include <cstring>

#include "common/lz/lz.h"

namespace kelvra::lz {

namespace {

// Copies len bytes from dst - offset to dst, byte by byte in effect, so an
// overlapping copy repeats its pattern. `room` is the capacity left at dst.
inline void copyBack(std::uint8_t* dst, std::size_t offset, std::size_t len, std::size_t room) {
    const std::uint8_t* src = dst - offset;
    if (offset >= 16 && room >= len + 16) {
        for (std::size_t i = 0; i < len; i += 16) std::memcpy(dst + i, src + i, 16);
    } else if (offset >= 8 && room >= len + 8) {
        for (std::size_t i = 0; i < len; i += 8) std::memcpy(dst + i, src + i, 8);
    } else if (offset == 1) {
        std::memset(dst, src[0], len);
    } else if (offset >= len) {
        std::memcpy(dst, src, len);
    } else {
        for (std::size_t i = 0; i < len; ++i) dst[i] = src[i];
    }
}

inline void copyLiterals(std::uint8_t* dst, const std::uint8_t* src, std::size_t len,
                         std::size_t room, std::size_t inputLeft) {
    if (len <= 16 && room >= 16 && inputLeft >= 16) {
        std::memcpy(dst, src, 16);
    } else {
        std::memcpy(dst, src, len);
    }
}

}  // namespace

const char* describe(UnpackStatus status) {
    switch (status) {
    case UnpackStatus::Ok: return "ok";
    case UnpackStatus::TruncatedInput: return "the packed stream ends before its end command";
    case UnpackStatus::OutputOverflow: return "the packed stream unpacks to more than its output can hold";
    case UnpackStatus::BadDistance: return "a copy in the packed stream reaches back before the start of its output";
    }
    return "unknown";
}

UnpackResult unpack(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                    std::size_t outCapacity) {
    std::size_t ip = 0;
    std::size_t op = 0;
    auto fail = [&](UnpackStatus s) { return UnpackResult{s, op, ip}; };

    for (;;) {
        if (ip >= inSize) return fail(UnpackStatus::TruncatedInput);
        const unsigned c = in[ip];
        std::size_t literals, offset = 0, length = 0, header;
        if (c < 0x80) {
            if (inSize - ip < 2) return fail(UnpackStatus::TruncatedInput);
            const unsigned b1 = in[ip + 1];
            literals = c & 3;
            offset = ((c & 0x60u) << 3) + b1 + 1;
            length = ((c >> 2) & 7) + 3;
            header = 2;
        } else if (c < 0xC0) {
            if (inSize - ip < 3) return fail(UnpackStatus::TruncatedInput);
            const unsigned b1 = in[ip + 1], b2 = in[ip + 2];
            literals = b1 >> 6;
            offset = ((b1 & 0x3Fu) << 8) + b2 + 1;
            length = (c & 0x3F) + 4;
            header = 3;
        } else if (c < 0xE0) {
            if (inSize - ip < 4) return fail(UnpackStatus::TruncatedInput);
            const unsigned b1 = in[ip + 1], b2 = in[ip + 2], b3 = in[ip + 3];
            literals = c & 3;
            offset = ((c & 0x10u) << 12) + (b1 << 8) + b2 + 1;
            length = ((c & 0x0Cu) << 6) + b3 + 5;
            header = 4;
        } else if (c < 0xFC) {
            literals = ((c & 0x1Fu) << 2) + 4;
            header = 1;
        } else {
            literals = c & 3;
            header = 1;
        }
        ip += header;

        if (literals) {
            if (literals > inSize - ip) return fail(UnpackStatus::TruncatedInput);
            if (literals > outCapacity - op) return fail(UnpackStatus::OutputOverflow);
            copyLiterals(out + op, in + ip, literals, outCapacity - op, inSize - ip);
            ip += literals;
            op += literals;
        }
        if (c >= 0xFC) return UnpackResult{UnpackStatus::Ok, op, ip};
        if (length) {
            if (offset > op) return fail(UnpackStatus::BadDistance);
            if (length > outCapacity - op) return fail(UnpackStatus::OutputOverflow);
            copyBack(out + op, offset, length, outCapacity - op);
            op += length;
        }
    }
}

UnpackResult unpackToVector(std::span<const std::uint8_t> in, std::size_t maxSize,
                            std::vector<std::uint8_t>& out) {
    // The output grows by doubling so a small stream needs no large buffer.
    std::size_t capacity = std::min<std::size_t>(maxSize, std::max<std::size_t>(in.size() * 4, 4096));
    for (;;) {
        out.assign(capacity, 0);
        UnpackResult r = unpack(in.data(), in.size(), out.data(), out.size());
        if (r.status != UnpackStatus::OutputOverflow || capacity >= maxSize) {
            out.resize(r.produced);
            return r;
        }
        capacity = capacity > maxSize / 2 ? maxSize : capacity * 2;
    }
}

}  // namespace kelvra::lz
