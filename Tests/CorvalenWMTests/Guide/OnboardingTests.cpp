/*
 * Tests for Onboarding, a four-step guide (welcome, access, practice, finish) shown in one window
 * that changes size with the step. The fixture builds a tiler on one 1440 x 900 display with
 * Accessibility not yet granted. It pairs that tiler with a HotkeyTap whose action handler ignores
 * everything, makes the guide from both and counts onClose calls. The helpers search the window's
 * views depth first for visible buttons and text and read practice ticks from each row's check
 * image. toPractice shows the practice step and lets the desk settle for a second.
 */
#include "CorvalenWM/Onboarding.h"

#include <filesystem>

#include "Platform/Rendering/ScreenRenderer.h"

#include "Platform/Controls/Appearance.h"
#include "Platform/Controls/ScreenCapture.h"
#include "Platform/Views/Action.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// The guide on a 1440 x 900 display, before Accessibility access is granted.
struct OnboardingTest : TilerFixture {
    std::shared_ptr<HotkeyTap> tap = HotkeyTap::make([](const KeyAction&) {});
    std::shared_ptr<Onboarding> guide;
    int closes = 0;

    OnboardingTest() {
        addDisplay({0, 0, 1440, 900});
        desktop.setTrusted(false);
        // The display and trust state are set before make() builds the tiler, and the guide is
        // made from that tiler and the tap.
        make();
        guide = Onboarding::make(tap, tiler);
        guide->onClose = [this] { ++closes; };
    }

    // Every view of the guide's window of this type, depth first.
    template <class View>
    std::vector<View*> all(NSView* from = nullptr) const {
        std::vector<View*> found;
        // The starting view is matched too; without one the search starts at the content view, so
        // the guide's window must already exist.
        if (!from) from = guide->window->contentView().get();
        if (auto* match = dynamic_cast<View*>(from)) found.push_back(match);
        for (const ViewRef& sub : from->subviews())
            for (View* view : all<View>(sub.get())) found.push_back(view);
        return found;
    }
    NSButton* button(const std::string& title) const {
        for (NSButton* candidate : all<NSButton>())
            if (candidate->title == title && !candidate->isHiddenOrHasHiddenAncestor()) return candidate;
        // Returns nullptr when no visible button has the title, which the tests use to check that
        // a button is absent.
        return nullptr;
    }
    bool shows(const std::string& text) const {
        for (NSTextField* field : all<NSTextField>())
            if (field->stringValue() == text && !field->isHiddenOrHasHiddenAncestor()) return true;
        return false;
    }
    bool ticked(const std::string& row) const {
        return guide->practiceRows.at(row)->check->image->symbolName() == "checkmark.circle.fill";
    }
    void toPractice() {
        guide->show(Onboarding::Step::practice);
        settle(1);
    }
};

}  // namespace

TEST_F(OnboardingTest, WalksTheFourStepsAndFinishesOnce) {
    guide->show(Onboarding::Step::welcome);
    NSWindow& window = *guide->window;
    EXPECT_TRUE(window.isKeyWindow());
    EXPECT_EQ(window.frame().size, (CGSize{760, 560}));
    EXPECT_TRUE(guide->back->isHidden());
    EXPECT_EQ(guide->next->title, "Get Started");
    // On the welcome step Back is hidden, and goBack leaves the step unchanged.
    guide->goBack();
    EXPECT_EQ(guide->step, Onboarding::Step::welcome);

    // Access: "Continue" waits for the grant, and follows it within one poll.
    ASSERT_TRUE(sendAction("goNext:", guide->next->target, guide->next.get()));
    // goNext: sent through the button's own target reaches the access step, where Next stays
    // disabled until trust is granted.
    EXPECT_EQ(guide->step, Onboarding::Step::access);
    EXPECT_FALSE(guide->next->isEnabled);
    EXPECT_TRUE(shows("Waiting for access\u2026"));
    desktop.setTrusted(true);
    // Half a second of settling lets the trust poll see the grant.
    settle(0.5);
    EXPECT_TRUE(guide->next->isEnabled);
    EXPECT_TRUE(shows("Access granted"));
    EXPECT_FALSE(button("Open System Settings"));

    // Practice: a larger window kept on the screen, centred on half the size asked for.
    const CGPoint centre{window.frame().midX(), window.frame().midY()};
    // Practice grows the window from 760 x 560 to 1300 x 760 about the same centre x and stops the
    // trust poll.
    guide->goNext();
    EXPECT_EQ(window.frame().size, (CGSize{1300, 760}));
    EXPECT_EQ(window.frame().midX(), centre.x);
    EXPECT_FALSE(guide->trustTimer);
    EXPECT_EQ(guide->next->title, "Skip for Now");
    const auto desk = guide->playground;
    ASSERT_TRUE(desk);

    // Back and forth keeps the desk and the ticks.
    guide->noted(KeyAction::grow());
    // A tick from noted and a close on the desk survive goBack and goNext: the same Playground
    // object comes back with its focus, and the rebuilt row shows its tick without the pop
    // animation.
    desk->perform(KeyAction::close());
    guide->goBack();
    guide->goNext();
    EXPECT_EQ(guide->playground, desk);
    EXPECT_EQ(desk->focused, 4u);
    EXPECT_TRUE(ticked("size"));
    EXPECT_FALSE(guide->practiceRows.at("size")->check->layer() &&
                 guide->practiceRows.at("size")->check->layer()->animation("pop"));

    guide->goNext();
    EXPECT_EQ(guide->next->title, "Start Using Corvalen");
    EXPECT_EQ(window.frame().size, (CGSize{600, 540}));
    // The last Next stores the done flag, orders the window out and calls onClose once; running
    // the queue adds no second call.
    guide->goNext();
    EXPECT_EQ(stored("onboardingDone").boolean(), true);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closes, 1);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(closes, 1);  // ordered out, not closed
}

