// Chunk walking for the RIFF readers (see riff_chunks.h).
#include "qellib/riff_chunks.h"

#include "common/base/byte_reader.h"

namespace kelvra::qellib::riff {

// Takes the bytes low byte first, the same order fourcc packs them. Any byte outside printable
// ASCII 0x20..0x7E becomes '?', so the result always has four characters.
std::string fourccText(std::uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

// Walks the headers from begin to end. Each header is 8 bytes: the id, then the size, both
// little-endian. It stops with an error at the first header that is cut short or whose data runs
// past end, so every chunk it returns lies wholly inside the region. Lists are recorded but not
// entered.
kelvra::Result<std::vector<Chunk>> listChunks(std::span<const std::uint8_t> file, std::size_t begin,
                                             std::size_t end, const std::string& where) {
    std::vector<Chunk> chunks;
    std::size_t pos = begin;
    while (pos < end) {
        // This check comes before the two loads so they never read past end. It is written as end
        // - pos, which cannot underflow because pos < end here.
        if (end - pos < 8)
            return kelvra::makeError("chunk header at offset " + std::to_string(pos) + " is cut short in " + where);
        Chunk chunk;
        chunk.id = kelvra::loadUint32LE(file.data() + pos);
        chunk.size = kelvra::loadUint32LE(file.data() + pos + 4);
        chunk.data = pos + 8;
        // The size is compared with the room left rather than by adding it to data, so a size near
        // 4 GiB cannot wrap the sum.
        if (chunk.size > end - chunk.data)
            return kelvra::makeError("chunk '" + fourccText(chunk.id) + "' at offset " + std::to_string(pos) +
                                     " has size " + std::to_string(chunk.size) + ", which passes the end of " +
                                     where);
        // RIFF and LIST data start with a four-byte type code. It is kept so findOnly can pick a
        // list by its type.
        if (chunk.id == fourcc("LIST") || chunk.id == fourcc("RIFF")) {
            if (chunk.size < 4)
                return kelvra::makeError("list at offset " + std::to_string(pos) + " in " + where +
                                         " is too small for its type");
            chunk.listType = kelvra::loadUint32LE(file.data() + chunk.data);
        }
        chunks.push_back(chunk);
        // Chunks are padded to even length: a 5-byte chunk whose data starts at 20 puts the next
        // header at 26. If that pad byte lies past end (end 25), pos passes end and the loop
        // simply stops.
        pos = chunk.data + chunk.size + (chunk.size & 1);
    }
    return chunks;
}

// Scans every chunk instead of stopping at the first match, so a second match is reported as an
// error. With listType 0 only the id is compared; otherwise the list type must match too.
kelvra::Result<Chunk> findOnly(const std::vector<Chunk>& chunks, std::uint32_t id, std::uint32_t listType,
                               const std::string& where) {
    const Chunk* found = nullptr;
    for (const auto& chunk : chunks) {
        if (chunk.id != id || (listType && chunk.listType != listType)) continue;
        const std::string name = listType ? "list '" + fourccText(listType) + "'" : "chunk '" + fourccText(id) + "'";
        if (found) return kelvra::makeError(where + " holds more than one " + name);
        found = &chunk;
    }
    if (!found) {
        const std::string name = listType ? "list '" + fourccText(listType) + "'" : "chunk '" + fourccText(id) + "'";
        return kelvra::makeError(where + " has no " + name);
    }
    return *found;
}

}  // namespace kelvra::qellib::riff
