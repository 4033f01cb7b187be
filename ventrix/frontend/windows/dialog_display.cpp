// `display`, `add_buttons` and `add_texts`.
#include "ventrix/frontend/windows/dialog_display.h"

#include "ventrix/frontend/windows/dialog_session.h"
#include "ventrix/frontend/windows/window_services.h"

namespace kelvra::ventrix::frontend::windows {
namespace {

// tail is kept between objects, so each walk goes on from the last append instead of restarting at
// head. Ids come from next_id: with next_id 5, two new objects get 5 and 6 and next_id becomes 7.
template <typename Record>
void appendToList(DialogRecord& dialog, Value& head, std::span<Record* const> objects) {
    if (dialog.is_open != 0) return;
    Value* tail = &head;
    for (Record* object : objects) {
        // A non-null owner means the object is already linked somewhere, in this dialog or
        // another, so it is skipped without touching its id.
        if (object == nullptr || object->owner != nullptr) continue;
        while (*tail != 0) tail = &reinterpret_cast<Record*>(*tail)->next;
        object->next = 0;
        object->owner = &dialog;
        object->id = dialog.next_id;
        dialog.next_id = script::fromNumber(fieldNumber(dialog.next_id) + 1);
        *tail = pointerValue(object);
    }
}

void runScript(Value script) { script::run(fieldScript(script)); }

const char* artworkMessage(ArtworkFailure failure) {
    return failure == ArtworkFailure::kBackdrop ? "You must specify backdrop artwork!"
                                                : "You must specify button artwork!";
}

}  // namespace

void addButtons(DialogRecord& dialog, std::span<ButtonRecord* const> buttons) {
    appendToList(dialog, dialog.buttons, buttons);
}

void addTexts(DialogRecord& dialog, std::span<TextRecord* const> texts) {
    appendToList(dialog, dialog.texts, texts);
}

std::int32_t displayDialog(DialogRecord& dialog, std::int32_t stayOpen, script::Machine* caller,
                           platform::Platform& platform, WindowBackend& backend) {
    // A second window on the same record would share its is_open, window
    // and bitmaps with the first.
    if (dialog.is_open != 0) return kDisplayError;

    // The startup script runs before the window exists, so whatever it sets on the record is what
    // the session's creation then reads.
    runScript(dialog.startup);
    std::int32_t value = 0;
    ArtworkFailure failure = ArtworkFailure::kNone;
    {
        DialogSession session(dialog, stayOpen, backend.metrics(), resourceLoader(platform));
        value = backend.runDialog(session);
        failure = session.artworkFailure();
    }
    // The result is stored before the failure check, so it is set on the record even when artwork
    // was missing.
    dialog.result = script::fromNumber(value);

    // Missing artwork skips the expired, action and shutdown scripts and stops the calling
    // machine; the message box appears only in debug mode.
    if (failure != ArtworkFailure::kNone) {
        if (platform.debugMode())
            platform.messageBox("Damn You", artworkMessage(failure), platform::kBoxIconError);
        if (caller != nullptr) script::stop(caller);
        return kDisplayError;
    }
    if (value == kExpiredResult) {
        runScript(dialog.expired);
    } else if (stayOpen == 0) {
        // With stayOpen 0 a click only ends the window with the button's id, so the matching
        // action runs now, after the window is gone; with stayOpen set, command() already ran
        // actions on each click.
        for (ButtonRecord* b = buttonAt(dialog.buttons); b != nullptr; b = buttonAt(b->next)) {
            if (fieldNumber(b->id) != value) continue;
            runScript(b->action);
            break;
        }
    }
    runScript(dialog.shutdown);
    return value;
}

}  // namespace kelvra::ventrix::frontend::windows
