// The audio tracks dialog (see audio_tracks_dialog.h).
#include "sunvel/app/audio_tracks_dialog.h"

#include <QKeyEvent>
#include <cstdio>

#include "sunvel/app/file_dialogs.h"
#include "sunvel/player/player.h"
#include "sunvel/player/player_strings.h"

namespace kelvra::sunvel::app {

namespace {

// Converts dialog units to pixels on a fixed 6-by-13-pixel character cell: x is scaled by 6/4 and
// y by 13/8, each rounded to the nearest pixel. A width of 129 gives (774+2)/4 = 194, and a height
// of 114 gives (1486)/8 = 185.
QRect dlu(int x, int y, int w, int h) {
    auto px = [](int v) { return (v * 6 + 2) / 4; };
    auto py = [](int v) { return (v * 13 + 4) / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

}  // namespace

// The dialog edits m_working, a copy of the player's track table, and hands it back only in ok.
// Cancel therefore leaves the player's tracks unchanged.
AudioTracksDialog::AudioTracksDialog(player::Player& player, player::Preferences* preferences, int position, QWidget* owner)
    : QDialog(owner), m_player(player), m_preferences(preferences), m_position(position) {
    setWindowTitle("Audio tracks");
    setFixedSize(dlu(0, 0, 129, 114).size());
    m_list = new QListWidget(this);
    m_list->setGeometry(dlu(7, 8, 53, 70));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter tracks the list's focus and catches Return/Enter on it, so Enter in the list
    // attaches a file instead of closing the dialog.
    m_list->installEventFilter(this);
    m_ok = new QPushButton("OK", this);
    m_ok->setGeometry(dlu(73, 8, 50, 14));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(dlu(73, 25, 50, 14));
    m_attach = new QPushButton("Attach", this);
    m_attach->setGeometry(dlu(74, 44, 49, 14));
    m_detach = new QPushButton("Detach", this);
    m_detach->setGeometry(dlu(74, 63, 49, 14));
    m_frames = new QLabel("Frames, etc...", this);
    m_frames->setGeometry(dlu(11, 85, 107, 11));
    m_track = new QLabel("Revenge is mine!", this);
    m_track->setGeometry(dlu(11, 98, 107, 11));
    // Only OK stays a default button, so Enter outside the list reaches ok.
    for (QPushButton* b : {cancel, m_attach, m_detach}) b->setAutoDefault(false);

    // Without a loaded handler, the list shows one branch.
    const std::uint32_t branches = player.handler() ? player.handler()->nBranches : 1;
    for (std::uint32_t b = 0; b < branches; ++b) {
        char text[32];
        std::snprintf(text, sizeof text, player::loadString(player::kStrBranch), int(b));
        m_list->addItem(text);
    }
    m_list->setCurrentRow(0);
    // m_working is indexed by list row, so it must hold an entry for every branch listed.
    m_working = player.trackTable;
    showBranch(0, false);
    m_detach->setEnabled(!m_working[0].empty());
    m_list->setFocus();

    // currentRowChanged reports -1 when no row is current; that case is ignored.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        showBranch(row, true);
        m_detach->setEnabled(!m_working[std::size_t(row)].empty());
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { attach(); });
    connect(m_attach, &QPushButton::clicked, this, [this] { attach(); });
    connect(m_detach, &QPushButton::clicked, this, [this] { detach(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A branch's frame count is the next branch's start minus its own. For the last branch,
// getStartFrame(branch + 1) fails and the count runs to nFrames. Starts of 0 and 120 in a
// 300-frame movie give 120 and 180.
void AudioTracksDialog::showBranch(int branch, bool padded) {
    __STREAMHANDLER* h = m_player.handler();
    if (h) {
        std::uint32_t start = 0, next = 0;
        h->getStartFrame(branch, &start);
        std::uint32_t frames = h->getStartFrame(branch + 1, &next) ? next - start : h->nFrames - start;
        char text[64];
        std::snprintf(text, sizeof text, player::loadString(player::kStrBranchFrames), branch, int(frames));
        m_frames->setText(text);
    }
    const std::string& entry = m_working[std::size_t(branch)];
    // Shows only the part after the last slash or backslash. With neither, find_last_of gives
    // npos, and npos + 1 wraps to 0, so the whole entry shows.
    QString name = entry.empty() ? QString(player::loadString(player::kStrNoWave))
                                 : QString::fromStdString(entry.substr(entry.find_last_of("\\/") + 1));
    if (padded) name = name.leftJustified(79, ' ');
    m_track->setText(name);
}

void AudioTracksDialog::attach() {
    const int row = std::max(0, m_list->currentRow());
    // The entry is cleared before the chooser opens, so cancelling the chooser leaves the branch
    // without a track.
    m_working[std::size_t(row)].clear();
    const QString chosen = openFileNameId(player::kStrWaveFilter, this, m_preferences);
    if (!chosen.isEmpty()) {
        m_working[std::size_t(row)] = chosen.left(79).toStdString();
        showBranch(row, true);
        m_detach->setEnabled(true);
        m_ok->setFocus();
    } else {
        m_track->setText(player::loadString(player::kStrNoWave));
    }
}

void AudioTracksDialog::detach() {
    const int row = std::max(0, m_list->currentRow());
    m_working[std::size_t(row)].clear();
    m_list->setFocus();
    m_detach->setEnabled(false);
    m_track->setText(player::loadString(player::kStrNoWave));
}

void AudioTracksDialog::ok() {
    // Enter pressed while the list holds focus attaches a file instead of closing. m_listFocused
    // is kept by eventFilter and is checked together with the list's focus at the moment of the
    // click.
    if (m_listFocused && m_list->hasFocus()) {
        attach();
        return;
    }
    // A negative position is clamped to 0 before the edited table goes to the player.
    m_player.applyTracks(m_working, std::uint32_t(std::max(0, m_position)));
    accept();
}

// Return or Enter in the list attaches and is consumed, so it never reaches the default OK button.
// The focus events only record state and pass on.
bool AudioTracksDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list) {
        if (event->type() == QEvent::FocusIn) m_listFocused = true;
        if (event->type() == QEvent::FocusOut) m_listFocused = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                attach();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Insert and Delete are shortcuts for Attach and Detach. Every other key goes on to QDialog, which
// handles Escape and the default button.
void AudioTracksDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Insert) {
        attach();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        detach();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kelvra::sunvel::app
