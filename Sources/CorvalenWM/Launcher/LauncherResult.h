#pragma once

// What Summon lists: the installed applications of its catalogue, and the rows it shows
// for a query (an application, an open window, or the web row).

#include <optional>
#include <string>
#include <variant>

#include "CorvalenWM/Tiler.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Foundation/FileManager.h"

namespace corvalen {

// One installed application.
struct LauncherApp {
    // The display name, without ".app".
    std::string name = {};
    // The bundle's file URL text ("file:///Applications/Mail.app/").
    std::string url = {};
    std::optional<std::string> bundleID = std::nullopt;

    // The bundle's path: what the use counts and the rows' keys know it by.
    std::string path() const { return pathOfFileURL(url); }

    friend bool operator==(const LauncherApp&, const LauncherApp&) = default;
};

class LauncherResult {
public:
    enum class Kind { app, window, web };

    struct AppRow {
        LauncherApp app;
        // A running instance with the regular activation policy.
        std::optional<NSRunningApplication> running;
        // It has a window Summon can bring forward.
        bool reachable;
        // It is known to offer a New Window menu item (only when reachable).
        bool newWindow;
    };

    static LauncherResult app(LauncherApp app, std::optional<NSRunningApplication> running, bool reachable,
                              bool newWindow) {
        return LauncherResult(AppRow{std::move(app), running, reachable, reachable && newWindow});
    }
    static LauncherResult window(Tiler::OpenWindow window) { return LauncherResult(std::move(window)); }
    // The trimmed query.
    static LauncherResult web(std::string text) { return LauncherResult(std::move(text)); }

    Kind kind() const { return static_cast<Kind>(payload.index()); }
    // The payload of the row's case; null for the other cases.
    const AppRow* appRow() const { return std::get_if<AppRow>(&payload); }
    const Tiler::OpenWindow* windowValue() const { return std::get_if<Tiler::OpenWindow>(&payload); }
    const std::string* webText() const { return std::get_if<std::string>(&payload); }

    // The row's identity across refreshes: "app <bundle path>", "window <number>", "web".
    std::string key() const;

private:
    using Payload = std::variant<AppRow, Tiler::OpenWindow, std::string>;
    explicit LauncherResult(Payload value) : payload(std::move(value)) {}

    Payload payload;
};

}  // namespace corvalen
