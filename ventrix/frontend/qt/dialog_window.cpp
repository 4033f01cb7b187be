// The dialog window's controls, painting and input.
#include "ventrix/frontend/qt/dialog_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "ventrix/frontend/qt/bitmap_image.h"
#include "ventrix/frontend/qt/dialog_font.h"

namespace kelvra::ventrix::frontend::qt {

using windows::ButtonRecord;
using windows::DialogSession;
using windows::TextRecord;
using windows::fieldNumber;
using windows::fieldText;

// The client area: the backdrop control filling it, and the logo control.
class DialogClient final : public QWidget {
public:
    // Keeps a reference to the session, so the session must outlive this widget; both images stay
    // empty until the first reload.
    DialogClient(QWidget* parent, DialogSession& session, QSize edge)
        : QWidget(parent), m_session(session), m_edge(edge) {}

    // Converts the session's current backdrop and logo bitmaps and sizes the widget to the
    // session's client size. The constructor and rebuild call it, so a changed bitmap only shows
    // after one of them.
    void reload() {
        m_backdrop = toImage(m_session.dialog().backdrop_bitmap);
        m_logo = toImage(m_session.dialog().logo_bitmap);
        const windows::Size client = m_session.clientSize();
        setFixedSize(client.w, client.h);
        update();
    }

protected:
    // The backdrop is painted over the whole client first and the logo over it. The logo is
    // painted only when the session reports a logo rectangle. Neither is ever drawn sunken or with
    // the focus mark.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintBitmapControl(painter, rect(), m_backdrop, m_edge, false, false);
        if (const std::optional<windows::Rect> logo = m_session.logoControl()) {
            const QRect control(logo->origin.x, logo->origin.y, logo->size.w, logo->size.h);
            paintBitmapControl(painter, control, m_logo, m_edge, false, false);
        }
    }

private:
    DialogSession& m_session;
    QSize m_edge;
    QImage m_backdrop;
    QImage m_logo;
};

namespace {

// An owner-drawn button: its art with raised or sunken edges and the focus mark.
class BitmapButton final : public QAbstractButton {
public:
    // Strong focus lets Tab and clicks focus the button, which the focus mark and focusedButtonId
    // rely on. Mouse tracking sends moves without a held button on to the window's event filter.
    BitmapButton(QWidget* parent, ButtonRecord& record, QSize edge)
        : QAbstractButton(parent), m_record(record), m_edge(edge) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }
    // The record is held by reference, so it must live as long as the button; the image is only
    // re-read here.
    void reload() { m_image = toImage(m_record.bitmap); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The window's focus child, active or not: an inactive dialog keeps its mark.
        paintBitmapControl(painter, rect(), m_image, m_edge, isDown(), window()->focusWidget() == this);
    }

private:
    ButtonRecord& m_record;
    QSize m_edge;
    QImage m_image;
};

// Any justify value other than right or center gives left alignment; every text is top-aligned.
Qt::Alignment textAlignment(std::int32_t justify) {
    if (justify == windows::kJustifyRight) return Qt::AlignRight | Qt::AlignTop;
    if (justify == windows::kJustifyCenter) return Qt::AlignHCenter | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

// A Windows colour value: red + 256 green + 65536 blue.
QColor windowsColour(std::int32_t value) {
    // Converting to unsigned first keeps the shifts free of sign bits, and bits above the low 24
    // are ignored. For example, 65280 (255 × 256) gives QColor(0, 255, 0).
    const auto v = static_cast<std::uint32_t>(value);
    return QColor(static_cast<int>(v & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>((v >> 16) & 0xff));
}

// The static controls' face colour behind a text that is not transparent.
const QColor kFaceColour(192, 192, 192);

}  // namespace

// The order matters: the client must exist before the buttons and texts, which are its children.
// applyControls needs the created buttons. The session is attached before the first reload, place
// and apply.
DialogWindow::DialogWindow(DialogSession& session, const windows::WindowMetrics& metrics)
    : m_session(session), m_metrics(metrics) {
    const QSize edge(metrics.edge.w, metrics.edge.h);
    setWindowFlags(session.hasTitleBar()
                       ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                       : Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setMouseTracking(true);
    // Parented to the dialog, so Qt deletes it along with the window.
    m_client = new DialogClient(this, session, edge);
    m_client->setMouseTracking(true);
    // Only children without their own font inherit this; each text label sets its own font.
    setFont(dialogFont());
    createButtons();
    createTexts();
    // Ticks are forwarded to the session once a second; restartTimer decides whether the timer
    // runs.
    m_timer.setInterval(1000);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_session.timerTick(); });
    // An application-wide filter lets mouse moves over any child reach eventFilter. The destructor
    // removes it.
    qApp->installEventFilter(this);
    m_session.attach(this);
    m_client->reload();
    placeWindow();
    applyControls();
    restartTimer();
}

