#pragma once

// The tiling engine: the one object that holds every window the system manages, lays
// each display's Workspace out, hears what other applications do, and saves the
// arrangement. Made once at launch by Tiler::make() and idle until start().
//
// Threads: everything here runs on the main thread. Accessibility reads run on each
// application's queue and frame writes on each window's queue; their results come
// back to the main queue, which looks its records up again before acting. Deferred
// work holds the tiler weakly and does nothing once it is gone.
//
// The members are spread over files by topic (see the comment above each group);
// fields are the tiler's state, read and written by its own operations only, and
// public so that tests and the application shell can read them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CorvalenCore/Away.h"
#include "CorvalenCore/Etiquette.h"
#include "CorvalenCore/KeyAction.h"
#include "CorvalenCore/Layout.h"
#include "CorvalenCore/QuitMemory.h"
#include "CorvalenCore/SizeLimits.h"
#include "CorvalenCore/SupportSummary.h"
#include "CorvalenWM/Animator.h"
#include "CorvalenWM/Apps.h"
#include "CorvalenWM/ArrangedWindow.h"
#include "CorvalenWM/AutomaticBatch.h"
#include "CorvalenWM/Displays.h"
#include "CorvalenWM/ExpectedWindow.h"
#include "CorvalenWM/FocusRing.h"
#include "CorvalenWM/ManagedWindow.h"
#include "CorvalenWM/Overview.h"
#include "CorvalenWM/PendingWork.h"
#include "CorvalenWM/QuietLineView.h"
#include "CorvalenWM/SavedLimits.h"
#include "CorvalenWM/Shelf.h"
#include "CorvalenWM/Snapshotter.h"
#include "CorvalenWM/SpaceBadge.h"
#include "CorvalenWM/TilerRecords.h"
#include "CorvalenWM/TilerServices.h"
#include "CorvalenWM/TilingRun.h"
#include "CorvalenWM/WindowInfo.h"
#include "Geometry/Geometry.h"
#include "Platform/AppKit/RunningApplications.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Dispatch/Timer.h"
#include "Platform/Foundation/KeyValueObserving.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Views/Events.h"

namespace corvalen {

class OnScreenList;

class Tiler final : public TilerServices, public std::enable_shared_from_this<Tiler> {
public:
    using Expected = ExpectedWindow;
    using SavedLimits = corvalen::SavedLimits;
    using Automatic = AutomaticBatch;

    // The rows of the diagnostics text: every Workspace's tiles, then every managed
    // window that is not tiled.
    struct SupportRows {
        std::vector<SupportSummary::Workspace> workspaces = {};
        std::vector<SupportSummary::Window> untiled = {};
    };

    // Every tiler lays its tiles out with this gap, in points.
    static constexpr CGFloat gap = 8.0;
    // A Workspace without a layout for a display starts from an empty one of this scale.
    static constexpr double emptyScale = 0.6;
    // What insertion leaves of a display's visible size each way for the room test.
    static constexpr CGFloat roomMargin = 16.0;
    // How long a floating window's changes after the tiler moved it are the move's own.
    static constexpr double floatingSettle = 0.4;

    // Tiler.cpp -------------------------------------------------------------------

    // Builds the tiler from the stored settings and wires its overlays back to it. Main
    // queue.
    static std::shared_ptr<Tiler> make();
    ~Tiler() override;
    Tiler(const Tiler&) = delete;
    Tiler& operator=(const Tiler&) = delete;

    // The one tiler, once made; the Accessibility observers' callback reaches it here.
    static inline std::weak_ptr<Tiler> shared;
    // Bundle identifiers whose windows always float.
    static const std::set<std::string>& floatingApps();

    // All displays when every display tiles, else only the main one.
    std::vector<Display> activeDisplays() const;

    // The managed window the tiler regards as focused. Setting it moves it to the front
    // of `recentlyFocused`; setting none leaves that list alone. Resize mode follows it.
    std::optional<uint32_t> focusedID() const { return focusedID_; }
    void setFocusedID(std::optional<uint32_t> id);

    // The layout of Workspace `space` on the display with this UUID; none when the
    // Workspace does not exist or has no layout there. Every stored or remembered
    // Workspace index reaches `spaces` through these.
    Layout* layoutAt(int space, const std::string& display);
    const Layout* layoutAt(int space, const std::string& display) const;
    bool hasSpace(int space) const { return space >= 0 && space < static_cast<int>(spaces.size()); }
    // Stores the layout there; a Workspace that does not exist takes nothing.
    void storeLayout(int space, const std::string& display, Layout layout);
    // The layout there, or a new empty one.
    Layout layoutOrEmpty(int space, const std::string& display) const;

    // Whether relayout is still moving the window into place: up to and including its
    // settle deadline.
    bool isSettling(uint32_t id, double now) const;

    // The managed window with this number, or null.
    std::shared_ptr<ManagedWindow> window(uint32_t id) const;

    // The columns a display allows and the room insertion may test widths against.
    static int columnLimit(const Display& display);
    static Layout::Room room(const Display& display);

    // TilerIntake.cpp: start, stop and event intake -----------------------------------

    // How deep the Dock's band is, from the edge it sits on, in points.
    static constexpr CGFloat dockBand = 110;

    // Loads the saved state, subscribes to every source of events, tracks the running
    // applications and scans them once; nothing while already started. Main queue.
    void start();
    // Saves, brings parked windows back, unsubscribes and forgets every application,
    // window and layout; nothing while stopped. Main queue.
    void stop();
    void appActivated(const NSRunningApplication& app);
    // Rescans the application a workspace notification names, after each delay.
    void rescan(const NSNotification& notification, const std::vector<double>& delays);
    // Refreshes the displays 1.0 s after the last of a burst of calls.
    void displaysMayHaveChanged();
    // Whether a point (global top-left) lies in the Dock's band.
    bool isDockClick(CGPoint point) const;
    void mouseUp();

