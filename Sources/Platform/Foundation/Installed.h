#pragma once

// The state a simulated service answers from: the one its test control installed
// last and still holds, else a default one made on first use. Calls in flight keep
// the state they started with alive.

#include <memory>
#include <mutex>
#include <utility>

namespace corvalen {

template <class State>
class InstalledState {
public:
    static std::shared_ptr<State> current() {
        std::lock_guard lock(mutex());
        if (!slot()) slot() = std::make_shared<State>();
        return slot();
    }
    // Puts `state` in force and answers the one it replaces (null for the default).
    static std::shared_ptr<State> exchange(std::shared_ptr<State> state) {
        std::lock_guard lock(mutex());
        std::swap(slot(), state);
        return state;
    }

private:
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    static std::shared_ptr<State>& slot() {
        static std::shared_ptr<State> installed;
        return installed;
    }
};

// What a test control does with the state it makes: installs it for its own lifetime.
template <class State>
class StateInstallation {
public:
    StateInstallation()
        : state_(std::make_shared<State>()), previous_(InstalledState<State>::exchange(state_)) {}
    ~StateInstallation() { InstalledState<State>::exchange(std::move(previous_)); }
    StateInstallation(const StateInstallation&) = delete;
    StateInstallation& operator=(const StateInstallation&) = delete;

    State& state() const { return *state_; }
    const std::shared_ptr<State>& shared() const { return state_; }

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<State> previous_;
};

}  // namespace corvalen
