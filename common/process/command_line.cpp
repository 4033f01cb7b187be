// Splitting a Windows command line into arguments as Windows does: the code behind command_line.h.
#include "common/process/command_line.h"

namespace kelvra::process {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

class ArgumentSplitter {
public:
    explicit ArgumentSplitter(std::string_view text) : m_text(text) {}

    std::vector<std::string> split() {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (isBlank(c) && m_quotes == 0) {
                endArgument();
                ++m_pos;
            } else if (c == '\\') {
                backslashes();
            } else if (c == '"') {
                quote();
            } else {
                m_current += c;
                m_started = true;
                ++m_pos;
            }
        }
        endArgument();
        return std::move(m_args);
    }

private:
    void endArgument() {
        if (m_started) m_args.push_back(std::move(m_current));
        m_current.clear();
        m_started = false;
    }

    // A run of backslashes: literal unless a quote follows.
    void backslashes() {
        std::size_t count = 0;
        while (m_pos < m_text.size() && m_text[m_pos] == '\\') ++count, ++m_pos;
        m_started = true;
        if (m_pos < m_text.size() && m_text[m_pos] == '"') {
            m_current.append(count / 2, '\\');
            if (count % 2 == 1) {
                m_current += '"';
                ++m_pos;
            } else {
                quote();
            }
        } else {
            m_current.append(count, '\\');
        }
    }

    // An acting quote and the quotes right after it. m_quotes counts them:
    // 1 is inside quotes, a third in a row is a literal quote and starts
    // the count again, two in a row close the group.
    void quote() {
        m_started = true;
        ++m_quotes;
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] == '"') {
            if (++m_quotes == 3) {
                m_current += '"';
                m_quotes = 0;
            }
            ++m_pos;
        }
        if (m_quotes == 2) m_quotes = 0;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_quotes = 0;
    bool m_started = false;
    std::string m_current;
    std::vector<std::string> m_args;
};

}  // namespace

std::vector<std::string> splitArguments(std::string_view text) { return ArgumentSplitter(text).split(); }

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t end;
    if (!line.empty() && line.front() == '"') {
        end = line.find('"', 1);
        args.emplace_back(line.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
        end = end == std::string_view::npos ? line.size() : end + 1;
    } else {
        end = 0;
        while (end < line.size() && !isBlank(line[end])) ++end;
        args.emplace_back(line.substr(0, end));
    }
    for (auto& arg : splitArguments(line.substr(end))) args.push_back(std::move(arg));
    return args;
}

}  // namespace kelvra::process
