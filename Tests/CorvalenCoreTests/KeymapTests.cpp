/*
 * Tests key bindings, their recording from event flags, the defaults, lookup of commands by key
 * press or Shift-tap chord, conflict checks, keycap labels and the keyed JSON form of overrides. A
 * Keymap keeps overrides on top of per-command defaults, and binding() reads the override first.
 * command(), shiftTapCommand() and conflict() walk the commands in a fixed order, so the earliest
 * match wins. Workspace keys are indices into a key-code list passed with each call. The trailing
 * count decides which Workspace commands are active.
 */
#include <gtest/gtest.h>

#include "CorvalenCore/Keymap.h"
#include "CorvalenCore/KeyNames.h"

using namespace corvalen;

namespace {
using Key = KeyBinding::Key;
using Caps = std::vector<std::string>;

// CGEventFlags masks for the four modifiers. left and right are the device bits that tell the two
// Command keys apart.
constexpr CGEventFlags command = 0x100000;
constexpr CGEventFlags shift = 0x20000;
constexpr CGEventFlags option = 0x80000;
constexpr CGEventFlags control = 0x40000;
constexpr CGEventFlags left = 0x8;
constexpr CGEventFlags right = 0x10;
// An empty list, so no workspaceKey binding resolves.
const std::vector<int64_t> noKeys;

nlohmann::json parse(const char* text) { return nlohmann::json::parse(text); }
}  // namespace

TEST(KeyBinding, RecordingReadsOnlyTheModifierBits) {
    // Key 49 with Shift alone records a Shift-tap chord, equal to the summon default.
    KeyBinding summon = KeyBinding::recording(49, shift);
    EXPECT_TRUE(summon.shift && summon.shiftTap && !summon.command);
    EXPECT_EQ(summon, Keymap::defaultBinding(Command::summon));

    KeyBinding leftOnly = KeyBinding::recording(123, command | shift | left);
    EXPECT_TRUE(leftOnly.command && leftOnly.shift && leftOnly.leftCommandOnly);
    EXPECT_FALSE(leftOnly.shiftTap);
    EXPECT_EQ(leftOnly, Keymap::defaultBinding(Command::moveLeft));
    // leftCommandOnly needs the left bit without the right one.
    EXPECT_FALSE(KeyBinding::recording(123, command | shift | left | right).leftCommandOnly);
    EXPECT_FALSE(KeyBinding::recording(123, command | right).leftCommandOnly);

    // The Caps Lock bit 0x10000 is dropped. shiftTap needs Shift to be the only modifier, so
    // adding option and control clears it.
    KeyBinding three = KeyBinding::recording(0, command | shift | option | control | 0x10000);
    EXPECT_TRUE(three.option && three.control);
    EXPECT_FALSE(three.shiftTap);
    EXPECT_FALSE(KeyBinding::recording(0, shift | control).shiftTap);
    // With no flags, the result equals a binding with only its key set.
    EXPECT_EQ(KeyBinding::recording(7, 0), (KeyBinding{.key = Key::code(7)}));
}

TEST(KeyBinding, KeysOfDifferentCasesNeverMatch) {
    // A code and a workspaceKey with the same number are different keys, and they hash
    // differently.
    EXPECT_NE(Key::code(5), Key::workspaceKey(5));
    // resolved indexes the list, so index 1 gives 97, while 2 and -1 fall outside it. A code
    // resolves to itself, even when negative.
    EXPECT_EQ(Key::workspaceKey(1).resolved({96, 97}), 97);
    EXPECT_EQ(Key::workspaceKey(2).resolved({96, 97}), std::nullopt);
    EXPECT_EQ(Key::workspaceKey(-1).resolved({96, 97}), std::nullopt);
    EXPECT_EQ(Key::code(-3).resolved(noKeys), -3);
    std::hash<KeyBinding> hash;
    EXPECT_NE(hash({.key = Key::code(5)}), hash({.key = Key::workspaceKey(5)}));
}

