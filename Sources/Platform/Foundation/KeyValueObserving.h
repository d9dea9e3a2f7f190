#pragma once

// Key-value observation: a handler told of each change of an observed property, for as
// long as the observation object lives (or until it is invalidated).

#include <functional>
#include <optional>
#include <utility>

namespace corvalen {

enum class NSKeyValueChange { setting = 1, insertion = 2, removal = 3, replacement = 4 };

// What a change carries: with `new_` an insertion gives the values inserted, with `old`
// a removal gives the values removed; neither gives the other.
struct NSKeyValueObservingOptions {
    static constexpr unsigned new_ = 0x01;  // "new" is a keyword
    static constexpr unsigned old = 0x02;
};

template <class Value>
struct NSKeyValueObservedChange {
    NSKeyValueChange kind = NSKeyValueChange::setting;
    std::optional<Value> newValue = std::nullopt;
    std::optional<Value> oldValue = std::nullopt;
};

class NSKeyValueObservation {
public:
    explicit NSKeyValueObservation(std::function<void()> end) : end_(std::move(end)) {}
    ~NSKeyValueObservation() { invalidate(); }
    NSKeyValueObservation(NSKeyValueObservation&& other) noexcept
        : end_(std::exchange(other.end_, nullptr)) {}
    NSKeyValueObservation& operator=(NSKeyValueObservation&& other) noexcept {
        if (this != &other) {
            invalidate();
            end_ = std::exchange(other.end_, nullptr);
        }
        return *this;
    }
    NSKeyValueObservation(const NSKeyValueObservation&) = delete;
    NSKeyValueObservation& operator=(const NSKeyValueObservation&) = delete;

    // The handler runs no more, not even for a change already on its way.
    void invalidate() {
        if (auto end = std::exchange(end_, nullptr)) end();
    }

private:
    std::function<void()> end_;
};

}  // namespace corvalen
