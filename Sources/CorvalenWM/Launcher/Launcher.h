#pragma once

// Summon: the launcher panel. The user types a few letters; each key press ranks the
// installed applications and the open windows, and Return opens the selected row: a
// window is brought forward, an application goes to its window, opens a new one or
// launches behind a placeholder tile, and text no application answers opens as a web
// address or a web search.
//
// The application delegate makes one launcher at launch (Launcher::make) and keeps it;
// the Summon shortcut calls show(""). Everything runs on the main thread; the
// catalogue scan runs on a global queue, window titles and new-window probes on the
// applications' queues, and their answers come back through the main queue to a
// launcher held weakly.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CorvalenCore/AppNames.h"
#include "CorvalenCore/Summon.h"
#include "CorvalenCore/SummonWeb.h"
#include "CorvalenCore/WindowSearch.h"
#include "CorvalenWM/LauncherPanel.h"
#include "CorvalenWM/LauncherResult.h"
#include "CorvalenWM/ResultRow.h"
#include "CorvalenWM/Tiler.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/TextField.h"

namespace corvalen {

class Launcher final : public NSObject,
                       public NSTextFieldDelegate,
                       public NSWindowDelegate,
                       public std::enable_shared_from_this<Launcher> {
public:
    using App = LauncherApp;
    using Result = LauncherResult;

    // The panel's width, and its height without rows.
    static constexpr double width = 640;
    static constexpr double fieldHeight = 56;
    // Between the field and the first row (rows start 60 below the top, and leave 8 below).
    static constexpr double rowsMargin = 12;
    static constexpr int64_t rowLimit = 8;
    // A catalogue older than this (seconds) is scanned again when the panel opens.
    static constexpr double catalogueLifetime = 30;
    // Use counts above this count as this much.
    static constexpr int64_t mostCountedUses = 40;
    static constexpr int64_t pointsPerUse = 25;
    static constexpr const char* usesKey = "launcherUses";

    // Scans the catalogue and starts hearing the panel's keys. Main queue.
    static std::shared_ptr<Launcher> make(std::shared_ptr<Tiler> tiler);
    ~Launcher() override;
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Launcher.cpp: the panel ------------------------------------------------------------

    // Opens the panel with this text on the screen under the pointer. Nothing without a screen.
    void show(const std::string& query);
    std::shared_ptr<LauncherPanel> makePanel();
    // For the rows of `results`.
    double panelHeight() const;
    // Rebuilds the row views and lets the visible panel grow or shrink at its bottom.
    void render();
    void controlTextDidChange(NSTextField&) override;
    bool control(NSTextField&, NSTextView&, std::string_view selector) override;
    void windowDidResignKey(NSWindow&) override;

    // LauncherRanking.cpp: ranking and composition ---------------------------------------

    void update(const std::optional<std::string>& keeping);
    void compose(const std::optional<std::string>& keeping);
    // The row of one application, with its running state; may start a new-window probe.
    Result row(const App& app);
    void setWindows(const std::vector<Tiler::OpenWindow>& windows);
    // Asks for fresh titles, and re-ranks when they are in.
    void snapshotWindows();
    // The web address the text stands for.
    static std::optional<std::string> address(std::string_view text);
    // The query: the field's text, trimmed.
    std::string query() const;
    // `update` and `compose` without `render`: the work of a key press before any view.
    void rank();
    void arrange(const std::optional<std::string>& keeping);

    // LauncherCatalogue.cpp: the application catalogue -----------------------------------

    void reloadApps();
    static std::vector<App> scanApplications();
    // The icon of a file, kept for the life of the launcher.
    std::shared_ptr<NSImage> icon(const std::string& path);
    // What ranking reads of one application, made when the catalogue changes.
    struct Prepared {
        AppNames::Prepared names;
        std::string path;
    };
    static std::vector<Prepared> prepare(const std::vector<App>& catalogue);
    // Replaces the catalogue and what ranking reads of it.
    void setApps(std::vector<App> catalogue, std::vector<Prepared> ready);

    // LauncherOpening.cpp: opening a row -------------------------------------------------

    struct Browser {
        std::string name;
        std::string path;
    };

    void open(const Result& result, bool newWindow);
    void launch(const App& app);
    void openWeb(const std::string& url);
    void openUnscripted(const std::string& url, int32_t pid, bool windowHere);
    // The application that opens https addresses.
    static std::optional<Browser> defaultBrowser();
    // The user's preferred web-search provider.
    static Summon::SearchEngine searchEngine();
    // "launcherUses": the readable counts, each entry that is no whole number skipped.
    static std::map<std::string, int64_t> uses();

    // LauncherRows.cpp ----------------------------------------------------------------------

    struct Description {
        std::string title;
        std::string subtitle;
        // The file whose icon the row shows.
        std::string icon;
    };
    static Description describe(const Result& result);

    // ---------------------------------------------------------------------------------------
    // Fields, main thread only.

    const std::shared_ptr<Tiler> tiler;
    // Built on the first show, then only hidden.
    std::shared_ptr<LauncherPanel> panel = nullptr;
    std::shared_ptr<NSTextField> field = NSTextField::make();
    std::shared_ptr<NSStackView> rows = NSStackView::make();
    std::vector<std::shared_ptr<ResultRow>> rowViews = {};
    std::vector<Result> results = {};
    size_t selected = 0;
    std::vector<App> apps = {};
    // When the last scan started: seconds since 1970.
    std::optional<double> appsLoadedAt = std::nullopt;
    std::map<uint32_t, Tiler::OpenWindow> openWindows = {};
    WindowSearch windowSearch{{}};
    std::vector<Summon::ScoredApp<Result>> appRows = {};
    std::vector<Result> windowRows = {};
    std::map<std::string, std::shared_ptr<NSImage>> icons = {};
    std::optional<EventMonitor> keyMonitor = std::nullopt;
    // Beside `apps`, in its order; and each application's place in it by bundle path.
    std::vector<Prepared> prepared = {};
    std::unordered_map<std::string, size_t> appsByPath = {};

private:
    // Only make() can name it, so that every launcher is owned by a shared pointer.
    struct Token {
        explicit Token() = default;
    };

public:
    Launcher(Token, std::shared_ptr<Tiler> owner);

private:
    // The local key monitor: Shift+Return and Shift+keypad Enter in the panel open the
    // selected row with a new window.
    std::optional<NSEvent> keyDown(const NSEvent& event);
    void moveSelection(int by);
    // The key of the selected row, if it is a row.
    std::optional<std::string> selectedKey() const;
    void countUse(const std::string& key);
    // The use count of each catalogue application, in catalogue order.
    std::vector<int64_t> useCounts() const;
};

}  // namespace corvalen
