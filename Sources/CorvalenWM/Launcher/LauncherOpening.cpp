/*
 * Acts on the row picked in Summon and keeps the use counts that rank applications. The counts
 * live in user defaults under Launcher::usesKey as a dictionary from bundle path to whole number,
 * with web opens under a key of their own; countUse rewrites that dictionary and useCounts reads
 * it on each key press. open works by the row's kind: windows are focused through the tiler,
 * applications are focused, given a new window or launched, and web text becomes an address or a
 * search. Opening a web page tries the default browser's running instance first and otherwise uses
 * the workspace's plain open.
 */
#include <limits>

#include "CorvalenCore/SummonWeb.h"
#include "CorvalenWM/Browsers.h"
#include "CorvalenWM/Launcher.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

namespace {

// Any https address: the workspace answers which application opens it.
constexpr const char* browserProbe = "https://example.com";

// The stored count, when it is a whole number.
std::optional<int64_t> useCount(const CFTypeRef& value) {
    // Only a CFNumber yields a count, so a string value such as "3" is not read as three.
    return CFGetTypeID(value) == CFNumberGetTypeID() ? value.integer<int64_t>() : std::nullopt;
}

// "launcherUses", each entry that is no whole number skipped (and, when `reporting`,
// logged); a value that is no dictionary holds no counts.
std::map<std::string, int64_t> readUses(bool reporting) {
    const CFTypeRef stored = UserDefaults::standard().object(Launcher::usesKey);
    std::map<std::string, int64_t> counts;
    const CFTypeRef::Dictionary* entries = stored.dictionary();
    // A missing value and a value of another type both give an empty map, but only a value that is
    // present and of another type is logged.
    if (!entries) {
        if (stored && reporting)
            tilerLog().error("Summon's use counts are no dictionary (%{public}s); counting starts again",
                             stored.description());
        return counts;
    }
    for (const auto& [path, value] : *entries) {
        if (auto count = useCount(value))
            counts.emplace(path, *count);
        else if (reporting)
            tilerLog().error("skipped the use count of %{public}s: %{public}s is no whole number", path,
                             value.description());
    }
    return counts;
}

std::optional<std::string> bundleIdentifier(const std::string& path) {
    auto bundle = NSBundle::bundleWithPath(path);
    return bundle ? bundle->bundleIdentifier() : std::nullopt;
}

std::optional<NSRunningApplication> runningInstance(const std::string& bundleID) {
    for (const NSRunningApplication& app :
         NSRunningApplication::runningApplicationsWithBundleIdentifier(bundleID))
        if (!app.isTerminated()) return app;
    return std::nullopt;
}

const CFTypeRef::Dictionary* dictionaryAt(const CFTypeRef& value, const std::string& key) {
    return value[key].dictionary();
}

}  // namespace

std::map<std::string, int64_t> Launcher::uses() { return readUses(false); }

// Every key press reads the counts: straight from the stored dictionary into catalogue
// order, without a copy of its keys.
std::vector<int64_t> Launcher::useCounts() const {
    // Indexed like apps: an app with no entry, or whose entry is no whole number, counts 0.
    std::vector<int64_t> counts(apps.size(), 0);
    const CFTypeRef stored = UserDefaults::standard().object(usesKey);
    if (const CFTypeRef::Dictionary* entries = stored.dictionary())
        for (const auto& [path, value] : *entries)
            if (auto app = appsByPath.find(path); app != appsByPath.end())
                counts[app->second] = useCount(value).value_or(0);
    return counts;
}

void Launcher::countUse(const std::string& key) {
    // readUses drops and logs each entry that is no whole number, so the rewrite below also
    // removes those entries from the stored dictionary.
    std::map<std::string, int64_t> counts = readUses(true);
    // operator[] starts an unseen key at 0, so a first use stores 1, and the count stops at the
    // int64 maximum rather than wrapping.
    int64_t& count = counts[key];
    if (count < std::numeric_limits<int64_t>::max()) ++count;
    CFTypeRef::Dictionary stored;
    for (const auto& [path, value] : counts) stored.emplace(path, value);
    // The whole dictionary is written back each time, not only the one entry.
    UserDefaults::standard().set(stored, usesKey);
}

