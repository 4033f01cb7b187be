// Drives the player's windows while its main loop runs: each step waits for
// its condition (polled every 10 ms from the event loop the player pumps)
// and then acts. A watchdog ends the run with a failure after 20 seconds,
// pressing the default button of any modal window first, so a test cannot hang.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace kelvra::sunvel::app::test {

class StepDriver {
public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;

    // `finish` runs once all steps are done or the watchdog fires.
    explicit StepDriver(Action finish);
    void add(std::string name, Condition condition, Action action);
    void start();
    bool completed() const { return m_next == m_steps.size(); }
    const std::string& stuckAt() const { return m_stuck; }

private:
    struct Step {
        std::string name;
        Condition condition;
        Action action;
    };
    void poll();
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    Action m_finish;
    bool m_finished = false;
    bool m_busy = false;
    std::string m_stuck;
};

}  // namespace kelvra::sunvel::app::test
