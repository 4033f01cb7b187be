// A run that no person drives: the `--answer` texts that stand in for the
// user's input, in command-line order, and the transcript where every
// window and box prints its lines. Headless runs always have one; a windowed
// run has one when it was given answers or a snapshot folder.
#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra::ventrix::frontend::platform {

class ScriptedRun {
public:
    ScriptedRun(std::ostream& out, const std::vector<std::string>& answers)
        : m_out(out), m_answers(answers.begin(), answers.end()) {}

    // The next answer, or nothing when all are used.
    std::optional<std::string> takeAnswer() {
        if (m_answers.empty()) return std::nullopt;
        std::string answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }
    bool answersLeft() const { return !m_answers.empty(); }
    void addAnswer(std::string answer) { m_answers.push_back(std::move(answer)); }

    std::ostream& transcript() { return m_out; }
    // One transcript line; the newline is added here.
    void printLine(std::string_view line) { m_out << line << '\n' << std::flush; }
    // "[box] <caption>", then the text as is, then a newline unless the
    // text ends with one.
    void printBox(std::string_view caption, std::string_view text) {
        m_out << "[box] " << caption << '\n' << text;
        if (text.empty() || text.back() != '\n') m_out << '\n';
        m_out.flush();
    }

private:
    std::ostream& m_out;
    std::deque<std::string> m_answers;
};

}  // namespace kelvra::ventrix::frontend::platform