TEST(KeyNames, LabelsAndWorkspaceKeys) {
    // 99 key codes have names. Any other code, negative ones included, is labelled "Key n".
    EXPECT_EQ(KeyNames::names().size(), 99u);
    EXPECT_EQ(KeyNames::name(27), "\u2212");
    EXPECT_EQ(KeyNames::name(78), "Keypad \u2212");
    EXPECT_EQ(KeyNames::name(42), "\\");
    EXPECT_EQ(KeyNames::name(50), "`");
    EXPECT_EQ(KeyNames::name(200), "Key 200");
    EXPECT_EQ(KeyNames::name(-1), "Key -1");
    // These fix which codes may serve as Workspace keys: 64, 90 and 122 may, while 95 and 123 may
    // not.
    EXPECT_TRUE(KeyNames::isGoodWorkspaceKey(122));
    EXPECT_FALSE(KeyNames::isGoodWorkspaceKey(123));
    EXPECT_FALSE(KeyNames::isGoodWorkspaceKey(95));
    EXPECT_TRUE(KeyNames::isGoodWorkspaceKey(64));
    EXPECT_TRUE(KeyNames::isGoodWorkspaceKey(90));
}

TEST(Keymap, DefaultsCoverEveryCommand) {
    // Across all 35 defaults, Command always means the left Command key, option and control are
    // never used, and only summon is a chord.
    ASSERT_EQ(Keymap::defaults().size(), 35u);
    for (const auto& [command, binding] : Keymap::defaults()) {
        EXPECT_EQ(binding, Keymap::defaultBinding(command));
        EXPECT_EQ(binding.leftCommandOnly, binding.command);
        EXPECT_FALSE(binding.option || binding.control);
        EXPECT_EQ(binding.shiftTap, command == Command::summon);
    }
    EXPECT_EQ(Keymap::defaultBinding(Command::workspace5).key, Key::code(23));
    EXPECT_EQ(Keymap::defaultBinding(Command::moveToWorkspace9).key, Key::code(25));
    EXPECT_TRUE(Keymap::defaultBinding(Command::moveToWorkspace9).shift);
    EXPECT_EQ(Keymap::defaultBinding(Command::close).key, Key::code(51));
}

TEST(Keymap, LookupIgnoresDeviceBitsButNeedsTheLeftCommandKey) {
    Keymap keymap;
    // Arguments are key code, event flags, Workspace key list and active Workspace count.
    EXPECT_EQ(keymap.command(123, command | left, noKeys, 3), Command::focusLeft);
    // Only the right Command key fails a leftCommandOnly binding.
    EXPECT_EQ(keymap.command(123, command | right, noKeys, 3), std::nullopt);
    // The device bit 0x100 is ignored.
    EXPECT_EQ(keymap.command(123, command | left | 0x100, noKeys, 3), Command::focusLeft);
    // Caps Lock, number pad and Fn bits, as arrow keys report them.
    EXPECT_EQ(keymap.command(123, command | left | 0x10000 | 0x200000 | 0x800000, noKeys, 3),
              Command::focusLeft);
    EXPECT_EQ(keymap.command(123, command | shift | left, noKeys, 3), Command::moveLeft);
    // The four modifiers must match exactly, so an extra Option finds nothing.
    EXPECT_EQ(keymap.command(123, command | shift | option | left, noKeys, 3), std::nullopt);
    // The left device bit without the Command mask is no Command press.
    EXPECT_EQ(keymap.command(123, left, noKeys, 3), std::nullopt);
    // workspace3 is inactive while only 2 Workspaces are in use.
    EXPECT_EQ(keymap.command(20, command | left, noKeys, 2), std::nullopt);
    EXPECT_EQ(keymap.command(20, command | left, noKeys, 3), Command::workspace3);
    EXPECT_EQ(keymap.command(25, command | shift | left, noKeys, 9), Command::moveToWorkspace9);
    EXPECT_EQ(keymap.command(49, command | shift | left, noKeys, 3), Command::cheatSheet);
    // The only Shift+Space binding is a chord, which ordinary key presses never match.
    EXPECT_EQ(keymap.command(49, shift, noKeys, 3), std::nullopt);
    // Only chord bindings answer here, and key 48 has none by default.
    EXPECT_EQ(keymap.shiftTapCommand(49, noKeys), Command::summon);
    EXPECT_EQ(keymap.shiftTapCommand(48, noKeys), std::nullopt);
}