    // TilerApps.cpp: application tracking and Accessibility notifications --------------

    void track(const NSRunningApplication& app, bool scan);
    void untrack(int32_t pid);
    // Creates the application's observer and registers its notifications on the
    // application's queue, retrying while the application cannot answer yet.
    void attachObserver(const std::shared_ptr<AppHandle>& app);
    // The observers' callback; the refcon is the AppHandle, not retained.
    static void axCallback(const AXObserver& observer, const AXUIElement& element,
                           const std::string& notification, void* refcon);
    void received(const std::string& notification, const AXUIElement& element, const AppHandle& app);

    // TilerGhosts.cpp: ghost checks and inactive displays ------------------------------

    void checkForGhosts();
    void mergeInactiveDisplays();

    // TilerFocus.cpp: activation, focus ring and settling -------------------------------

    void activate(uint32_t id) override;
    void showRing(uint32_t id) override;
    // The animator's report: where the window ended up, none when that was not confirmed.
    void settled(uint32_t id, std::optional<CGRect> frame) override;
    void scanAll(const std::vector<double>& delays) override;

    // TilerSavedState.cpp: saved state ---------------------------------------------------

    void persist();
    void loadSaved();
    // Brings every saved placement's Workspace into the Workspaces that exist.
    void clampSavedPlacements();
    // "2|<display uuid>".
    static std::string placementKey(int space, const std::string& display);

    // TilerScans.cpp: window scans and applying them ------------------------------------

    // One scan of the application after each delay, in seconds.
    void scheduleScan(const std::shared_ptr<AppHandle>& app, const std::vector<double>& delays);
    void initialScan();
    // A reading the application did not answer is empty and proves no window gone.
    void apply(const std::vector<WindowInfo>& readings, const std::shared_ptr<AppHandle>& app,
               bool answered = true);
    // The frame of every window the current Workspace shows on the active displays.
    WindowFrames visibleFrames() const;
    // The same windows without their frames, in ascending order.
    std::vector<uint32_t> visibleIDs() const;

    // TilerRelayout.cpp: relayout --------------------------------------------------------

    void relayout(bool animated);
    void focusNearest(CGRect to, std::optional<uint32_t> excluding, std::optional<uint32_t> preferring);

    // TilerFrontDoor.cpp: the key command front door --------------------------------------

    void perform(const KeyAction& action);
    // Asks the frontmost application which window has focus, makes that window (or none)
    // `focusedID` and then calls `then` on the main queue, unless the tiler is gone by
    // then. With no frontmost application the tiler tracks, `then` runs at once and
    // `focusedID` stays as it was. Main queue.
    void askFrontForFocus(std::function<void(Tiler&)> then);

    // TilerWorkspaces.cpp: Workspaces and settings ----------------------------------------

    // The longest the quit path waits for the parked windows to come back, in seconds.
    static constexpr double revealWait = 1.0;

    void setUseAllDisplays(bool on);
    // Lowering the count folds the windows of the Workspaces dropped into the last one left.
    void setSpaceCount(int count);
    bool focusModeIsOn() const;
    void exitSpotlight() override;
    // None without a focused, shown, standard window; else whether it is in no layout.
    std::optional<bool> focusedFloats() const;
    // Brings every parked window back on screen in one batch of the animator, after
    // every move asked for before, and returns at once. The semaphore is signalled, off
    // the main queue, once each of those moves has ended: the quit path waits on it for
    // at most `revealWait`.
    DispatchSemaphore revealHiddenWindows();
    void retile();
    void normalize();

    // A rectangle of `size` centred on `centre`, pushed back inside `visible` where it would
    // stick out; one wider or taller than `visible` keeps its left or top edge in view.
    static CGPoint centredOrigin(CGPoint centre, CGSize size, CGRect visible);

    // TilerSwitchSpace.cpp ------------------------------------------------------------------

    void switchSpace(int to, std::optional<uint32_t> focusing);

    // TilerDrags.cpp: arrangement drags for the hotkey thread ------------------------------

    std::vector<CenteredWindow> centeredWindows() const;
    std::vector<ArrangedWindow> arrangedWindows() const;
    void arrangementDrag(const ArrangementDragEvent& event);

    // TilerSupport.cpp: support window rows -------------------------------------------------

    SupportRows supportWindows() const;

    // TilerReading.cpp: reading windows, on the application's queue -------------------

    // None when the window has no number or no readable position or size.
    static std::optional<WindowInfo> readWindow(const AXUIElement& element, const AppHandle& app);
    // The readable windows of "AXWindows", in its order; none when the application did
    // not answer.
    static std::optional<std::vector<WindowInfo>> readWindows(AppHandle& app);

    // TilerArrival.cpp: deciding a window's fate ---------------------------------------

    // Whether a layout changed.
    bool consider(const WindowInfo& info, const std::shared_ptr<AppHandle>& app,
                  const WindowNumbers& onScreen, const std::set<int64_t>& shown);
    std::shared_ptr<ManagedWindow> registerWindow(const WindowInfo& info,
                                                  const std::shared_ptr<AppHandle>& app);
    // The Workspace and display of the layout that holds the window.
    std::optional<Placement> place(uint32_t id) const;
    // Whether any layout holds the window, for checks run over every window: no copy of where.
    bool isTiled(uint32_t id) const;
    void removeFromLayouts(uint32_t id);
    // Whether tiles that vanished from the screen are only covered; `shown` is read
    // when first needed if not given.
    bool screenCovered(const WindowNumbers& onScreen, std::optional<std::set<int64_t>> shown);
    // The same over the windows `visibleIDs()` gave a moment ago.
    bool screenCovered(const WindowNumbers& onScreen, std::optional<std::set<int64_t>> shown,
                       const std::vector<uint32_t>& visible);

