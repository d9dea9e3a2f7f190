#pragma once

// The Cheat Sheet: a floating, searchable list of every shortcut in force and every
// mouse gesture, in sections while the field is empty and filtered by a forgiving word
// search as the user types. "Customize…" hands over to the shortcut editor. It opens on
// the display under the pointer; Esc clears the search, then closes it; clicking
// elsewhere closes it too.
//
// Main thread only. The panel is built on the first show and only hidden afterwards;
// every show rebuilds the entries from the shortcuts in force.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvalenCore/CheatSheetSearch.h"
#include "CorvalenWM/KeymapSource.h"
#include "CorvalenWM/LauncherPanel.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/TextField.h"

namespace corvalen {

class HelpPanel final : public NSObject,
                        public NSWindowDelegate,
                        public NSTextFieldDelegate,
                        public std::enable_shared_from_this<HelpPanel> {
public:
    static constexpr double width = 620;
    static constexpr double height = 660;
    static constexpr const char* closestNote = "No exact match. These are the closest:";
    static constexpr const char* nothingNote =
        "Nothing matches that. Try a word like \"move\", \"workspace\" or \"bigger\".";

    static std::shared_ptr<HelpPanel> make(KeymapSource source);

    // Puts the query into the field and shows the sheet, centred on the visible area of
    // the screen under the pointer, with the field taking the keys.
    void show(const std::string& query);
    // The rows again, for the field's text.
    void render();

    void controlTextDidChange(NSTextField& field) override;
    bool control(NSTextField& field, NSTextView& editor, std::string_view selector) override;
    void windowDidResignKey(NSWindow& window) override;
    ActionMethod actionMethod(std::string_view selector) override;

    std::shared_ptr<LauncherPanel> panel = nullptr;
    const std::shared_ptr<NSTextField> field;
    const std::shared_ptr<NSStackView> list;
    const std::shared_ptr<NSTextField> note;
    // The entries of the last show.
    std::vector<CheatEntry> entries = {};
    const KeymapSource source;
    std::function<void()> onCustomize = nullptr;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    HelpPanel(Token, KeymapSource keymapSource);

private:
    std::shared_ptr<LauncherPanel> makePanel();
    void customize();
};

}  // namespace corvalen