TEST(Keymap, OverridesReplaceDefaultsAndEarlierCommandsWin) {
    Keymap keymap;
    const KeyBinding growKeys = Keymap::defaultBinding(Command::grow);
    keymap.overrides[Command::tidy] = growKeys;
    EXPECT_EQ(keymap.binding(Command::tidy), growKeys);
    EXPECT_TRUE(keymap.isCustom(Command::tidy));
    // Both grow and tidy now hold these keys, and grow comes first. tidy's default key 29 is
    // replaced by the override.
    EXPECT_EQ(keymap.command(24, command | shift | left, noKeys, 3), Command::grow);
    EXPECT_EQ(keymap.command(29, command | shift | left, noKeys, 3), std::nullopt);
    // conflict skips the command it is given, then reports the first other command with the same
    // keys.
    EXPECT_EQ(keymap.conflict(growKeys, Command::close, noKeys, 3), Command::grow);
    EXPECT_EQ(keymap.conflict(growKeys, Command::grow, noKeys, 3), Command::tidy);

    keymap.overrides[Command::focusLeft] = KeyBinding{.key = Key::code(4), .control = true};
    // Device bits are ignored here too; this binding does not need the left Command key.
    EXPECT_EQ(keymap.command(4, control | 0x8, noKeys, 3), Command::focusLeft);
    EXPECT_EQ(keymap.command(123, command | left, noKeys, 3), std::nullopt);

    // An override equal to its default is not custom, but it still counts as one.
    keymap.overrides[Command::hide] = Keymap::defaultBinding(Command::hide);
    // isCustom compares with the default, yet the filled overrides map makes the keymaps unequal.
    EXPECT_FALSE(keymap.isCustom(Command::hide));
    EXPECT_FALSE(keymap.isCustom(Command::grow));
    EXPECT_NE(keymap, Keymap{});

    // A chord override moves the chord to another key.
    keymap.overrides[Command::cheatSheet] = KeyBinding::recording(48, shift);
    // shiftTapCommand matches by binding, so the chord now sits on 48 while summon keeps 49.
    EXPECT_EQ(keymap.shiftTapCommand(48, noKeys), Command::cheatSheet);
    EXPECT_EQ(keymap.shiftTapCommand(49, noKeys), Command::summon);
}

TEST(Keymap, WorkspaceKeysResolveThroughTheList) {
    Keymap keymap;
    // workspace2 is bound to index 1 of the list.
    keymap.overrides[Command::workspace2] = {.key = Key::workspaceKey(1)};
    keymap.overrides[Command::workspace3] = {
        .key = Key::workspaceKey(2), .shift = true, .shiftTap = true};
    const std::vector<int64_t> keys{96, 97, 98};
    // 97 is index 1, so workspace2 matches. A count of 1 disables it, and the list {96} has no
    // index 1.
    EXPECT_EQ(keymap.command(97, 0, keys, 3), Command::workspace2);
    EXPECT_EQ(keymap.command(97, 0, keys, 1), std::nullopt);
    EXPECT_EQ(keymap.command(97, 0, {96}, 3), std::nullopt);
    // Chord lookup ignores which Workspaces are in use.
    EXPECT_EQ(keymap.shiftTapCommand(98, keys), Command::workspace3);
    // With {96}, index 2 does not resolve, so the chord has no key.
    EXPECT_EQ(keymap.shiftTapCommand(98, {96}), std::nullopt);
}

