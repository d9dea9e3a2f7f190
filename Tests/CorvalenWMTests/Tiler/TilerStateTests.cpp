/*
 * Tests how the tiler reads and writes its saved state through the stored defaults: clamped
 * settings, focus history, the layouts it persists, which saved placements it accepts, and
 * dropping state saved under another boot time. Each test stores values with store(), builds a
 * tiler with make() or load(), then checks the tiler's fields or what stored() and storedJSON()
 * read back. Cases within one test share the same store, so each case rewrites every key it
 * depends on before building again.
 */
#include "CorvalenCore/Placeholder.h"
#include "TilerFixture.h"

using namespace corvalen;
using namespace corvalen::testing_support;

namespace {

// load() differs from make() by turning the tiler on and reading saved placements, layouts and
// stashes.
struct TilerState : TilerFixture {
    // The tiler on, with its saved state read, and no display or window.
    void load() {
        make();
        tiler->enabled = true;
        tiler->loadSaved();
    }
};

}  // namespace

TEST_F(TilerState, ReadsItsSettingsClampedAndKeepsFocusHistoryWithoutRepeats) {
    struct Case {
        CFTypeRef count, current;
        int spaceCount, currentSpace;
    };
    // 12 is clamped to 9 and 1 to 3; a current Workspace past the last one becomes the last (7
    // with 3 gives 2), and a negative one becomes 0. A missing count gives 3, and the text "5" is
    // read as 5.
    for (const Case& c : {Case{12, 7, 9, 7}, Case{1, 7, 3, 2}, Case{nullptr, -4, 3, 0}, Case{"5", 4, 5, 4}}) {
        store("workspaceCount", c.count);
        store("currentSpace", c.current);
        make();
        EXPECT_EQ(tiler->spaceCount, c.spaceCount);
        EXPECT_EQ(tiler->spaces.size(), size_t(c.spaceCount));
        EXPECT_EQ(tiler->currentSpace, c.currentSpace);
    }
    EXPECT_TRUE(tiler->useAllDisplays);
    // Only a real false turns it off; the text "no" leaves the default.
    store("useAllDisplays", "no");
    EXPECT_TRUE(make().useAllDisplays);
    store("useAllDisplays", false);
    EXPECT_FALSE(make().useAllDisplays);

    // Numbers that cannot be windows go one by one; anything but numbers takes the whole list.
    store("adopted", CFTypeRef::Array{5, -1, int64_t{1} << 32, 7});
    store("tileSizes", "old");
    store("appSizes", 3);
    // -1 and 2^32 do not fit a window number, so only 5 and 7 stay; the stale size keys are
    // removed while the settings are read.
    EXPECT_EQ(make().adopted, (std::set<uint32_t>{5, 7}));
    EXPECT_FALSE(stored("tileSizes") || stored("appSizes"));
    // 1.5 is not a whole number, so the whole list is dropped.
    store("adopted", CFTypeRef::Array{5, 1.5});
    EXPECT_TRUE(make().adopted.empty());
    // The shared weak pointer follows the most recently made tiler.
    EXPECT_EQ(Tiler::shared.lock(), tiler);

    // Focusing 5 a second time adds no second entry to the history.
    for (uint32_t id : {5u, 7u, 5u}) tiler->setFocusedID(id);
    EXPECT_EQ(tiler->recentlyFocused, (std::vector<uint32_t>{5, 7}));
    tiler->setFocusedID(5);
    // Clearing focus leaves the history as it was.
    tiler->setFocusedID(std::nullopt);
    EXPECT_EQ(tiler->recentlyFocused, (std::vector<uint32_t>{5, 7}));
    EXPECT_EQ(tiler->focusedID(), std::nullopt);
}

