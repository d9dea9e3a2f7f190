#include "SessionRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "CommandOracle.h"
#include "CorvalenCore/Placeholder.h"
#include "CorvalenWM/Animator.h"
#include "CorvalenWM/AppDelegate.h"
#include "CorvalenWM/HotkeyTap.h"
#include "CorvalenWM/Onboarding.h"
#include "CorvalenWM/TimeBackLedger.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Clock.h"
#include "Platform/Controls/Desktop.h"
#include "Platform/Controls/MenuBar.h"
#include "Platform/Controls/Pointer.h"
#include "Platform/Controls/Signals.h"
#include "Platform/Controls/TestPlatform.h"
#include "Platform/Desktop/Keyboard.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Views/AccessibilityDisplay.h"
#include "Shared/TableSizes.h"

namespace corvalen::sessions {

namespace {

// The applications a session may run: how each answers and treats its windows.
struct AppKind {
    const char* bundleID;
    const char* name;
    double latency = 0;
    WindowQuirks quirks = {};
};

const std::vector<AppKind>& appKinds() {
    static const std::vector<AppKind> kinds{
        {"com.example.notes", "Notes"},
        {"com.example.mail", "Mail"},
        {"com.example.paint", "Paint", 0, {.minSize = CGSize{520, 420}}},
        {"com.example.terminal", "Terminal", 0, {.keepsSize = true}},
        {"com.example.slow", "Slowpoke", 0.05},
        {"com.example.late", "Latecomer", 0, {.writeDelay = 0.15, .staleReads = 1}},
    };
    return kinds;
}

constexpr uint64_t leftCommand = 0x100000 | 0x8, shift = 0x20000;
constexpr CGFloat tolerance = 2.0;
// A window the tiler centred on its tile (one that keeps another size) counts as in it
// within this much, as the tiler itself judges it.
constexpr CGFloat centredTolerance = 3.0;
// Longer than the tiler's grace periods, so that a quiet spell ends with nearly everything
// decided; what a longer wait decides late is waited out with the animator.
constexpr double quietSpell = 7.0;
// Longer than the longest the tiler lets tiles that vanished together keep their place.
constexpr double coverSpell = 21.0;
// The longest the desktop may take to come to rest once the quiet spell is over: a glide
// and every retry of its placing, and the relayouts that what a landing taught chains
// (a window too wide for its column moved to one with room, a few times over).
constexpr double animatorWait = 10.0;
// The longest a slow application's backlog of reads takes to drain at the end.
constexpr double readsWait = 90.0;
// How far the main queue may fall behind: the longest wait the tiler allows itself
// there (Summon's titles), with room for the work of one event.
constexpr double mainQueueLag = 0.3;
// A call to an application that hangs waits until it answers again or for the call's
// timeout, 0.5 s, whichever comes first, and a slow one takes its time over each: the
// reveal's writes of a window the tiler held may still wait behind a call in flight when
// the quit's (or the pause's) wait for them ends, for at most that long after the
// application answered again, or at its usual pace again.
constexpr double callInFlight = 0.5;

// The columns of a layout as far as they hold the windows kept, left to right, each top
// to bottom; columns left empty drop out.
std::vector<std::vector<uint32_t>> columnsOf(const Layout& layout, const std::set<uint32_t>& kept) {
    std::vector<std::vector<uint32_t>> columns;
    for (const Column& column : layout.columns) {
        std::vector<uint32_t> windows;
        std::ranges::copy_if(column.windows, std::back_inserter(windows),
                             [&](uint32_t id) { return kept.contains(id); });
        if (!windows.empty()) columns.push_back(std::move(windows));
    }
    return columns;
}

// Every column's share of the width and every row's of its column, as fractions.
std::vector<double> sharesOf(const Layout& layout) {
    auto fractions = [](std::vector<double> weights) {
        double sum = 0;
        for (double weight : weights) sum += weight;
        for (double& weight : weights) weight /= sum;
        return weights;
    };
    std::vector<double> widths;
    for (const Column& column : layout.columns) widths.push_back(column.weight);
    std::vector<double> shares = fractions(widths);
    for (const Column& column : layout.columns)
        for (double row : fractions(column.weights)) shares.push_back(row);
    return shares;
}

bool sameShares(const Layout& one, const Layout& other) {
    std::vector<double> a = sharesOf(one), b = sharesOf(other);
    return a.size() == b.size() &&
           std::ranges::equal(a, b, [](double x, double y) { return std::abs(x - y) < 1e-9; });
}

// Out of sight: no display shows more of it than a sliver along an edge (40 pt or less
// across), as a parked window, or one its application moved further off, is.
// Of the displays whose frames are given, or of those attached now.
bool outOfSight(CGRect frame, const std::vector<CGRect>& displays) {
    constexpr CGFloat sliver = 40;
    return std::ranges::none_of(displays, [&](const CGRect& display) {
        CGRect seen = display.intersection(frame);
        return !seen.isNull() && (seen.width() > sliver || seen.width() >= frame.width()) &&
               (seen.height() > sliver || seen.height() >= frame.height());
    });
}
std::vector<CGRect> attachedFrames() {
    std::vector<CGRect> frames;
    for (const Display& display : Display::current()) frames.push_back(display.frame);
    return frames;
}
bool outOfSight(CGRect frame) { return outOfSight(frame, attachedFrames()); }

std::string show(CGRect r) {
    return fmt::format("({}, {}, {} x {})", r.minX(), r.minY(), r.width(), r.height());
}

// The window a log line names when it reads `before`, the window's number, then `after`:
// the whole phrase counts, so that "window 12 can't fill its tile" names no window moved
// for room.
std::optional<uint32_t> windowNamed(std::string_view line, std::string_view before, std::string_view after) {
    if (!line.starts_with(before)) return std::nullopt;
    line.remove_prefix(before.size());
    uint32_t id = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), id);
    if (error != std::errc{} || !std::string_view(end, line.data() + line.size()).starts_with(after))
        return std::nullopt;
    return id;
}

struct Failure {
    std::string what;
};

// One played session: the desktop, the running application and what the player knows.
class Player {
public:
    explicit Player(const Session& played) : session(played) {
        TimeBackLedger::resetShared();
        TableSizes::forgetWindowQueues();
        desktop.setScreenNoticeRepeats(1, 0);
        main = desktop.addDisplay({.name = "Studio", .frame = {0, 0, 1440, 900}, .spaces = 2});
        if (played.twoDisplays) plugSecond();
        arrangements.emplace_back(now(), attachedFrames());
        for (const AppKind& kind : appKinds())
            desktop.install({.bundleID = kind.bundleID, .name = kind.name, .bundlePath = bundlePath(kind)});
        std::vector<DockItemSpec> items;
        for (const AppKind& kind : appKinds())
            items.push_back({.name = kind.name, .bundlePath = bundlePath(kind)});
        dock = desktop.launchDock(items);
        // The Mac as the user left it: two applications with a few windows each.
        launch(0, 0);
        launch(1, 0);
        for (uint32_t i = 0; i < 4; ++i)
            openWindow(i % 2 == 0 ? running.begin()->first : running.rbegin()->first, i * 7919, false);
        startApplication();
        advance(2.0);
    }
    ~Player() {
        delegate.reset();
        TimeBackLedger::resetShared();
        AccessibilityDisplay::setShouldReduceMotion(false);
        Tiler::resetBootTime();
    }

    void playAll(std::size_t& at) {
        for (at = 0; at < session.events.size(); ++at) {
            const Event& event = session.events[at];
            apply(event);
            advance(event.gap);
            checkAlways();
            if (event.step == Step::quiet) checkSettled();
        }
        // The end of every session: everything settles, is checked, and the application
        // pauses, resumes and quits as a user would.
        for (auto& [pid, app] : running) endHang(pid);
        if (overviewShown) desktop.endOverview();
        if (awayOnOtherSpace) desktop.switchSpace(main, desktop.spaces(main)[0]);
        overviewShown = awayOnOtherSpace = false;
        advance(coverSpell);
        awaitReads();
        checkSettled();
        command("pause");
        command("resume");
        restart();
    }

private:
    struct Running {
        std::size_t kind = 0;
        // As the session last hid or showed it: brought forward, it shows again meanwhile.
        bool hidden = false;
        // The end of its hang, known as it begins; 0 once past.
        double hungUntil = 0;
        double slowUntil = 0;
        double latency = 0;
        // When it last answered again after a hang, or at its usual pace after a slow spell.
        double lastTrouble = -100;
    };
    struct Opened {
        int32_t pid = 0;
        bool standard = true;
    };

