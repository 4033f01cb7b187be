// The yardstick of Ventrix's start-up goal: an empty Qt Widgets program that
// shows one window and quits once that window has painted.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

class OneWindow final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_painted) QTimer::singleShot(0, qApp, &QApplication::quit);
        m_painted = true;
    }

private:
    bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    OneWindow window;
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
