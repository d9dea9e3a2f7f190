#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace corvalen {

// A dictionary keyed by text whose members lie in key order in one array. The
// platform's dictionaries are read far more often than they are built (a window list's
// entries before every key command), and read a few members at a time: side by side,
// a dictionary's members take a few neighbouring cache lines, where a tree takes a
// node each, reached one after another. Otherwise it answers as std::map does; its
// members are changed only through operator[], emplace, insert_or_assign and erase,
// never in place through an iterator, so that the order holds.
template <class V>
class FlatDictionary {
public:
    using key_type = std::string;
    using mapped_type = V;
    using value_type = std::pair<std::string, V>;
    using size_type = std::size_t;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    FlatDictionary() = default;
    // Of members with one key the first counts, as when a map is built from them.
    FlatDictionary(std::initializer_list<value_type> members) : members_(members) { order(); }

    const_iterator begin() const { return members_.begin(); }
    const_iterator end() const { return members_.end(); }
    size_type size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    void clear() { members_.clear(); }

    const_iterator find(std::string_view key) const {
        auto found = lowerBound(key);
        return found != members_.end() && found->first == key ? const_iterator(found) : end();
    }
    bool contains(std::string_view key) const { return find(key) != end(); }
    size_type count(std::string_view key) const { return contains(key) ? 1 : 0; }
    const V& at(std::string_view key) const {
        auto found = find(key);
        if (found == end()) throw std::out_of_range("no member of that key");
        return found->second;
    }

    V& operator[](std::string_view key) { return tryEmplace(key).first->second; }
    template <class... Args>
    std::pair<const_iterator, bool> emplace(std::string_view key, Args&&... args) {
        auto [place, added] = tryEmplace(key, std::forward<Args>(args)...);
        return {place, added};
    }
    template <class... Args>
    std::pair<const_iterator, bool> try_emplace(std::string_view key, Args&&... args) {
        return emplace(key, std::forward<Args>(args)...);
    }
    std::pair<const_iterator, bool> insert(value_type member) {
        return emplace(member.first, std::move(member.second));
    }
    template <class M>
    std::pair<const_iterator, bool> insert_or_assign(std::string_view key, M&& value) {
        auto [place, added] = tryEmplace(key);
        place->second = std::forward<M>(value);
        return {place, added};
    }

    size_type erase(std::string_view key) {
        auto found = find(key);
        if (found == end()) return 0;
        members_.erase(found);
        return 1;
    }
    const_iterator erase(const_iterator member) { return members_.erase(member); }

    friend bool operator==(const FlatDictionary&, const FlatDictionary&) = default;

private:
    using Members = std::vector<value_type>;

    typename Members::const_iterator lowerBound(std::string_view key) const {
        return std::lower_bound(members_.begin(), members_.end(), key,
                                [](const value_type& member, std::string_view wanted) { return member.first < wanted; });
    }
    template <class... Args>
    std::pair<typename Members::iterator, bool> tryEmplace(std::string_view key, Args&&... args) {
        auto place = members_.begin() + (lowerBound(key) - members_.begin());
        if (place != members_.end() && place->first == key) return {place, false};
        place = members_.emplace(place, std::piecewise_construct, std::forward_as_tuple(key),
                                 std::forward_as_tuple(std::forward<Args>(args)...));
        return {place, true};
    }
    void order() {
        std::stable_sort(members_.begin(), members_.end(),
                         [](const value_type& a, const value_type& b) { return a.first < b.first; });
        members_.erase(std::unique(members_.begin(), members_.end(),
                                   [](const value_type& a, const value_type& b) { return a.first == b.first; }),
                       members_.end());
    }

    Members members_;
};

}  // namespace corvalen