TEST_F(TilerState, WritesLiveLayoutsWithTheTilesOfWindowsNotBackYet) {
    Layout saved({Column({1}), Column({2, 3, 4}, std::vector<double>{1, 2.5, 1})});
    store("placement", CFTypeRef::Dictionary{{"1", "0|U"}, {"2", "0|U"}, {"3", "0|U"}, {"4", "0|U"}});
    store("layouts", nlohmann::json{{"0|U", saved.toJSON()}}.dump());
    load();
    // 1, 2 and 4 came back and were tiled, which used up their saved places; 3 is awaited.
    for (uint32_t id : {1u, 2u, 4u}) tiler->savedPlacement.erase(id);
    // Window 3 is left out here, yet persist writes it back in its saved column, since its saved
    // placement was not used up.
    tiler->storeLayout(0, "U", Layout({Column({1}), Column({2, 4})}));
    tiler->storeLayout(1, "U", Layout({Column({Placeholder::id(0)})}));
    tiler->adopted = {3, 9};
    // The stash time 12.5 is not written; only the window number goes to hiddenWindows.
    tiler->stashed = {{8, 12.5}};
    tiler->currentSpace = 2;
    tiler->persist();

    auto layouts = storedJSON("layouts");
    ASSERT_TRUE(layouts.is_object());
    EXPECT_EQ(layouts.size(), 1u);  // the placeholder's layout is not saved
    auto written = Layout::fromJSON(layouts["0|U"]);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->windows(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(written->columns[1].windows, (std::vector<uint32_t>{2, 3, 4}));
    // Only the ratio of the weights is checked, so the written weights may be scaled.
    EXPECT_DOUBLE_EQ(written->columns[1].weights[1] / written->columns[1].weights[0], 2.5);
    EXPECT_EQ(stored("placement"),
              CFTypeRef(CFTypeRef::Dictionary{{"1", "0|U"}, {"2", "0|U"}, {"3", "0|U"}, {"4", "0|U"}}));
    EXPECT_EQ(stored("adopted"), CFTypeRef(CFTypeRef::Array{3}));
    EXPECT_EQ(stored("hiddenWindows"), CFTypeRef(CFTypeRef::Array{8}));
    EXPECT_EQ(stored("currentSpace"), CFTypeRef(2));

    // Read back, the stash times are gone and the awaited window keeps its place.
    tiler->loadSaved();
    EXPECT_EQ(tiler->stashed, (std::map<uint32_t, double>{{8, 0}}));
    EXPECT_EQ(tiler->savedPlacement.at(3), (Placement{0, "U"}));
    EXPECT_EQ(tiler->savedLayouts.at("0|U").windows(), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(TilerState, ReadsOnlyPlacementsThatNameAWindowAndAWorkspace) {
    // With the default 3 Workspaces, 7 is clamped to 2 and -1 to 0; "+1|V|W" splits at the first
    // bar. Keys that are not window numbers, values without a display or a numeric Workspace, and
    // 2^32 are dropped.
    store("placement", CFTypeRef::Dictionary{{"12", "7|U"},
                                             {"13", "-1|U"},
                                             {"14", "+1|V|W"},
                                             {"x", "0|U"},
                                             {"5", "0"},
                                             {"6", "a|U"},
                                             {"4294967296", "0|U"}});
    store("layouts", R"({"0|U": {"columns": [{"windows": [1], "weights": [1], "weight": 1}]}, "1|U": 7})");
    // -2 and 2^32 are dropped, leaving window 4.
    store("hiddenWindows", CFTypeRef::Array{4, -2, int64_t{1} << 32});
    load();
    EXPECT_EQ(tiler->savedPlacement,
              (std::map<uint32_t, Placement>{{12, {2, "U"}}, {13, {0, "U"}}, {14, {1, "V|W"}}}));
    EXPECT_TRUE(tiler->savedLayouts.empty());  // one bad layout spoils the text
    EXPECT_EQ(tiler->stashed, (std::map<uint32_t, double>{{4, 0}}));
    EXPECT_EQ(platform.log.messages(OSLogType::error).size(), 3u);
}

TEST_F(TilerState, RestoresNothingThatAnotherBootOfTheMachineSaved) {
    desktop.setBootTime(2000.75);  // the microseconds are not part of it
    struct Case {
        std::optional<double> boot;  // none: no "limits" saved
        int version;
        bool restored, limits;
    };
    // A saved boot time of 1000 blocks everything; 2000 matches once the fraction is dropped. A
    // boot time of 0, an old version or no limits keep the windows but not the limits.
    for (const Case& c : {Case{1000, 2, false, false}, Case{2000, 2, true, true}, Case{0, 2, true, false},
                          Case{2000, 1, true, false}, Case{std::nullopt, 2, true, false}}) {
        store("placement", CFTypeRef::Dictionary{{"5", "0|U"}});
        store("layouts", nlohmann::json{{"0|U", Layout({Column({5})}).toJSON()}}.dump());
        store("hiddenWindows", CFTypeRef::Array{6});
        store("adopted", CFTypeRef::Array{7});
        SavedLimits::Entry entry{"com.example.editor", 800, 600, SizeLimits{.minWidth = 500}};
        store("limits", c.boot ? CFTypeRef(SavedLimits{c.version, *c.boot, {{"5", entry}}}.text()) : nullptr);
        load();
        SCOPED_TRACE(c.boot.value_or(-1));
        EXPECT_EQ(tiler->savedPlacement.size(), c.restored ? 1u : 0u);
        EXPECT_EQ(tiler->savedLayouts.size(), c.restored ? 1u : 0u);
        EXPECT_EQ(tiler->stashed.size(), c.restored ? 1u : 0u);
        EXPECT_EQ(tiler->adopted.size(), c.restored ? 1u : 0u);
        EXPECT_EQ(tiler->savedLimits.size(), c.limits ? 1u : 0u);
    }
    // A machine whose boot time can't be read keeps what it saved.
    desktop.failSysctl("kern.boottime", true);
    // The cached boot time is cleared so the failing read is what gets used.
    Tiler::resetBootTime();
    store("limits", SavedLimits{2, 1000, {}}.text());
    load();
    // With no boot time read, the saved 1000 does not block restoring.
    EXPECT_EQ(Tiler::bootTime(), 0);
    EXPECT_EQ(tiler->savedPlacement.size(), 1u);
}
