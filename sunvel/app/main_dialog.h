// The main dialog "Sunvel Movie Player" with its controls, menu and
// accelerators, and the windows' side of the engine's seams (PlayerUi):
// message boxes, control states, the video window and full screen.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <map>
#include <memory>

#include "sunvel/player/player.h"
#include "sunvel/player/preferences.h"

namespace kelvra::sunvel::app {

class VideoWindow;
class SubtitleEditorWindow;

class MainDialog : public QDialog, public player::PlayerUi {
    Q_OBJECT
public:
    MainDialog(player::Preferences* preferences);
    ~MainDialog() override;

    player::Player& player() { return *m_player; }
    VideoWindow& videoWindow() { return *m_video; }
    SubtitleEditorWindow& editorWindow() { return *m_editorWindow; }
    QWidget* control(int id) const;
    QAction* menuItem(int id) const;
    // Places, menus and switches from the record (start-up steps).
    void applySettings(const player::SettingsRecord& record);
    player::SettingsRecord captureSettings() const;
    // Runs a command as WM_COMMAND would.
    void runCommand(int id);

    // PlayerUi
    bool processEvents(bool wait) override;
    void messageBox(const std::string& text, player::BoxIcon icon) override;
    void enableControl(int id, bool enabled) override;
    void focusControl(int id) override;
    int focusedControl() const override;
    void setPositionRange(int last) override;
    void setPosition(int frame) override;
    void setFrameText(const std::string& text) override;
    void setFullScreenCheck(bool checked) override;
    void setDepthRadio(int bits) override;
    void setWaitCursor(bool wait) override;
    void paintMovie() override;
    void sizeVideoWindow(const std::string* caption) override;
    void showVideoWindow(bool shown) override;
    bool enterFullScreen() override;
    void leaveFullScreen() override;
    void coverScreen() override;
    void presentSurface() override;
    std::unique_ptr<qellib::SoundDevice> openSound(const QELWAVEFORMAT& format) override;
    void closeMainDialog() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}  // Esc is accelerator 40027, not a close

private:
    void buildControls();
    void buildMenu();
    void syncMenu();
    void openFile();

    std::unique_ptr<player::Player> m_player;
    std::unique_ptr<SubtitleEditorWindow> m_editorWindow;
    VideoWindow* m_video = nullptr;
    player::Preferences* m_preferences;
    QMenuBar* m_menuBar = nullptr;
    std::map<int, QWidget*> m_controls;
    std::map<int, QAction*> m_menu;
    QSlider* m_saturation = nullptr;
    QSlider* m_brightness = nullptr;
    QSlider* m_position = nullptr;
    QLabel* m_frameText = nullptr;
    QRect m_savedGeometry;
    bool m_updatingPosition = false;
    player::SettingsRecord m_record;
};

}  // namespace kelvra::sunvel::app
