// One QApplication for the whole test program: offscreen, fixed style, a
// private runtime folder and a private KELVRA_HOME, so nothing of the
// machine's desktop or the user's registry leaks into the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("QT_QPA_PLATFORMTHEME", "", 1);
        ::setenv("QT_STYLE_OVERRIDE", "fusion", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string runtime = (QDir::tempPath() + "/sunvel-gui-XXXXXX").toStdString();
        if (::mkdtemp(runtime.data())) {
            m_dir = runtime;
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::setenv("KELVRA_HOME", (runtime + "/home").c_str(), 1);
        }
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override {
        m_app.reset();
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }

private:
    int m_argc = 1;
    char m_name[16] = "sunvel_gui_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
    std::string m_dir;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