    // TilerDialogs.cpp: centring dialogs -------------------------------------------------

    void center(const AXUIElement& element, CGRect frame, const std::shared_ptr<AppHandle>& app);
    void centerOnceShown(const WindowInfo& info, const std::shared_ptr<AppHandle>& app);

    // TilerPlacementWatch.cpp: watching new tiles, placeholder checks --------------------

    // One pass of the watch over a new tile, 0.05 s from now.
    void confirmPlacement(uint32_t id, int poll, std::optional<CGRect> last, std::optional<CGRect> corrected);
    // Runs the placeholder check `after` seconds (and 0.02 s) from now; cancels nothing.
    void checkPlaceholders(double after);

    // TilerForgetting.cpp: forgetting windows and applications ---------------------------

    // `appQuit`: the window goes because its application quit.
    void forget(uint32_t id, bool appQuit);
    void detach(AppHandle& app);

    // TilerInsertion.cpp: inserting a window, placeholders taken and given up ------------

    void insert(ManagedWindow& window);
    // Whether the window filled a placeholder's tile.
    bool takePlaceholder(ManagedWindow& window);
    // Relays out and saves nothing: the callers do.
    void giveUp(const std::vector<std::shared_ptr<Expected>>& placeholders, const std::string& why);
    // The active display a window with this frame arrives on.
    std::optional<Display> arrivalDisplay(CGRect frame) const;

private:
    // Deciding a window: the steps of consider() for one that tiles without a place, one
    // that does not tile without a place, and a placed one that leaves its tile.
    bool tileArrival(ManagedWindow& window, const WindowInfo& info, const WindowNumbers& onScreen);
    bool takeOverTab(ManagedWindow& window, const WindowInfo& info, const WindowNumbers& onScreen);
    // Cancels the window's moves and reads where they left it, into its record.
    void giveUpMoves(const ManagedWindow& window);
    // Notes the window in `leftUnread` and reads it `after` seconds from now.
    void readWhereLeft(const std::shared_ptr<WindowHandle>& handle, double after);
    void answerPlaceholders(const WindowInfo& info, const AppHandle& app, const WindowNumbers& onScreen);
    bool leaveTile(ManagedWindow& window, const WindowInfo& info, const Placement& placed,
                   const WindowNumbers& onScreen, bool appHidden);
    // Registers the per-window notifications of the application's windows, on its queue;
    // nothing while it has no observer.
    void registerWindowNotices(const std::shared_ptr<AppHandle>& app, std::vector<AXUIElement> elements,
                               int tries = 0);
    // What a registration found: it came late, a window was gone, or the application
    // could not take some (it hung); `tries` counts the registrations before it.
    struct NoticesTaken {
        bool late = false;
        bool gone = false;
        std::vector<AXUIElement> refused = {};
    };
    void followNotices(const std::shared_ptr<AppHandle>& app, const std::vector<AXUIElement>& elements,
                       const NoticesTaken& taken, int tries);
    // A try of centerOnceShown: centres the dialog once it shows.
    void centerIfShown(uint32_t id, CGRect firstRead);
    // The main-queue half of a watch pass, with the frame read on the application's queue.
    void judgePlacement(uint32_t id, int poll, std::optional<CGRect> frame, std::optional<CGRect> last,
                        std::optional<CGRect> corrected);

public:
    // TilerSpots.cpp: remembered spots -------------------------------------------------

    // Whether the window went back to the spot it left; the spot is used up either way.
    bool returnToSpot(ManagedWindow& window);
    // The spot a window of the application held before it quit; `take` uses it up, a
    // look only marks the window as headed for it.
    std::optional<QuitMemory::Spot> restartSpot(ManagedWindow& window, bool take);
    // A relaunched application's window went back to Workspace `space`: the user is taken
    // along when they caused it, else kept here; either way with a notice and an undo.
    void reopened(ManagedWindow& window, const std::string& app, int space, const Display& display);
    // The completion of a snapshot of Shelf windows: each picture goes to the Shelf.
    Snapshotter::Completion shelfSnapshots();

    // TilerBursts.cpp: window creation, bursts and pre-placement ----------------------------

    // Reads the new window on its application's queue, then notes the creation, moves the
    // window ahead of its scans and schedules them. Main queue.
    void windowCreated(const AXUIElement& element, const std::shared_ptr<AppHandle>& app);
    // The burst bookkeeping of one creation of a tileable window, now.
    void noteCreated(int32_t pid);
    // The quiet gap, in seconds, that ends the application's burst.
    double burstWait(int32_t pid) const;
    bool isBursting(int32_t pid) const;
    // Arms (or re-arms) the step that lays the burst's windows out once it is over.
    void scheduleBurstEnd(const std::shared_ptr<AppHandle>& app);
    // Polls the window server until the window shows, then scans its application;
    // gives up at `until` (media-clock seconds).
    void scanWhenOnScreen(uint32_t id, const std::shared_ptr<AppHandle>& app, double since, double until);
    // Whether the frame's centre lies on a display that does not tile.
    bool isOnUnmanagedDisplay(CGRect frame) const;
    // Moves a new window to its planned tile, or out of sight while its application
    // bursts, before any scan decides it; silently nothing when it must not be moved.
    void prePlace(const WindowInfo& info, const std::shared_ptr<AppHandle>& app, bool park);
    void noteSentOnArrival(uint32_t id, SentArrival sent);
    // The frame the new window will get, none without a plan. Plans on a copy of one
    // layout, and records a window it plans there in `prePlaced`.
    std::optional<CGRect> plannedFrame(const WindowInfo& info, const std::shared_ptr<AppHandle>& app);
    // A pre-placed window came out of its move at another size: learns its limits, and
    // plans and moves it again or lays the screen out around it.
    void fittedOnArrival(const WindowInfo& info, const std::shared_ptr<AppHandle>& app, CGRect asked,
                         CGRect got);