TEST_F(OnboardingTest, PracticeRowsTickOncePerThingTried) {
    toPractice();
    EXPECT_EQ(guide->practiceRows.size(), 8u);
    // None of these four actions counts as practised.
    for (auto quiet : {KeyAction::close(), KeyAction::hide(), KeyAction::resizeMode(true),
                       KeyAction::resizeAlong(Direction::left)})
        guide->noted(quiet);
    EXPECT_TRUE(guide->practiced.empty());

    guide->noted(KeyAction::spotlight());
    auto check = guide->practiceRows.at("focusMode")->check;
    // The first try of a row pops its check; after the pop has run, a second try adds no new pop.
    ASSERT_TRUE(check->layer()->animation("pop"));
    settle(0.5);
    guide->noted(KeyAction::spotlight());  // a second press does not pop again
    EXPECT_FALSE(check->layer()->animation("pop"));

    const std::vector<KeyAction> seven{KeyAction::grow(),
                                       KeyAction::shrink(),
                                       KeyAction::focus(Direction::up),
                                       KeyAction::move(Direction::down),
                                       KeyAction::normalize(),
                                       KeyAction::sendToSpace(4),
                                       KeyAction::launcher()};
    // Eight actions give seven practised entries, so two of them share a row; Next reads Skip for
    // Now until help, the eighth row, is ticked.
    for (const KeyAction& action : seven) guide->noted(action);
    EXPECT_EQ(guide->practiced.size(), 7u);
    EXPECT_EQ(guide->next->title, "Skip for Now");
    guide->noted(KeyAction::help());
    EXPECT_EQ(guide->next->title, "Continue");

    // A page built again shows what was done, without popping.
    guide->show(Onboarding::Step::practice);
    EXPECT_TRUE(ticked("help"));
    // The rebuilt check has no layer at all, so no pop can run.
    EXPECT_FALSE(guide->practiceRows.at("help")->check->layer());
    EXPECT_EQ(guide->next->title, "Continue");

    // Not on the practice step, nothing ticks.
    guide->practiced.clear();
    guide->show(Onboarding::Step::finish);
    guide->noted(KeyAction::grow());
    EXPECT_TRUE(guide->practiced.empty());
}

