// Natives of the window types: unpack the call record, run the logic on the
// installed platform and backend, pack the result.
#include "ventrix/frontend/windows/window_natives.h"

#include <deque>
#include <string>
#include <vector>

#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/records.h"
#include "ventrix/frontend/windows/dialog_display.h"
#include "ventrix/frontend/windows/dialog_session.h"
#include "ventrix/frontend/windows/directory_choice.h"
#include "ventrix/frontend/windows/media_session.h"
#include "ventrix/frontend/windows/sound_channel.h"
#include "ventrix/frontend/windows/window_services.h"

namespace kelvra::ventrix::frontend::windows::natives {
namespace {

using script::CallRecord;
using script::fromNumber;

// Collects arguments 1 onward as object records. Element 0 is the method's instance, so it is
// skipped.
template <typename Record>
std::vector<Record*> objectArguments(const CallRecord* record) {
    std::vector<Record*> objects;
    for (int i = 1; i < record->arg_count; ++i) objects.push_back(&platform::objectArgument<Record>(record, i));
    return objects;
}

// Play lists keep names for as long as the program runs; a copy cannot
// change or go away with the string object that supplied it.
const char* keptText(const char* text) {
    // A deque keeps each string where it was made as more are added, so every pointer handed out
    // stays valid. A null text is kept as an empty string, and each call stores a new copy, even
    // for a name given before.
    static std::deque<std::string> kept;
    return kept.emplace_back(text != nullptr ? text : "").c_str();
}

// Every argument after the instance goes through keptText, in call order.
std::vector<const char*> keptTextArguments(const CallRecord* record) {
    std::vector<const char*> names;
    for (int i = 1; i < record->arg_count; ++i) names.push_back(keptText(platform::textArgument(record, i)));
    return names;
}

// Runs act only when the dialog has an open session. The script gets 0 when there is none and 1
// after the action has run.
Value withOpenSession(const CallRecord* record, void (*act)(DialogSession&, const CallRecord*)) {
    DialogSession* session = openSession(platform::instanceOf<DialogRecord>(record));
    if (session == nullptr) return fromNumber(0);
    act(*session, record);
    return fromNumber(1);
}

// Gives the same 0-or-1 answer as withOpenSession, for the four show commands.
Value showCommand(const CallRecord* record, ShowCommand command) {
    DialogSession* session = openSession(platform::instanceOf<DialogRecord>(record));
    if (session == nullptr) return fromNumber(0);
    session->showWindow(command);
    return fromNumber(1);
}

// The backend's result code becomes the script's value unchanged.
Value playMovie(MovieSession& session) { return fromNumber(windowBackend().runMovie(session)); }

}  // namespace

Value addButtons(CallRecord* record) {
    // The buttons follow the instance in the call record. The native returns 0 whatever addButtons
    // does with them.
    const std::vector<ButtonRecord*> buttons = objectArguments<ButtonRecord>(record);
    windows::addButtons(platform::instanceOf<DialogRecord>(record), buttons);
    return 0;
}

Value addTexts(CallRecord* record) {
    const std::vector<TextRecord*> texts = objectArguments<TextRecord>(record);
    windows::addTexts(platform::instanceOf<DialogRecord>(record), texts);
    return 0;
}

Value display(CallRecord* record) {
    // Without a second argument the dialog is shown with stayOpen 0.
    const std::int32_t stayOpen = record->arg_count > 1 ? platform::numberArgument(record, 1) : 0;
    return fromNumber(displayDialog(platform::instanceOf<DialogRecord>(record), stayOpen, record->machine,
                                    windowPlatform(), windowBackend()));
}

Value refresh(CallRecord* record) {
    return withOpenSession(record, [](DialogSession& session, const CallRecord*) { session.refresh(); });
}

Value end(CallRecord* record) {
    return withOpenSession(record, [](DialogSession& session, const CallRecord* r) {
        // The end value defaults to 0 when the call gives none.
        session.end(r->arg_count > 1 ? platform::numberArgument(r, 1) : 0);
    });
}

Value minimize(CallRecord* record) { return showCommand(record, ShowCommand::kMinimize); }
Value restore(CallRecord* record) { return showCommand(record, ShowCommand::kRestore); }
Value show(CallRecord* record) { return showCommand(record, ShowCommand::kShow); }
Value hide(CallRecord* record) { return showCommand(record, ShowCommand::kHide); }

Value setText(CallRecord* record) {
    TextRecord& text = platform::instanceOf<TextRecord>(record);
    // The text is stored even when no window shows it. A call without an argument stores the empty
    // text value.
    text.text = record->arg_count > 1 ? record->arg_values[1] : emptyTextValue();
    // The dialog is told only when the text has a control and an owner, and the owner's session is
    // open.
    if (text.control != 0 && text.owner != nullptr)
        if (DialogSession* session = openSession(*text.owner)) session->textChanged(text);
    return 0;
}

Value play(CallRecord* record) {
    MoviePlayerRecord& player = platform::instanceOf<MoviePlayerRecord>(record);
    // A name argument plays that movie directly. Otherwise the next movie is taken from the
    // player's list.
    if (record->arg_count > 1) {
        MovieSession session(player, platform::textArgument(record, 1));
        return playMovie(session);
    }
    const std::optional<std::string> next = takeNextMovie(player);
    // When no next movie is found, the script gets kMediaError and no window opens.
    if (!next) return fromNumber(kMediaError);
    MovieSession session(player, *next);
    return playMovie(session);
}

// A play list without entries has nothing to show: ERROR, as play() gives.
Value playAll(CallRecord* record) {
    MoviePlayerRecord& player = platform::instanceOf<MoviePlayerRecord>(record);
    if (fieldNumber(player.movie_count) <= 0) return fromNumber(kMediaError);
    MovieSession session(player);
    return playMovie(session);
}

Value addMovies(CallRecord* record) {
    windows::addMovies(platform::instanceOf<MoviePlayerRecord>(record), keptTextArguments(record));
    return 0;
}

Value showSlides(CallRecord* record) {
    // Slides load their images through the platform's resource loader, as the sound channel does.
    SlideSession session(platform::instanceOf<SlideshowRecord>(record), resourceLoader(windowPlatform()));
    return fromNumber(windowBackend().runSlides(session));
}

Value addImages(CallRecord* record) {
    windows::addImages(platform::instanceOf<SlideshowRecord>(record), keptTextArguments(record));
    return 0;
}

Value sound(CallRecord* record) {
    // Only a nonzero second argument asks to wait. Because sound is a routine, not a method, its
    // name is element 0.
    const bool wait = record->arg_count > 1 && platform::numberArgument(record, 1) != 0;
    // The channel's false result after a failed read is not passed on: this native returns 0 in
    // every case.
    programSoundChannel().play(fieldText(record->arg_values[0]), wait, windowBackend(),
                               resourceLoader(windowPlatform()));
    return 0;
}

Value selectDir(CallRecord* record) {
    // Element 0 is the string object that receives the chosen path. Element 1 is the prompt text.
    platform::StringRecord& target = platform::objectArgument<platform::StringRecord>(record, 0);
    return fromNumber(selectDirectory(target, platform::textArgument(record, 1), windowBackend()));
}

}  // namespace kelvra::ventrix::frontend::windows::natives