    const Session& session;
    TestPlatform platform;
    Desktop desktop;
    std::shared_ptr<AppDelegate> delegate;
    uint32_t main = 0;
    std::optional<uint32_t> second;
    int32_t dock = 0;
    std::map<int32_t, Running> running;
    std::map<uint32_t, Opened> opened;
    std::set<uint32_t> closedSilently;
    // The tile of a window whose application's own move stands, at the time.
    std::map<uint32_t, CGRect> ownFrames;
    // Own moves made while the tiler's reads for an earlier change were under way.
    struct AnswerDue {
        double at;
        double readsEnd;
        CGRect target;
    };
    std::map<uint32_t, AnswerDue> answersDue;
    bool overviewShown = false;
    bool awayOnOtherSpace = false;
    bool paused = false;
    // Windows of applications that did not answer when tiling was paused: the reveal's
    // moves of them waited for them and landed on the displays of that later moment, and no
    // tiler brings such a window back before it has read it, in that run or a later one
    // (one on a Space not shown is read by none).
    std::set<uint32_t> revealedUnanswered;
    // Windows that went full screen while parked and left it for that parked frame: the
    // frame, whether they came back while tiling was paused, and when.
    struct BackParked {
        CGRect frame;
        bool unseen;
        double at;
    };
    std::map<uint32_t, BackParked> backParked;
    // The windows the tiler held as tiling last stopped: only those does its reveal bring back.
    std::set<uint32_t> heldAtStop;
    double lastDrag = -100;
    // When the tiler last stopped counting tiles that vanished together as covered.
    bool wasCovered = false;
    double coverEnded = -100;
    // The queues of the applications tracked while the first scan has not ended.
    std::map<int32_t, DispatchQueue> firstScanQueues;
    // The frames of the displays from each time on, as they were arranged.
    std::vector<std::pair<double, std::vector<CGRect>>> arrangements;

    static std::string bundlePath(const AppKind& kind) {
        return fmt::format("/Applications/{}.app", kind.name);
    }
    Tiler& tiler() { return *delegate->tiler; }
    bool allGestures() const { return session.gestures != Gestures::basic; }
    bool nineWorkspaces() const { return session.gestures == Gestures::all; }
    double now() const { return CACurrentMediaTime(); }

    // With CORVALEN_SESSION_LOG set, the finding carries the application's last log lines.
    [[noreturn]] void fail(std::string what) {
        if (std::getenv("CORVALEN_SESSION_LOG")) {
            auto lines = platform.log.messages();
            for (std::size_t i = lines.size() > 200 ? lines.size() - 200 : 0; i < lines.size(); ++i)
                what += "\n    | " + lines[i];
        }
        throw Failure{std::move(what)};
    }

    // Time passes in small steps, so that the main queue's lag is seen while it lasts and
    // hung applications recover when they are due.
    void advance(double seconds) {
        for (double left = seconds; left > 0; left -= 0.25) {
            platform.dispatch.advance(std::min(0.25, left));
            checkMainQueue();
            noteFirstScanQueues();
            if (delegate)
                std::erase_if(revealedUnanswered, [this](uint32_t id) { return tiler().window(id); });
            noteAnswersDue();
            noteCoverEnded();
            for (auto& [pid, app] : running) {
                if (app.hungUntil && now() >= app.hungUntil) {
                    app.lastTrouble = app.hungUntil;
                    app.hungUntil = 0;
                }
                if (app.slowUntil && now() >= app.slowUntil) {
                    app.latency = appKinds()[app.kind].latency;
                    app.lastTrouble = app.slowUntil;
                    app.slowUntil = 0;
                }
            }
        }
    }
    void noteCoverEnded() {
        const bool covered = delegate && delegate->tiler && tiler().wasCovered;
        if (wasCovered && !covered) coverEnded = now();
        wasCovered = covered;
    }
    // The application answers again now, before the end its hang was to have.
    void endHang(int32_t pid) {
        Running& app = running.at(pid);
        if (!app.hungUntil) return;
        desktop.setHung(pid, false);
        app.hungUntil = 0;
        app.lastTrouble = now();
    }
    void checkMainQueue() {
        double lag = platform.dispatch.freeAt(DispatchQueue::main()) - now();
        if (lag > mainQueueLag) fail(fmt::format("the main queue fell {:.2f} s behind", lag));
    }

    // Applications and windows ----------------------------------------------------------

    void plugSecond() { second = desktop.addDisplay({.name = "Side", .frame = {1440, 0, 1920, 1080}}); }
    void launch(std::size_t kind, uint32_t r) {
        const AppKind& app = appKinds()[kind];
        int32_t pid = desktop.launch({.bundleID = app.bundleID,
                                      .name = app.name,
                                      .bundlePath = bundlePath(app),
                                      .latency = app.latency,
                                      .refusesNotificationsFor = r % 3 == 0 ? 1.0 : 0.0});
        running[pid] = {.kind = kind, .latency = app.latency};
    }
    std::vector<int32_t> pids() const {
        std::vector<int32_t> list;
        for (const auto& [pid, app] : running) list.push_back(pid);
        return list;
    }
    std::optional<int32_t> pickApp(uint32_t r) const {
        if (running.empty()) return std::nullopt;
        return pids()[r % running.size()];
    }
    std::optional<uint32_t> pickWindow(uint32_t r) const {
        std::vector<uint32_t> live;
        for (const auto& [id, window] : opened)
            if (desktop.window(id)) live.push_back(id);
        if (live.empty()) return std::nullopt;
        return live[r % live.size()];
    }
    std::vector<CGRect> displayFrames() const {
        std::vector<CGRect> frames;
        for (const Display& display : Display::current()) frames.push_back(display.visible);
        return frames;
    }
    WindowSpec newWindow(int32_t pid, uint32_t r, bool odd) {
        std::vector<CGRect> frames = displayFrames();
        CGRect area = frames[(r / 7) % frames.size()];
        CGFloat width = 300 + static_cast<CGFloat>(r % 600),
                height = 200 + static_cast<CGFloat>((r / 11) % 400);
        width = std::min(width, area.width());
        height = std::min(height, area.height());
        CGFloat x = area.minX() + static_cast<CGFloat>((r / 13) % 100) / 100 * (area.width() - width);
        CGFloat y = area.minY() + static_cast<CGFloat>((r / 17) % 100) / 100 * (area.height() - height);
        WindowSpec window{.frame = {std::round(x), std::round(y), width, height},
                          .title = fmt::format("{} {}", appKinds()[running.at(pid).kind].name, opened.size()),
                          .quirks = appKinds()[running.at(pid).kind].quirks};
        if (odd && r % 10 == 0) window.subrole = "AXDialog";
        if (odd && r % 10 == 1) window.subrole = "AXFloatingWindow";
        return window;
    }
    void openWindow(int32_t pid, uint32_t r, bool odd = true) {
        WindowSpec window = newWindow(pid, r, odd);
        bool standard = window.subrole == "AXStandardWindow";
        opened[desktop.openWindow(pid, window)] = {.pid = pid, .standard = standard};
    }

    // The application ----------------------------------------------------------------------

    void startApplication() {
        firstScanQueues.clear();
        delegate = AppDelegate::make();
        NSApplication::shared().setDelegate(delegate);
        NSApplication::shared().run();
        tilingRuns();
    }
    void command(const std::string& text) {
        if (text == "pause") noteHeldAtStop();
        desktop.postDistributedNotification(AppDelegate::commandChannel, text);
        advance(0.05);
        if (text == "pause") {
            // Windows of applications hung as tiling paused are judged at this pause as any
            // window is, the reveal waiting only for the calls ahead of it; after it, they are
            // left to a tiler that reads them. A slow application is no excuse: the reveal's
            // writes of its windows land within the wait.
            std::set<uint32_t> unanswered;
            if (!paused)
                for (const auto& [id, note] : opened)
                    if (auto app = running.find(note.pid); app != running.end() && app->second.hungUntil)
                        unanswered.insert(id);
            paused = true;
            advance(1.5);
            checkNothingLeftOutOfSight("after pausing");
            revealedUnanswered.merge(unanswered);
        } else if (text == "resume") {
            tilingRuns();
        }
    }

    // Tiling starts or resumes: from now on it sees what comes back from full screen.
    void tilingRuns() {
        paused = false;
        for (auto& [id, back] : backParked) back.unseen = false;
    }