// The checklist keeps its width, wraps its labels and holds its key caps inside their
// rows; the desk takes what it leaves of the window: 768 pt of the 1,300-pt window,
// less where the screen cuts the window.
TEST_F(OnboardingTest, ThePracticeChecklistShowsWholeBesideTheDesk) {
    // A second, narrower display to the right of the first.
    addDisplay({1440, 0, 1280, 800}, "Narrow");
    // fits checks the desk's size and that the desk and every row label lie inside the content
    // view. It checks that each label shows its whole text across its wrapped lines, that the key
    // caps stay inside their row, and that rows keep the column's spacing.
    const auto fits = [&](const std::string& where, double deskWidth) {
        SCOPED_TRACE(where);
        NSView& content = *guide->window->contentView();
        content.layoutSubtreeIfNeeded();
        EXPECT_EQ(guide->playground->frame().size, (CGSize{deskWidth, 510}));
        EXPECT_TRUE(content.bounds().contains(
            guide->playground->convertRectToView(guide->playground->bounds(), &content)));
        for (const auto& [key, row] : guide->practiceRows) {
            auto* label = dynamic_cast<NSTextField*>(row->arrangedSubviews().back().get());
            ASSERT_TRUE(label) << key;
            EXPECT_TRUE(content.bounds().contains(label->convertRectToView(label->bounds(), &content)))
                << key;
            EXPECT_TRUE(row->bounds().contains(label->frame())) << key;
            std::string shown;
            for (const std::string& line : label->displayedLines())
                shown += (shown.empty() ? "" : " ") + line;
            EXPECT_EQ(shown, label->stringValue()) << key;  // wrapped, never cut
            // The key caps (the arrow cluster is the tallest) stand inside their row.
            const ViewRef caps = row->arrangedSubviews().at(1)->subviews().at(0);
            EXPECT_TRUE(row->bounds().contains(caps->convertRectToView(caps->bounds(), row.get()))) << key;
        }
        // The rows keep the column's spacing, however tall their caps.
        auto* column = dynamic_cast<NSStackView*>(guide->practiceRows.begin()->second->superview());
        ASSERT_TRUE(column);
        const auto& rows = column->arrangedSubviews();
        for (std::size_t index = 1; index < rows.size(); ++index)
            EXPECT_NEAR(rows[index - 1]->frame().minY() - rows[index]->frame().maxY(), column->spacing, 1e-9)
                << index;
    };
    toPractice();
    EXPECT_EQ(guide->window->frame().size, (CGSize{1300, 760}));
    fits("a wide screen", 768);

    // On a narrower screen, met on a later visit to the step.
    guide->show(Onboarding::Step::welcome);
    const CGRect there = NSScreen::screens()[1].visibleFrame();
    // The window is moved onto the narrow screen while on the welcome step, so the practice step
    // is laid out there on the next show.
    guide->window->setFrame({{there.minX() + 100, there.minY() + 100}, guide->window->frame().size}, true);
    ASSERT_EQ(guide->window->screen()->frame(), NSScreen::screens()[1].frame());
    toPractice();
    // The 1280-pt screen cuts 20 pt from the 1300-pt window, and the desk loses the same 20: 768 -
    // 20 = 748.
    EXPECT_EQ(guide->window->frame().width(), 1280);
    fits("a narrow screen", 748);
}

TEST_F(OnboardingTest, ClosingLeavesTheEditorsCaptureAndTheFlagAlone) {
    toPractice();
    EXPECT_TRUE(guide->capturesWindowActions());
    bool recorded = false;
    // A learner on the tap shows whether closing the guide disturbs the shortcut editor's capture.
    tap->state.withLock(
        [&](HotkeyTap::State& state) { state.learner = [&](int64_t, CGEventFlags) { recorded = true; }; });

    // Shown again while up: not centred, only resized about its centre (670, 410).
    guide->window->setFrame({{20, 30}, guide->window->frame().size}, true);
    guide->show(Onboarding::Step::welcome);
    // The 1300 x 760 frame at (20, 30) has its centre at (670, 410), so the 760 x 560 welcome
    // frame about it starts at (670 - 380, 410 - 280) = (290, 130).
    EXPECT_EQ(guide->window->frame(), (CGRect{290, 130, 760, 560}));
    EXPECT_FALSE(guide->capturesWindowActions());

    guide->show(Onboarding::Step::access);
    // Closing on the access step stops the trust poll at once, but onClose waits for the queue.
    // The done flag stays unset, and the learner stays installed and is never called.
    guide->window->close();
    EXPECT_FALSE(guide->trustTimer);
    EXPECT_EQ(closes, 0);  // on the next turn of the main queue
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(stored("onboardingDone").boolean());
    const bool capturing =
        tap->state.withLock([](const HotkeyTap::State& state) { return bool(state.learner); });
    EXPECT_TRUE(capturing);
    EXPECT_FALSE(recorded);

    // Reopened: centred again, on the same window.
    guide->show(Onboarding::Step::welcome);
    // Shown after a close, the window is centred anew instead of resized about its old centre.
    EXPECT_NE(guide->window->frame().origin, (CGPoint{290, 130}));
}

