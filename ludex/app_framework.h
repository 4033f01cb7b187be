// The small application framework Ludex is written against: one global
// application object whose instance start-up step does the work, the title
// taken from the executable's name, the command line, and the message box.
// When the start-up step reports failure no window is made and the
// application ends with exit code 0.
#pragma once

#include <string>
#include <string_view>

namespace kelvra::ludex {

class AppFramework {
public:
    AppFramework() = default;
    AppFramework(const AppFramework&) = delete;
    AppFramework& operator=(const AppFramework&) = delete;
    virtual ~AppFramework();

    // The program's main routine: sets up Qt, then start().
    int run(int argc, char** argv);

    // Runs the instance start-up with this command line and title; returns
    // the exit code. Needs a QApplication.
    int start(std::string commandLine, std::string title);

protected:
    // The per-instance start-up step; false ends the application at once.
    virtual bool InitInstance() = 0;

    const std::string& commandLine() const { return m_commandLine; }
    const std::string& title() const { return m_title; }

    // A modal box with only OK, captioned with the title; text is UTF-8.
    void messageBox(std::string_view text) const;

private:
    std::string m_commandLine;
    std::string m_title;
};

}  // namespace kelvra::ludex