    // Quits and starts again, as a user restarts the application: what was tiled goes
    // back to its Workspace, column and row with its share, and what was counted is
    // still there.
    void restart(bool byMenu = false) {
        // A burst's windows are saved with their places once it ends, and a quit saves
        // nothing: one still held is new to the next run.
        std::map<uint32_t, int> workspaces;
        std::set<uint32_t> held;
        for (const auto& [pid, ids] : tiler().heldArrivals) held.insert(ids.begin(), ids.end());
        std::map<std::pair<int, std::string>, Layout> arranged;
        if (tiler().enabled) {
            for (const auto& [id, window] : tiler().windows)
                if (auto placed = tiler().place(id); placed && !held.contains(id))
                    workspaces[id] = placed->space;
            for (size_t space = 0; space < tiler().spaces.size(); ++space)
                for (const auto& [display, layout] : tiler().spaces[space])
                    arranged[{static_cast<int>(space), display}] = layout.withoutPlaceholders();
        }
        TimeBack::Tally counted = TimeBackLedger::shared().week();

        noteHeldAtStop();
        std::optional<std::string> outOfSight;
        NotificationToken ending = NotificationCenter::default_().addObserver(
            NSApplicationWillTerminateNotification, nullptr, std::nullopt, [&](const NSNotification&) {
                outOfSight = leftOutOfSight();
                endProcess();
            });
        // As `kill` or a restart script ends it, or as the user quits it from its menu.
        if (byMenu) {
            if (!MenuBar::choose("Quit Corvalen")) fail("the status menu has no \"Quit Corvalen\"");
        } else {
            Signals::raise(SIGTERM);
        }
        for (int i = 0; i < 40 && NSApplication::shared().isRunning(); ++i) platform.dispatch.advance(0.05);
        NotificationCenter::default_().removeObserver(ending);
        if (NSApplication::shared().isRunning()) fail("SIGTERM did not end the run");
        if (outOfSight && !outOfSight->empty()) fail("after quitting, " + *outOfSight);

        takeSavedWhereHeld(arranged, held);
        delegate.reset();
        const double started = CACurrentMediaTime();
        desktop.restartOwnProcess();
        TimeBackLedger::resetShared();
        // The quit may hold the main queue for the reveal's wait: the new process starts
        // on a queue of its own.
        platform.dispatch.advance(Tiler::revealWait);
        advance(0.5);
        startApplication();
        advance(3.0);
        for (const auto& [id, space] : workspaces) {
            auto window = tiler().window(id);
            auto placed = tiler().place(id);
            if (!window || !placed || !desktop.window(id)) continue;
            if (placed->space != space)
                fail(fmt::format("window {} was in Workspace {} before the restart, in {} after", id,
                                 space + 1, placed->space + 1));
        }
        std::set<uint32_t> unsettled = held;
        unsettled.merge(movedForRoomSince(started));
        for (const auto& [where, before] : arranged)
            checkArrangedAgain(where.first, where.second, before, unsettled, started);
        TimeBack::Tally now = TimeBackLedger::shared().week();
        for (const auto& [action, count] : counted.counts)
            if (now[action] < count)
                fail(fmt::format("the time-back count {} fell from {} to {} over a restart",
                                 static_cast<int>(action), count, now[action]));
    }

    // A window held for its burst at the quit may already have rearranged the others of its
    // layout (split their column, say); the quit saves nothing of a burst not ended, so the
    // next run has those others as they were saved before it came, and they are judged by
    // the saved bytes.
    static void takeSavedWhereHeld(std::map<std::pair<int, std::string>, Layout>& arranged,
                                   const std::set<uint32_t>& held) {
        auto text = UserDefaults::standard().string("layouts");
        nlohmann::json saved = nlohmann::json::parse(text.value_or(""), nullptr, false);
        if (!saved.is_object()) return;
        for (auto& [where, layout] : arranged) {
            const std::vector<uint32_t> ids = layout.windows();
            if (std::ranges::none_of(ids, [&](uint32_t id) { return held.contains(id); })) continue;
            auto entry = saved.find(Tiler::placementKey(where.first, where.second));
            if (entry == saved.end()) continue;
            if (auto before = Layout::fromJSON(*entry)) layout = *before;
        }
    }

    // Windows found again after a restart count as new arrivals for their first seconds:
    // a column they overfill by their learned minimum heights, or one that a window
    // keeping its own width shares, gives them a place with room, as for any newcomer.
    std::set<uint32_t> movedForRoomSince(double since) const {
        std::set<uint32_t> moved;
        for (const OSLogEntry& entry : platform.log.entries()) {
            if (entry.mediaTime < since || entry.category != "tiler") continue;
            auto id = windowNamed(entry.composedMessage, "window ", " didn't fit its column");
            if (!id) id = windowNamed(entry.composedMessage, "window ", " keeps its own width");
            if (id) moved.insert(*id);
        }
        return moved;
    }

    // Whether a window the layout did not keep from before the restart (new to it, or moved
    // for room) was tiled in it while it held three windows: the fourth makes a grid of them,
    // as it does while running, whatever order the restarted tiler read the others in.
    bool gridMadeSince(double since, int space, const std::string& display, const std::set<uint32_t>& kept) {
        std::set<uint32_t> tiled;
        for (const OSLogEntry& entry : platform.log.entries()) {
            auto id = windowNamed(entry.composedMessage, "tiling window ", " ");
            if (entry.mediaTime < since || entry.category != "tiler" || !id ||
                tiler().place(*id) != Placement{space, display} || !tiled.insert(*id).second)
                continue;
            if (!kept.contains(*id) && tiled.size() == 4) return true;
        }
        return false;
    }

    // The windows of a layout from before a restart that are back in it stand in the
    // same columns and order; when all of them and no others are back, every column and
    // row has its share again, and a narrowed arrangement its size. Windows still held
    // for a burst, or moved for room, are left out.
    void checkArrangedAgain(int space, const std::string& display, const Layout& before,
                            const std::set<uint32_t>& held, double since) {
        const Layout* found = tiler().layoutAt(space, display);
        if (!found) return;
        const Layout now = found->withoutPlaceholders();
        std::set<uint32_t> kept;
        for (uint32_t id : before.windows())
            if (!held.contains(id) && desktop.window(id) && tiler().window(id) &&
                tiler().place(id) == Placement{space, display})
                kept.insert(id);
        const std::vector<uint32_t> all = before.windows(), back = now.windows();
        const bool joined = std::ranges::any_of(back, [&](uint32_t id) { return !kept.contains(id); });
        // A window new to three windows makes a grid of them, as it does while running. So did
        // one still held for its burst at the quit, which saves nothing of a burst not ended:
        // the next run has the three as they were saved before it came, one of them held for
        // the same burst too when a command moved it, and saved it, meanwhile.
        const auto heldHere = std::ranges::count_if(all, [&](uint32_t id) { return held.contains(id); });
        if (kept.empty() || (heldHere > 0 && all.size() == 4) ||
            (joined && (kept.size() == 3 || gridMadeSince(since, space, display, kept))))
            return;
        const std::string where = fmt::format("in Workspace {} of display {}", space + 1, display);
        if (columnsOf(before, kept) != columnsOf(now, kept))
            fail(fmt::format("the columns {} were {} before the restart, {} after", where,
                             before.toJSON().dump(), now.toJSON().dump()));
        if (joined || std::set(all.begin(), all.end()) != kept) return;
        if (!sameShares(before, now) || before.area != now.area)
            fail(fmt::format("the shares {} were {} before the restart, {} after", where,
                             before.toJSON().dump(), now.toJSON().dump()));
    }

    // A process that ended runs nothing more, but here the quit application's tiler
    // outlives its run, held by scans in flight and heard from by work queued while
    // the quit waited, or due in the rest of the step that quit: left with its windows,
    // it would put back into their tiles, or park again, what it revealed, under the
    // next run's feet; and its animator's retries, answered once a hung application
    // wakes, would write frames of the last run over those of the next.
    void endProcess() {
        tiler().enabled = false;
        tiler().windows.clear();
        tiler().animator->cancelAll();
    }

