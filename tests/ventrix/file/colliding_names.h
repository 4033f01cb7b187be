// Real member names that share a tree_hash, found by brute force over short
// lower-case names. The archive reader's and the archive builder's tests use
// them to exercise the collision list.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>

#include "ventrix/file/tree_hash.h"

namespace kelvra::ventrix::file::test {

// Two different names (not just case variants) with equal hashes; each ends
// in `suffix`, which the search appends before hashing.
inline std::pair<std::string, std::string> findCollidingNames(const std::string& suffix = "") {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::unordered_map<std::uint32_t, std::string> seen;
    for (std::uint64_t n = 0;; ++n) {
        std::string name = "r";
        for (std::uint64_t v = n, i = 0; i < 5; ++i, v /= 36) name += kAlphabet[v % 36];
        name += suffix;
        const auto [it, fresh] = seen.emplace(ventrix::file::tree_hash(name), name);
        if (!fresh) return {it->second, name};
    }
}

}  // namespace kelvra::ventrix::file::test
