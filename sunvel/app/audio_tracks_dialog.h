// Dialog 105 "Audio tracks": one WAV per branch of the open movie, edited in
// a working copy of the track table and applied on OK.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <string>

namespace kelvra::sunvel::player {
class Player;
class Preferences;
}  // namespace kelvra::sunvel::player

namespace kelvra::sunvel::app {

class AudioTracksDialog : public QDialog {
    Q_OBJECT
public:
    AudioTracksDialog(player::Player& player, player::Preferences* preferences, int position, QWidget* owner);

    QListWidget* list() const { return m_list; }
    QPushButton* attachButton() const { return m_attach; }
    QPushButton* detachButton() const { return m_detach; }
    QLabel* framesText() const { return m_frames; }
    QLabel* trackText() const { return m_track; }
    const std::array<std::string, 64>& working() const { return m_working; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBranch(int branch, bool padded);
    void attach();
    void detach();
    void ok();

    player::Player& m_player;
    player::Preferences* m_preferences;
    int m_position;
    std::array<std::string, 64> m_working;
    bool m_listFocused = true;
    QListWidget* m_list;
    QPushButton* m_ok;
    QPushButton* m_attach;
    QPushButton* m_detach;
    QLabel* m_frames;
    QLabel* m_track;
};

}  // namespace kelvra::sunvel::app
