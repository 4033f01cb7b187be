// The LZ unpacker. While both ends are far away a fast loop copies in fixed
// chunks with only the distance checked; near the ends every length and
// distance is checked against the input left and the output capacity before a
// byte moves. Bytes past the produced end (still inside the capacity) may
// serve as scratch for the wide copies.
#include <algorithm>
#include <cstring>

#include "common/lz/lz.h"
#include "common/lz/lz_commands.h"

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


// Room the fast loop keeps at both ends so that it can copy in fixed-size
// chunks without checking each command: the longest command with its
// literals and copy, plus one chunk of slack.
constexpr std::size_t kInputSlack = 4 + 112 + 16;
constexpr std::size_t kOutputSlack = 112 + 1028 + 32;

inline void copyWide(std::uint8_t* dst, const std::uint8_t* src, std::size_t len) {
    for (std::size_t i = 0; i < len; i += 16) std::memcpy(dst + i, src + i, 16);
}

// Copy for the fast loop, where the output has kOutputSlack bytes of room.
inline void copyBackFast(std::uint8_t* dst, std::size_t offset, std::size_t len) {
    const std::uint8_t* src = dst - offset;
    if (offset >= 16) {
        copyWide(dst, src, len);
    } else if (offset >= 8) {
        for (std::size_t i = 0; i < len; i += 8) std::memcpy(dst + i, src + i, 8);
    } else if (offset == 1) {
        std::memset(dst, src[0], len);
    } else {
        for (std::size_t i = 0; i < len; ++i) dst[i] = src[i];
    }
}

// Unpacks while both ends are far away; stops (leaving ip and op at a
// command boundary) when either comes near, or at the end command.
inline bool fastLoop(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                     std::size_t outCapacity, std::size_t& ipRef, std::size_t& opRef,
                     UnpackStatus& status) {
    std::size_t ip = ipRef, op = opRef;
    bool finished = false;
    status = UnpackStatus::Ok;
    while (inSize - ip >= kInputSlack && outCapacity - op >= kOutputSlack) {
        const unsigned c = in[ip];
        Command cmd;
        switch (formOf(c)) {
        case Form::ShortCopy: cmd = decodeForm<Form::ShortCopy>(c, in[ip + 1], 0, 0); break;
        case Form::MediumCopy: cmd = decodeForm<Form::MediumCopy>(c, in[ip + 1], in[ip + 2], 0); break;
        case Form::LongCopy: cmd = decodeForm<Form::LongCopy>(c, in[ip + 1], in[ip + 2], in[ip + 3]); break;
        case Form::LiteralRun:
            cmd = decodeForm<Form::LiteralRun>(c, 0, 0, 0);
            copyWide(out + op, in + ip + 1, cmd.literals);
            ip += cmd.advance;
            op += cmd.literals;
            continue;
        case Form::End:
            cmd = decodeForm<Form::End>(c, 0, 0, 0);
            std::memcpy(out + op, in + ip + 1, 4);
            ip += cmd.advance;
            op += cmd.literals;
            finished = true;
            break;
        }
        if (finished) break;
        // A copy command has at most 3 literals: one 4-byte move takes them.
        std::memcpy(out + op, in + ip + cmd.header, 4);
        ip += cmd.advance;
        op += cmd.literals;
        const std::size_t offset = cmd.offset, length = cmd.length;
        if (offset > op) {
            status = UnpackStatus::BadDistance;
            break;
        }
        copyBackFast(out + op, offset, length);
        op += length;
    }
    ipRef = ip;
    opRef = op;
    return finished || status != UnpackStatus::Ok;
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

    UnpackStatus fastStatus;
    if (fastLoop(in, inSize, out, outCapacity, ip, op, fastStatus)) return UnpackResult{fastStatus, op, ip};

    for (;;) {
        if (ip >= inSize) return fail(UnpackStatus::TruncatedInput);
        const auto cmd = readCommand(in + ip, inSize - ip);
        if (!cmd) return fail(UnpackStatus::TruncatedInput);
        const std::size_t literals = cmd->literals, offset = cmd->offset, length = cmd->length;
        ip += cmd->header;

        if (literals) {
            if (literals > inSize - ip) return fail(UnpackStatus::TruncatedInput);
            if (literals > outCapacity - op) return fail(UnpackStatus::OutputOverflow);
            copyLiterals(out + op, in + ip, literals, outCapacity - op, inSize - ip);
            ip += literals;
            op += literals;
        }
        if (cmd->last) return UnpackResult{UnpackStatus::Ok, op, ip};
        if (length) {
            if (offset > op) return fail(UnpackStatus::BadDistance);
            if (length > outCapacity - op) return fail(UnpackStatus::OutputOverflow);
            copyBack(out + op, offset, length, outCapacity - op);
            op += length;
        }
    }
}

}  // namespace kelvra::lz
