#include "CorvalenWM/Launcher.h"

#include "CorvalenCore/Text.h"

namespace corvalen {

namespace {

constexpr const char* separator = " \u00B7 ";
// The web row's icon when no browser is known.
constexpr const char* fallbackBrowser = "/Applications/Safari.app";

// The part of a name, a title or a query that a row shows: a row shows far less than
// that, and measuring all of a title longer than a page would hold up the key press.
std::string shown(std::string_view text) { return std::string(text::leadingCodePoints(text)); }

std::string stateWord(const Tiler::OpenWindow& window) {
    if (window.minimized) return "Minimized";
    if (window.hidden) return "Hidden";
    if (!window.space) return "Floating";
    return "Workspace " + std::to_string(*window.space + 1);
}

}  // namespace

Launcher::Description Launcher::describe(const Result& result) {
    if (const Result::AppRow* row = result.appRow()) {
        const char* subtitle = row->reachable  ? "Go to its window"
                               : !row->running ? "Open"
                                               : "Open \u00B7 running with no windows";
        return {shown(row->app.name), subtitle, row->app.path()};
    }
    if (const Tiler::OpenWindow* window = result.windowValue()) {
        std::string subtitle = shown(window->appName) + separator + stateWord(*window);
        if (window->display) subtitle += separator + *window->display;
        return {shown(window->title.empty() ? window->appName : window->title), subtitle,
                window->appURL ? pathOfFileURL(*window->appURL) : ""};
    }
    const std::string& text = *result.webText();
    const std::optional<Browser> browser = defaultBrowser();
    const std::string in = browser ? " in " + browser->name : "";
    const std::string icon = browser ? browser->path : fallbackBrowser;
    if (address(text)) return {"Open " + shown(text), "Website" + in, icon};
    return {"Search the web for \u201C" + shown(text) + "\u201D", searchEngine().name + in, icon};
}

}  // namespace corvalen