void Launcher::open(const Result& result, bool newWindow) {
    // The panel is hidden before anything is focused or opened, whatever the row's kind.
    if (panel) panel->orderOut();
    if (const Tiler::OpenWindow* window = result.windowValue()) {
        // If that window can't be reached, any window of its process is used instead.
        if (!tiler->goToWindow(window->id)) tiler->goToWindowOfApp(window->pid);
        return;
    }
    if (const Result::AppRow* row = result.appRow()) {
        countUse(row->app.path());
        // A new window is asked for only when the caller wants one and the row offers it;
        // row->newWindow is already false on unreachable rows.
        const bool another = newWindow && row->newWindow;
        // A new window and a launch both produce a window, so the tiler is readied and, when the
        // bundle ID is known, told to expect it before anything opens.
        if (another || !row->reachable) {
            tiler->prepareForOpening(row->app.bundleID);
            if (row->app.bundleID)
                tiler->expectWindow(*row->app.bundleID, another, std::nullopt, std::nullopt);
        }
        // An app that isn't running, or runs with no reachable window, is launched through the
        // workspace.
        if (!row->running || !row->reachable) return launch(row->app);
        const int32_t pid = row->running->processIdentifier();
        if (!another) {
            // Focusing can still fail if the windows went away after ranking, so launching is the
            // fallback.
            if (!tiler->goToWindowOfApp(pid)) launch(row->app);
            return;
        }
        // The callback holds only a weak reference, so a launcher destroyed before the answer does
        // nothing; a New Window that failed falls back to a launch.
        tiler->openNewWindow(pid, [weak = weak_from_this(), app = row->app](bool opened) {
            auto owner = weak.lock();
            if (owner && !opened) owner->launch(app);
        });
        return;
    }
    // The only kind left is the web row, so webText is non-null here.
    const std::string text = *result.webText();
    countUse("");
    const std::optional<Browser> browser = defaultBrowser();
    // Readies the tiler for the default browser's window, or without a bundle ID when no browser
    // or identifier is found.
    tiler->prepareForOpening(browser ? bundleIdentifier(browser->path) : std::nullopt);
    // Text that already is an address opens as is; anything else becomes a search.
    if (auto url = address(text)) return openWeb(*url);
    auto encoded = Summon::queryEncoded(text);
    if (!encoded) {
        tilerLog().error("can't search the web for text that is no valid UTF-8");
        return;
    }
    openWeb(Summon::searchAddress(searchEngine().addressTemplate, *encoded));
}

void Launcher::launch(const App& app) {
    // With activates, the app comes forward once open; success needs nothing more, since open
    // already told the tiler to expect its window.
    NSWorkspace::shared().openApplication(
        app.url, {.activates = true},
        [weak = weak_from_this(), name = app.name, bundleID = app.bundleID](
            std::optional<NSRunningApplication>, std::optional<NSError> error) {
            if (!error) return;
            tilerLog().error("launch %{public}s: %{public}s", name, error->localizedDescription);
            // The expectation set in open is withdrawn on the main queue, and only if the launcher
            // still exists.
            DispatchQueue::main().async([weak, bundleID] {
                if (auto owner = weak.lock())
                    owner->tiler->stopExpecting(bundleID, std::nullopt, "it couldn't open");
            });
        });
}

void Launcher::openWeb(const std::string& url) {
    const std::optional<Browser> browser = defaultBrowser();
    // Each lookup needs the one before it; no browser, no bundle ID or no running instance all end
    // in the workspace's plain open.
    const std::optional<std::string> bundleID = browser ? bundleIdentifier(browser->path) : std::nullopt;
    const std::optional<NSRunningApplication> running = bundleID ? runningInstance(*bundleID) : std::nullopt;
    if (!running) {
        NSWorkspace::shared().open(url);
        return;
    }
    const int32_t pid = running->processIdentifier();
    // The frame passed back, when there is one, places the page: its origin goes to
    // Browsers::open, and whether it exists tells openUnscripted if a window is already here.
    tiler->focusWindowHere(
        *bundleID, [weak = weak_from_this(), url, bundleID = *bundleID, pid](std::optional<CGRect> frame) {
            // A launcher gone by then opens nothing.
            if (!weak.lock()) return;
            const std::optional<CGPoint> origin = frame ? std::optional(frame->origin) : std::nullopt;
            Browsers::open(url, bundleID, origin, [weak, url, pid, here = frame.has_value()](bool opened) {
                auto owner = weak.lock();
                // Only a failed scripted open falls back to opening without scripting.
                if (owner && !opened) owner->openUnscripted(url, pid, here);
            });
        });
}

void Launcher::openUnscripted(const std::string& url, int32_t pid, bool windowHere) {
    // With a browser window already here, the workspace's open is enough.
    if (windowHere) {
        NSWorkspace::shared().open(url);
        return;
    }
    // Otherwise a new browser window is opened here first; the URL then opens whether or not that
    // worked, since the bool is ignored.
    tiler->openNewWindowHere(pid, [weak = weak_from_this(), url](bool) {
        if (weak.lock()) NSWorkspace::shared().open(url);
    });
}

std::optional<Launcher::Browser> Launcher::defaultBrowser() {
    const std::optional<std::string> url = NSWorkspace::shared().urlForApplicationToOpen(browserProbe);
    if (!url) return std::nullopt;
    const std::string path = pathOfFileURL(*url);
    std::string name = FileManager::defaultManager().displayName(path);
    // A display name may or may not include the extension, so a trailing ".app" is cut: "Name.app"
    // becomes "Name".
    if (name.ends_with(".app")) name.resize(name.size() - 4);
    return Browser{std::move(name), path};
}

Summon::SearchEngine Launcher::searchEngine() {
    const CFTypeRef services = UserDefaults::standard().object("NSPreferredWebServices");
    // The preferred search provider sits two dictionaries deep in user defaults; if either level
    // is missing or no dictionary, the provider lookups read from an empty value.
    const CFTypeRef::Dictionary* search = dictionaryAt(services, "NSWebServicesProviderWebSearch");
    const CFTypeRef provider = search ? CFTypeRef(*search) : CFTypeRef();
    return Summon::searchEngine(provider["NSProviderIdentifier"].string(),
                                provider["NSDefaultDisplayName"].string());
}

}  // namespace corvalen