    // TilerLimits.cpp: learned size limits and overfull columns -----------------------------

    // The machine's boot time in whole seconds since 1970, 0 when it cannot be read;
    // read once.
    static double bootTime();
    // Forgets the boot time read, so that the next call reads it again (tests).
    static void resetBootTime();
    // Reads the window back 0.15 s after the tiler asked it for `askedFor` and learns
    // from the size it took.
    void learnLimits(uint32_t id, CGRect askedFor);
    // Moves the newest arrivals out of the window's column when their learned minimum
    // heights no longer fit it, or gives a window that keeps its own width a column.
    // Changes only the stored layout: the caller lays out.
    void reconsiderColumn(uint32_t id);

private:
    // The main-queue halves of windowCreated and learnLimits, and the burst-end step.
    void createdWindowRead(const std::optional<WindowInfo>& info, const std::shared_ptr<AppHandle>& app);
    void learnFromRead(uint32_t id, CGRect askedFor, CGRect read);
    void endBurst(const std::shared_ptr<AppHandle>& app);
    // Whether the handle is the one tracked for its application.
    bool tracks(const AppHandle& app) const;
    // The window's limits once it was asked for `asked` and took `got`; none when that
    // teaches nothing new, or when its centre moved, so that its size tells nothing.
    std::optional<SizeLimits> learnedLimits(uint32_t id, CGRect asked, CGRect got) const;
    // Whether a window read back after its placing has the size it was asked for but sits
    // away from its tile.
    bool tookSizeButNotPlace(CGRect askedFor, CGRect read) const;
    // Whether the user holds the button down, drags the window or an arrangement.
    bool heldByUser(uint32_t id) const;
    void logCantFill(uint32_t id, const AppHandle& app, const SizeLimits& learned) const;

public:
    // TilerUpkeep.cpp: focus changes ------------------------------------------------------

    // Another application moved the focus to window `id` of `app`. Main queue.
    void focusChanged(uint32_t id, const std::shared_ptr<AppHandle>& app);
    // Gives the focus back to the focused window, else to the shown window nearest the
    // first active display with a layout here.
    void reclaimFocus();
    // Brings a window the user hid into the current Workspace and focuses it. Main queue.
    void unhide(uint32_t id);
    // A window of the application that the current Workspace shows.
    std::optional<uint32_t> windowHere(int32_t pid) const;
    // Moves a window tiled in another Workspace into the current one and focuses it.
    void bringToCurrentSpace(uint32_t id);
    // Ends Focus mode in the window's layout unless the window is its spotlight.
    void endSpotlight(uint32_t unlessShowing);

    // TilerSelfMoves.cpp: windows that move or resize on their own -------------------------

    // The window's position or size changed without the tiler asking. Main queue.
    void windowChangedOnItsOwn(uint32_t id);
    // Windows that changed on their own while Mission Control showed are looked at again
    // once it is over. Main queue.
    void recheckChangesUnderOverview();
    // Whether the user made the window's last move: a drag, or input with its app in front.
    bool movedThereByYou(uint32_t id) const;
    // Takes a tiled window out of the tiling, where it is, on a display not tiled.
    void leaveAlone(uint32_t id);

    // TilerStrays.cpp: strays and rechecks -------------------------------------------------

    // Parks again the parked windows their applications brought back into view, as the
    // on-screen list shows them.
    void reparkStrays(const OnScreenList& listed);
    // A park again answered (or not) by the window's application, `seen` in view as it read back.
    void reparkAnswered(uint32_t id, bool answered, bool seen);
    // Rescans the applications of windows on screen that should tile and do not.
    void rescanUntiled(const WindowNumbers& onScreen);
    // Whether a rescan for the window may go ahead now, at most one a second; notes it.
    bool recheck(uint32_t id);
    // Reads the applications of windows on screen that no read has listed.
    void readUnlistedWindows(const OnScreenList& listed);

    // TilerAutomatic.cpp: automatic actions and floating -----------------------------------

