/*
 * Builds the application catalogue off the main thread and installs it on the main thread.
 * reloadApps scans fixed folders, the Applications folder of each mounted volume and the folders
 * inside Xcode bundles on a global queue, and prepares what ranking reads. It then hands both back
 * to the main queue. There setApps replaces the catalogue, its prepared names and the path index
 * together, and a visible panel re-ranks. Icons are fetched on request and cached by path.
 */
#include "CorvalenWM/Launcher.h"

#include <set>

#include "CorvalenWM/Apps.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"

namespace corvalen {

namespace {

// Added before any scan root, so Finder is listed and wins against any later copy with the same
// key.
constexpr const char* finder = "/System/Library/CoreServices/Finder.app";

bool isBundleName(std::string_view name) { return name.ends_with(".app"); }

// A missing or unreadable folder gives an empty listing.
std::vector<std::string> listing(const std::string& folder) {
    return FileManager::defaultManager().contentsOfDirectory(folder).value_or(std::vector<std::string>{});
}

// The folders applications are looked for in, in catalogue order.
std::vector<std::string> scanRoots() {
    std::vector<std::string> roots{"/Applications",
                                   "/Applications/Utilities",
                                   "/System/Applications",
                                   "/System/Applications/Utilities",
                                   "/System/Library/CoreServices/Applications",
                                   NSHomeDirectory() + "/Applications"};
    // Hidden entries are skipped. Volume folders come after the local roots, so local copies win
    // duplicates.
    for (const std::string& volume : listing("/Volumes"))
        if (!volume.starts_with(".")) roots.push_back("/Volumes/" + volume + "/Applications");
    // Each Xcode bundle, such as "Xcode.app" or "Xcode-beta.app", adds the two application folders
    // inside it.
    for (const std::string& name : listing("/Applications"))
        if (name.starts_with("Xcode") && isBundleName(name)) {
            roots.push_back("/Applications/" + name + "/Contents/Applications");
            roots.push_back("/Applications/" + name + "/Contents/Developer/Applications");
        }
    return roots;
}

// Builds the catalogue: each application once, under its bundle identifier (or, when it
// has none, its path with the aliases on the way followed, so that the boot volume seen
// again under "/Volumes" adds nothing), the first copy found winning, this program
// left out.
class Catalogue {
public:
    void add(const std::string& path) {
        const auto bundle = NSBundle::bundleWithPath(path);
        const std::optional<std::string> bundleID = bundle ? bundle->bundleIdentifier() : std::nullopt;
        // The key is the bundle identifier, or else the resolved path, and a key already in `seen`
        // is skipped. The same identifier found again under /Volumes adds nothing. This program's
        // own identifier is recorded but never listed.
        if (!seen.insert(bundleID.value_or(resolvingSymlinksInPath(path))).second || bundleID == own) return;
        std::string name = displayName(path);
        // Drops ".app" when the display name still has it: "Tool.app" becomes "Tool".
        if (isBundleName(name)) name.resize(name.size() - 4);
        apps.push_back({std::move(name), fileURLWithPath(path, true), bundleID});
    }

    std::vector<Launcher::App> apps;

private:
    const std::string own = mainBundleIdentifier();
    std::set<std::string> seen;
};

}  // namespace

void Launcher::reloadApps() {
    // Stamped when the scan starts, so another show within the lifetime starts no second scan
    // while this one runs.
    appsLoadedAt = currentDate();
    // Held weakly: if the launcher is gone when the scan ends, the result is dropped.
    DispatchQueue::global(DispatchQoS::userInitiated).async([weak = weak_from_this()] {
        std::vector<App> catalogue = scanApplications();
        std::vector<Prepared> ready = prepare(catalogue);
        DispatchQueue::main().async(
            [weak, catalogue = std::move(catalogue), ready = std::move(ready)]() mutable {
                auto owner = weak.lock();
                if (!owner) return;
                owner->setApps(std::move(catalogue), std::move(ready));
                // A hidden panel is not re-ranked here; its next show ranks the new catalogue.
                if (owner->panel && owner->panel->isVisible()) owner->update(std::nullopt);
            });
    });
}

std::vector<Launcher::App> Launcher::scanApplications() {
    Catalogue catalogue;
    catalogue.add(finder);
    const FileManager& files = FileManager::defaultManager();
    for (const std::string& root : scanRoots()) {
        for (const std::string& name : listing(root)) {
            if (name.starts_with(".")) continue;
            const std::string path = root + "/" + name;
            if (isBundleName(name)) {
                catalogue.add(path);
            } else if (files.isDirectory(path)) {
                // Vendor folders, one level deep.
                for (const std::string& inner : listing(path))
                    if (isBundleName(inner)) catalogue.add(path + "/" + inner);
            }
        }
    }
    return std::move(catalogue.apps);
}

std::vector<Launcher::Prepared> Launcher::prepare(const std::vector<App>& catalogue) {
    std::vector<Prepared> ready;
    ready.reserve(catalogue.size());
    // Kept in catalogue order, so prepared[i] describes apps[i].
    for (const App& app : catalogue) ready.push_back({AppNames::prepare(app.name, app.bundleID), app.path()});
    return ready;
}

void Launcher::setApps(std::vector<App> catalogue, std::vector<Prepared> ready) {
    apps = std::move(catalogue);
    prepared = std::move(ready);
    appsByPath.clear();
    // emplace keeps the first index when two entries share a path.
    for (size_t i = 0; i < prepared.size(); ++i) appsByPath.emplace(prepared[i].path, i);
}

std::shared_ptr<NSImage> Launcher::icon(const std::string& path) {
    // operator[] creates an empty entry for a new path. While the entry stays empty, each call
    // asks the workspace again.
    auto& cached = icons[path];
    if (!cached) cached = NSWorkspace::shared().iconForFile(path);
    return cached;
}

}  // namespace corvalen
