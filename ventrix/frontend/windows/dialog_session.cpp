// The dialog window's logic: creation, input, refresh and destruction.
#include "ventrix/frontend/windows/dialog_session.h"

#include <cstdlib>

#include "ventrix/script/machine.h"

namespace kelvra::ventrix::frontend::windows {

Size bitmapSize(const frontend::BitmapImage& image) {
    frontend::BitmapInfo info;
    if (image.empty() || !frontend::readBitmapInfo(image, info)) return {};
    // Widened to 64 bits before llabs so a height of INT32_MIN cannot overflow; its magnitude
    // 2147483648 is then clamped to INT32_MAX. A negative width gives 0.
    const std::int64_t height = std::llabs(static_cast<std::int64_t>(info.height));
    return {info.width < 0 ? 0 : info.width,
            height > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(height)};
}

std::string_view tooltipText(const TextRecord* text) {
    return text != nullptr ? std::string_view(fieldText(text->text)) : std::string_view("Unknown tool");
}

DialogSession* openSession(const DialogRecord& dialog) {
    // window holds a session pointer only while is_open is set: create() stores both and the
    // destructor clears both.
    return dialog.is_open != 0 ? reinterpret_cast<DialogSession*>(dialog.window) : nullptr;
}

DialogSession::DialogSession(DialogRecord& dialog, std::int32_t stayOpen, const WindowMetrics& metrics,
                             frontend::ResourceLoader loader)
    : m_dialog(dialog), m_stayOpen(stayOpen), m_metrics(metrics), m_loader(std::move(loader)) {}

// Releases the artwork and clears each text's handles, then closes the record only if it still
// names this session, so a session whose create() never ran leaves a record held by another
// session alone.
DialogSession::~DialogSession() {
    releaseArtwork();
    for (TextRecord* text : texts()) {
        text->control = 0;
        text->font = 0;
        text->tooltip = 0;
    }
    if (openSession(m_dialog) == this) {
        m_dialog.is_open = 0;
        m_dialog.window = 0;
    }
}

std::vector<TextRecord*> DialogSession::texts() const {
    std::vector<TextRecord*> list;
    for (TextRecord* t = textAt(m_dialog.texts); t != nullptr; t = textAt(t->next)) list.push_back(t);
    return list;
}

ButtonRecord* DialogSession::buttonWithId(std::int32_t id) const {
    for (ButtonRecord* b = buttonAt(m_dialog.buttons); b != nullptr; b = buttonAt(b->next))
        if (fieldNumber(b->id) == id) return b;
    return nullptr;
}

ButtonRecord* DialogSession::firstButton() const { return buttonAt(m_dialog.buttons); }

bool DialogSession::create() {
    // The record is marked open before the artwork check, so openSession finds this session even
    // when checkArtwork ends it at once; texts get their control only after the check passes.
    m_dialog.window = pointerValue(this);
    m_dialog.is_open = 1;
    loadArtwork();
    if (!checkArtwork()) return false;
    for (TextRecord* text : texts()) text->control = pointerValue(this);
    arrange();
    restartCountdown();
    return true;
}

void DialogSession::loadArtwork() {
    frontend::bitmap_load(fieldText(m_dialog.backdrop), m_dialog.backdrop_bitmap, m_loader);
    // Without a backdrop neither logo nor buttons are loaded, since both are remapped to the
    // backdrop's palette; checkArtwork then reports the backdrop first.
    if (m_dialog.backdrop_bitmap.empty()) return;
    const frontend::PaletteHandle& palette = m_dialog.backdrop_bitmap.palette;
    const std::string_view logo = fieldText(m_dialog.logo);
    // An empty logo name means no logo. A logo that fails to load stays empty, which arrange
    // treats as having no logo rather than as a failure.
    if (!logo.empty() && frontend::bitmap_load(logo, m_dialog.logo_bitmap, m_loader) != 0)
        frontend::bitmap_remap(m_dialog.logo_bitmap, palette);
    for (ButtonRecord* b = firstButton(); b != nullptr; b = buttonAt(b->next)) {
        // Buttons are loaded whatever their art name; one that fails leaves an empty bitmap, which
        // checkArtwork turns into the button failure.
        if (frontend::bitmap_load(fieldText(b->art), b->bitmap, m_loader) != 0)
            frontend::bitmap_remap(b->bitmap, palette);
    }
}

void DialogSession::releaseArtwork() {
    for (ButtonRecord* b = firstButton(); b != nullptr; b = buttonAt(b->next)) frontend::bitmap_release(b->bitmap);
    frontend::bitmap_release(m_dialog.logo_bitmap);
    frontend::bitmap_release(m_dialog.backdrop_bitmap);
}

// The backdrop is checked before the buttons, as their controls are made.
bool DialogSession::checkArtwork() {
    if (m_dialog.backdrop_bitmap.empty()) {
        m_failure = ArtworkFailure::kBackdrop;
        end(kBackdropFailedResult);
        return false;
    }
    for (ButtonRecord* b = firstButton(); b != nullptr; b = buttonAt(b->next)) {
        if (b->bitmap.empty()) {
            m_failure = ArtworkFailure::kButton;
            end(kButtonArtFailedResult);
            return false;
        }
    }
    return true;
}

void DialogSession::arrange() {
    // Example: a client of 400x300, frames of 3x3 and a caption of 20 give an outer size of
    // 406x326, with the client origin 3 to the right of the window origin and 23 below it.
    m_client = controlSize(bitmapSize(m_dialog.backdrop_bitmap), m_metrics.edge);
    // Centred on the outer size: the client sits inside the frame and caption.
    const std::int32_t caption = hasTitleBar() ? m_metrics.captionHeight : 0;
    const Size outer{m_client.w + 2 * m_metrics.dialogFrame.w,
                     m_client.h + 2 * m_metrics.dialogFrame.h + caption};
    m_origin = centredWindowOrigin(m_metrics.fullScreen, outer);
    m_clientOrigin = Point{m_origin.x + m_metrics.dialogFrame.w, m_origin.y + m_metrics.dialogFrame.h + caption};

    m_buttons.clear();
    std::vector<ButtonBox> boxes;
    // m_buttons and boxes are filled in the same list order, so placed[i] belongs to m_buttons[i];
    // hidden buttons still take a slot and pass their visibility on to the layout.
    for (ButtonRecord* b = firstButton(); b != nullptr; b = buttonAt(b->next)) {
        const Size size = controlSize(bitmapSize(b->bitmap), m_metrics.edge);
        m_buttons.push_back({b, size});
        boxes.push_back({size, b->visible != 0, {fieldNumber(b->x), fieldNumber(b->y)}});
    }
    const std::int32_t layout = fieldNumber(m_dialog.layout);
    const std::vector<std::optional<Point>> placed = layoutButtons(layout, m_client, boxes);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // A button the layout leaves unplaced keeps its script x and y; a placed one has its
        // position written back into the record.
        if (!placed[i]) continue;
        m_buttons[i].button->x = script::fromNumber(placed[i]->x);
        m_buttons[i].button->y = script::fromNumber(placed[i]->y);
    }

