// tree_hash: h = F(first) * 256, then h += (h >> 4) * F(c) + k for each
// following byte, k counting from 0; all in wrapping 32-bit arithmetic.
#include "ventrix/file/tree_hash.h"

namespace kelvra::ventrix::file {
namespace {

std::uint32_t foldCase(char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    return (byte >= 'a' && byte <= 'z') ? byte - ('a' - 'A') : byte;
}

}  // namespace

std::uint32_t tree_hash(std::string_view name) {
    if (name.empty() || name[0] == '\0') return 0;
    std::uint32_t h = foldCase(name[0]) * 256u;
    std::uint32_t k = 0;
    for (std::size_t i = 1; i < name.size() && name[i] != '\0'; ++i, ++k)
        h = h + (h >> 4) * foldCase(name[i]) + k;
    return h;
}

}  // namespace kelvra::ventrix::file
