/*
 * Keeps the simulated folders as a map from normalized absolute paths to entries, with the root
 * present from construction. add normalizes a path, creates any missing parent folders
 * recursively, and appends the new name to its parent's ordered list. Every lookup goes through
 * walk, which consumes path components from a reversed stack and splices an alias's target onto
 * it, restarting from the root. resolve, resolveAsFarAsPossible, find and list differ only in
 * whether the last alias is followed and what a missing tail yields.
 */
#include "Platform/Desktop/FileTree.h"

#include <algorithm>
#include <ranges>

namespace corvalen::desktop {

namespace {

// More aliases on one road than this, and they go round.
constexpr int aliasHops = 32;

// ".." drops the previous name but never climbs above the root: "/a/./b/../c//" gives [a, c], and
// "/../a" gives [a].
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    for (auto part : path | std::views::split('/')) {
        std::string_view name(part.begin(), part.end());
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.emplace_back(name);
    }
    return parts;
}

// Expects a normalized absolute path: "/a/b" gives "/a", and "/a" gives "/" because the slash is
// at index 0.
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Adds no second slash after a folder that already ends in one, so "/" and "a" give "/a".
std::string joinedPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::optional<std::string> FileTree::normalized(std::string_view path) {
    if (!path.starts_with('/')) return std::nullopt;
    std::string result;
    for (const std::string& part : components(path)) result = joinedPath(result.empty() ? "/" : result, part);
    return result.empty() ? "/" : result;
}

bool FileTree::add(std::string_view path, Kind kind, std::string_view aliasTarget) {
    auto normal = normalized(path);
    // The root is already present from construction and cannot be added.
    if (!normal || *normal == "/") return false;
    std::string parent = parentOf(*normal);
    // The recursion ends at the root, which is always in entries_.
    if (!entries_.contains(parent) && !add(parent, Kind::folder)) return false;
    Entry& folder = entries_.at(parent);
    // A parent that is an alias is not followed here, so adding fails under it.
    if (folder.kind != Kind::folder) return false;
    if (entries_.contains(*normal)) return true;
    folder.names.push_back(normal->substr(normal->find_last_of('/') + 1));
    entries_.emplace(*normal, Entry{.kind = kind, .target = std::string(aliasTarget)});
    return true;
}

std::optional<std::string> FileTree::resolve(std::string_view path, bool followLast) const {
    return walk(path, followLast, false);
}

std::string FileTree::resolveAsFarAsPossible(std::string_view path) const {
    return walk(path, true, true).value_or(std::string(path));
}

// A file met before the last component is stepped into, so the following lookup misses.
std::optional<std::string> FileTree::walk(std::string_view path, bool followLast, bool keepMissing) const {
    if (!path.starts_with('/')) return std::nullopt;
    std::vector<std::string> pending = components(path);
    std::ranges::reverse(pending);  // the next component last
    std::string at = "/";
    int hops = 0;
    while (!pending.empty()) {
        std::string next = joinedPath(at, pending.back());
        pending.pop_back();
        auto found = entries_.find(next);
        // The rest of the components are appended unresolved to the path reached so far.
        if (found == entries_.end() && keepMissing) {
            for (; !pending.empty(); pending.pop_back()) next = joinedPath(next, pending.back());
            return next;
        }
        if (found == entries_.end()) return std::nullopt;
        const bool last = pending.empty();
        if (found->second.kind != Kind::alias || (last && !followLast)) {
            at = std::move(next);
            continue;
        }
        // Hops count every alias followed in the whole walk, so the 33rd fails; for example, with
        // /a an alias to /b/c, "/a/d" continues as /b, /b/c, /b/c/d.
        if (++hops > aliasHops || !found->second.target.starts_with('/')) return std::nullopt;
        std::vector<std::string> road = components(found->second.target);
        pending.insert(pending.end(), road.rbegin(), road.rend());
        at.assign(1, '/');  // not = "/": g++ 12's optimiser warns of a false overlap
    }
    return at;
}

const FileTree::Entry* FileTree::find(std::string_view path, bool followLast) const {
    // A successful resolve ends on a key of entries_ or on the root, so a null result comes only
    // from a failed resolve.
    auto resolved = resolve(path, followLast);
    if (!resolved) return nullptr;
    auto found = entries_.find(*resolved);
    return found == entries_.end() ? nullptr : &found->second;
}

// Returns a copy of the names, after following aliases, including the last.
std::optional<std::vector<std::string>> FileTree::list(std::string_view path) const {
    const Entry* entry = find(path);
    if (!entry || entry->kind != Kind::folder) return std::nullopt;
    return entry->names;
}

}  // namespace corvalen::desktop