    // Notes something done on its own (joining the batch begun less than 1 s before from
    // the same Workspace), tells the user and offers the undo.
    void didOnItsOwn(const AutomaticAction& action, Automatic::Undo undo, const std::string& key, int from,
                     std::optional<Display> on);
    // The Workspace key `pressed` (from 0) takes the batch back while it is on offer;
    // whether it did, and so used the press.
    bool undoAutomatic(int pressed);
    // Whether the user just caused the application to show a window: launched it less
    // than 30 s ago, or pressed a key or the mouse less than 2 s ago with it in front.
    bool openedByYou(const ManagedWindow& window) const;
    // Floats a tiled window by the user's choice, or lets a floating one tile again. Main queue.
    void toggleFloating(uint32_t id);
    // Takes the window out of its tile and gives it back its opened size where its tile
    // was. (`float` is taken by the language.)
    void floatWindow(uint32_t id);

private:
    // The steps shared by unhide and bringToCurrentSpace: the window joins the current
    // Workspace's layout of the display, the screen follows and it gets the focus.
    void tileHereAndFocus(uint32_t id, const Display& display);
    // The active display a window coming back joins: the focused window's, else the
    // main one, else the first.
    std::optional<Display> unhideDisplay() const;
    // A window hidden while it floated comes back floating where it stood, focused.
    void unhideFloating(uint32_t id, CGRect frame);
    // The switch to the window's Workspace 0.8 s after an activation from the Dock menu,
    // unless the application opened a window meanwhile.
    void followDockMenu(uint32_t id, int32_t pid, const std::set<uint32_t>& existing);
    // The check 0.25 s after the last change a window made on its own, and its verdict
    // once the window's frame is read; `unanswered` counts the checks before it whose
    // reads failed.
    void reassert(uint32_t id, int unanswered = 0);
    void judgeOwnChange(uint32_t id, std::optional<CGRect> frame, bool fullScreen, int unanswered);
    // Whether the window's changes now are the tail of the tiler's own move: it is
    // settling, and the user did not just drop it.
    bool followsOwnMove(uint32_t id, double now) const;
    // A press of the left button: where, and the window under the pointer as it was heard.
    struct Press {
        CGPoint point;
        std::optional<uint32_t> window;
    };
    // Whether the held button was pressed on the window's tile (or just beside it): its
    // changes then are the user's drag, even while the tiler's own move still settles.
    bool grabbedByUser(uint32_t id) const;
    // Whether the user holds the left button down.
    static bool leftButtonDown();
    // Whether the press took hold of the window: on its tile, just beside it, or on the
    // window itself wherever it stood (a window taller than its tile, one its application
    // pulled out of its parking spot).
    bool grips(uint32_t id, const Press& press) const;
    // The window the user gets to on a Workspace: the tile furthest right, the top one
    // among equals.
    std::optional<uint32_t> rightmostShown() const;
    // Seconds since the user last pressed a key or the left mouse button.
    static double inputAge();
    // The entry of `key`, none when absent: looking up never adds an entry.
    template <class Map>
    static std::optional<typename Map::mapped_type> entryOf(const Map& map,
                                                            const typename Map::key_type& key) {
        auto found = map.find(key);
        return found == map.end() ? std::nullopt : std::optional(found->second);
    }

public:
    // TilerDisplays.cpp: Dock clicks, drops, returning displays and the Shelf -------------

    void dockClicked(CGPoint point, double since);
    void userDropped(uint32_t id, std::optional<CGRect> frame, CGPoint point);
    void readDrop(uint32_t id, CGPoint point);
    bool droppedUnheard(uint32_t id, double now) const;
    bool resizesAsArrangement(const Layout& layout) const;
    void swapWindows(uint32_t a, uint32_t b);
    void welcomeBackDisplays(bool counting);
    // Re-reads the displays after the screens or the Dock changed, and lays them out.
    void refreshDisplays();
    // Once a display of `before` went, marks as back the untiled windows last seen off
    // the displays that remain.
    void noteGathered(const std::vector<Display>& before);
    void updateShelf();

    // TilerCommands.cpp: carrying out key commands, focus and move ---------------------------

    // Carries a key command out on the focused window and logs how long it took.
    void run(const KeyAction& action);
    // Ends Focus mode when the current Workspace shows it on an active display; whether it did.
    bool leaveFocusMode();
    // Where a directional search starts: the focused window's frame among `frames`, else
    // its last known frame, else a 2-point square at the centre of the main display.
    CGRect focusedFrame(const WindowFrames& frames) const;
    // The focused window with a copy of its layout, when it is tiled in the Workspace on screen.
    struct FocusedTile {
        uint32_t id;
        Placement where;
        Layout layout;
    };
    std::optional<FocusedTile> focusedTile() const;
    void focus(Direction direction);
    // One step within the layout; past its edge, over to the neighbouring display.
    void move(Direction direction);
    void focusDesktop();
    // The display holding the centre of the focused window's target (else frame).
    std::optional<Display> focusedDisplay() const;

    // TilerResize.cpp: resize commands and resize mode ---------------------------------------

    // Grows (positive) or shrinks the focused window's share by a fraction.
    void resize(double by);
    void resizeMode(bool on);
    // Pushes the focused window's edge that way.
    void resize(Direction toward);
    void endResizeMode();
    // Moves the mode to the focused window and starts its timeout again; ends the mode
    // when nothing would resize that window.
    void keepResizeModeOn();
    // The focus moved: the mode goes along to a window it can resize, else it ends.
    void followFocusInResizeMode();

    // TilerWindowCommands.cpp: send to a Workspace, close, hide and Focus mode ----------------

    void send(int toSpace, const std::optional<std::string>& caption, bool follow);
    void closeFocused();
    void hideFocused();
    void toggleSpotlight();
    // Puts the window out of sight at once, at the parking spot.
    void park(ManagedWindow& window);
    // Notes where a window the user hides while it floats stands, to bring it back there.
    void rememberFloating(const ManagedWindow& window, CGRect frame);

    // TilerLiveDrag.cpp ------------------------------------------------------------------------

    // Moves a window at once during an arrangement drag, one write in flight per window.
    void moveLive(uint32_t id, CGRect frame);

    // TilerPlaceholders.cpp: awaited windows ------------------------------------------------

    // Before Summon opens something: Focus mode ends, and the application's activation
    // and first new window are awaited.
    void prepareForOpening(const std::optional<std::string>& bundleID);
    // Holds a placeholder tile in the current Workspace for a window the application is
    // about to open. `since`: none if a window of it was seen at or after that time;
    // `near`: the point (global top-left) whose display gets it, else the pointer's.
    void expectWindow(const std::string& bundleID, bool another, std::optional<double> since,
                      std::optional<CGPoint> near);
    void stopExpecting(const std::optional<std::string>& bundleID, std::optional<int32_t> pid,
                       const std::string& why);
    // Arms the check 0.5 s ahead, unless one is armed or nothing is awaited.
    void schedulePlaceholderCheck();
    void checkPlaceholders();