TEST(Keymap, ConflictsCompareKeysAndTheFourModifiers) {
    Keymap keymap;
    const KeyBinding moveLeft = Keymap::defaultBinding(Command::moveLeft);
    // A binding never conflicts with the command it belongs to.
    EXPECT_EQ(keymap.conflict(moveLeft, Command::moveLeft, noKeys, 3), std::nullopt);
    EXPECT_EQ(keymap.conflict(moveLeft, Command::focusLeft, noKeys, 3), Command::moveLeft);
    // Which Command key, and chord or not, do not matter.
    KeyBinding anyCommand = moveLeft;
    anyCommand.leftCommandOnly = false;
    // leftCommandOnly, and below shiftTap, are left out of the comparison.
    EXPECT_EQ(keymap.conflict(anyCommand, Command::summon, noKeys, 3), Command::moveLeft);
    EXPECT_EQ(keymap.conflict(KeyBinding::recording(49, shift), Command::cheatSheet, noKeys, 3),
              Command::summon);
    // Inactive Workspace commands do not clash.
    KeyBinding four = Keymap::defaultBinding(Command::workspace4);
    // workspace4 clashes only once a fourth Workspace is active.
    EXPECT_EQ(keymap.conflict(four, Command::summon, noKeys, 3), std::nullopt);
    EXPECT_EQ(keymap.conflict(four, Command::summon, noKeys, 4), Command::workspace4);
    // Two Workspace keys beyond the list agree with each other, never with a real key.
    keymap.overrides[Command::grow] = {.key = Key::workspaceKey(5)};
    // workspaceKey 7 and grow's workspaceKey 5 both fail to resolve against {96}, and so compare
    // equal.
    EXPECT_EQ(keymap.conflict({.key = Key::workspaceKey(7)}, Command::summon, {96}, 3),
              Command::grow);
    // Nothing binds code 96 here, because grow's unresolved key never equals a real code.
    EXPECT_EQ(keymap.conflict({.key = Key::code(96)}, Command::summon, {96}, 3), std::nullopt);
    EXPECT_EQ(keymap.conflict({.key = Key::workspaceKey(0)}, Command::summon, {96}, 3),
              std::nullopt);
}

TEST(Keymap, KeycapsInModifierOrder) {
    Keymap keymap;
    EXPECT_EQ(Keymap::keycaps(keymap.binding(Command::summon), noKeys),
              (Caps{"⇧", "then", "Space"}));
    EXPECT_EQ(Keymap::keycaps(keymap.binding(Command::moveLeft), noKeys),
              (Caps{"⇧", "Left ⌘", "←"}));
    EXPECT_EQ(Keymap::keycaps(keymap.binding(Command::workspace1), noKeys), (Caps{"Left ⌘", "1"}));
    KeyBinding all = KeyBinding::recording(27, command | shift | option | control);
    // Modifiers come in the order ⌃ ⌥ ⇧ ⌘, followed by the key name.
    EXPECT_EQ(Keymap::keycaps(all, noKeys), (Caps{"⌃", "⌥", "⇧", "⌘", "\u2212"}));
    KeyBinding workspaceKey{.key = Key::workspaceKey(2)};
    // An unresolved index n is labelled n + 1, while a resolved one takes the name of its code.
    EXPECT_EQ(Keymap::keycaps(workspaceKey, {96, 97}).back(), "Workspace key 3");
    EXPECT_EQ(Keymap::keycaps(workspaceKey, {96, 97, 98}).back(), "F7");
    // Index plus one is computed without overflow, and -5 becomes -4.
    EXPECT_EQ(Keymap::keycaps({.key = Key::workspaceKey(INT64_MAX)}, noKeys).back(),
              "Workspace key 9223372036854775808");
    EXPECT_EQ(Keymap::keycaps({.key = Key::workspaceKey(-5)}, noKeys).back(), "Workspace key -4");
}

TEST(KeymapJSON, StoresOverridesInTheKeyedShape) {
    Keymap keymap;
    keymap.overrides[Command::grow] = KeyBinding::recording(24, command | option);
    keymap.overrides[Command::workspace1] = {.key = Key::workspaceKey(0)};
    nlohmann::json json = keymap.toJSON();
    // The key is stored as its case name wrapping "_0"; the binding members are named as the
    // fields.
    EXPECT_EQ(json["grow"]["key"], parse(R"({"code":{"_0":24}})"));
    EXPECT_EQ(json["grow"]["option"], true);
    // Seven members: the key plus six booleans.
    EXPECT_EQ(json["grow"].size(), 7u);
    EXPECT_EQ(json["workspace1"]["key"], parse(R"({"workspaceKey":{"_0":0}})"));
    EXPECT_EQ(Keymap::fromJSON(json), keymap);
    // An empty keymap writes {} and reads back as an empty keymap.
    EXPECT_EQ(Keymap{}.toJSON().dump(), "{}");
    EXPECT_EQ(Keymap::fromJSON(parse("{}")), Keymap{});
}

