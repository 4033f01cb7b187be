// The video window: shows the frame buffer (stretched to the client area in
// interactive mode, centred at one third of the height in demo mode) or, in
// full screen, the 640 x 480 surface scaled to the screen.
#pragma once

#include <QWidget>

namespace kelvra::sunvel::player {
class Player;
}  // namespace kelvra::sunvel::player

namespace kelvra::sunvel::app {

class VideoWindow : public QWidget {
    Q_OBJECT
public:
    explicit VideoWindow(player::Player& player, QWidget* owner = nullptr);
    // The picture as it is painted (the tests compare it).
    QImage frameImage() const;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    player::Player& m_player;
};

}  // namespace kelvra::sunvel::app