    // TilerWindowServices.cpp, TilerOpenWindows.cpp, TilerNewWindow.cpp: Summon's window
    // services --------------------------------------------------------------------------------

    // One open window as Summon lists it: a snapshot the caller owns.
    struct OpenWindow {
        uint32_t id = 0;
        int32_t pid = 0;
        std::optional<std::string> appID = std::nullopt;
        std::string appName = {};
        // The application bundle's file URL.
        std::optional<std::string> appURL = std::nullopt;
        // Empty when none is known.
        std::string title = {};
        // The Workspace (from 0) that tiles it.
        std::optional<int> space = std::nullopt;
        // The name of its display, given only while more than one display is active.
        std::optional<std::string> display = std::nullopt;
        bool minimized = false;
        // Put away by the hide command.
        bool hidden = false;
    };

    // The display name of an application, or the bundle identifier when none is found.
    static std::string appName(const std::string& bundleID);

    // The window server's on-screen windows, asked at most once every 0.25 s.
    const WindowNumbers& cachedOnScreenIDs() const;
    // Whether Summon may offer the window and bring it forward: tiled, put away by the
    // hide command, or a standard window of at least 100 × 80 that is minimized or on screen.
    bool isReachable(const ManagedWindow& window, const WindowNumbers& onScreen) const;
    // Every reachable window, most recently focused first and the focused one last.
    std::vector<OpenWindow> openWindows() const;
    // Reads every reachable window's title again. `then` runs once, on the main queue,
    // when every title is in or 0.25 s from now, whichever comes first; titles that come
    // later are still stored.
    void readWindowTitles(std::function<void()> then);

    // The application's reachable windows, in no particular order.
    std::vector<std::shared_ptr<ManagedWindow>> reachableWindows(int32_t pid) const;
    // Brings the window forward, or back from hiding; whether it could.
    bool goToWindow(uint32_t id);
    // Brings the application's best window forward; whether it could.
    bool goToWindowOfApp(int32_t pid);
    // Un-minimizes the window, goes to its Workspace, focuses and rings it.
    void bringForward(ManagedWindow& window);
    // Focuses the application's window that the current Workspace shows and answers its
    // frame, none when there is no such window.
    void focusWindowHere(const std::string& bundleID, std::function<void(std::optional<CGRect>)> completion);
    // Polls the application's focused window until `where` holds for it (true) or the
    // deadline (media clock) has passed (false); `then` runs once, on the main queue.
    // Holds the handle and the callbacks, never a tiler.
    static void whenFocused(std::shared_ptr<AppHandle> app, double deadline,
                            std::function<bool(uint32_t)> where, std::function<void(bool)> then);

    // The application's New Window menu item, if it has one. Walks the menus through
    // Accessibility: never on the main thread.
    static std::optional<AXUIElement> newWindowMenuItem(const AXUIElement& app);
    // Whether the application can open a new window from its menus; none while that is
    // not known yet, and `changed` runs on the main queue once it is.
    std::optional<bool> supportsNewWindow(int32_t pid, const std::optional<std::string>& bundleID,
                                          std::function<void()> changed);
    // Brings the application forward and presses its New Window item; `completion` is
    // told on the main queue whether the press went through.
    void openNewWindow(int32_t pid, std::function<void(bool)> completion);
    // The same, then waits up to 2 s for a new window of the application to take focus.
    void openNewWindowHere(int32_t pid, std::function<void(bool)> then);

    // TilerShelfCards.cpp: the Shelf's cards and the Dock's answer ---------------------------

    std::optional<Shelf::Card> shelfCard(uint32_t id) const;
    // On the main queue after a Dock click hit an application item (its bundle location).
    void dockItemClicked(const std::string& url, CGPoint point, double since);

    // ---------------------------------------------------------------------------------------
    // Fields, main thread only. Times are media-clock seconds.

    // Settings and run state.
    bool enabled = false;
    // Handed with the writes left on windows' queues; ended by the reveal.
    TilingRun tilingRun = {};
    int currentSpace = 0;
    int spaceCount = 3;
    std::function<void(int)> onSpaceCountChange = nullptr;
    std::vector<Display> displays = {};
    bool useAllDisplays = true;
    // When activate() last focused a window.
    double lastActivation = 0;

    // Applications, windows and layouts.
    std::map<int32_t, std::shared_ptr<AppHandle>> apps = {};
    std::map<uint32_t, std::shared_ptr<ManagedWindow>> windows = {};
    // Per Workspace, the layout of each display by UUID; reach it through layoutAt().
    std::vector<std::map<std::string, Layout>> spaces = {};
    std::set<uint32_t> userFloating = {};
    std::set<uint32_t> adopted = {};
    std::set<uint32_t> offDisplay = {};
    std::set<std::string> leftAloneApps = {};
    // Windows the user hid, with the time of hiding.
    std::map<uint32_t, double> stashed = {};
    // Of those, the ones no layout held, with the frame they had then: they come back
    // there, floating. Kept in memory only.
    std::map<uint32_t, CGRect> hiddenFloating = {};

    // Focus.
    // Most recently focused first, no repeats.
    std::vector<uint32_t> recentlyFocused = {};
    // Per Workspace, the window last focused there.
    std::map<int, uint32_t> lastFocused = {};
    double quietFocusUntil = 0;
    std::optional<uint32_t> ringWindow = std::nullopt;