TEST(KeymapJSON, ReadsOldNamesAndSkipsUnknownCommands) {
    // Unknown members inside the key and the binding are ignored.
    const char* binding =
        R"({"key":{"code":{"_0":4},"extra":1},"command":true,"shift":false,"option":false,)"
        R"("control":false,"leftCommandOnly":false,"shiftTap":false,"comment":"x"})";
    // stash is read as hide and written back under hide.
    auto stash = Keymap::fromJSON(parse((std::string(R"({"stash":)") + binding + "}").c_str()));
    ASSERT_TRUE(stash);
    ASSERT_EQ(stash->overrides.size(), 1u);
    EXPECT_EQ(stash->binding(Command::hide), (KeyBinding{.key = Key::code(4), .command = true}));
    EXPECT_EQ(stash->toJSON().begin().key(), "hide");

    auto unknown = Keymap::fromJSON(
        parse((std::string(R"({"shout":)") + binding + R"(,"grow":)" + binding + "}").c_str()));
    ASSERT_TRUE(unknown);
    // An unknown command name is skipped, and the known one is kept.
    EXPECT_EQ(unknown->overrides.size(), 1u);
    EXPECT_TRUE(unknown->overrides.contains(Command::grow));

    // The current name wins over the old one.
    nlohmann::json both = parse((std::string(R"({"stash":)") + binding + "}").c_str());
    both["hide"] = KeyBinding{.key = Key::code(5)}.toJSON();
    // With both stash and hide present, the hide entry is used.
    EXPECT_EQ(Keymap::fromJSON(both)->binding(Command::hide).key, Key::code(5));
}

TEST(KeymapJSON, OneBadBindingDiscardsTheWholeMap) {
    nlohmann::json good = KeyBinding{.key = Key::code(0), .command = true}.toJSON();
    // Builds a map where grow is valid and focusLeft differs from it only in the named member.
    auto withMember = [&](const char* name, nlohmann::json value) {
        nlohmann::json binding = good;
        binding[name] = std::move(value);
        return nlohmann::json{{"grow", good}, {"focusLeft", binding}};
    };
    EXPECT_TRUE(Keymap::fromJSON(withMember("shift", true)));
    // Every boolean member is required, not only key and command.
    EXPECT_FALSE(
        Keymap::fromJSON(parse(R"({"focusLeft":{"key":{"code":{"_0":0}},"command":true}})")));
    // A number is not accepted as a boolean.
    EXPECT_FALSE(Keymap::fromJSON(withMember("shift", 1)));
    EXPECT_FALSE(Keymap::fromJSON(withMember("shiftTap", nullptr)));
    // A key needs exactly one case.
    EXPECT_FALSE(Keymap::fromJSON(withMember("key", parse("{}"))));
    EXPECT_FALSE(
        Keymap::fromJSON(withMember("key", parse(R"({"code":{"_0":1},"workspaceKey":{"_0":1}})"))));
    // The code must be an integer that fits in 64 bits, wrapped in "_0".
    EXPECT_FALSE(Keymap::fromJSON(withMember("key", parse(R"({"code":{"_0":1.5}})"))));
    EXPECT_FALSE(Keymap::fromJSON(withMember("key", parse(R"({"code":{"_0":"1"}})"))));
    EXPECT_FALSE(Keymap::fromJSON(withMember("key", parse(R"({"code":1})"))));
    EXPECT_FALSE(
        Keymap::fromJSON(withMember("key", parse(R"({"code":{"_0":9223372036854775808}})"))));
    // A whole-valued float is accepted as an integer.
    EXPECT_EQ(Keymap::fromJSON(withMember("key", parse(R"({"code":{"_0":12.0}})")))
                  ->binding(Command::focusLeft)
                  .key,
              Key::code(12));
    // Even a member that names no command must be a binding.
    EXPECT_FALSE(Keymap::fromJSON(parse(R"({"shout":5})")));
    // The top level must be an object.
    EXPECT_FALSE(Keymap::fromJSON(parse("[]")));
    EXPECT_FALSE(Keymap::fromJSON(parse("null")));
}
