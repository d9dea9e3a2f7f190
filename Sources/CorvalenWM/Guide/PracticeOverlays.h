#pragma once

// The practice desktop's own Summon and Cheat Sheet: small imitations of the real
// panels drawn inside the desk. Neither is a real text field: the desk takes the
// keys while one is open and edits its query by hand. They always draw in the light
// look with fixed greys, whatever the system's appearance. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvalenCore/CheatSheetSearch.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Views/StackView.h"
#include "Platform/Views/TextField.h"
#include "Platform/Views/View.h"

namespace corvalen {

namespace practicePanel {
NSColor textColor();
NSColor secondary();
NSColor placeholder();
NSAppearance lightAppearance();
}  // namespace practicePanel

// Gives a view the look of a floating panel: light, rounded, bordered, with a shadow.
void styleAsPanel(NSView& view);

class FakeSummon : public NSView {
public:
    struct Row {
        std::string title;
        std::string subtitle;
        NSColor icon;
        // The hint of the secondary action; only for an application that has windows.
        std::optional<std::string> newWindow = std::nullopt;
        bool web = false;
    };

    static constexpr double emptyHeight = 88;
    static constexpr double rowHeight = 40;
    static constexpr double tallRowHeight = 58;

    static std::shared_ptr<FakeSummon> make();

    std::string query;
    std::vector<Row> rows;
    int selection = 0;
    std::shared_ptr<NSTextField> field = NSTextField::labelWithString("");
    std::shared_ptr<NSStackView> list = NSStackView::make();

    bool isFlipped() const override { return true; }
    // The panel's height for its rows.
    double height() const;
    void render();

    using NSView::NSView;
};

// One row of the practice Summon.
class SummonRow : public NSView {
public:
    static std::shared_ptr<SummonRow> make(const FakeSummon::Row& row, bool selected);
    bool isFlipped() const override { return true; }
    using NSView::NSView;
};

class FakeCheatSheet : public NSView {
public:
    static std::shared_ptr<FakeCheatSheet> make();

    std::string query;
    std::shared_ptr<NSTextField> field = NSTextField::labelWithString("");
    std::shared_ptr<NSStackView> list = NSStackView::make();

    bool isFlipped() const override { return true; }
    void render(const std::vector<CheatEntry>& entries, bool closest);

    using NSView::NSView;
};

}  // namespace corvalen