    // Saved and learned state.
    std::map<uint32_t, Placement> savedPlacement = {};
    std::map<std::string, Layout> savedLayouts = {};
    WindowLimits limits = {};
    std::map<std::string, SavedLimits::Entry> savedLimits = {};
    // Per display that stopped being active, its layout in each Workspace.
    std::map<std::string, std::vector<std::optional<Layout>>> departed = {};

    // Moves, drags and the mouse.
    std::map<uint32_t, double> settlingUntil = {};
    std::map<uint32_t, double> lastReassert = {};
    std::map<uint32_t, PendingWork> pendingReassert = {};
    std::set<uint32_t> changedUnderOverview = {};
    std::map<uint32_t, double> droppedAt = {};
    std::set<uint32_t> draggedByUser = {};
    // Windows read beside their tiles while the button was down, put back (unless the user
    // dropped them) once it is up.
    std::set<uint32_t> offTileUnderPress = {};
    std::optional<Press> mouseDown = std::nullopt;
    // The last press let go of: where it began and ended, when, whether it dropped a window,
    // and the windows still settling from the tiler's moves as it was let go of, with the
    // ends of their settling times then.
    struct Release {
        Press down;
        CGPoint up;
        double at = 0;
        bool dropped = false;
        std::map<uint32_t, double> settling = {};
    };
    std::optional<Release> lastRelease = std::nullopt;
    bool layoutChangedSize = false;
    std::optional<Click> lastClick = std::nullopt;
    std::optional<uint32_t> resizingWindow = std::nullopt;
    PendingWork resizeModeTimeout;
    // (`arrangementDrag` names the operation that handles the drag's events.)
    std::optional<SplitDrag> arrangementDragState = std::nullopt;
    std::map<uint32_t, CGRect> liveTargets = {};
    std::set<uint32_t> liveMoving = {};

    // Arrivals, placeholders and activations.
    std::optional<PendingNewWindow> pendingNewWindow = std::nullopt;
    std::optional<WindowsNote> comingForward = std::nullopt;
    std::optional<Automatic> automatic = std::nullopt;
    std::map<uint32_t, double> placedForYou = {};
    std::set<uint32_t> requested = {};
    std::map<int32_t, double> launchedByYou = {};
    bool initialScanDone = false;
    bool startedBefore = false;
    bool countsRestores = false;
    std::set<uint32_t> arriving = {};
    std::map<int32_t, double> lastCreated = {};
    std::map<int32_t, double> burstSince = {};
    std::map<int32_t, double> burstPause = {};
    std::map<int32_t, std::vector<uint32_t>> heldArrivals = {};
    std::map<int32_t, PendingWork> burstEnd = {};
    std::map<uint32_t, PrePlacement> prePlaced = {};
    // Windows parked as they arrived while their application bursts, until relayout gives them a target.
    std::map<uint32_t, ParkedArrival> parkedOnArrival = {};
    // Windows sent to their planned tiles as they arrived, until relayout gives them a target.
    std::map<uint32_t, SentArrival> sentOnArrival = {};
    // Windows that left their tiles, or went behind a tab, while writes of the tiler's may still
    // have been landing, until the last read asked for (due at the time kept) finds where they
    // stand: the reveal brings them back.
    std::map<uint32_t, double> leftUnread = {};
    std::optional<ActivationNote> summonActivation = std::nullopt;
    std::optional<ActivationNote> dockClick = std::nullopt;
    std::optional<double> dockMenuOpenedAt = std::nullopt;
    std::optional<WindowsNote> dockMenuActivation = std::nullopt;
    std::optional<uint32_t> followLater = std::nullopt;
    std::optional<ExpectedArrival> expectedArrival = std::nullopt;
    std::optional<SummonedArrival> summonedArrival = std::nullopt;
    std::map<std::string, bool> newWindowSupport = {};
    // The menu walk under way for each bundle identifier; its work item owns it.
    std::map<std::string, std::weak_ptr<NewWindowProbe>> newWindowProbes = {};
    std::vector<std::shared_ptr<Expected>> expected = {};
    int placeholderCount = 0;
    PendingWork placeholderCheck;

    // Ghosts, covers and dialogs.
    CoverWatch cover = {};
    std::map<uint32_t, double> unlistedSince = {};
    std::map<uint32_t, double> offScreenSince = {};
    bool wasCovered = false;
    std::map<uint32_t, uint32_t> headedBack = {};
    std::map<uint32_t, double> rechecked = {};
    // Windows on screen the tiler does not know: when each was first seen so, and when
    // its application was last asked to be read for it.
    struct UnlistedSighting {
        double since = 0;
        double asked = -1;
    };
    std::map<uint32_t, UnlistedSighting> unlistedOnScreen = {};
    // Parked windows parked again since they came back into view: how many of those parks
    // their applications answered with the window still in view, and when to try again.
    struct Repark {
        int misses = 0;
        double retryAt = 0;
    };
    std::map<uint32_t, Repark> reparks = {};
    std::set<uint32_t> centeredDialogs = {};
    std::set<uint32_t> dialogsAwaitingScreen = {};
    std::set<uint32_t> preCentered = {};
    // Kept by the reads that ask the window server through it, const ones included.
    mutable std::optional<OnScreenCache> onScreenCache = std::nullopt;

    // Event intake.
    std::vector<NotificationToken> notificationTokens = {};
    // The workspace's list of running applications, observed.
    std::optional<NSKeyValueObservation> launchWatch = std::nullopt;
    std::vector<EventMonitor> mouseMonitors = {};
    // Checks for ghosts every 2 s while tiling.
    std::optional<Timer> ghostTimer = std::nullopt;
    PendingWork pendingDisplayChange;
    // Until when the displays settle from their last change: a window that changes meanwhile
    // may have been carried along by its display, which its application did not do.
    double displaysSettleUntil = 0;