    // A change the tiler lets stand until its next relayout of the window: made while
    // Mission Control shows, again within 2 s of the tiler's last answer (the answer
    // comes 0.25 s after the change, or once the reads for an answer to an earlier
    // change are in), or while the window still settles from the tiler's own last move,
    // when its notices count as echoes of that move (unless the user just dropped it).
    void noteOwnMove(uint32_t id) {
        auto window = tiler().window(id);
        if (!window || !window->target) return;
        double answered = lastAnswer(id);
        double dropped = tiler().droppedAt.contains(id) ? tiler().droppedAt.at(id) : -100;
        bool echo = tiler().isSettling(id, now()) && now() - dropped >= 1.5;
        if (overviewShown || echo || now() + 0.25 - answered < 2.0)
            ownFrames[id] = *window->target;
        else if (double readsEnd = platform.dispatch.freeAt(window->app()->queue); readsEnd > now())
            answersDue[id] = {now(), readsEnd, *window->target};
    }
    double lastAnswer(uint32_t id) {
        return tiler().lastReassert.contains(id) ? tiler().lastReassert.at(id) : -100;
    }
    // A slow application may move its window again while the tiler still reads it for
    // the check of an earlier change. The answer to that change, given once those reads
    // are in (before the check of this move can have read anything), is then the last
    // one the check of this move sees, and it lets the move stand.
    void noteAnswersDue() {
        for (auto due = answersDue.begin(); due != answersDue.end();) {
            auto& [id, move] = *due;
            if (now() < move.readsEnd) {
                ++due;
                continue;
            }
            auto window = delegate && delegate->tiler ? tiler().window(id) : nullptr;
            double answered = window ? lastAnswer(id) : -100;
            if (window && window->target == move.target && answered >= move.at &&
                answered < move.readsEnd + 0.1)
                ownFrames[id] = move.target;
            due = answersDue.erase(due);
        }
    }

    // Events ------------------------------------------------------------------------------

    void apply(const Event& e) {
        switch (e.step) {
            case Step::launch: {
                std::set<std::size_t> kinds;
                for (const auto& [pid, app] : running) kinds.insert(app.kind);
                std::size_t kind = e.a % appKinds().size();
                if (!kinds.contains(kind)) launch(kind, e.b);
                break;
            }
            case Step::quit: {
                auto pid = pickApp(e.a);
                if (!pid) break;
                if (e.b % 3 == 1)
                    for (uint32_t id : desktop.windowNumbers(*pid)) {
                        desktop.closeWindow(id, false);
                        closedSilently.insert(id);
                    }
                if (e.b % 3 == 2)
                    desktop.quitUnnoticed(*pid);
                else
                    desktop.quit(*pid);
                running.erase(*pid);
                break;
            }
            case Step::open:
                if (auto pid = pickApp(e.a)) openWindow(*pid, e.b);
                break;
            case Step::burst: {
                auto pid = pickApp(e.a);
                if (!pid) break;
                std::vector<WindowSpec> windows;
                for (uint32_t i = 0; i < 3 + e.b % 4; ++i)
                    windows.push_back(newWindow(*pid, e.c * (i + 3), false));
                for (uint32_t id : desktop.openWindows(*pid, windows, 0.02 + (e.b % 5) * 0.02))
                    opened[id] = {.pid = *pid};
                break;
            }
            case Step::close:
                if (auto id = pickWindow(e.a)) {
                    desktop.closeWindow(*id, e.b % 4 != 0);
                    if (e.b % 4 == 0) closedSilently.insert(*id);
                }
                break;
            case Step::minimize:
                if (auto id = pickWindow(e.a)) desktop.setMinimized(*id, !desktop.window(*id)->minimized);
                break;
            case Step::fullScreen:
                if (auto id = pickWindow(e.a)) {
                    bool leaving = desktop.window(*id)->fullScreen;
                    desktop.setFullScreen(*id, !leaving);
                    if (leaving && outOfSight(desktop.frame(*id)))
                        backParked[*id] = {desktop.frame(*id), paused, now()};
                }
                break;
            case Step::hide:
                if (auto pid = pickApp(e.a)) {
                    Running& app = running.at(*pid);
                    app.hidden ? desktop.unhide(*pid) : desktop.hide(*pid);
                    app.hidden = !app.hidden;
                }
                break;
            case Step::activate:
                if (allGestures() && e.b % 5 == 0)
                    clickDock(e.a, MouseButton::right);  // its menu: nothing comes forward
                else if (auto pid = pickApp(e.a))
                    desktop.activate(*pid);
                break;
            case Step::hang:
                if (auto pid = pickApp(e.a)) {
                    Running& app = running.at(*pid);
                    if (e.b % 2 == 0) {
                        // A hang while it hangs lasts until the later of the two ends.
                        app.hungUntil = std::max(app.hungUntil, now() + 0.5 + (e.c % 40) * 0.1);
                        desktop.hangFor(*pid, app.hungUntil - now());
                    } else {
                        app.latency = 0.1 + (e.c % 3) * 0.1;
                        app.slowUntil = now() + 1 + (e.c % 40) * 0.1;
                        desktop.slowFor(*pid, app.latency, app.slowUntil - now());
                    }
                }
                break;
            case Step::selfMove:
                if (auto id = pickWindow(e.a)) {
                    CGRect frame = desktop.frame(*id);
                    noteOwnMove(*id);
                    CGFloat dx = static_cast<CGFloat>(e.b % 200) - 100,
                            dy = static_cast<CGFloat>(e.c % 120) - 60;
                    if (e.b % 3 == 0)
                        desktop.moveWindow(*id, {frame.minX() - dx / 2, frame.minY() - dy / 2,
                                                 frame.width() + dx, frame.height() + dy});
                    else
                        desktop.moveWindow(
                            *id, {frame.minX() + dx, frame.minY() + dy, frame.width(), frame.height()});
                    // Moved by its own application from the parked frame it came back to out of
                    // full screen, and still out of sight: no more within the tiler's reach.
                    if (auto back = backParked.find(*id); back != backParked.end() &&
                                                          back->second.frame == frame &&
                                                          outOfSight(desktop.frame(*id)))
                        back->second.frame = desktop.frame(*id);
                }
                break;
            case Step::tab:
                // The user opens a tab in a window they can see.
                if (auto id = pickWindow(e.a); id && opened.at(*id).standard && desktop.isOnScreen(*id) &&
                                               !outOfSight(desktop.frame(*id)) &&
                                               !running.at(opened.at(*id).pid).hidden)
                    if (uint32_t tab = desktop.openTab(*id)) opened[tab] = {.pid = opened.at(*id).pid};
                break;
            case Step::key: pressKey(e); break;
            case Step::channel: {
                static constexpr std::array<const char*, 4> commands{"pause", "resume", "retile", "balance"};
                command(commands[e.a % commands.size()]);
                break;
            }
            case Step::display: changeDisplays(e); break;
            case Step::space:
                if (e.a % 2 == 0) {
                    overviewShown ? desktop.endOverview() : desktop.showOverview(OverviewKind::allWindows);
                    overviewShown = !overviewShown;
                } else {
                    std::vector<uint64_t> spaces = desktop.spaces(main);
                    awayOnOtherSpace = !awayOnOtherSpace;
                    desktop.switchSpace(main, spaces[awayOnOtherSpace ? 1 : 0]);
                }
                break;
            case Step::settings:
                if (e.a % 2 == 0)
                    tiler().setSpaceCount(2 + static_cast<int>(e.b % (nineWorkspaces() ? 8 : 4)));
                else
                    tiler().setUseAllDisplays(!tiler().useAllDisplays);
                break;
            case Step::summon: summon(e); break;
            case Step::drag: drag(e); break;
            case Step::dock:
                if (clickDock(e.a, MouseButton::left)) noteLaunches();
                break;
            case Step::quiet:
                for (auto& [pid, app] : running) endHang(pid);
                if (overviewShown) desktop.endOverview();
                overviewShown = false;
                advance(quietSpell);
                break;
            case Step::restart: restart(e.a % 2 == 0); break;
        }
    }

    // Applications the user started through the Dock or Summon join the list.
    void noteLaunches() {
        for (const NSRunningApplication& app : NSWorkspace::shared().runningApplications()) {
            int32_t pid = app.processIdentifier();
            if (running.contains(pid) || pid == dock) continue;
            for (std::size_t kind = 0; kind < appKinds().size(); ++kind)
                if (app.bundleIdentifier() == appKinds()[kind].bundleID)
                    running[pid] = {.kind = kind, .latency = appKinds()[kind].latency};
        }
        for (const auto& [pid, app] : running)
            for (uint32_t id : desktop.windowNumbers(pid))
                if (!opened.contains(id)) opened[id] = {.pid = pid};
    }

