// `select_dir`.
#include "ventrix/frontend/windows/directory_choice.h"

#include "ventrix/script/code_list.h"

namespace kelvra::ventrix::frontend::windows {

std::int32_t selectDirectory(platform::StringRecord& target, const char* prompt, WindowBackend& backend) {
    std::optional<std::string_view> shownPrompt;
    // The prompt is compared to the empty text by pointer, not by content, so only that exact
    // string keeps the window's own prompt.
    if (prompt != nullptr && prompt != script::emptyText()) shownPrompt = prompt;
    const std::optional<std::string> chosen = backend.selectDirectory(target.text(), shownPrompt);
    // A cancel, or a path of 260 characters or more, returns 0 and leaves target as it was.
    if (!chosen || chosen->size() >= kMaxChosenPath) return 0;
    target.assign(*chosen);
    return 1;
}

}  // namespace kelvra::ventrix::frontend::windows
