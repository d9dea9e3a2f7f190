// Seeded sessions of the whole application. CI plays a fixed set of seeds in shards;
// the environment plays more, or replays one:
//
//     CORVALEN_SESSIONS=5000 CORVALEN_SESSION_FIRST_SEED=90000 build/test/Tests/CorvalenWMSessionTests
//         --gtest_filter='Sessions.Many'
//     CORVALEN_SESSION_SEED=1234 build/test/Tests/CorvalenWMSessionTests --gtest_filter='Sessions.Many'
//
// CORVALEN_SESSION_EVENTS sets the events per session (200 unless set), and
// CORVALEN_SESSION_GESTURES=basic replays a session recorded before the newer gestures,
// =fewWorkspaces one recorded before the sessions used nine Workspaces. A failure prints
// its seed and the shortest prefix of its events that still fails.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SessionRun.h"

using namespace corvalen::sessions;

namespace {

constexpr std::size_t shards = 8;
constexpr std::size_t sessionsPerShard = 25;
constexpr std::size_t ciEvents = 200;
constexpr uint64_t ciFirstSeed = 1;

// Seeds whose findings are not mended yet (see the closing note of the sessions): each
// is taken off this list with its mend and a regression test of its own.
const std::set<uint64_t> openFindings{};

std::optional<uint64_t> number(const char* variable) {
    const char* text = std::getenv(variable);
    if (!text || !*text) return std::nullopt;
    return std::strtoull(text, nullptr, 10);
}

// Plays one session; on a finding, its shortest failing prefix as the failure message.
::testing::AssertionResult passes(uint64_t seed, std::size_t events, Gestures gestures = Gestures::all) {
    Session session = generate(seed, events, gestures);
    if (!play(session)) return ::testing::AssertionSuccess();
    auto shortest = shrink(session);
    if (!shortest) return ::testing::AssertionFailure() << "seed " << seed << " failed once, then passed";
    return ::testing::AssertionFailure()
           << "session seed " << seed << ": after event " << shortest->finding.event << ", "
           << shortest->finding.what << "\nreplay with CORVALEN_SESSION_SEED=" << seed
           << "; the shortest prefix that fails:\n"
           << describe(shortest->session);
}

struct SessionShard : ::testing::TestWithParam<std::size_t> {};

}  // namespace