// m_focusGiven limits the first focus and the shown callback to the first show. Later shows, such
// as a restore from minimized, skip them.
void DialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_focusGiven) return;
    m_focusGiven = true;
    // After the show has reached the children, so the focus can land.
    QTimer::singleShot(0, this, [this] {
        // The focus is given before the callback runs, so the callback sees the focused first
        // button.
        giveFirstFocus();
        if (m_shown) m_shown();
    });
}

// When the session has no first button, or that button has no control, no focus is set.
void DialogWindow::giveFirstFocus() {
    if (ButtonRecord* first = m_session.firstButton()) {
        if (QAbstractButton* b = button(static_cast<int>(fieldNumber(first->id)))) b->setFocus();
    }
}

// Detaching stops the session from calling back into a destroyed view.
DialogWindow::~DialogWindow() {
    qApp->removeEventFilter(this);
    m_session.attach(nullptr);
}

QWidget& DialogWindow::client() { return *m_client; }

QAbstractButton* DialogWindow::button(int id) const {
    const auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second;
}

// Two passes are made. The placed buttons come first, then every record in the dialog's button
// list whose id has no control yet. Each click sends the button's id to session.command. When ids
// repeat, the first control created keeps the id.
void DialogWindow::createButtons() {
    const QSize edge(m_metrics.edge.w, m_metrics.edge.h);
    for (const DialogSession::PlacedButton& placed : m_session.buttons()) {
        ButtonRecord& record = *placed.button;
        const int id = static_cast<int>(fieldNumber(record.id));
        auto* b = new BitmapButton(m_client, record, edge);
        QObject::connect(b, &QAbstractButton::clicked, this, [this, id] { m_session.command(id); });
        m_buttons[id] = b;
    }
    // Buttons that are hidden have no placed entry but still exist as controls.
    for (ButtonRecord* r = windows::buttonAt(m_session.dialog().buttons); r != nullptr;
         r = windows::buttonAt(r->next)) {
        const int id = static_cast<int>(fieldNumber(r->id));
        if (m_buttons.count(id) != 0) continue;
        auto* b = new BitmapButton(m_client, *r, edge);
        QObject::connect(b, &QAbstractButton::clicked, this, [this, id] { m_session.command(id); });
        m_buttons[id] = b;
    }
}

// Creates one plain, unwrapped label per session text. Its colour comes from the record. The face
// colour is filled behind it only when the text is not transparent.
void DialogWindow::createTexts() {
    for (TextRecord* text : m_session.texts()) {
        auto* label = new QLabel(m_client);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setAlignment(textAlignment(fieldNumber(text->justify)));
        label->setMouseTracking(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, windowsColour(fieldNumber(text->color)));
        palette.setColor(QPalette::Window, kFaceColour);
        label->setPalette(palette);
        label->setAutoFillBackground(fieldNumber(text->transparent) == 0);
        // The default character height for the metrics' pixels per inch is passed as a negative
        // height. textFontHeight combines it with the record's point and delta sizes.
        // dialogFontOfHeight then turns the result into a cell pixel size.
        label->setFont(dialogFontOfHeight(windows::textFontHeight(-dialogFontPixels(m_metrics.pixelsPerInch),
                                                                  fieldNumber(text->point_size),
                                                                  fieldNumber(text->delta_size),
                                                                  m_metrics.pixelsPerInch)));
        label->setGeometry(static_cast<int>(fieldNumber(text->x)), static_cast<int>(fieldNumber(text->y)),
                           static_cast<int>(fieldNumber(text->w)), static_cast<int>(fieldNumber(text->h)));
        label->setText(QString::fromLatin1(fieldText(text->text)));
        if (fieldNumber(text->use_tip) != 0) label->setToolTip(QString::fromLatin1(windows::tooltipText(text).data()));
        // The labels start hidden; applyControls sets their visibility from the records.
        label->hide();
        // Marks the record as having a control.
        text->control = 1;
        m_texts[text] = label;
    }
}

