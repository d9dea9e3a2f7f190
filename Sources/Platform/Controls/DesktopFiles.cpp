// The simulated Mac's folders, its default browser and what the workspace was asked
// to open.

#include <mutex>

#include "Platform/Controls/Desktop.h"
#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

using desktop::FileTree;

void Desktop::addFolder(const std::string& path) {
    // Each control holds the state's mutex only while it changes the shared file state.
    std::lock_guard lock(state_->mutex);
    state_->files.tree.add(path, FileTree::Kind::folder);
}

void Desktop::addFile(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->files.tree.add(path, FileTree::Kind::file);
}

void Desktop::alias(const std::string& path, const std::string& target) {
    std::lock_guard lock(state_->mutex);
    // The alias entry keeps its target inside the tree beside its path.
    state_->files.tree.add(path, FileTree::Kind::alias, target);
}

void Desktop::refuseMove(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    // Stores the normalized form when FileTree::normalized gives one, and otherwise the path
    // exactly as passed. Inserting the same path twice leaves one entry.
    state_->files.refusedMoves.insert(FileTree::normalized(path).value_or(path));
}

void Desktop::setDefaultBrowser(std::string bundlePath) {
    std::lock_guard lock(state_->mutex);
    state_->files.defaultBrowser = std::move(bundlePath);
}

std::vector<std::string> Desktop::openedURLs() const {
    std::lock_guard lock(state_->mutex);
    // Returns a copy taken under the lock, so later opens don't change the caller's vector.
    return state_->files.openedURLs;
}

}  // namespace corvalen
