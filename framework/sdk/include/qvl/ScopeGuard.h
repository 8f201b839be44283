// Runs one clean-up action when the scope ends, whatever way it ends.
#pragma once

#include <exception>
#include <functional>

namespace qvl {

class ScopeGuard {
public:
    explicit ScopeGuard(std::function<void()> action) : m_action(std::move(action)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard()
    {
        if (m_action) {
            try {
                m_action();
            } catch (const std::exception&) {
                // A failing clean-up must not change the scope's own outcome.
            }
        }
        m_action = nullptr;
    }

    // Runs the action now and disarms the guard; an action that throws
    // leaves the guard armed.
    void RunNow()
    {
        m_action();
        m_action = nullptr;
    }

private:
    std::function<void()> m_action;
};

}  // namespace qvl
