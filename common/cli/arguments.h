// Command-line reading for the tools: options with values (once, or as often
// as the tool allows), switches and positional words, numbers in decimal or
// 0x hexadecimal. Messages name the option and the bad word.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/base/result.h"

namespace kelvra::cli {

class Arguments {
public:
    // Splits args by the options a tool knows: `valued` take the next word,
    // `switches` take none, `repeatable` take the next word and may be given
    // again; anything else starting with "--" is refused. Options are named
    // in full, "-o" included.
    static kelvra::Result<Arguments> parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
                                           const std::set<std::string>& switches,
                                           const std::set<std::string>& repeatable = {});

    bool has(const std::string& name) const {
        return m_values.count(name) || m_switches.count(name) || m_repeated.count(name);
    }
    const std::vector<std::string>& positional() const { return m_positional; }

    kelvra::Result<std::string> text(const std::string& name) const;
    // The option as an unsigned 32-bit number, or `fallback` when absent.
    kelvra::Result<std::uint32_t> number(const std::string& name, std::uint32_t fallback) const;
    kelvra::Result<std::uint32_t> requiredNumber(const std::string& name) const;
    // A comma-separated list of exactly `count` numbers.
    kelvra::Result<std::vector<std::uint32_t>> numberList(const std::string& name, std::size_t count) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> all(const std::string& name) const;

private:
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_switches;
    std::map<std::string, std::vector<std::string>> m_repeated;
    std::vector<std::string> m_positional;
};

// An unsigned 32-bit number in decimal or 0x hexadecimal.
kelvra::Result<std::uint32_t> parseNumber(const std::string& text);

}  // namespace kelvra::cli
