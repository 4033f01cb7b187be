// Windows as transcript lines and answers.
#include "ventrix/frontend/windows/headless_windows.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

#include "ventrix/frontend/windows/dialog_session.h"
#include "ventrix/frontend/windows/media_session.h"

namespace kelvra::ventrix::frontend::windows {
namespace {

// The view of a window nobody sees: the session's state is all there is.
class HeadlessDialogView final : public DialogView {
public:
    // Closing does nothing here, so an ended session is seen only through ended(), which
    // clickThrough checks on each pass.
    void close() override {}
    void rebuild() override {}
    void showWindow(ShowCommand) override {}
    void textChanged(const TextRecord&) override {}
};

}  // namespace

std::int32_t answerNumber(std::string_view answer) {
    std::size_t start = 0;
    while (start < answer.size() && std::isspace(static_cast<unsigned char>(answer[start])) != 0) ++start;
    answer.remove_prefix(start);
    // White space and a single '+' are skipped here because from_chars accepts neither; text after
    // the digits is ignored.
    if (!answer.empty() && answer.front() == '+') answer.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), number);
    (void)end;
    // Out-of-range values saturate: 99999999999 gives INT32_MAX and -99999999999 gives INT32_MIN;
    // an answer with no digits, such as abc, gives 0.
    if (error == std::errc::result_out_of_range)
        return answer.front() == '-' ? std::numeric_limits<std::int32_t>::min()
                                     : std::numeric_limits<std::int32_t>::max();
    if (error != std::errc()) return 0;
    if (number > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (number < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(number);
}

std::int32_t HeadlessWindows::answerOr(std::int32_t fallback) {
    // Each call uses up one answer of the run; when none are left the fallback is returned.
    const std::optional<std::string> answer = m_run.takeAnswer();
    return answer ? answerNumber(*answer) : fallback;
}

std::int32_t HeadlessWindows::runDialog(DialogSession& session) {
    HeadlessDialogView view;
    // The view lives on this stack frame, so it is detached below before returning. A failed
    // create takes no answer and reports the artwork result.
    session.attach(&view);
    if (session.create()) {
        if (session.stayOpen() == 0)
            session.end(answerOr(kClosedResult));
        else
            clickThrough(session);
    }
    session.attach(nullptr);
    m_run.printLine("[dialog] " + std::string(fieldText(session.dialog().caption)) + " -> " +
                         std::to_string(session.value()));
    return session.value();
}

void HeadlessWindows::clickThrough(DialogSession& session) {
    while (!session.ended()) {
        const std::optional<std::string> answer = m_run.takeAnswer();
        if (!answer) {
            session.systemClose();
            return;
        }
        const std::int32_t id = answerNumber(*answer);
        // An answer that names no listed button, or a number below kFirstControlId, ends the
        // window with that number; running out of answers closes it as the system close would. An
        // action that ends the dialog also stops the loop.
        if (session.buttonWithId(id) == nullptr || id < kFirstControlId) {
            session.end(id);
            return;
        }
        m_run.printLine("[click] " + std::to_string(id));
        session.command(id);
    }
}

// Each movie in the order the window would show it; one that cannot be
// opened ends the window with ERROR there, using no answer.
std::int32_t HeadlessWindows::runMovie(MovieSession& session) {
    const std::vector<std::string> names =
        session.isPlayList() ? session.playList() : std::vector<std::string>{session.name()};
    for (const std::string& name : names) {
        m_run.printLine("[movie] " + name);
        // The check runs after each name is printed, so the transcript shows the movie that
        // failed, and the failure takes no answer.
        if (m_movieCheck && !m_movieCheck(name)) return kMediaError;
    }
    return answerOr(kMediaFinished);
}

std::int32_t HeadlessWindows::runSlides(SlideSession& session) {
    m_run.printLine("[slides] " + session.caption());
    // When creation fails, the session's own value is mapped to the result and no answer is used.
    if (!session.create()) return mediaResult(session.value());
    return answerOr(kMediaFinished);
}

std::optional<std::string> HeadlessWindows::selectDirectory(std::string_view startPath,
                                                            std::optional<std::string_view>) {
    m_run.printLine("[select_dir] " + std::string(startPath));
    std::optional<std::string> answer = m_run.takeAnswer();
    // An empty answer counts as a cancel; the prompt is not shown in the transcript.
    if (!answer || answer->empty()) return std::nullopt;
    return answer;
}

void HeadlessWindows::playSound(std::span<const std::uint8_t>, std::string_view name, bool wait) {
    // The wave bytes are not played; only the name and the wait flag appear in the transcript.
    m_run.printLine("[sound] " + std::string(name) + (wait ? " wait" : ""));
}

}  // namespace kelvra::ventrix::frontend::windows