TEST_P(SessionShard, KeepsEveryInvariant) {
    for (std::size_t i = 0; i < sessionsPerShard; ++i) {
        uint64_t seed = ciFirstSeed + GetParam() + shards * i;
        if (!openFindings.contains(seed)) {
            EXPECT_TRUE(passes(seed, ciEvents));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionShard, ::testing::Range<std::size_t>(0, shards));

// The findings mended so far, each as the prefix of the session that found it (with the
// gestures it was played with).

// An application that refused notices as it started never said that the windows found
// meanwhile moved or closed: a window it moved kept its place over its neighbours.
TEST(Sessions, WindowsFoundWhileTheirApplicationRefusedNoticesAreHeardOnceItAnswers) {
    EXPECT_TRUE(passes(3, 3, Gestures::basic));
}

// A drag that began before the main queue heard of the press was not taken for a drop:
// the window stayed where the user let go of it, over another tile.
TEST(Sessions, ADragIsADropEvenWhenThePointerMovedBeforeThePressWasHeard) {
    EXPECT_TRUE(passes(8, 15, Gestures::basic));
}

// An application moved its window a moment after the tiler had placed it, while its
// notices still counted as echoes of that placement, or, answering slowly, again before
// the tiler had answered its last change: the move stands until the next relayout, and
// was taken for a window left off its tile.
TEST(Sessions, AMoveMadeWhileTheWindowSettlesStandsUntilTheNextRelayout) {
    EXPECT_TRUE(passes(43, 23, Gestures::basic));
    EXPECT_TRUE(passes(160004221, 79, Gestures::fewWorkspaces));
}

// A window let go of over the welcome window: the desktop sent the release to that
// window, as if the press had been on it, and the tiler never heard of the drop.
TEST(Sessions, ADropOverOneOfOurOwnWindowsIsStillADrop) { EXPECT_TRUE(passes(187, 40, Gestures::basic)); }

// The player pressed a parked window's title bar off every display, where no pointer
// goes, and dragged it back into sight past the tiler.
TEST(Sessions, OnlyWhatIsInSightIsDragged) { EXPECT_TRUE(passes(165, 37, Gestures::basic)); }

// A tile held for a window that never came was let go after its 8 s wait, just before
// the frames were judged: the windows closing the gap were judged while still gliding.
TEST(Sessions, FramesAreJudgedOnceTheAnimatorIsIdle) { EXPECT_TRUE(passes(50, 3, Gestures::basic)); }

// Windows of an overfull layout that keep their size (Terminal's) or have a large minimum
// (Paint's) could not fill their tiles and were moved to columns with room, one relayout
// chained by the limits the landing before it taught: the judge gave up its 2 s wait for
// the animator while they still moved.
TEST(Sessions, FramesAreJudgedOnceRelayoutsChainedByLearnedLimitsHaveEnded) {
    EXPECT_TRUE(passes(930000735, 99, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(4200007630, 198, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(2950001898, 995, Gestures::fewWorkspaces));
}

// An application that applies its writes late was read back, at the end of an arrangement
// drag or of a glide, at a size it had not applied yet; the window was centred for that old
// size and left beside its tile with the size it was asked for. Also after a press the
// tiler never heard (on one of its own windows) had marked the window as the user's.
TEST(Sessions, AWindowCentredForASizeItHadNotAppliedYetGoesBackToItsTile) {
    EXPECT_TRUE(passes(114, 197, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(5145, 200, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(176002433, 120, Gestures::fewWorkspaces));
}

// A parked window of a hidden application, moved by the application into view of a corner,
// was judged not parked, though nothing of it showed until the application did.
TEST(Sessions, WindowsThatDoNotShowAreNotJudgedByWhereTheyStand) {
    EXPECT_TRUE(passes(5073, 200, Gestures::fewWorkspaces));
}

// The application that quit went on working beside the one started after it: hearing its
// own reveal as the windows' moves, or ending a burst due a moment after the quit, it
// parked them again, out of the next run's sight (even while that run was paused), or
// moved them off the tiles that run gave them (a reveal retried once a hung application woke).
TEST(Sessions, AnApplicationThatQuitLeavesTheWindowsItRevealedAlone) {
    EXPECT_TRUE(passes(51, 69, Gestures::basic));
    EXPECT_TRUE(passes(10001627, 36, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(55, 200, Gestures::basic));
    EXPECT_TRUE(passes(115, 193, Gestures::basic));
    EXPECT_TRUE(passes(171026489, 20, Gestures::fewWorkspaces));
}

// The user grabbed a window while it still glided into its tile: its moves were taken for
// the glide's, the drop went unheard, and the window stayed where it was let go of.
TEST(Sessions, AWindowGrabbedWhileItGlidesIsDropped) { EXPECT_TRUE(passes(55, 48, Gestures::basic)); }

// A slow application's new tab was read only after its sibling's tile had moved: taking
// over the sibling's target, the tab counted as in its tile and was never sent there.
TEST(Sessions, ATabHeardOfLateIsSentToItsSiblingsTile) { EXPECT_TRUE(passes(93, 147, Gestures::basic)); }

// A slow application's windows were judged lost, or gone but still tiled, while its
// reads had not yet reached them, or without a tile while the burst its late answers
// brought in still held them: the tiler knows a window only from reading it, and at
// start it tiles nothing before the slowest application has been read.
TEST(Sessions, ASlowApplicationsWindowsWaitForItsReads) {
    EXPECT_TRUE(passes(144, 41, Gestures::basic));
    EXPECT_TRUE(passes(163, 93, Gestures::basic));
    EXPECT_TRUE(passes(95, 168, Gestures::basic));
    EXPECT_TRUE(passes(172001982, 94, Gestures::fewWorkspaces));
}

// A slow application's window closed after its read but before its notices were in place:
// it never said so, and kept its tile in another Workspace for good.
TEST(Sessions, AWindowClosedBeforeItsNoticesWereInPlaceLeavesItsTile) {
    EXPECT_TRUE(passes(164, 175, Gestures::fewWorkspaces));
}

// A full-screen window the user hid and brought back was moved while full screen, and taken
// for lost although it gets its own frame back when it leaves full screen.
TEST(Sessions, AFullScreenWindowIsJudgedByTheFrameItLeavesFullScreenTo) {
    EXPECT_TRUE(passes(124, 52, Gestures::basic));
}

// A display moved or unplugged just before a pause or a quit: the reveal put windows back
// where that display had been, before the tiler's debounced refresh had heard of it.
TEST(Sessions, WindowsComeBackOnTheDisplaysThereWhenTheyAreRevealed) {
    EXPECT_TRUE(passes(10000423, 41, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(10001931, 40, Gestures::fewWorkspaces));
}

// A window full screen while its display was unplugged left full screen for the frame it
// had on the display that was gone.
TEST(Sessions, AWindowLeavingFullScreenAfterItsDisplayWentStaysInSight) {
    EXPECT_TRUE(passes(10000686, 9, Gestures::fewWorkspaces));
}

// A parked window whose application stopped listing it for a while was forgotten and read
// again as a new window standing at the hiding spot; not known as parked, it stayed there
// when tiling stopped.
TEST(Sessions, AParkedWindowReadAgainIsKnownAsParked) {
    EXPECT_TRUE(passes(10002020, 84, Gestures::fewWorkspaces));
}

// A display unplugged while windows were still on their way to it, or just before the tiler
// put back the windows the system had gathered from it: they stood where it had been when
// tiling stopped, tiled or minimized meanwhile.
TEST(Sessions, WindowsSentWhereADisplayWasComeBackWhenTilingStops) {
    EXPECT_TRUE(passes(20000258, 6, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20002907, 4, Gestures::fewWorkspaces));
}

// A parked window (on another Workspace, or hidden by the user) missing from a reading of
// its application, which did not answer for a while, was forgotten: nothing brought it
// back when tiling stopped. Kept, it still asks for the reading after its grace that
// finds again the windows of that application forgotten meanwhile.
TEST(Sessions, AParkedWindowIsKeptWhileItsApplicationDoesNotListIt) {
    EXPECT_TRUE(passes(20001295, 22, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(10001923, 9, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(10002069, 31, Gestures::fewWorkspaces));
}

// A window no read had listed came into view with no notice naming it, and stayed on
// screen outside every layout: one let go while its application did not answer, one full
// screen on its own Space when the tiler started, out of it once its display went.
TEST(Sessions, AWindowOnScreenThatNoReadListedIsReadOnceItShows) {
    EXPECT_TRUE(passes(20000156, 5, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20003868, 52, Gestures::fewWorkspaces));
}

// A window closed while its application answered slowly was first missed late, and
// judged gone before the grace a missing tile keeps had run out.
TEST(Sessions, AMissingWindowKeepsItsTileForItsGrace) {
    EXPECT_TRUE(passes(20003185, 7, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20001518, 14, Gestures::fewWorkspaces));
}

// A window on the Shelf closed without its notice: parked, it is never taken for a
// ghost, and the tiler learns of it only when its application is read again.
TEST(Sessions, AParkedWindowClosedSilentlyWaitsForTheNextRead) {
    EXPECT_TRUE(passes(20004024, 83, Gestures::fewWorkspaces));
}

// The application quit while a burst's windows were still held: their places are saved
// only at the burst's end, so the next run took them for new windows.
TEST(Sessions, AWindowHeldForItsBurstAtAQuitIsNewToTheNextRun) {
    EXPECT_TRUE(passes(20001542, 25, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20000341, 123, Gestures::fewWorkspaces));
}

// While tiling was paused, a display shrank and went, and the system left a window the
// reveal had brought into sight hanging where it had been: not the tiler's doing.
TEST(Sessions, AWindowADisplayLeftOutOfSightWhileTilingWasPausedIsNotTheTilers) {
    EXPECT_TRUE(passes(20002593, 118, Gestures::fewWorkspaces));
}

// A slow application's new window was sent to the tile planned for it on a display that
// went before the move reached it; the tiler had not read it yet when tiling stopped.
TEST(Sessions, AWindowSentToItsTileAsItArrivedComesBackWhenTilingStops) {
    EXPECT_TRUE(passes(20004123, 76, Gestures::fewWorkspaces));
}

// A window that went full screen while parked left it, while tiling was paused or on a
// Space not shown, for its parked frame: the reveal had written positions, which a
// full-screen window does not keep, and no running tiler saw it come back.
TEST(Sessions, AWindowBackFromFullScreenWhereItWasParkedIsLeftToATilerThatSeesIt) {
    EXPECT_TRUE(passes(20002921, 48, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20001347, 137, Gestures::fewWorkspaces));
}

// Tiling stopped while a window's placing was still being retried: it had centred a size
// read back before the application applied the one asked, and the window stood above its tile.
TEST(Sessions, AWindowStillBeingPlacedWhenTilingStopsEndsInItsTile) {
    EXPECT_TRUE(passes(20001707, 83, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20011364, 93, Gestures::fewWorkspaces));
}

// A window last seen at the hiding spot, believed at its tile (the move there never took
// place), stayed out of sight after the quit.
TEST(Sessions, AWindowLastSeenOutOfSightComesBackWhenTilingStops) {
    EXPECT_TRUE(passes(20010348, 156, Gestures::fewWorkspaces));
}

// A window grabbed while it still glided into its tile was dragged unheard (its changes
// taken for the glide's echoes), so its drop was never handled and it stayed where it
// was let go.
TEST(Sessions, AWindowGrabbedOnItsWayToItsTileIsDropped) {
    EXPECT_TRUE(passes(10000482, 4, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(10001722, 3, Gestures::fewWorkspaces));
}

// A window that went full screen or moved while it settled, of an application still
// working through the reads asked of it, was judged before those reads reached it.
TEST(Sessions, AWindowIsJudgedOnceItsApplicationsReadsReachIt) {
    EXPECT_TRUE(passes(10000760, 26, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(10001139, 61, Gestures::fewWorkspaces));
}

// A window gone full screen while another window's full-screen Space was shown is on a
// Space no scan lists, and was judged by the display-sized frame the system gave it.
TEST(Sessions, AFullScreenWindowIsNotJudgedByItsTile) {
    EXPECT_TRUE(passes(10000879, 40, Gestures::fewWorkspaces));
}

// An application moved its window just before or while it stopped answering: the check of
// the move could not read the window, and the move stood for good, off the window's tile.
TEST(Sessions, AWindowMovedByAnApplicationThatStoppedAnsweringGoesBackOnceItAnswers) {
    EXPECT_TRUE(passes(20004428, 3, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20004028, 14, Gestures::fewWorkspaces));
}

// A parked window (on the Shelf, or of another Workspace) moved by its application so that
// no more than a 40 pt sliver of it showed was taken for one left in view.
TEST(Sessions, AParkedWindowMovedOnItsOwnStaysWhileOnlyASliverShows) {
    EXPECT_TRUE(passes(20000881, 15, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20004930, 33, Gestures::fewWorkspaces));
}

// A slow application's queue held up a new window's notices for seconds; the window moved
// itself meanwhile, unheard, and stayed off its tile once the notices were in place.
TEST(Sessions, AWindowThatMovedBeforeItsNoticesWereInPlaceGoesBackToItsTile) {
    EXPECT_TRUE(passes(20001769, 181, Gestures::fewWorkspaces));
}

// An application moved its window as Mission Control closed, while its moves were still
// taken for the overview's own; nothing looked at the window again and it stayed off its tile.
TEST(Sessions, AWindowMovedAsMissionControlClosesGoesBackToItsTile) {
    EXPECT_TRUE(passes(40000902, 27, Gestures::fewWorkspaces));
}

// A window restored from the Dock onto a Space not shown was not listed; brought into view
// later by a display change, it stayed on screen in no layout, still known as minimized.
TEST(Sessions, AWindowRestoredOutOfViewIsTiledOnceItShows) {
    EXPECT_TRUE(passes(50000527, 87, Gestures::fewWorkspaces));
}

// A slow application hung as its new window's notices were asked for: its close went
// unheard, and the window kept its tile in a Workspace out of sight.
TEST(Sessions, NoticesAHungApplicationCouldNotTakeAreAskedAgain) {
    EXPECT_TRUE(passes(60003589, 40, Gestures::fewWorkspaces));
}

// A relayout late in a quiet spell: the animator was done with a window whose application
// applies its writes late, and the frame was judged before the last write had landed (or
// before the read-back after it had put back a window centred for a size not yet taken).
TEST(Sessions, FramesAreJudgedOnceLateWritesHaveLanded) {
    EXPECT_TRUE(passes(20005979, 165, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20006472, 133, Gestures::fewWorkspaces));
}

// The user dragged a window of an application that had stopped answering: the drop could
// not be read, and the window stayed where it was let go of.
TEST(Sessions, AWindowDroppedWhileItsApplicationHangsGoesBackOnceItAnswers) {
    EXPECT_TRUE(passes(20012177, 12, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20008166, 93, Gestures::fewWorkspaces));
}

// An application slow to tell of its window's changes told of the user's drag only after the
// button was up, while the window still settled from the tiler's move: the drag was taken
// for that move's echo, and the window stayed where it was let go of.
TEST(Sessions, AWindowDraggedUnheardUntilTheButtonWasUpIsDropped) {
    EXPECT_TRUE(passes(60000663, 11, Gestures::fewWorkspaces));
}

// A window held out of sight for its application's burst was forgotten when the application
// hung and its reading came back empty; tiling stopped and it stayed at the hiding spot.
TEST(Sessions, AWindowHeldForItsBurstIsKeptWhileItsApplicationDoesNotListIt) {
    EXPECT_TRUE(passes(20007653, 195, Gestures::fewWorkspaces));
}

// The animator gave up on a window whose application had stopped answering, its frame
// unread: the window stayed at the hiding spot, or short of its tile, while the tiler
// believed it in its tile.
TEST(Sessions, AWindowWhoseMoveWentUnconfirmedGoesBackOnceItsApplicationAnswers) {
    EXPECT_TRUE(passes(20012091, 200, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(90011178, 167, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20009798, 194, Gestures::fewWorkspaces));
}

// A window sent to its tile as it arrived, by an application that takes new sizes late:
// the placing read back the old size and centred that beside the tile, off screen, and
// tiling stopped before the window was tiled.
TEST(Sessions, AWindowPlacedForASizeNotTakenYetComesBackWhenTilingStops) {
    EXPECT_TRUE(passes(90010225, 54, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(20008753, 153, Gestures::fewWorkspaces));
}

// An application shrank its own window past nothing; the simulated desktop kept a negative
// width, and the window stood half off screen wherever it was put.
TEST(Sessions, AWindowShrunkPastNothingByItsApplicationCanBeBroughtBack) {
    EXPECT_TRUE(passes(20008077, 199, Gestures::fewWorkspaces));
}

// The user pressed a window off its tile (a window taller than its tile, or one its
// application had pulled out of its parking spot) and the tiler moved it as the drag
// began: the press lay outside its tile, the drag counted as the tiler's own move, and
// the window stayed where it was let go of.
TEST(Sessions, AWindowPressedOffItsTileIsDropped) {
    EXPECT_TRUE(passes(90009857, 38, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(90010860, 200, Gestures::fewWorkspaces));
}

// A full-screen window's application quit: its Space stayed on the display, hiding the
// windows of the Space it came from; once the display went, one of them came into view
// with no notice the tiler takes for a window to tile.
TEST(Sessions, AFullScreenWindowThatClosesTakesItsSpaceWithIt) {
    EXPECT_TRUE(passes(90007999, 197, Gestures::fewWorkspaces));
}

// Tiling paused while a hung application's window still had a placing to retry; its display
// was unplugged, and the retry, answered once the application woke, put the window where that
// display had been. Played on, a restart came while it sat on a Space not shown, where no
// tiler could read it, and the next pause found it there.
TEST(Sessions, AMoveStillRetryingWhenTilingStopsIsGivenUp) {
    EXPECT_TRUE(passes(92004876, 174, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(92004876, 200, Gestures::fewWorkspaces));
}

// A window that arrived was still being placed, its read-back stale, when tiling stopped just
// after its short settling time: the placing had centred the old size beside its tile.
TEST(Sessions, AWindowPlacedPastItsSettlingTimeIsFinishedWhenTilingStops) {
    EXPECT_TRUE(passes(130001239, 182, Gestures::fewWorkspaces));
}

// A slow application's window was taken behind a new tab while its placing still retried;
// its display was unplugged, and the last retry, landing late, put the hidden tab where that
// display had been, out of the reveal's reach. A window on the way back from its parking
// spot, its tile taken by a tab the same way, stayed parked with a frame believed in sight.
TEST(Sessions, APlacingOfAWindowThatWentBehindATabIsGivenUp) {
    EXPECT_TRUE(passes(110004124, 96, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(163002036, 21, Gestures::fewWorkspaces));
}

// A tab took over a tile while it still had the spot it left when its application was
// hidden: its changes, the user's drag among them, were taken for a return from away.
TEST(Sessions, ATabThatTookOverATileIsDropped) {
    EXPECT_TRUE(passes(100017468, 106, Gestures::fewWorkspaces));
}

// A placing centred a size read before the application applied the one asked for; the
// application hung before the read that would have put the window back.
TEST(Sessions, AWindowCentredForAStaleSizeIsPutBackOnceItsApplicationAnswers) {
    EXPECT_TRUE(passes(100013044, 200, Gestures::fewWorkspaces));
}

// While the first scan waited for a slow application, a window left full screen and was
// tiled by a newer read of its own; the first scan's older reading then took it for full
// screen again, out of its tile, and nothing brought it back.
TEST(Sessions, AReadingOlderThanOneAppliedIsPassedOverByTheFirstLayout) {
    EXPECT_TRUE(passes(162002794, 60, Gestures::fewWorkspaces));
}

// A window left untiled on a display the tiler did not tile was gathered onto the main one
// when that display went, minutes after it was last read there, and the display had moved
// twice since: rescanned as a window back from the Dock is, it tiles where it now shows.
TEST(Sessions, AWindowLongUnseenGatheredOntoATiledDisplayTilesThere) {
    EXPECT_TRUE(passes(178002395, 193, Gestures::fewWorkspaces));
}

// A parked window of an application whose learned minimum widths exceed the display was
// revealed centred on its tile near the display's right edge: only a sliver showed.
TEST(Sessions, ARevealedWindowComesBackWhollyInsideTheVisibleArea) {
    EXPECT_TRUE(passes(555013786, 176, Gestures::fewWorkspaces));
}

// A late-writing application's window, centred for a size it had not applied yet, was read
// back while the user pressed on another window: the put-back waits for the button, and the
// release looked again only at the window pressed.
TEST(Sessions, AWindowLeftBesideItsTileDuringAPressGoesBackOnceTheButtonIsUp) {
    EXPECT_TRUE(passes(555000150, 172, Gestures::fewWorkspaces));
}

// The same, with the press on the guide's window: its press and release go to CorvalenWM's
// own window, never to the tiler's monitors, and the window waited for a release it never
// heard.
TEST(Sessions, AWindowLeftBesideItsTileDuringAPressOnOurOwnWindowGoesBackOnceTheButtonIsUp) {
    EXPECT_TRUE(passes(791000808, 106, Gestures::fewWorkspaces));
}

// A slow application's window, placed by a restart's first layout a moment before, was
// dragged to the other display before its notices were in place: the press on it, let go
// of elsewhere, is its drop.
TEST(Sessions, AWindowDraggedBeforeItsNoticesAreInPlaceIsDropped) {
    EXPECT_TRUE(passes(555017097, 40, Gestures::fewWorkspaces));
}

// A window the tiler centred on its tile is judged as the tiler judges it, within 3 pt.
TEST(Sessions, ACentredWindowIsInItsTileWithinTheTilersTolerance) {
    EXPECT_TRUE(passes(3000007808, 44, Gestures::fewWorkspaces));
}

// The user let go of a press on a window's tile without dropping it; a moment later the
// tiler moved the window for a grow, and the glide's changes were taken for a drag told
// late: its size in the middle of the glide was kept as the one the user gave it.
// Tidy moved a window that still settled from a move begun before the release.
TEST(Sessions, AMoveBegunAfterAReleaseIsNoDrag) {
    EXPECT_TRUE(passes(700005693, 21, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(710009439, 195, Gestures::fewWorkspaces));
}

// A glide to a tile on a display unplugged a moment before went on past where the system
// gathered the window; the window was then taken for the sibling of a new tab, its glide
// given up, and tiling stopped with it out of sight, believed where it was gathered.
TEST(Sessions, AWindowWhoseGlideWasGivenUpIsJudgedByWhereItStands) {
    EXPECT_TRUE(passes(710014210, 77, Gestures::fewWorkspaces));
}

// A late application's new window was centred beside its tile for a size read back before
// it took the new one; the application hid before the put-back, and the window left its
// tile out of sight on a Space not shown, unread since: tiling stopped, or the application
// quit, with it there.
TEST(Sessions, AWindowLeftOutOfSightAsItsApplicationHidComesBackWhenTilingStops) {
    EXPECT_TRUE(passes(750012601, 177, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(750012601, 179, Gestures::fewWorkspaces));
}

// A restart found a window new to three windows of a layout and made a grid of the four, as
// it does while running: three kept and one moved for room, or three read back before the
// rest; or three saved as they were before a window held for its burst at the quit joined.
TEST(Sessions, AFourthWindowMakesAGridOfThreeWhateverTheOrderTheyComeBackIn) {
    EXPECT_TRUE(passes(710014210, 172, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(750014803, 135, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(750012570, 171, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(750000142, 192, Gestures::fewWorkspaces));
}

// Three windows made a grid with a tile held for an application; a second tile joined a
// column, and the grid could no longer be undone: it was never saved, neither then nor as
// the first tile was let go, and the restart after a quit laid the three out as before it.
TEST(Sessions, AGridATileMadeIsSavedOnceItCanNoLongerBeUndone) {
    EXPECT_TRUE(passes(751013968, 126, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(760001677, 118, Gestures::fewWorkspaces));
}

// A restart moved one of four windows for room and made a grid of it and the other three;
// every window the restarted tiler had logged anything about since (one that could not fill
// its tile, say) was taken for one moved for room too, and the three kept judged as two.
TEST(Sessions, OnlyWindowsMovedForRoomAreLeftOutOfTheColumnsARestartKeeps) {
    EXPECT_TRUE(passes(790004189, 195, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(790009545, 136, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(791000623, 342, Gestures::fewWorkspaces));
}

// Two windows closed silently together, the tiles they left counted as covered for 20 s; the
// session ended as the cover did, and the gone windows were judged before the ghost pass
// that lets them go.
TEST(Sessions, WindowsGoneUnderACoverAreJudgedAfterTheGhostPassThatEndsIt) {
    EXPECT_TRUE(passes(752006943, 200, Gestures::fewWorkspaces));
}

// The user pressed the sliver of another Workspace's parked window, its top edge, and
// dragged it far up; the press, heard once the pointer had left the window, took the user
// to that Workspace, and the resize that followed was taken for the echo of the window's
// move to its tile: it was left where the user let go of it, almost wholly out of sight.
TEST(Sessions, AWindowGrabbedByAnEdgeAsItComesBackIsDropped) {
    EXPECT_TRUE(passes(780002799, 69, Gestures::fewWorkspaces));
}

// An application answered again moments before the quit, its windows' moves begun while it
// hung answered at the hang's end rather than each after its timeout: the reveal's writes
// came next, within the quit's wait. Slowpoke's park of a window answered 0.3 s before the
// quit, Mail's placings 0.4 s before it; and Paint, which answered a read 0.9 s before the
// quit, past the allowance for a call in flight, had its window parked meanwhile: each
// window is back in sight when Corvalen has exited.
TEST(Sessions, AnApplicationAnsweringJustBeforeTheQuitHasItsWindowsBackInSight) {
    EXPECT_TRUE(passes(790000026, 186, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(790004446, 28, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(790000685, 27, Gestures::fewWorkspaces));
}

// Slowpoke answered again 1.3 s before a pause, the placings and parks its windows' queues
// took while it hung answered at the hang's end: the pause's reveal brings every parked
// window back, each after at most the calls still ahead of it, and none of them is excused.
TEST(Sessions, APlacingBegunWhileAnApplicationHungDoesNotHoldUpTheRevealAtAPause) {
    EXPECT_TRUE(passes(821000492, 387, Gestures::fewWorkspaces));
}

// A window opened while its application hid, on a Space of the second display that was
// never shown again, was gathered onto the main display as the second was unplugged,
// long after it was first seen: it tiles there, as one gathered from a display the tiler
// did not tile does. So it does too when its application was shown again in between, its
// window staying on that Space (Paint, 150 s after it opened).
TEST(Sessions, AWindowGatheredFromASpaceNotShownTilesLikeOneFromAnUntiledDisplay) {
    EXPECT_TRUE(passes(790012456, 170, Gestures::fewWorkspaces));
    EXPECT_TRUE(passes(796003118, 346, Gestures::fewWorkspaces));
}

// A window made full screen while parked left it for its parked frame moments before the
// quit; its slow application's reads were still queued when tiling stopped, so that no
// tiler had seen it come back.
TEST(Sessions, AWindowBackFromFullScreenJustBeforeTheQuitIsLeftWhereItWasParked) {
    EXPECT_TRUE(passes(790009496, 175, Gestures::fewWorkspaces));
}

// A burst's window moved by a key (which saved it) had a fourth of the same burst make a grid
// of it and two others; the quit came before the burst ended, and the next run had the
// three as the move had saved them.
TEST(Sessions, AGridMadeByABurstUnfinishedAtTheQuitIsNotKeptThoughOneOfItsThreeWasSaved) {
    EXPECT_TRUE(passes(797000108, 30, Gestures::fewWorkspaces));
}

// A window opened at the very moment a focus arrow was pressed, and went straight to its tile
// as the arrow ran: the arrow was blamed for the new tile.
TEST(Sessions, AKeyCommandSharingItsMomentWithANewWindowIsNotJudged) {
    EXPECT_TRUE(passes(795019828, 37, Gestures::fewWorkspaces));
}

// A burst's third window, still held for the burst at the quit, had split the column of the
// other two; the quit saved them as they were before it came, and the restart laid them out so.
TEST(Sessions, TheWindowsAHeldWindowRearrangedComeBackAsTheQuitSavedThem) {
    EXPECT_TRUE(passes(796003440, 502, Gestures::fewWorkspaces));
}

// Latecomer hung for longer than a missing window's grace while the user went to one of
// its windows' Workspace and back; the window, parked again, was quit on moments after the
// application answered: readings it never answered must not have made the tiler forget it.
TEST(Sessions, AWindowOfAnApplicationThatHungLongerThanItsGraceIsStillBroughtBackAtTheQuit) {
    EXPECT_TRUE(passes(796000279, 441, Gestures::fewWorkspaces));
}

// Four columns of windows at least 520 points wide crowded a display 1370 points wide; the
// rightmost column, scaled down to its share of the minima, had taken up the rounding and
// stood a point narrower than that share. A shrink of its top window moved the column's share
// down, which showed the window a point wider, and only its row made it shorter.
TEST(Sessions, AShrinkInAColumnCrowdedBelowItsMinimumNeverWidensTheWindow) {
    EXPECT_TRUE(passes(941207355, 134));
}

// Paint turned slow moments before a pause, a parked window of it back in view was parked
// again behind a placing still under way: the park, three slow calls queued ahead of the
// reveal, held the window out of sight past the pause's wait.
TEST(Sessions, AParkQueuedBehindASlowApplicationDoesNotHoldUpTheRevealAtAPause) {
    EXPECT_TRUE(passes(941201550, 69));
}

// Latecomer hung through its window's placing into a lower tile and answered moments before
// a pause: the window stood where its old size had been centred, and the reveal, reading back
// the old size again before the new one landed, centred it there once more, above the display.
TEST(Sessions, AWindowPlacedAsTilingStopsEndsInItsTileWhateverSizeItTakesLate) {
    EXPECT_TRUE(passes(941116086, 104));
}

// Notes was slow when the user hid one of its windows and quit: the window stayed parked.
// The restarted tiler's first read of Notes began before the slow spell ended; answered
// at Notes' usual pace after it, the read told of the window at the hiding spot long before
// the next quit, 20 s on, which brings it back.
TEST(Sessions, AWindowLeftParkedByAQuitInASlowSpellComesBackAtTheNextQuit) {
    EXPECT_TRUE(passes(941108901, 143));
}

// A window stood with a 210 pt strip on the second display, plugged in again moments before,
// and the rest off every display, when tiling paused; the display then moved to the other side
// of the main one. The simulated desktop carried along only windows whose centre lay on the
// display and left this one behind, off every display: a window is on the display that holds
// the largest part of it, and goes along with that display.
TEST(Sessions, AWindowMostlyOffEveryDisplayGoesAlongWithTheDisplayThatHoldsTheRest) {
    EXPECT_TRUE(passes(3610012932, 173));
}

// Latecomer's window, placed in a tile of a new size, was centred for the size it read back
// before it applied the new one; Latecomer stopped answering before the retry, whose writes
// timed out, and the last read found the window with its size beside its tile: the tiler took
// that for where the placing ended and left it there.
TEST(Sessions, AWindowLeftBesideItsTileByAPlacingItsApplicationStoppedAnsweringGoesBack) {
    EXPECT_TRUE(passes(3622001879, 190));
}

// A parked window went full screen on the second display, which held a point of it, and left
// full screen for its parked frame while tiling was paused; its application hid, and no tiler
// saw it again. The second display then moved to the other side, carrying the window along,
// still out of sight: it was judged by the frame it had before, as one a tiler had left there.
TEST(Sessions, AWindowBackFromFullScreenWhereItWasParkedStaysTheSystemsWhenItsDisplayCarriesIt) {
    EXPECT_TRUE(passes(3624002310, 195));
}

// Latecomer's window was dragged from the second display onto the first in Workspace 3, and
// the key of Workspace 1 pressed as the button came up. The drop's read-back answered after the
// switch, and the window joined Workspace 1 on the first display, as a drop on another display
// joins the Workspace shown: the switch was judged for what the drop did.
TEST(Sessions, ADropAnsweredAsAWorkspaceKeyRunsIsNotTheSwitchsDoing) { EXPECT_TRUE(passes(991000239, 376)); }

// A parked window of Slowpoke went full screen and left it for its parked frame 1.5 s before
// the quit. The tiler had begun reading Slowpoke's six windows, this one first, but a scan
// hands over its readings only once it has read them all, 0.8 s a window at Slowpoke's pace:
// when tiling stopped the tiler still had the window full screen, and had not seen it come back.
TEST(Sessions, AWindowBackFromFullScreenWhileASlowScanReadsOnIsLeftWhereItWasParked) {
    EXPECT_TRUE(passes(991001640, 961));
}

// Long local runs and replays, from the environment; nothing without it.
TEST(Sessions, Many) {
    std::size_t events = number("CORVALEN_SESSION_EVENTS").value_or(ciEvents);
    const char* played = std::getenv("CORVALEN_SESSION_GESTURES");
    const std::string level = played ? played : "";
    Gestures gestures = level == "basic"           ? Gestures::basic
                        : level == "fewWorkspaces" ? Gestures::fewWorkspaces
                                                   : Gestures::all;
    if (auto seed = number("CORVALEN_SESSION_SEED")) {
        ASSERT_TRUE(passes(*seed, events, gestures));
        return;
    }
    auto count = number("CORVALEN_SESSIONS");
    if (!count) GTEST_SKIP() << "set CORVALEN_SESSIONS or CORVALEN_SESSION_SEED";
    uint64_t first = number("CORVALEN_SESSION_FIRST_SEED").value_or(1'000'000);
    // Every session is played; the seeds that find something are listed for replay.
    std::vector<uint64_t> found;
    for (uint64_t seed = first; seed < first + *count; ++seed) {
        if (auto finding = play(generate(seed, events, gestures))) {
            found.push_back(seed);
            std::cerr << "seed " << seed << ": after event " << finding->event << ", " << finding->what
                      << "\n";
        }
    }
    std::cerr << *count << " sessions, " << *count * events << " events, " << *count - found.size()
              << " sessions without a finding\n";
    EXPECT_TRUE(found.empty());
}