    void press(uint16_t code, uint64_t flags) {
        desktop.keyDown(code, flags);
        desktop.keyUp(code, flags);
    }
    // A key command pressed on a settled desktop is judged by what it did, once everything
    // due at that moment has run: only a command that ran then, on the window the tiler had
    // focused (not one the front application named instead as the command resolved it), and
    // not one that shared its moment with a window the tiler took in or let go: no key command
    // does either, so what the command did could not be told from what the window did. Nor
    // one that shared it with a drop the tiler read back: a window dropped on another display
    // joins the layout of the Workspace shown when the window's answer comes, which may be
    // the one the key just went to.
    // `expected`, when given, is the command the key stands for: a key that ran another, or
    // none, is a finding whatever that command did; but none is what the rules run for a key
    // the guide's practice desk or the shortcut editor takes, and for one that `mayRunNone`
    // (a plain arrow while resize mode has not taken hold). True when the key ran one command
    // alone, on the window the tiler had focused.
    bool pressJudged(uint16_t code, uint64_t flags, std::optional<std::string> expected = std::nullopt,
                     bool mayRunNone = false) {
        if (!settledForCommand()) {
            press(code, flags);
            return false;
        }
        const bool takenFromTheTiler = keysTakenFromTheTiler();
        const CommandState before = CommandState::of(tiler());
        const std::set<uint32_t> known = knownWindows(), tiled = tiledWindows();
        const std::map<uint32_t, double> drops = tiler().droppedAt;
        const std::size_t earlier = linesNow().size();
        press(code, flags);
        platform.dispatch.advance(0);
        const std::vector<std::string> lines = linesNow();
        const std::string resolvedAsBefore =
            fmt::format(": {}, ", before.focused ? std::to_string(*before.focused) : "nil");
        for (std::size_t i = earlier; i < lines.size(); ++i)
            if (lines[i].starts_with("resolve ") && lines[i].find(resolvedAsBefore) == std::string::npos)
                return false;
        const std::vector<std::string> handled = commandsHandled(lines, earlier);
        if (expected && handled.empty() && !mayRunNone && !takenFromTheTiler)
            fail(fmt::format("the key for {} ran no command", *expected));
        // A key that ends resize mode runs the mode's end beside its own command.
        if (expected && !handled.empty() && std::ranges::find(handled, *expected) == handled.end())
            fail(fmt::format("the key for {} ran {}", *expected, fmt::join(handled, " and ")));
        if (handled.size() != 1) return false;
        if (knownWindows() == known && std::ranges::includes(tiled, tiledWindows()) &&
            tiler().droppedAt == drops)
            if (auto wrong = judgeCommand(handled.front(), before, CommandState::of(tiler())))
                fail("the key command " + *wrong);
        return true;
    }
    // While the guide's practice step is the key window its desk takes every key command, and
    // while the shortcut editor records, it takes the next key: neither reaches the tiler.
    bool keysTakenFromTheTiler() {
        return delegate->onboarding().capturesWindowActions() ||
               delegate->tap().state.withLock(
                   [](const HotkeyTap::State& state) { return bool(state.learner); });
    }
    // Resize mode's key turns the mode on, or off when pressed again within the mode's time:
    // either way it runs one of the two. True when the mode took hold, so that the arrows
    // pressed next push the edges of the focused window: turned on for a window tiled in the
    // Workspace shown, on a display tiled. For any other window the arrows go back to the
    // applications.
    bool pressResizeKey() {
        if (!settledForCommand()) {
            press(15, leftCommand | shift);
            platform.dispatch.advance(0);
            return false;
        }
        const bool takenFromTheTiler = keysTakenFromTheTiler();
        const std::size_t earlier = linesNow().size();
        press(15, leftCommand | shift);
        platform.dispatch.advance(0);
        const std::vector<std::string> handled = commandsHandled(linesNow(), earlier);
        auto ran = [&](std::string_view command) {
            return std::ranges::find(handled, command) != handled.end();
        };
        const bool on = ran("resizeMode(true)");
        if (!on && !ran("resizeMode(false)") && !takenFromTheTiler)
            fail("the key for resize mode ran no command");
        return on && resizable(CommandState::of(tiler()));
    }
    // The commands the log says ran, from its line `from` on.
    static std::vector<std::string> commandsHandled(const std::vector<std::string>& lines, std::size_t from) {
        std::vector<std::string> handled;
        for (std::size_t i = from; i < lines.size(); ++i)
            if (auto at = lines[i].find(" handled in "); at != std::string::npos)
                handled.push_back(lines[i].substr(0, at));
        return handled;
    }
    // What resize mode takes hold of: the focused window, tiled in the Workspace shown on an
    // active display.
    static bool resizable(const CommandState& state) {
        if (!state.focused || state.space < 0 || state.space >= static_cast<int>(state.spaces.size()))
            return false;
        const auto& layouts = state.spaces[static_cast<std::size_t>(state.space)];
        return std::ranges::any_of(state.active, [&](const Display& display) {
            auto layout = layouts.find(display.uuid);
            return layout != layouts.end() && layout->second.contains(*state.focused);
        });
    }
    std::set<uint32_t> knownWindows() {
        std::set<uint32_t> ids;
        for (const auto& entry : tiler().windows) ids.insert(entry.first);
        return ids;
    }
    std::set<uint32_t> tiledWindows() {
        std::set<uint32_t> ids;
        for (const auto& layouts : tiler().spaces)
            for (const auto& entry : layouts)
                for (const Column& column : entry.second.columns)
                    ids.insert(column.windows.begin(), column.windows.end());
        return ids;
    }
    // What the application logged at this moment.
    std::vector<std::string> linesNow() const {
        std::vector<std::string> lines;
        for (const OSLogEntry& entry : platform.log.entries())
            if (entry.mediaTime >= now()) lines.push_back(entry.composedMessage);
        return lines;
    }
    // Nothing under way that a command's result could be mixed with: every application
    // answering at once, the tiler's focus the front application's own, every window shown
    // still there to be judged.
    bool settledForCommand() {
        if (!delegate || !tiler().enabled || !tiler().initialScanDone || paused || overviewShown ||
            awayOnOtherSpace || platform.dispatch.freeAt(DispatchQueue::main()) > now() ||
            anyReadUnderWay() || !tiler().heldArrivals.empty())
            return false;
        if (std::ranges::any_of(running, [](const auto& app) {
                return app.second.hungUntil || app.second.slowUntil || app.second.latency > 0;
            }))
            return false;
        if (int32_t front = desktop.frontmost();
            tiler().apps.contains(front) && desktop.focusedWindow(front) != tiler().focusedID())
            return false;
        return std::ranges::all_of(tiler().visibleIDs(), [this](uint32_t id) {
            auto state = desktop.window(id);
            return state && !state->minimized && !state->fullScreen && desktop.isOnScreen(id);
        });
    }
    // The key that types a Workspace's digit on the user's keyboard.
    static uint16_t workspaceKey(int space) {
        return desktop::keyTyping(static_cast<char32_t>(U'1' + space))->keyCode;
    }
    void pressKey(const Event& e) {
        // Arrows, grow, shrink, resize mode, Focus mode, Tidy, close, hide, Workspaces.
        static constexpr std::array<uint16_t, 4> arrows{123, 124, 125, 126};
        static constexpr std::array<const char*, 4> arrowDirections{"left", "right", "down", "up"};
        const int space =
            static_cast<int>(e.b % static_cast<uint32_t>(nineWorkspaces() ? tiler().spaceCount : 4));
        switch (e.a % 10) {
            case 0:
            case 1: pressJudged(arrows[e.b % 4], leftCommand); break;
            case 2: pressJudged(arrows[e.b % 4], leftCommand | shift); break;
            case 3:
                if (allGestures() && e.c % 5 == 0) {
                    // The Cheat Sheet, opened and closed again.
                    press(49, leftCommand | shift);
                    advance(0.1);
                    press(53, 0);
                } else {
                    pressJudged(e.b % 2 ? 24 : 27, leftCommand | shift);
                }
                break;
            case 4: {
                // Resize mode, a few arrows, and sometimes Escape. The arrows push edges while
                // each of them, since the mode took hold, ran its push on the focused window.
                bool engaged = false;
                if (nineWorkspaces())
                    engaged = pressResizeKey();
                else
                    press(15, leftCommand | shift);
                for (uint32_t i = 0; i < e.c % 4; ++i) {
                    const uint32_t arrow = (e.b + i) % 4;
                    if (nineWorkspaces())
                        engaged =
                            pressJudged(arrows[arrow], 0,
                                        fmt::format("resizeAlong({})", arrowDirections[arrow]), !engaged) &&
                            engaged;
                    else
                        press(arrows[arrow], 0);
                }
                if (e.c % 2) press(53, 0);
                break;
            }
            case 5:
                pressJudged(e.b % 3 == 0 ? 29 : 3, leftCommand | shift);
                if (allGestures() && e.c % 3 == 0) pickFromShelf(e.c / 3);
                break;
            case 6: press(e.b % 4 == 0 ? 51 : 4, leftCommand | shift); break;
            case 7:
            case 8:
                if (nineWorkspaces())
                    pressJudged(workspaceKey(space), leftCommand, fmt::format("switchSpace({})", space));
                else
                    press(workspaceKey(space), leftCommand);
                break;
            default:
                // The key of a Workspace past the count (replays of fewer Workspaces press the
                // first four's) is no command: it goes on to the front application.
                pressJudged(workspaceKey(space), leftCommand | shift, fmt::format("sendToSpace({})", space),
                            space >= tiler().spaceCount);
                break;
        }
        desktop.flagsChanged(0);
    }
    void changeDisplays(const Event& e) {
        std::map<uint32_t, CGRect> before;
        for (const auto& [id, back] : backParked)
            if (desktop.window(id)) before[id] = desktop.frame(id);
        if (e.a % 3 == 0 && second) {
            // Moved to either side, sometimes at another resolution.
            CGSize size = allGestures() && e.c % 3 == 0 ? CGSize{2560, 1440} : CGSize{1920, 1080};
            desktop.moveDisplay(*second, {e.b % 2 ? 1440 : -size.width, 0, size.width, size.height});
        } else if (e.a % 3 == 1) {
            desktop.setDockOrientation(e.b % 2 ? "left" : "bottom");
        } else if (second) {
            desktop.removeDisplay(*second);
            second.reset();
        } else {
            plugSecond();
        }
        arrangements.emplace_back(now(), attachedFrames());
        // A window back from full screen where it was parked that the system carries along with
        // its display, still out of sight, is no nearer a tiler's reach than before.
        for (auto& [id, back] : backParked)
            if (auto was = before.find(id); was != before.end() && back.frame == was->second &&
                                            desktop.frame(id) != was->second && outOfSight(desktop.frame(id)))
                back.frame = desktop.frame(id);
    }
    // A click on an application's item in the Dock, if it has one there.
    bool clickDock(uint32_t r, MouseButton button) {
        auto frame = desktop.dockItemFrame(appKinds()[r % appKinds().size()].name);
        if (!frame) return false;
        CGPoint at{frame->midX(), frame->midY()};
        desktop.mouseDown(at, button);
        desktop.mouseUp(at, button);
        return true;
    }
    // Once Focus mode has put its Shelf up, a click on one of its cards.
    void pickFromShelf(uint32_t r) {
        advance(0.4);
        const Shelf& shelf = *tiler().shelf;
        if (!shelf.panel() || shelf.hitRects().empty()) return;
        CGRect card = shelf.hitRects()[r % shelf.hitRects().size()].rect;
        CGRect panel = shelf.panel()->frame();
        Pointer::click({panel.minX() + card.midX(), panel.minY() + card.midY()});
    }
    void summon(const Event& e) {
        static constexpr std::array<const char*, 6> queries{"no",   "mail 1",      "pai",
                                                            "term", "example.com", "zzz"};
        desktop.flagsChanged(shift);
        desktop.keyDown(49, shift);
        desktop.keyUp(49, shift);
        desktop.flagsChanged(0);
        advance(0.05);
        desktop.type(queries[e.a % queries.size()]);
        advance(0.05 * (e.c % 4));
        switch (e.b % 4) {
            case 0: press(53, 0); break;
            case 1: press(125, 0); [[fallthrough]];
            case 2: press(36, 0); break;
            default: press(36, leftCommand); break;
        }
        advance(0.3);
        noteLaunches();
    }
    // Most drags move a window by its title bar; the bits of `c` above a million pick the
    // other gestures: an arrangement resized by a corner (kept, or given up because one of
    // its windows closed meanwhile), a centred window stretched, a drag with Command held.
    void drag(const Event& e) {
        switch (allGestures() ? (e.c / 1'000'000) % 8 : 0) {
            case 4: return arrangementDrag(e, false);
            case 5: return arrangementDrag(e, true);
            case 6: return stretch(e);
            case 7: return titleBarDrag(e, leftCommand);
            default: return titleBarDrag(e, 0);
        }
    }
    void titleBarDrag(const Event& e, uint64_t flags) {
        auto id = pickWindow(e.a);
        if (!id || !desktop.isOnScreen(*id)) return;
        CGRect frame = desktop.frame(*id);
        CGPoint from{frame.minX() + std::min<CGFloat>(60, frame.width() / 2), frame.minY() + 10};
        // The pointer never leaves the displays: a parked window's title bar is out of reach.
        if (std::ranges::none_of(Display::current(),
                                 [&](const Display& d) { return d.frame.contains(from); }))
            return;
        std::vector<CGRect> frames = displayFrames();
        CGRect area = frames[e.b % frames.size()];
        CGPoint to{area.minX() + static_cast<CGFloat>(e.c % 1000) / 1000 * area.width(),
                   area.minY() + static_cast<CGFloat>((e.c / 1000) % 1000) / 1000 * area.height()};
        desktop.mouseDown(from, MouseButton::left, flags);
        dragTo(from, to);
        desktop.mouseUp(to, MouseButton::left, flags);
        lastDrag = now();
    }
    void dragTo(CGPoint from, CGPoint to) {
        for (int i = 1; i <= 4; ++i) {
            desktop.mouseDragged({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
            advance(0.02);
        }
    }
    CGPoint offset(CGPoint point, uint32_t r) const {
        return {point.x + static_cast<CGFloat>(r % 300) - 150,
                point.y + static_cast<CGFloat>((r / 300) % 200) - 100};
    }
    void arrangementDrag(const Event& e, bool windowCloses) {
        std::vector<ArrangedWindow> arranged = tiler().arrangedWindows();
        if (arranged.empty()) return;
        const ArrangedWindow& grabbed = arranged[e.a % arranged.size()];
        CGPoint from{grabbed.frame.maxX(), grabbed.frame.maxY()};
        CGPoint to = offset(from, e.b);
        desktop.mouseDown(from);
        dragTo(from, to);
        if (windowCloses)
            if (auto other = pickWindow(e.b); other && *other != grabbed.id) desktop.closeWindow(*other);
        desktop.mouseUp(to);
        lastDrag = now();
    }
    void stretch(const Event& e) {
        std::vector<CenteredWindow> centred = tiler().centeredWindows();
        if (centred.empty()) return;
        CGRect frame = centred[e.a % centred.size()].frame;
        CGPoint from{frame.maxX() + 3, frame.midY()},
            to{from.x + static_cast<CGFloat>(e.b % 200) - 100, from.y};
        desktop.mouseDown(from);
        dragTo(from, to);
        desktop.mouseUp(to);
        lastDrag = now();
    }

    // Invariants ------------------------------------------------------------------------------

    // After every event: every layout keeps its rules, and no window is in two layouts or
    // tiled without being managed.
    void checkAlways() {
        if (!delegate) return;
        std::map<uint32_t, std::string> seen;
        for (std::size_t space = 0; space < tiler().spaces.size(); ++space)
            for (const auto& [uuid, layout] : tiler().spaces[space]) {
                std::string where = fmt::format("Workspace {} on {}", space + 1, uuid);
                for (const std::string& broken : layout.verifyInvariants()) fail(where + ": " + broken);
                for (uint32_t id : layout.windows()) {
                    if (Placeholder::isPlaceholder(id)) continue;
                    if (auto [at, fresh] = seen.emplace(id, where); !fresh)
                        fail(fmt::format("window {} is tiled in {} and in {}", id, at->second, where));
                    if (!tiler().window(id))
                        fail(fmt::format("{} tiles window {}, which is not managed", where, id));
                }
            }
    }

    bool troubled(int32_t pid, double within) const {
        auto found = running.find(pid);
        return found != running.end() && (found->second.hungUntil || found->second.slowUntil ||
                                          now() - found->second.lastTrouble < within);
    }

    // The tiler knows a window only from reading its application, one attribute at a
    // time, and a slow application takes its time over every read: its windows wait, in
    // or out of a layout, while it still answers the calls made of it.
    // At start, no window tiles before the slowest application has been read.
    bool stillBeingRead(int32_t pid) {
        if (!tiler().initialScanDone)
            return anyReadUnderWay() || std::ranges::any_of(firstScanQueues, [this](const auto& queue) {
                       return platform.dispatch.freeAt(queue.second) > now();
                   });
        auto app = tiler().apps.find(pid);
        return app != tiler().apps.end() && readUnderWay(*app->second);
    }
    bool readUnderWay(const AppHandle& app) { return platform.dispatch.freeAt(app.queue) > now(); }
    // An application that quits while the first scan reads it is no longer tracked, but
    // the first layout still waits for its read. Every start of tiling (a resume too)
    // tracks the applications afresh and has a first scan of its own.
    void noteFirstScanQueues() {
        if (!delegate || !delegate->tiler) return;
        if (tiler().initialScanDone) {
            firstScanQueues.clear();
            return;
        }
        for (const auto& [pid, app] : tiler().apps) firstScanQueues.insert_or_assign(pid, app->queue);
    }
    bool anyReadUnderWay() {
        return std::ranges::any_of(tiler().apps,
                                   [this](const auto& app) { return readUnderWay(*app.second); });
    }

    // A tiled window missing from its application's list keeps its tile for a grace
    // (longer with a spot to go back to), and is let go by the read asked for 0.1 s after
    // it: an application that answered late misses it only late.
    bool missedWithinGrace(uint32_t id) {
        auto since = tiler().unlistedSince.find(id);
        if (since == tiler().unlistedSince.end()) return false;
        const double grace = tiler().away[id] ? 6.0 : 1.5;
        return now() - since->second < grace + 0.1;
    }

    // The ghost check that may find a window gone comes after the window has settled from
    // the tiler's last move (from the parking spot, say): every 2 s, give or take 0.5 s, with
    // its application's rescan 0.03 s later.
    // So does the one after a cover of tiles that vanished together ends: until then they keep
    // their tiles.
    bool ghostPassPending(uint32_t id) {
        constexpr double pass = 2.5 + 0.03 + 0.1;
        auto settled = tiler().settlingUntil.find(id);
        return (settled != tiler().settlingUntil.end() && now() - settled->second < pass) ||
               now() - coverEnded < pass;
    }

    // After a quiet spell: no window lost, none held that is gone, and every window where
    // the tiler last asked it to be.
    void checkSettled() {
        // While Mission Control shows, or the Mac shows another Space, windows leave the
        // screen without going: nothing is forgotten then.
        // Several tiles gone at once count as covered for up to 20 s, and keep their tiles
        // meanwhile: nothing is judged lost or gone before that is over.
        if (!delegate || !tiler().enabled || overviewShown || awayOnOtherSpace || tiler().wasCovered) return;
        std::set<uint32_t> tiled;
        for (std::size_t space = 0; space < tiler().spaces.size(); ++space)
            for (const auto& [uuid, layout] : tiler().spaces[space])
                for (uint32_t id : layout.windows()) {
                    if (Placeholder::isPlaceholder(id)) continue;
                    tiled.insert(id);
                    // A Workspace out of sight learns of a window closed without its notice
                    // only when its application is scanned again or the Workspace shows; so
                    // does a window parked in the one shown (on the Shelf, say), which the
                    // ghost check passes over, as it does one still settling from a move.
                    auto window = tiler().window(id);
                    bool shown = static_cast<int>(space) == tiler().currentSpace &&
                                 !(window && window->hidden) && !ghostPassPending(id);
                    if (!desktop.window(id) && (shown || !closedSilently.contains(id)) &&
                        !(window && stillBeingRead(window->app()->pid)) && !missedWithinGrace(id))
                        fail(fmt::format("window {} is gone but still tiled in Workspace {}", id, space + 1));
                }
        checkNoneLost(tiled);
        awaitHeldBursts();
        // What a late write's landing teaches (a window centred for a size it had not
        // taken yet goes back) moves windows again.
        for (int round = 0; round < 5; ++round) {
            awaitAnimator();
            if (!awaitLateWrites()) break;
        }
        checkFrames();
        checkTablesBounded();
    }
    // The tables kept per window shrink as windows go: after a quiet spell they hold
    // little more than the windows that still exist, and the window queues that the
    // next sweep (after 64 queues made or let go) is due to drop.
    void checkTablesBounded() {
        constexpr std::size_t slack = 64 + 16;
        std::size_t alive = std::ranges::count_if(
            opened, [&](const auto& entry) { return desktop.window(entry.first).has_value(); });
        std::size_t queues = TableSizes::windowQueues(), tokens = TableSizes::tokens(*tiler().animator);
        if (queues > alive + slack || tokens > alive + slack)
            fail(fmt::format("{} windows are open, but {} window queues and {} move tokens are kept", alive,
                             queues, tokens));
    }
    // Frames are judged once the animator is idle: a wait of the tiler that ended late in
    // the quiet spell (a tile held 8 s for a window that never came) may have started a
    // relayout whose windows are still on their way. A desktop that never comes to rest is
    // a finding of its own.
    void awaitAnimator() {
        for (double waited = 0; !TableSizes::idle(*tiler().animator); waited += 0.05) {
            if (waited >= animatorWait)
                fail(fmt::format("the desktop is still moving {} s after the quiet spell (windows {})",
                                 animatorWait, fmt::join(TableSizes::moving(*tiler().animator), ", ")));
            advance(0.05);
        }
    }
    // An application that applies its writes late still applies those it answered, after
    // the animator took the move for done: frames are judged once the last has landed.
    bool awaitLateWrites() {
        double last = 0;
        for (const auto& [id, note] : opened) {
            auto app = running.find(note.pid);
            if (app == running.end() || !desktop.window(id)) continue;
            double delay = appKinds()[app->second.kind].quirks.writeDelay;
            std::vector<AXCall> writes = desktop.writes(id);
            if (delay > 0 && !writes.empty()) last = std::max(last, writes.back().time + delay);
        }
        if (last <= now()) return false;
        // Past the landing, and the read-back that follows a placing.
        advance(last - now() + 0.2);
        return true;
    }
    // A burst's windows wait out of sight, with no tile yet, until it ends (0.6 s at most
    // from its first window, which an application that answered late may have opened
    // just before the check).
    void awaitHeldBursts() {
        for (double waited = 0; waited < 1.0 && !tiler().heldArrivals.empty(); waited += 0.05) advance(0.05);
    }
    // At the end, every application has answered what was asked of it, so that no window
    // is spared the checks for its reads being under way; and the windows a late answer
    // brought in a burst, held out of sight until the burst ends, have had their tiles.
    void awaitReads() {
        if (!delegate || !tiler().enabled) return;
        for (double waited = 0; waited < readsWait && (anyReadUnderWay() || !tiler().heldArrivals.empty());
             waited += 0.05)
            advance(0.05);
    }
    void checkNoneLost(const std::set<uint32_t>& tiled) {
        if (overviewShown || awayOnOtherSpace) return;
        std::vector<Display> active = tiler().activeDisplays();
        for (const auto& [id, note] : opened) {
            auto state = desktop.window(id);
            auto app = running.find(note.pid);
            if (!state || !note.standard || app == running.end() || state->minimized || state->fullScreen ||
                !desktop.isOnScreen(id) || troubled(note.pid, quietSpell) || stillBeingRead(note.pid))
                continue;
            if (tiled.contains(id)) continue;
            auto managed = tiler().window(id);
            if (tiler().userFloating.contains(id) || tiler().stashed.contains(id) ||
                tiler().offDisplay.contains(id))
                continue;
            if (managed && managed->app()->bundleID &&
                tiler().leftAloneApps.contains(*managed->app()->bundleID))
                continue;
            CGRect frame = desktop.frame(id);
            CGPoint centre{frame.midX(), frame.midY()};
            bool onActive =
                std::ranges::any_of(active, [&](const Display& d) { return d.frame.contains(centre); });
            if (!onActive) continue;
            fail(fmt::format("window {} {} of {} is on screen and in no layout", id, show(frame),
                             appKinds()[app->second.kind].name));
        }
    }
    void checkFrames() {
        if (overviewShown || awayOnOtherSpace || now() - lastDrag < quietSpell) return;
        CGPoint hidingSpot = Display::hidingSpot(Display::current());
        std::vector<Display> active = tiler().activeDisplays();
        for (std::size_t space = 0; space < tiler().spaces.size(); ++space)
            for (const auto& [uuid, layout] : tiler().spaces[space]) {
                bool shown = static_cast<int>(space) == tiler().currentSpace &&
                             std::ranges::any_of(active, [&](const Display& d) { return d.uuid == uuid; });
                for (uint32_t id : layout.windows()) {
                    auto window = tiler().window(id);
                    // A window gone is judged above, by whether it may still be tiled. What
                    // a window did while its glide settled (went full screen, moved) the
                    // tiler learns only from reading it, after every call its application
                    // still owes: until then it stands where it went.
                    if (Placeholder::isPlaceholder(id) || !window || !desktop.window(id) ||
                        troubled(window->app()->pid, quietSpell) || stillBeingRead(window->app()->pid))
                        continue;
                    // A full-screen window shows on a Space of its own, at the display's
                    // frame, and leaves the tiling once a scan lists it as full screen;
                    // while its Space is not the one shown, no scan lists it.
                    if (desktop.window(id)->fullScreen) continue;
                    CGRect frame = desktop.frame(id);
                    // A parked window (another Workspace's, or one on the Shelf) that its
                    // application moved is left wherever no more than a sliver of it shows.
                    if (!shown || window->hidden) {
                        // What the window server doesn't show (its application hidden) is out
                        // of sight wherever it stands; it is parked again once it shows.
                        if (!desktop.isOnScreen(id)) continue;
                        if (frame.origin != hidingSpot && !outOfSight(frame))
                            fail(fmt::format("window {} of Workspace {} is at {}, not parked", id, space + 1,
                                             show(frame)));
                        continue;
                    }
                    if (!window->target) fail(fmt::format("shown window {} has no target", id));
                    CGRect target = *window->target;
                    if (auto own = ownFrames.find(id); own != ownFrames.end() && own->second == target)
                        continue;
                    bool there = std::abs(frame.minX() - target.minX()) <= tolerance &&
                                 std::abs(frame.minY() - target.minY()) <= tolerance;
                    bool centred = std::abs(frame.midX() - target.midX()) <= centredTolerance &&
                                   std::abs(frame.midY() - target.midY()) <= centredTolerance;
                    if (!there && !centred)
                        fail(fmt::format("window {} is at {}, asked for {}", id, show(frame), show(target)));
                }
            }
    }

    void noteHeldAtStop() {
        if (!delegate || !delegate->tiler || !tiler().enabled) return;
        heldAtStop = knownWindows();
    }
    // What the tiler parked and left out of sight, for the checks after pausing and
    // quitting: nothing, but for applications still hung when the wait for the reveal
    // ended, or answering again (or at their usual pace again) only as it ended, a call
    // still in flight ahead of the reveal's writes of a window the tiler held. An application
    // that is merely slow, up to 0.3 s a call, is no excuse: the writes the reveal queues
    // behind its calls in flight land within the wait.
    std::string leftOutOfSight() {
        for (const auto& [id, note] : opened) {
            auto app = running.find(note.pid);
            if (!desktop.window(id) || app == running.end()) continue;
            // Later than now while it still hangs.
            const double answeredAgain = std::max(app->second.hungUntil, app->second.lastTrouble);
            const bool inFlight = now() - answeredAgain < callInFlight && heldAtStop.contains(id);
            if (answeredAgain > now() || inFlight || revealedUnanswered.contains(id)) continue;
            // A full-screen window shows on a Space of its own at its display's frame: what
            // counts is the frame it gets back when it leaves full screen.
            if (auto back = desktop.frameAfterFullScreen(id); back && !outOfSight(*back)) continue;
            // One that went full screen while parked gets its parked frame back when it
            // leaves full screen, whatever the reveal wrote meanwhile (positions, which a
            // full-screen window does not keep): no tiler brings it back unless one runs
            // and sees it come back.
            if (auto back = backParked.find(id);
                back != backParked.end() && back->second.frame == desktop.frame(id) &&
                (back->second.unseen || !desktop.isOnScreen(id) || !readSince(id, back->second.at) ||
                 fullScreenToTheTiler(id)))
                continue;
            if (outOfSight(desktop.frame(id)) && movedOutOfSightByUs(id) && !headedIntoSight(id))
                return fmt::format("window {} of {} is still out of sight, at {}{}{}{}{}", id,
                                   appKinds()[app->second.kind].name, show(desktop.frame(id)),
                                   desktop.isOnScreen(id) ? "" : " (off screen)",
                                   desktop.window(id)->minimized ? " minimized" : "",
                                   desktop.window(id)->fullScreen ? " full screen" : "",
                                   desktop.isHidden(note.pid) ? " app hidden" : "");
        }
        return {};
    }
    // Whether the tiler has begun a read of the window since then, by now: a call queued
    // behind a slow application's backlog begins only later. A tiler that has not (the
    // quit came moments after the window showed) has not seen it come back. A trail that
    // no longer reaches so far back tells nothing.
    bool readSince(uint32_t id, double since) const {
        std::vector<AXCall> trail = desktop.trail();
        if (trail.empty() || trail.front().time > since) return true;
        return std::ranges::any_of(trail, [&](const AXCall& call) {
            return call.window == id && call.time >= since && call.time <= now();
        });
    }
    // Whether the tiler's record still has the window full screen: no reading of it since it
    // came back has reached the tiler. A read begun is not yet a window seen, as a scan hands
    // over its readings only once it has read every window of the application, which takes a
    // slow application with several windows seconds. Tiling has stopped by the time this is
    // asked, so the record is the one the reveal went by.
    bool fullScreenToTheTiler(uint32_t id) {
        if (!delegate || !delegate->tiler) return false;
        auto managed = tiler().window(id);
        return managed && managed->fullScreen;
    }
    // Whether the last position the application wrote to the window put it out of sight
    // of the displays there at the time: windows left off screen by a display moved or
    // unplugged later, or by their own application, are not the tiler's to bring back.
    bool movedOutOfSightByUs(uint32_t id) const {
        std::vector<AXCall> writes = desktop.writes(id);
        for (auto write = writes.rbegin(); write != writes.rend(); ++write)
            if (write->name == "AXPosition" && write->point())
                return outOfSight({*write->point(), desktop.frame(id).size}, displaysAt(write->time));
        return false;
    }
    const std::vector<CGRect>& displaysAt(double time) const {
        auto after =
            std::ranges::upper_bound(arrangements, time, {}, &decltype(arrangements)::value_type::first);
        return after == arrangements.begin() ? after->second : std::prev(after)->second;
    }
    // An application that applies writes late still applies those it answered: a window
    // whose last position written brings it into sight will be there.
    bool headedIntoSight(uint32_t id) const {
        if (appKinds()[running.at(opened.at(id).pid).kind].quirks.writeDelay == 0) return false;
        std::vector<AXCall> writes = desktop.writes(id);
        for (auto write = writes.rbegin(); write != writes.rend(); ++write)
            if (write->name == "AXPosition" && write->result == AXError::success && write->point())
                return !outOfSight({*write->point(), desktop.frame(id).size});
        return false;
    }
    void checkNothingLeftOutOfSight(const std::string& when) {
        if (std::string what = leftOutOfSight(); !what.empty()) fail(when + ", " + what);
    }
};

}  // namespace

std::optional<Finding> play(const Session& session) {
    std::size_t at = 0;
    try {
        Player player(session);
        player.playAll(at);
    } catch (const Failure& failure) {
        return Finding{.event = at, .what = failure.what};
    }
    return std::nullopt;
}

std::optional<Shrunk> shrink(const Session& session) {
    auto finding = play(session);
    if (!finding) return std::nullopt;
    Shrunk shortest{session, *finding};
    shortest.session.events.resize(std::min(session.events.size(), finding->event + 1));
    // Halving: the shortest prefix that fails lies between a passing and a failing length.
    std::size_t passing = 0, failing = shortest.session.events.size();
    while (failing - passing > 1) {
        std::size_t middle = passing + (failing - passing) / 2;
        Session prefix = session;
        prefix.events.resize(middle);
        if (auto found = play(prefix)) {
            failing = middle;
            shortest = {prefix, *found};
        } else {
            passing = middle;
        }
    }
    return shortest;
}

std::string describe(const Session& session) {
    std::ostringstream text;
    text << "seed " << session.seed << (session.twoDisplays ? ", two displays" : ", one display")
         << (session.gestures == Gestures::basic           ? ", basic gestures"
             : session.gestures == Gestures::fewWorkspaces ? ", few Workspaces"
                                                           : "")
         << ", " << session.events.size() << " events\n";
    for (std::size_t i = 0; i < session.events.size(); ++i) {
        const Event& e = session.events[i];
        text << fmt::format("  {:3} {:10} a={} b={} c={} then {:.3f} s\n", i, name(e.step), e.a, e.b, e.c,
                            e.gap);
    }
    return text.str();
}

}  // namespace corvalen::sessions
