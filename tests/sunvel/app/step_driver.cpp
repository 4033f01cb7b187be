// The step driver (see step_driver.h).
#include "tests/sunvel/app/step_driver.h"

#include <QApplication>
#include <QDialog>

namespace kelvra::sunvel::app::test {

// The timer's only job is to call poll; it does nothing until start is called.
StepDriver::StepDriver(Action finish) : m_finish(std::move(finish)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
}

void StepDriver::add(std::string name, Condition condition, Action action) {
    m_steps.push_back({std::move(name), std::move(condition), std::move(action)});
}

void StepDriver::start() {
    // The watchdog clock starts with the first poll, so the first step also gets 20 seconds.
    m_elapsed.start();
    m_timer.start(10);
}

void StepDriver::poll() {
    // While an action runs, a modal loop it opens may fire the timer again. m_busy makes those
    // re-entrant polls return without running steps out of order.
    if (m_finished || m_busy) return;
    // The watchdog measures 20 seconds since the last completed step. Rejecting the active modal
    // window lets its loop return, so that the finish action can end the main loop.
    if (m_next < m_steps.size() && m_elapsed.elapsed() > 20000) {
        m_stuck = m_steps[m_next].name;
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
        m_finished = true;
        m_timer.stop();
        m_finish();
        return;
    }
    // An action may open a modal window whose loop calls poll again.
    while (m_next < m_steps.size() && m_steps[m_next].condition()) {
        Step& step = m_steps[m_next++];
        m_busy = true;
        step.action();
        m_busy = false;
        // Restarting the clock gives each step its own 20 seconds.
        m_elapsed.start();
    }
    // m_finished keeps the finish action from running a second time.
    if (m_next == m_steps.size() && !m_finished) {
        m_finished = true;
        m_timer.stop();
        m_finish();
    }
}

}  // namespace kelvra::sunvel::app::test
