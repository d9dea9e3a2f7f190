/*
 * Turns a row into the title, subtitle and icon path Summon shows for it, with words drawn from
 * the application's state, the window's state, or whether the web text is an address.
 */
#include "CorvalenWM/Launcher.h"

namespace corvalen {

namespace {

constexpr const char* separator = " \u00B7 ";
// The web row's icon when no browser is known.
constexpr const char* fallbackBrowser = "/Applications/Safari.app";

std::string stateWord(const Tiler::OpenWindow& window) {
    // The checks run in order, so a window that is minimized reads Minimized even if it is also
    // hidden; workspaces are shown counting from 1, so space 0 reads "Workspace 1".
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
        return {row->app.name, subtitle, row->app.path()};
    }
    if (const Tiler::OpenWindow* window = result.windowValue()) {
        std::string subtitle = window->appName + separator + stateWord(*window);
        if (window->display) subtitle += separator + *window->display;
        // An untitled window is named after its app; with no app URL the icon path is empty.
        return {window->title.empty() ? window->appName : window->title, subtitle,
                window->appURL ? pathOfFileURL(*window->appURL) : ""};
    }
    const std::string& text = *result.webText();
    const std::optional<Browser> browser = defaultBrowser();
    const std::string in = browser ? " in " + browser->name : "";
    const std::string icon = browser ? browser->path : fallbackBrowser;
    if (address(text)) return {"Open " + text, "Website" + in, icon};
    return {"Search the web for \u201C" + text + "\u201D", searchEngine().name + in, icon};
}

}  // namespace corvalen
