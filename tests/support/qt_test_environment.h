// The one QApplication of a Qt test program: offscreen, fixed style, silent
// sound, and a private runtime folder and KELVRA_HOME, so nothing of the
// machine's desktop or the user's registry leaks into the tests. A test
// program adds it once; started() runs after the application exists.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <string>

namespace kelvra::test {

class QtTestEnvironment : public ::testing::Environment {
public:
    explicit QtTestEnvironment(std::string programName, std::function<void()> started = {});
    void SetUp() override;
    void TearDown() override;

private:
    std::string m_name;
    std::function<void()> m_started;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> m_app;
    std::string m_dir;
};

}  // namespace kelvra::test
