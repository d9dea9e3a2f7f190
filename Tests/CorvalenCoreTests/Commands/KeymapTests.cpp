/*
 * Tests for KeyBinding and Keymap: recording a binding from a key code and event flags, and the
 * two cases of KeyBinding::Key, a fixed code or an index into the user's Workspace key list. They
 * also cover matching a press against defaults and overrides, conflict checks, keycap text and
 * JSON storage. The lookup helper fixes the Workspace key list as empty and the count at 3 unless
 * one is given, so most lookups see only fixed codes. An entry in Keymap::overrides replaces its
 * command's default binding, and chord bindings (shiftTap) are answered only by shiftTapCommand,
 * never by command.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvalenCore/KeyNames.h"
#include "CorvalenCore/Keymap.h"

using namespace corvalen;
using nlohmann::json;

namespace {
using Key = KeyBinding::Key;
using Caps = std::vector<std::string>;

// The four modifier masks that recording keeps; any other bit, such as the 0x10000 passed in the
// recording test, is dropped.
constexpr CGEventFlags command = 0x100000, shift = 0x20000, option = 0x80000, control = 0x40000;
constexpr CGEventFlags left = 0x8, right = 0x10;  // which Command key is down
const std::vector<int64_t> noKeys;

// Matches one press with no Workspace keys and, unless told otherwise, 3 Workspaces in use.
std::optional<Command> lookup(const Keymap& keymap, int64_t key, CGEventFlags flags, int64_t workspaces = 3) {
    return keymap.command(key, flags, noKeys, workspaces);
}
}  // namespace

TEST(KeyBinding, RecordingReadsOnlyTheModifierBits) {
    // Shift alone with a key records a chord: shiftTap is set, and the result equals summon's
    // default binding.
    KeyBinding summon = KeyBinding::recording(49, shift);
    EXPECT_TRUE(summon.shiftTap);
    EXPECT_EQ(summon, Keymap::defaultBinding(Command::summon));
    // The left bit with Command and Shift gives a binding equal to moveLeft's default, so
    // leftCommandOnly is set only when the left key alone is down. With both Command keys down, or
    // only the right one, it stays false.
    EXPECT_EQ(KeyBinding::recording(123, command | shift | left), Keymap::defaultBinding(Command::moveLeft));
    EXPECT_FALSE(KeyBinding::recording(123, command | shift | left | right).leftCommandOnly);
    EXPECT_FALSE(KeyBinding::recording(123, command | right).leftCommandOnly);
    EXPECT_EQ(KeyBinding::recording(0, command | shift | option | control | 0x10000),
              (KeyBinding{.command = true, .shift = true, .option = true, .control = true}));
    // Shift together with another modifier is not recorded as a chord.
    EXPECT_FALSE(KeyBinding::recording(0, shift | control).shiftTap);
    EXPECT_EQ(KeyBinding::recording(7, 0), (KeyBinding{.key = Key::code(7)}));
}

TEST(KeyBinding, KeysOfDifferentCasesNeverMatch) {
    EXPECT_NE(Key::code(5), Key::workspaceKey(5));
    // A Workspace key is an index into the list: index 1 of {96, 97} resolves to 97, and an index
    // past the end or a negative one resolves to nothing.
    EXPECT_EQ(Key::workspaceKey(1).resolved({96, 97}), 97);
    EXPECT_EQ(Key::workspaceKey(2).resolved({96, 97}), std::nullopt);
    EXPECT_EQ(Key::workspaceKey(-1).resolved({96, 97}), std::nullopt);
    std::hash<KeyBinding> hash;
    // The test expects the two cases to hash apart even when they carry the same number.
    EXPECT_NE(hash({.key = Key::code(5)}), hash({.key = Key::workspaceKey(5)}));
}

TEST(KeyNames, NamesUnknownCodesAndTellGoodWorkspaceKeys) {
    EXPECT_EQ(KeyNames::name(27), "\u2212");
    // Codes without a name, negative ones included, fall back to "Key" followed by the number.
    EXPECT_EQ(KeyNames::name(200), "Key 200");
    EXPECT_EQ(KeyNames::name(-1), "Key -1");
    for (int64_t good : {64, 90, 122}) EXPECT_TRUE(KeyNames::isGoodWorkspaceKey(good)) << good;
    for (int64_t bad : {95, 123}) EXPECT_FALSE(KeyNames::isGoodWorkspaceKey(bad)) << bad;
}

TEST(Keymap, DefaultsCoverEveryCommandAndNeverClash) {
    ASSERT_EQ(Keymap::defaults().size(), allCases<Command>().size());
    // Each default is checked against all the others with 9 Workspaces, so every Workspace command
    // is active and none is left out of the check.
    for (const auto& [command, binding] : Keymap::defaults())
        EXPECT_EQ(Keymap().conflict(binding, command, noKeys, 9), std::nullopt) << rawValue(command);
}

TEST(Keymap, LookupIgnoresDeviceBitsButNeedsTheLeftCommandKey) {
    Keymap keymap;
    EXPECT_EQ(lookup(keymap, 123, command | left), Command::focusLeft);
    // Default bindings require the left Command key, so the same press with only the right one
    // matches nothing.
    EXPECT_EQ(lookup(keymap, 123, command | right), std::nullopt);
    // Non-coalesced, Caps Lock, number pad and Fn bits, as arrow keys report them.
    EXPECT_EQ(lookup(keymap, 123, command | left | 0x100 | 0x10000 | 0x200000 | 0x800000),
              Command::focusLeft);
    EXPECT_EQ(lookup(keymap, 123, command | shift | left), Command::moveLeft);
    // Modifiers must match exactly: an extra Option spoils the moveLeft binding.
    EXPECT_EQ(lookup(keymap, 123, command | shift | option | left), std::nullopt);
    EXPECT_EQ(lookup(keymap, 123, left), std::nullopt);
    // Key 20 with Left Command is workspace3's binding, which only answers when at least 3
    // Workspaces are in use.
    EXPECT_EQ(lookup(keymap, 20, command | left, 2), std::nullopt);
    EXPECT_EQ(lookup(keymap, 20, command | left, 3), Command::workspace3);
    // cheatSheet's default is an ordinary binding on Space with Shift and Left Command, so lookup
    // finds it.
    EXPECT_EQ(lookup(keymap, 49, command | shift | left), Command::cheatSheet);
    // The only Shift+Space binding is a chord, which ordinary key presses never match.
    EXPECT_EQ(lookup(keymap, 49, shift), std::nullopt);
    // shiftTapCommand answers only chords: Space gives summon, and another key gives nothing.
    EXPECT_EQ(keymap.shiftTapCommand(49, noKeys), Command::summon);
    EXPECT_EQ(keymap.shiftTapCommand(48, noKeys), std::nullopt);
}

TEST(Keymap, OverridesReplaceDefaultsAndEarlierCommandsWin) {
    Keymap keymap;
    const KeyBinding growKeys = Keymap::defaultBinding(Command::grow);
    // tidy now shares grow's keys. Because grow comes earlier among the commands, the shared press
    // returns grow, and key 29 with the same modifiers matches nothing.
    keymap.overrides[Command::tidy] = growKeys;
    EXPECT_TRUE(keymap.isCustom(Command::tidy));
    EXPECT_EQ(lookup(keymap, 24, command | shift | left), Command::grow);
    EXPECT_EQ(lookup(keymap, 29, command | shift | left), std::nullopt);
    // conflict names the first other command that holds the same keys: for close that is grow, and
    // for grow it skips grow itself and finds tidy.
    EXPECT_EQ(keymap.conflict(growKeys, Command::close, noKeys, 3), Command::grow);
    EXPECT_EQ(keymap.conflict(growKeys, Command::grow, noKeys, 3), Command::tidy);

    keymap.overrides[Command::focusLeft] = KeyBinding{.key = Key::code(4), .control = true};
    // Device bits are ignored here too: flags holding Control and the left-Command bit still match
    // a Control-only binding.
    EXPECT_EQ(lookup(keymap, 4, control | 0x8), Command::focusLeft);
    // The override replaces focusLeft's default, so the arrow with Left Command no longer matches.
    EXPECT_EQ(lookup(keymap, 123, command | left), std::nullopt);

    // An override equal to its default is not custom, but it still counts as one.
    keymap.overrides[Command::hide] = Keymap::defaultBinding(Command::hide);
    // grow has no override of its own, so sharing its keys with tidy leaves grow not custom.
    EXPECT_FALSE(keymap.isCustom(Command::hide) || keymap.isCustom(Command::grow));
    // Keymap equality compares the override maps themselves, so the redundant hide entry still
    // makes this map differ from an empty one.
    EXPECT_NE(keymap, Keymap{});

    // A chord override moves the chord to another key.
    keymap.overrides[Command::cheatSheet] = KeyBinding::recording(48, shift);
    // Key 48 now gives cheatSheet, while Space keeps summon's chord.
    EXPECT_EQ(keymap.shiftTapCommand(48, noKeys), Command::cheatSheet);
    EXPECT_EQ(keymap.shiftTapCommand(49, noKeys), Command::summon);
}

TEST(Keymap, WorkspaceKeysResolveThroughTheList) {
    Keymap keymap;
    // workspace2 is bound to the second listed key, and workspace3 to a Shift chord on the third.
    keymap.overrides[Command::workspace2] = {.key = Key::workspaceKey(1)};
    keymap.overrides[Command::workspace3] = {.key = Key::workspaceKey(2), .shift = true, .shiftTap = true};
    const std::vector<int64_t> keys{96, 97, 98};
    // With the list {96, 97, 98}, code 97 is index 1 and gives workspace2. With 1 Workspace in use
    // workspace2 is inactive, and with a one-key list index 1 resolves to nothing.
    EXPECT_EQ(keymap.command(97, 0, keys, 3), Command::workspace2);
    EXPECT_EQ(keymap.command(97, 0, keys, 1), std::nullopt);
    EXPECT_EQ(keymap.command(97, 0, {96}, 3), std::nullopt);
    // Chord lookup ignores which Workspaces are in use.
    EXPECT_EQ(keymap.shiftTapCommand(98, keys), Command::workspace3);
    // With a one-key list, index 2 resolves to nothing, so the chord is lost.
    EXPECT_EQ(keymap.shiftTapCommand(98, {96}), std::nullopt);
}

TEST(Keymap, ConflictsCompareKeysAndTheFourModifiers) {
    Keymap keymap;
    const KeyBinding moveLeft = Keymap::defaultBinding(Command::moveLeft);
    // A binding never conflicts with its own command.
    EXPECT_EQ(keymap.conflict(moveLeft, Command::moveLeft, noKeys, 3), std::nullopt);
    // Which Command key, and chord or not, do not matter.
    KeyBinding anyCommand = moveLeft;
    anyCommand.leftCommandOnly = false;
    // Dropping leftCommandOnly still clashes with moveLeft, and a Shift chord on Space clashes
    // with summon's chord.
    EXPECT_EQ(keymap.conflict(anyCommand, Command::summon, noKeys, 3), Command::moveLeft);
    EXPECT_EQ(keymap.conflict(KeyBinding::recording(49, shift), Command::cheatSheet, noKeys, 3),
              Command::summon);
    // Inactive Workspace commands do not clash.
    KeyBinding four = Keymap::defaultBinding(Command::workspace4);
    // workspace4's default counts only once 4 Workspaces are in use.
    EXPECT_EQ(keymap.conflict(four, Command::summon, noKeys, 3), std::nullopt);
    EXPECT_EQ(keymap.conflict(four, Command::summon, noKeys, 4), Command::workspace4);
    // Two Workspace keys beyond the list agree with each other, never with a real key.
    keymap.overrides[Command::grow] = {.key = Key::workspaceKey(5)};
    // With the list {96}, indexes 5 and 7 both resolve to nothing, and two unresolved Workspace
    // keys count as the same key. An unresolved key never equals fixed code 96, nor index 0, which
    // resolves to 96.
    EXPECT_EQ(keymap.conflict({.key = Key::workspaceKey(7)}, Command::summon, {96}, 3), Command::grow);
    EXPECT_EQ(keymap.conflict({.key = Key::code(96)}, Command::summon, {96}, 3), std::nullopt);
    EXPECT_EQ(keymap.conflict({.key = Key::workspaceKey(0)}, Command::summon, {96}, 3), std::nullopt);
}

TEST(Keymap, KeycapsInModifierOrder) {
    // Keycaps with no Workspace keys unless a list is passed.
    auto caps = [](const KeyBinding& binding, const std::vector<int64_t>& keys = noKeys) {
        return Keymap::keycaps(binding, keys);
    };
    // A chord puts "then" between Shift and the key, and leftCommandOnly shows as "Left ⌘".
    // Modifiers come in the order Control, Option, Shift, Command, before the key.
    EXPECT_EQ(caps(Keymap::defaultBinding(Command::summon)), (Caps{"⇧", "then", "Space"}));
    EXPECT_EQ(caps(Keymap::defaultBinding(Command::moveLeft)), (Caps{"⇧", "Left ⌘", "←"}));
    EXPECT_EQ(caps(KeyBinding::recording(27, command | shift | option | control)),
              (Caps{"⌃", "⌥", "⇧", "⌘", "\u2212"}));
    const KeyBinding workspaceKey{.key = Key::workspaceKey(2)};
    // An index past the list shows its number counted from 1, so index 2 shows as 3; a resolved
    // index shows the key's name, here 98 as F7.
    EXPECT_EQ(caps(workspaceKey, {96, 97}).back(), "Workspace key 3");
    EXPECT_EQ(caps(workspaceKey, {96, 97, 98}).back(), "F7");
    // Counted from 1 without overflowing.
    EXPECT_EQ(caps({.key = Key::workspaceKey(INT64_MAX)}).back(), "Workspace key 9223372036854775808");
    // A negative index is counted from 1 the same way, so -5 shows as -4.
    EXPECT_EQ(caps({.key = Key::workspaceKey(-5)}).back(), "Workspace key -4");
}

TEST(Keymap, ShortcutTextReadsAChordAsTheKeysPressed) {
    Keymap keymap;
    // shortcutText joins the keycaps with spaces and drops a chord's "then", so the default summon
    // reads "⇧ Space".
    EXPECT_EQ(shortcutText(keymap, Command::summon, noKeys), "⇧ Space");
    keymap.overrides[Command::summon] = KeyBinding::recording(49, option | control);
    EXPECT_EQ(shortcutText(keymap, Command::summon, noKeys), "⌃ ⌥ Space");
    keymap.overrides[Command::workspace2] = {.key = Key::workspaceKey(1), .command = true};
    // The Workspace key resolves through {96, 97} to 97 and shows that key's name.
    EXPECT_EQ(shortcutText(keymap, Command::workspace2, {96, 97}), "⌘ F6");
}

TEST(KeymapJSON, StoresOverridesInTheKeyedShape) {
    Keymap keymap;
    keymap.overrides[Command::grow] = KeyBinding::recording(24, command | option);
    keymap.overrides[Command::workspace1] = {.key = Key::workspaceKey(0)};
    json stored = keymap.toJSON();
    // Each override is stored under its command's raw value with every field written; the key is
    // an object named by its case, with the payload under "_0".
    EXPECT_EQ(stored["grow"].dump(),
              R"({"command":true,"control":false,"key":{"code":{"_0":24}},)"
              R"("leftCommandOnly":false,"option":true,"shift":false,"shiftTap":false})");
    EXPECT_EQ(stored["workspace1"]["key"], json::parse(R"({"workspaceKey":{"_0":0}})"));
    EXPECT_EQ(Keymap::fromJSON(stored), keymap);
    // A map with no overrides stores as an empty object.
    EXPECT_EQ(Keymap{}.toJSON().dump(), "{}");
}

TEST(KeymapJSON, ReadsOldNamesAndSkipsUnknownCommands) {
    const std::string binding =
        R"({"key":{"code":{"_0":4},"extra":1},"command":true,"shift":false,"option":false,)"
        R"("control":false,"leftCommandOnly":false,"shiftTap":false,"comment":"x"})";
    auto stash = Keymap::fromJSON(json::parse(R"({"stash":)" + binding + R"(,"shout":)" + binding + "}"));
    ASSERT_TRUE(stash);
    // "stash" is read as hide, "shout" names no command and is skipped, and the extra members
    // inside the binding and its key are ignored.
    EXPECT_EQ(stash->overrides,
              (std::map<Command, KeyBinding>{{Command::hide, {.key = Key::code(4), .command = true}}}));
    // Writing uses the current name, hide.
    EXPECT_EQ(stash->toJSON().begin().key(), "hide");
    // The current name wins over the old one.
    json both = json::parse(R"({"stash":)" + binding + "}");
    both["hide"] = KeyBinding{.key = Key::code(5)}.toJSON();
    EXPECT_EQ(Keymap::fromJSON(both)->binding(Command::hide).key, Key::code(5));
}

TEST(KeymapJSON, OneBadBindingDiscardsTheWholeMap) {
    const json good = KeyBinding{.key = Key::code(0), .command = true}.toJSON();
    // Reads a map holding a good grow binding and a focusLeft binding whose member name is
    // replaced by the parsed value.
    auto withMember = [&](const char* name, const char* value) {
        json binding = good;
        binding[name] = json::parse(value);
        return Keymap::fromJSON({{"grow", good}, {"focusLeft", binding}});
    };
    EXPECT_TRUE(withMember("shift", "true"));
    // A whole-number double is accepted as a key code.
    EXPECT_EQ(withMember("key", R"({"code":{"_0":12.0}})")->binding(Command::focusLeft).key, Key::code(12));
    const std::pair<const char*, const char*> wrong[] = {
        {"shift", "1"},
        {"shiftTap", "null"},
        {"key", "{}"},
        {"key", R"({"code":{"_0":1},"workspaceKey":{"_0":1}})"},
        {"key", R"({"code":{"_0":1.5}})"},
        {"key", R"({"code":{"_0":"1"}})"},
        {"key", R"({"code":1})"},
        {"key", R"({"code":{"_0":9223372036854775808}})"},
    };
    // A number for a Bool, a null, an empty key, a key with both cases, a fractional or string
    // code, a bare number in place of the payload object, and a code just past INT64_MAX each make
    // the whole map fail to read.
    for (auto [name, value] : wrong) EXPECT_FALSE(withMember(name, value)) << name << value;
    // A missing member; even a member that names no command must be a binding.
    for (const char* text :
         {R"({"focusLeft":{"key":{"code":{"_0":0}},"command":true}})", R"({"shout":5})", "[]", "null"})
        EXPECT_FALSE(Keymap::fromJSON(json::parse(text))) << text;
}
