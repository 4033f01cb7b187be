#include "tests/ludex/box_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "ludex/message_box.h"

namespace kelvra::ludex::testing {

namespace {
constexpr int kPollMilliseconds = 10;
constexpr qint64 kWatchdogMilliseconds = 20000;

// One QApplication for the whole test program, offscreen and with a fixed
// style, so no desktop setting of the machine leaks into the tests.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("QT_QPA_PLATFORMTHEME", "", 1);
        ::setenv("QT_STYLE_OVERRIDE", "fusion", 1);
        ::setenv("QTEST_FUNCTION_TIMEOUT", "60000", 1);
        std::string runtime = (QDir::tempPath() + "/kelvra-xdg-XXXXXX").toStdString();
        if (::mkdtemp(runtime.data())) {
            m_runtimeDir = runtime;
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        useDialogFont();
    }
    void TearDown() override {
        m_app.reset();
        std::error_code ec;
        if (!m_runtimeDir.empty()) std::filesystem::remove_all(m_runtimeDir, ec);
    }

private:
    int m_argc = 1;
    char m_name[16] = "ludex_gui_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
    std::string m_runtimeDir;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace

BoxAnswerer::BoxAnswerer() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(kPollMilliseconds);
}

void BoxAnswerer::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
    if (box != m_current) {
        m_current = box;
        m_sinceShown.start();
        SeenBox seen{box->windowTitle(), box->text(), {}, box->icon(), false};
        for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
        m_seen.push_back(seen);
    }
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (!ok && !box->buttons().isEmpty()) ok = box->buttons().front();
    if (!ok) return;
    if (m_sinceShown.elapsed() > kWatchdogMilliseconds) {
        m_seen.back().watchdogFired = true;
        ok->click();
        return;
    }
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, ok->mapTo(box, ok->rect().center()));
}

}  // namespace kelvra::ludex::testing