    // The logo rectangle is worked out again on each arrange and is absent while the logo bitmap
    // is empty.
    m_logo.reset();
    if (!m_dialog.logo_bitmap.empty()) {
        const Size logo = controlSize(bitmapSize(m_dialog.logo_bitmap), m_metrics.edge);
        m_logo = Rect{logoPosition(layout, m_client, logo), logo};
    }
}

void DialogSession::restartCountdown() {
    // A timeout of 0 means no timer. Otherwise the window ends when the count drops below 0, so a
    // timeout of 3 ends on the fourth tick.
    m_timerRunning = fieldNumber(m_dialog.timeout) != 0;
    m_countdown = fieldNumber(m_dialog.timeout);
}

void DialogSession::command(std::int32_t id, std::int32_t focusId) {
    if (m_ended) return;
    // The phantom default id is swapped for the focused control's id; an id below kFirstControlId,
    // such as a focusId of 0, is then dropped.
    if (id == kPhantomDefaultId) id = focusId;
    if (id < kFirstControlId) return;
    // With stayOpen 0 any control id ends the window with that id as its result; otherwise only a
    // listed button's action runs and the window stays open.
    if (m_stayOpen == 0) {
        end(id);
        return;
    }
    if (ButtonRecord* button = buttonWithId(id)) script::run(fieldScript(button->action));
}

void DialogSession::timerTick() {
    if (m_ended || !m_timerRunning) return;
    if (--m_countdown < 0) end(kExpiredResult);
}

// Movement restores the full count but does not change whether the timer runs, so with a timeout
// of 0 it has no effect.
void DialogSession::mouseMoved() { m_countdown = fieldNumber(m_dialog.timeout); }

void DialogSession::end(std::int32_t value) {
    m_value = value;
    m_ended = true;
    // Stopping the timer keeps a later tick from replacing the value with kExpiredResult.
    m_timerRunning = false;
    if (m_view != nullptr) m_view->close();
}

void DialogSession::refresh() {
    // Reloads and lays out from the record's current fields without calling checkArtwork again, so
    // artwork missing at this point does not end the window; the countdown restarts in full.
    releaseArtwork();
    loadArtwork();
    arrange();
    restartCountdown();
    if (m_view != nullptr) m_view->rebuild();
}

void DialogSession::showWindow(ShowCommand command) {
    if (m_view != nullptr) m_view->showWindow(command);
}

void DialogSession::textChanged(const TextRecord& text) {
    if (m_view != nullptr) m_view->textChanged(text);
}

}  // namespace kelvra::ventrix::frontend::windows
