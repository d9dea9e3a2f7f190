#pragma once

// A set of window numbers held in one sorted array. The window server's on-screen list
// is read before every key command, and a tree node per window cost more than reading it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace corvalen {

class WindowNumbers {
public:
    WindowNumbers() = default;
    WindowNumbers(std::initializer_list<uint32_t> numbers) : WindowNumbers(std::vector<uint32_t>(numbers)) {}
    // In any order, repeats allowed; numbers already in order are taken as they are.
    explicit WindowNumbers(std::vector<uint32_t> numbers) : numbers_(std::move(numbers)) {
        if (!std::is_sorted(numbers_.begin(), numbers_.end())) std::sort(numbers_.begin(), numbers_.end());
        numbers_.erase(std::unique(numbers_.begin(), numbers_.end()), numbers_.end());
    }

    bool contains(uint32_t number) const { return std::binary_search(numbers_.begin(), numbers_.end(), number); }
    bool empty() const { return numbers_.empty(); }
    size_t size() const { return numbers_.size(); }
    std::vector<uint32_t>::const_iterator begin() const { return numbers_.begin(); }
    std::vector<uint32_t>::const_iterator end() const { return numbers_.end(); }

    friend bool operator==(const WindowNumbers&, const WindowNumbers&) = default;

private:
    std::vector<uint32_t> numbers_;
};

}  // namespace corvalen