// With a title bar, the desktop adds the frame, so the window is exactly the client size and is
// placed at the client origin. Otherwise the frame is drawn here. For example, a 300 x 200 client
// with a 3 x 3 frame gives a 306 x 206 window with the client at (3, 3).
void DialogWindow::placeWindow() {
    const windows::Size client = m_session.clientSize();
    setWindowTitle(QString::fromLatin1(fieldText(m_session.dialog().caption)));
    if (m_session.hasTitleBar()) {
        // The desktop draws frame and caption; Qt places the client.
        const windows::Point origin = m_session.clientOrigin();
        m_client->move(0, 0);
        setFixedSize(client.w, client.h);
        move(origin.x, origin.y);
    } else {
        const windows::Size frame = m_metrics.dialogFrame;
        m_client->move(frame.w, frame.h);
        setFixedSize(client.w + 2 * frame.w, client.h + 2 * frame.h);
        const windows::Point outer = m_session.windowOrigin();
        move(outer.x, outer.y);
    }
}

// A button whose id the session no longer finds keeps its last geometry and visibility. A button's
// size is its bitmap size grown by the edges through controlSize. Texts only get their text and
// visibility again; their geometry and font stay as createTexts set them.
void DialogWindow::applyControls() {
    for (auto& [id, b] : m_buttons) {
        ButtonRecord* record = m_session.buttonWithId(id);
        if (record == nullptr) continue;
        static_cast<BitmapButton*>(b)->reload();
        const windows::Size size = windows::controlSize(windows::bitmapSize(record->bitmap), m_metrics.edge);
        b->setGeometry(static_cast<int>(fieldNumber(record->x)), static_cast<int>(fieldNumber(record->y)), size.w,
                       size.h);
        b->setVisible(fieldNumber(record->visible) != 0);
        b->update();
    }
    for (auto& [text, label] : m_texts) {
        label->setText(QString::fromLatin1(fieldText(text->text)));
        label->setVisible(fieldNumber(text->visible) != 0);
    }
}

void DialogWindow::restartTimer() {
    if (m_session.timerRunning())
        m_timer.start();
    else
        m_timer.stop();
}

// Returns 0 when the focus is on no button.
int DialogWindow::focusedButtonId() const {
    for (const auto& [id, b] : m_buttons)
        if (focusWidget() == b) return id;
    return 0;
}

// The timer is stopped on every call, but m_closing lets done() run only once. The session's value
// becomes the dialog's result code.
void DialogWindow::close() {
    m_timer.stop();
    if (m_closing) return;
    m_closing = true;
    done(static_cast<int>(m_session.value()));
}

// Refreshes images, placement, controls and the timer as the constructor does. The set of controls
// stays as it was created.
void DialogWindow::rebuild() {
    m_client->reload();
    placeWindow();
    applyControls();
    restartTimer();
    update();
    if (m_rebuilt) m_rebuilt();
}

void DialogWindow::showWindow(windows::ShowCommand command) {
    switch (command) {
        case windows::ShowCommand::kMinimize: showMinimized(); break;
        case windows::ShowCommand::kRestore: showNormal(); break;
        case windows::ShowCommand::kShow: show(); break;
        case windows::ShowCommand::kHide: hide(); break;
    }
}

// Records without a label are ignored. repaint draws the new text immediately, not on the next
// event-loop pass.
void DialogWindow::textChanged(const TextRecord& text) {
    const auto found = m_texts.find(&text);
    if (found == m_texts.end()) return;
    found->second->setText(QString::fromLatin1(fieldText(text.text)));
    found->second->repaint();
}

// Enter sends the phantom default id along with the focused button's id (0 when none). Escape is
// swallowed. Any other key goes to QDialog.
void DialogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_session.command(windows::kPhantomDefaultId, focusedButtonId());
        return;
    }
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// The session is told of a system close only while it has not ended. The event is always accepted.
void DialogWindow::closeEvent(QCloseEvent* event) {
    if (!m_session.ended()) m_session.systemClose();
    event->accept();
}

// Moves over this window or any of its descendants notify the session. The event is never consumed
// here.
bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (widget == this || isAncestorOf(widget))) m_session.mouseMoved();
    }
    return QDialog::eventFilter(watched, event);
}

// Nothing extra is drawn with a title bar. Otherwise the face colour fills the window and an
// imageless control with zero edges is painted over it. The client widget then covers the middle.
void DialogWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_session.hasTitleBar()) return;
    // The modal frame: a raised 2-pixel edge and a line of face colour.
    QPainter painter(this);
    painter.fillRect(rect(), kFaceColour);
    paintBitmapControl(painter, rect(), QImage(), QSize(0, 0), false, false);
}

}  // namespace kelvra::ventrix::frontend::qt
