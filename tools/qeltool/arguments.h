// Command-line reading shared by qeltool's subcommands: options with values,
// switches and positional words, numbers in decimal or 0x hexadecimal.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/base/result.h"

namespace qeltool {

class Arguments {
public:
    // Splits args by the options a subcommand knows: `valued` take the next
    // word, `switches` take none; anything else starting with "--" is refused.
    static kelvra::Result<Arguments> parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
                                           const std::set<std::string>& switches);

    bool has(const std::string& name) const { return m_values.count(name) || m_switches.count(name); }
    const std::vector<std::string>& positional() const { return m_positional; }

    kelvra::Result<std::string> text(const std::string& name) const;
    // The option as an unsigned 32-bit number, or `fallback` when absent.
    kelvra::Result<std::uint32_t> number(const std::string& name, std::uint32_t fallback) const;
    kelvra::Result<std::uint32_t> requiredNumber(const std::string& name) const;
    // A comma-separated list of exactly `count` numbers.
    kelvra::Result<std::vector<std::uint32_t>> numberList(const std::string& name, std::size_t count) const;

private:
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_switches;
    std::vector<std::string> m_positional;
};

kelvra::Result<std::uint32_t> parseNumber(const std::string& text);

}  // namespace qeltool