TEST_F(OnboardingTest, FinishingPageReadsTheSettingsOfTheMoment) {
    ScreenCapture capture;
    capture.setAllowed(true);
    // The finish page reads the screen-capture permission and the tap's keymap each time it is
    // shown.
    guide->show(Onboarding::Step::finish);
    ASSERT_TRUE(button("Allowed"));
    EXPECT_FALSE(button("Allowed")->isEnabled);
    EXPECT_TRUE(shows("Window previews are on"));

    // With capture revoked and the cheat sheet rebound, the next show offers Allow… and names the
    // new shortcut.
    capture.setAllowed(false);
    Keymap rebound;
    rebound.overrides[Command::cheatSheet] = {
        .key = KeyBinding::Key::code(4), .command = true, .option = true};
    tap->state.withLock([&](HotkeyTap::State& state) { state.keymap = rebound; });
    guide->show(Onboarding::Step::finish);
    EXPECT_TRUE(shows("Show live previews on the Shelf in Focus"));
    bool named = false;
    for (NSTextField* field : all<NSTextField>())
        named |= field->stringValue().find("and \u2325 \u2318 H shows them all") != std::string::npos;
    EXPECT_TRUE(named);
    button("Allow\u2026")->performClick();
    // The click sets this status text at once; the access request itself is made only when the
    // main queue runs.
    EXPECT_EQ(guide->previewStatus->stringValue(),
              "Turn on CorvalenWM in System Settings, then reopen Corvalen");
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(capture.accessRequests(), 1);

    // The display switch reaches the tiler.
    auto switches = all<ClosureSwitch>();
    // Of the two switches the second starts on, and clicking it turns off the tiler's
    // useAllDisplays.
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[1]->state, NSControlStateValue::on);
    switches[1]->performClick();
    EXPECT_FALSE(tiler->useAllDisplays);
}

TEST_F(OnboardingTest, ArrowKeysFollowLightAndDark) {
    toPractice();
    auto clusters = all<ArrowCluster::MiniKey>();
    ASSERT_EQ(clusters.size(), 8u);  // focus and move
    // The mini keys' background follows the system appearance and returns to the same colour.
    const CGColor light = *clusters[0]->layer()->backgroundColor();
    SystemAppearance::set(NSAppearance::Name::darkAqua);
    EXPECT_NE(*clusters[0]->layer()->backgroundColor(), light);
    SystemAppearance::set(NSAppearance::Name::aqua);
    EXPECT_EQ(*clusters[0]->layer()->backgroundColor(), light);
}

// The pages, the desk after a few moves and both of its overlays, drawn for people to
// look at in build/test/pictures/guide/.
TEST_F(OnboardingTest, DrawsThePagesAndTheDesk) {
    const std::string folder = std::string(CORVALEN_PICTURES) + "/guide/";
    std::filesystem::create_directories(folder);
    const auto draw = [&](NSView& view, const std::string& name) {
        // Views are rendered at scale 1, so pixel coordinates equal the desk's points; draw
        // returns the image so it can be sampled.
        CGImageRef picture = ScreenRenderer::renderView(view, 1);
        EXPECT_TRUE(ScreenRenderer::writePNG(*picture, folder + name + ".png")) << name;
        return picture;
    };
    const std::pair<Onboarding::Step, const char*> pages[] = {{Onboarding::Step::welcome, "1-welcome"},
                                                              {Onboarding::Step::access, "2-access"},
                                                              {Onboarding::Step::practice, "3-practice"},
                                                              {Onboarding::Step::finish, "4-finish"}};
    for (const auto& [step, name] : pages) {
        guide->show(step);
        draw(*guide->window->contentView(), name);
    }

    guide->show(Onboarding::Step::practice);
    Playground& desk = *guide->playground;
    CGImageRef fresh = draw(desk, "desk");
    // The accent halo just left of Browser, and the lit dot of the first Workspace.
    const CGColor accent = NSColor::controlAccentColor().cgColor();
    const CGRect browser = desk.visibleFrames().at(2);
    const auto width = static_cast<int>(desk.bounds().width());
    // With a 0.05 tolerance, the point 2 pt left of Browser's visible frame at y 250 and the first
    // workspace dot at width - 73 are accent, and the point 20 pt right of that dot is not.
    EXPECT_TRUE(near(fresh->color(static_cast<int>(browser.minX()) - 2, 250), accent, 0.05));
    EXPECT_TRUE(near(fresh->color(width - 73, 11), accent, 0.05));
    EXPECT_FALSE(near(fresh->color(width - 53, 11), accent, 0.05));

    // These actions leave the desk in focus mode for the next picture; the summon and cheat sheet
    // pictures show the typed text.
    for (auto action : {KeyAction::move(Direction::right), KeyAction::grow(), KeyAction::spotlight()})
        desk.perform(action);
    settle(1);
    draw(desk, "desk-focus-mode");
    desk.perform(KeyAction::launcher());
    desk.type("m");
    draw(desk, "desk-summon");
    desk.perform(KeyAction::help());
    desk.type("workspace");
    draw(desk, "desk-cheat-sheet");
}
