// The one QApplication of a Qt test program: the code behind qt_test_environment.h.
#include "tests/support/qt_test_environment.h"

#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kelvra::test {

// argv[0] points into m_name's storage, and QApplication keeps m_argc and m_argv by reference, so
// both members must outlive m_app.
QtTestEnvironment::QtTestEnvironment(std::string programName, std::function<void()> started)
    : m_name(std::move(programName)), m_started(std::move(started)) {
    m_argv[0] = m_name.data();
}

// Only QT_QPA_PLATFORM is set with overwrite 0, so a platform chosen by the caller is kept. The
// other variables are always forced.
void QtTestEnvironment::SetUp() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QPA_PLATFORMTHEME", "", 1);
    ::setenv("QT_STYLE_OVERRIDE", "fusion", 1);
    ::setenv("QTEST_FUNCTION_TIMEOUT", "60000", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // mkdtemp replaces the X's in place, which is why the template is a mutable std::string.
    std::string runtime = (QDir::tempPath() + "/kelvra-gui-XXXXXX").toStdString();
    // If the folder cannot be made, the environment is left alone and m_dir stays empty, so
    // TearDown removes nothing.
    if (::mkdtemp(runtime.data())) {
        m_dir = runtime;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("KELVRA_HOME", (runtime + "/home").c_str(), 1);
    }
    // The application is created only after the environment is set, so it reads these values.
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    if (m_started) m_started();
}

void QtTestEnvironment::TearDown() {
    // The application is destroyed before its runtime folder is removed. The error_code keeps
    // removal failures from throwing.
    m_app.reset();
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
}

}  // namespace kelvra::test