    // Owned objects and callbacks, made in this order.
    const std::shared_ptr<Animator> animator = Animator::make();
    const std::shared_ptr<FocusRing> ring = FocusRing::make();
    SpaceBadge badge;
    const std::shared_ptr<DockOverview> overview = DockOverview::make();
    AwayMemory away = {};
    std::function<void()> onChange = nullptr;
    // Ends the hotkey tap's own resize time, so that the arrows reach the applications
    // again once the tiler's resize mode is over.
    std::function<void()> onResizeModeEnd = nullptr;
    QuietLineView quietLine;
    // The key-cap text of the shortcut that goes to a Workspace.
    std::function<std::optional<std::string>(int)> undoKeyName = nullptr;
    // The key-cap text of the Summon shortcut ("⇧ Space" when unset).
    std::function<std::string()> summonKeyName = nullptr;
    QuitMemory quitMemory = {};
    const std::shared_ptr<Shelf> shelf = Shelf::make();
    // The tile frames of windows shown on the Shelf.
    std::map<uint32_t, CGRect> shelfOrigins = {};

private:
    // Only make() can name it, so every tiler is owned by a shared pointer.
    struct Token {
        explicit Token() = default;
    };

public:
    explicit Tiler(Token);

private:
    // Runs `body` with the tiler on the main queue `seconds` from now, unless the
    // tiler is gone by then.
    template <class Body>
    void later(double seconds, Body body) {
        DispatchQueue::main().asyncAfter(DispatchTime::now() + seconds, weakly(std::move(body)));
    }
    // Runs `body` with the tiler on the main queue, unless the tiler is gone by then.
    template <class Body>
    void onMain(Body body) {
        DispatchQueue::main().async(weakly(std::move(body)));
    }
    // Work that calls `body` with the tiler, and does nothing once the tiler is gone.
    template <class Body>
    std::function<void()> weakly(Body body) {
        return [weak = weak_from_this(), body = std::move(body)]() mutable {
            if (auto tiler = weak.lock()) body(*tiler);
        };
    }

    // One scan of the application now (or several asked at once): its windows read on its
    // queue, applied on the main queue once for each.
    void scanOnce(const std::shared_ptr<AppHandle>& app, int scans = 1);
    // What every application's read of the first scan gave, in the order they finished,
    // with how many of its reads the application had answered by then.
    struct FirstRead {
        std::shared_ptr<AppHandle> app;
        std::vector<WindowInfo> readings;
        int answered = 0;
    };
    using ScanResults = std::vector<FirstRead>;
    void finishInitialScan(const ScanResults& results);
    // The steps of apply(): forgetting windows missing from the scan (whether a layout
    // changed), finding Summon's awaited window, moving the focus away from a window
    // of the application that vanished from view, and finding a requested new window.
    bool forgetMissing(const std::set<uint32_t>& listed, const std::shared_ptr<AppHandle>& app,
                       const std::set<int64_t>& shown, double now, bool answered);
    std::optional<uint32_t> summonedWindow(const std::vector<WindowInfo>& readings,
                                           const std::shared_ptr<AppHandle>& app,
                                           const WindowNumbers& onScreen, double now);
    void followVanishedFocus(const WindowFrames& shownBefore, std::optional<uint32_t> focusedBefore,
                             int32_t pid);
    void takeNewWindow(const std::vector<WindowInfo>& readings, int32_t pid, double now);
    // The frames of the application's windows among `frames`.
    WindowFrames framesOfApp(const WindowFrames& frames, int32_t pid) const;

    // TilerIntake.cpp: the subscriptions of start() and the mouse presses.
    void subscribe();
    void leftMouseDown(const NSEvent& event);
    void rightMouseDown();
    // The work of stop() that forgets every application.
    void forgetApps();

    // TilerApps.cpp: the registrations' answer, back on the main queue; `refused` when
    // one of them said the application cannot answer yet.
    void observerRegistered(const std::shared_ptr<AppHandle>& app, const AXObserver& observer, bool refused);
    // The application's launch and burst notes, which go with its handle.
    void forgetLaunch(int32_t pid);
    void windowDestroyed(const AXUIElement& element, const std::shared_ptr<AppHandle>& app);
    // Focuses the window nearest a vanished window `delay` seconds from now.
    void focusAfter(double delay, CGRect rect, uint32_t vanished, std::optional<uint32_t> preferred);
    // The ring's colour and whether it stays: green and held in resize mode.
    NSColor ringColor(uint32_t id) const;
    bool ringHolds(uint32_t id) const;
    // Ends the tiler's own resize mode, leaving the hotkey tap's time alone.
    void leaveResizeMode();
    // Moves resize mode to the focused window; ends it, false, when nothing would resize that.
    bool retargetResizeMode();
    // The window numbers stored under `key`: none unless every entry is an integer;
    // numbers that cannot be window numbers are skipped.
    static std::set<uint32_t> storedWindowNumbers(const std::string& key);

    // TilerDrags.cpp, TilerDisplays.cpp: the ends of a drag and of a drop.
    void endArrangementDrag(CGPoint point);
    // Takes the size the user gave a dropped window; whether it was resized.
    bool adoptDroppedSize(ManagedWindow& window, CGRect frame, const Placement& where);
    // The dropped window's new layout as an arrangement resized by an outer edge, if it is one.
    std::optional<Layout> droppedArrangement(uint32_t id, CGRect frame, CGRect target,
                                             const Placement& where);
    void moveDropped(uint32_t id, CGPoint point, const std::string& from);

    std::optional<uint32_t> focusedID_ = std::nullopt;
};

}  // namespace corvalen
