/*
 * appName turns a bundle identifier into the application's display name; reachableWindows,
 * goToWindow and openNewWindow do nothing, and openNewWindow never calls its callback.
 */
#include "CorvalenWM/Tiler.h"

#include "Platform/Foundation/FileManager.h"

namespace corvalen {

std::string Tiler::appName(const std::string& bundleID) {
    auto url = NSWorkspace::shared().urlForApplication(bundleID);
    // With no application found for the identifier, the identifier itself is the name.
    if (!url) return bundleID;
    std::string name = FileManager::defaultManager().displayName(pathOfFileURL(*url));
    // Strips the bundle suffix a display name may keep: "Editor.app" becomes "Editor".
    if (name.ends_with(".app")) name.resize(name.size() - 4);
    return name;
}

std::vector<std::shared_ptr<ManagedWindow>> Tiler::reachableWindows(int32_t) const { return {}; }

bool Tiler::goToWindow(uint32_t) { return false; }

void Tiler::openNewWindow(int32_t, std::function<void(bool)>) {}

}  // namespace corvalen
