/*
 * Builds the four page views the guide swaps into its stage. The welcome, access and finish pages
 * go through page, a centred column of a top view, a heading, a wrapped body and optional content.
 * The access page polls AXIsProcessTrusted on the repeating timer stored in trustTimer and updates
 * its pill, button and the guide's forward button. The practice page copies the keymap and
 * workspace keys from the hotkey tap under its lock, rebuilds practiceRows, keeps one Playground
 * across visits and sizes it for the screen. The finishing page builds switches that write to the
 * login item and the tiler.
 */
#include <algorithm>

#include "CorvalenCore/CheatSheetContent.h"
#include "CorvalenCore/PracticeRows.h"
#include "CorvalenWM/Brand.h"
#include "CorvalenWM/LoginItem.h"
#include "CorvalenWM/Onboarding.h"
#include "Platform/AX/Accessibility.h"
#include "Platform/ScreenCapture/ScreenCaptureKit.h"
#include "Platform/ServiceManagement/AppService.h"

namespace corvalen {

namespace {

// practiceDeskWidth clamps the desk's width between this and narrowestDesk.
constexpr double widestDesk = 816;
constexpr double narrowestDesk = 480;
constexpr double deskHeight = 510;
// The checklist column's fixed width, and the width each practice row is given.
constexpr double textColumnWidth = 420;
// The gap between desk and checklist. practiceDeskWidth subtracts the same value, so the two stay
// in step.
constexpr double pageSpacing = 32;
// The finishing page's rows all share this width, so their controls line up on one right edge.
constexpr double settingsWidth = 440;

// Every builder here turns off autoresizing-mask translation, so only the constraints given place
// the views.
std::shared_ptr<NSStackView> stack(NSUserInterfaceLayoutOrientation orientation, std::vector<ViewRef> views,
                                   double spacing, NSLayoutAttribute alignment) {
    auto column = NSStackView::make(std::move(views));
    column->orientation = orientation;
    column->spacing = spacing;
    column->alignment = alignment;
    column->translatesAutoresizingMaskIntoConstraints = false;
    return column;
}

std::shared_ptr<NSTextField> label(const std::string& text, NSFont font) {
    auto field = NSTextField::labelWithString(text);
    field->font = font;
    field->translatesAutoresizingMaskIntoConstraints = false;
    return field;
}

// Wraps at width points and draws in the secondary label colour.
std::shared_ptr<NSTextField> wrapping(const std::string& text, double size, double width) {
    auto field = NSTextField::wrappingLabelWithString(text);
    field->font = NSFont::systemFont(size);
    field->textColor = NSColor::secondaryLabelColor();
    field->preferredMaxLayoutWidth = width;
    field->translatesAutoresizingMaskIntoConstraints = false;
    return field;
}

std::shared_ptr<NSButton> pushButton(const std::string& title, const std::weak_ptr<NSObject>& target,
                                     const char* action, NSControlSize size = NSControlSize::regular) {
    auto button = NSButton::make(title, target, action);
    button->bezelStyle = NSBezelStyle::rounded;
    button->controlSize = size;
    button->translatesAutoresizingMaskIntoConstraints = false;
    return button;
}

// An empty view with no size of its own, placed between a label and a control in the fixed-width
// rows.
std::shared_ptr<NSView> spacer() {
    auto view = NSView::make();
    view->translatesAutoresizingMaskIntoConstraints = false;
    return view;
}

void fixWidth(NSView& view, double width) {
    NSLayoutConstraint::activate({view.widthAnchor().constraintEqualToConstant(width)});
}

}  // namespace

// The heading takes its text from Brand::wordmark and is also given the same 30-point font.
// Spacing is 22 below the top view, 26 below the body and 14 elsewhere. A null content, as on the
// welcome page, is simply left out.
ViewRef Onboarding::page(ViewRef top, const std::string& title, const std::string& body, ViewRef content) {
    const NSFont titleFont = NSFont::systemFont(30, NSFontWeight::semibold);
    auto heading =
        NSTextField::labelWithAttributedString(Brand::wordmark(title, titleFont, NSColor::labelColor()));
    heading->font = titleFont;
    heading->alignment = NSTextAlignment::center;
    heading->translatesAutoresizingMaskIntoConstraints = false;
    auto text = wrapping(body, 15, 520);
    text->alignment = NSTextAlignment::center;
    std::vector<ViewRef> views{top, heading, text};
    if (content) views.push_back(content);
    auto column = stack(NSUserInterfaceLayoutOrientation::vertical, views, 14, NSLayoutAttribute::centerX);
    column->setCustomSpacing(22, top.get());
    column->setCustomSpacing(26, text.get());
    return column;
}

// A symbol name that yields no image falls back to an empty 0×0 image, so a view is still
// returned. Symbols are 44 points in the accent colour.
std::shared_ptr<NSImageView> Onboarding::symbol(const std::string& name) {
    auto image = NSImage::systemSymbol(name, std::nullopt);
    auto view = NSImageView::make(image ? image : std::make_shared<NSImage>(CGSize{0, 0}));
    view->symbolConfiguration = NSImageSymbolConfiguration{.pointSize = 44, .weight = NSFontWeight::regular};
    view->contentTintColor = NSColor::controlAccentColor();
    view->translatesAutoresizingMaskIntoConstraints = false;
    return view;
}

// Label, spacer and switch in a settingsWidth row. The switch reports each new state to change.
ViewRef Onboarding::toggleRow(const std::string& title, bool on, std::function<void(bool)> change) {
    auto row =
        stack(NSUserInterfaceLayoutOrientation::horizontal,
              {label(title, NSFont::systemFont(14)), spacer(), ClosureSwitch::make(std::move(change), on)}, 8,
              NSLayoutAttribute::centerY);
    fixWidth(*row, settingsWidth);
    return row;
}

ViewRef Onboarding::welcomeView() {
    // The app icon at a fixed 128-point square. The welcome page has no content below its text.
    auto icon = NSImageView::make(NSImage::imageNamed(NSImage::applicationIconName));
    icon->imageScaling = NSImageScaling::scaleProportionallyUpOrDown;
    icon->translatesAutoresizingMaskIntoConstraints = false;
    NSLayoutConstraint::activate({icon->widthAnchor().constraintEqualToConstant(128),
                                  icon->heightAnchor().constraintEqualToConstant(128)});
    return page(
        icon, "Welcome to CorvalenWM",
        "Every window, right where it belongs. In about a minute Corvalen will be tiling your windows, "
        "and you'll know the few keys that matter.",
        nullptr);
}

// The pill shows whether the process is trusted, and the button opens Settings through
// onRequestAccess.
ViewRef Onboarding::accessView() {
    auto pill = StatusPill::make();
    auto settings =
        pushButton("Open System Settings", weak_from_this(), "requestAccess:", NSControlSize::large);
    auto content =
        stack(NSUserInterfaceLayoutOrientation::vertical, {pill, settings}, 16, NSLayoutAttribute::centerX);
    // All captures are weak, so the timer keeps neither the guide nor the page's views alive. Once
    // access is granted the button hides, and the forward button is touched only while the guide
    // is still on the access step.
    auto check = [weak = weak_from_this(), weakPill = std::weak_ptr(pill),
                  weakButton = std::weak_ptr(settings)] {
        const bool granted = AXIsProcessTrusted();
        if (auto shownPill = weakPill.lock())
            shownPill->set(granted ? "Access granted" : "Waiting for access\u2026", granted);
        if (auto button = weakButton.lock()) button->setHidden(granted);
        auto guide = weak.lock();
        if (guide && guide->step == Step::access) guide->next->isEnabled = granted;
    };
    // Run once now so the page shows the current state before the first tick, trustPollInterval
    // seconds later.
    check();
    // go stopped any earlier timer before this page was built. This one repeats until go,
    // windowWillClose or the destructor stops it.
    trustTimer = Timer::scheduledTimer(trustPollInterval, true, [check](const Timer&) { check(); });
    return page(
        symbol("hand.raised.fingers.spread.fill"), "Let Corvalen move your windows",
        "macOS asks you to allow CorvalenWM under Privacy & Security \u203A Accessibility. That's how it "
        "arranges windows and hears its shortcuts. It never records what you type.",
        content);
}

ViewRef Onboarding::practiceView() {
    // Rows are rebuilt on every visit from the current shortcuts. The two values are copied under
    // separate short locks.
    practiceRows.clear();
    const Keymap keymap = tap->state.withLock([](const HotkeyTap::State& state) { return state.keymap; });
    const auto workspaceKeys =
        tap->state.withLock([](const HotkeyTap::State& state) { return state.workspaceKeys; });
    auto rowsColumn = stack(NSUserInterfaceLayoutOrientation::vertical, {}, 12, NSLayoutAttribute::leading);
    for (const PracticeItem& item : corvalen::practiceRows(keymap, workspaceKeys, tiler->spaceCount)) {
        auto row = PracticeRow::make(item.keycaps, item.label);
        // Rows practiced on an earlier visit reappear ticked, without the pop.
        if (practiced.contains(item.key)) row->markDone(false);
        practiceRows[item.key] = row;
        rowsColumn->addArrangedSubview(row);
        // Width is fixed after the row joins the column, and its label wraps in what is left.
        row->setWidth(textColumnWidth);
    }

    const double deskWidth = practiceDeskWidth();
    // The playground is made only on the first visit, so its pretend windows stay as the user left
    // them across visits.
    if (!playground) playground = Playground::make({0, 0, deskWidth, deskHeight});
    // Reads the keymap afresh on each call, so shortcuts changed after this visit still show. The
    // space count comes from Tiler::shared, or defaultWorkspaces when there is no tiler.
    playground->cheatEntries = [weak = weak_from_this()] {
        auto guide = weak.lock();
        if (!guide) return std::vector<CheatEntry>();
        const Keymap shown =
            guide->tap->state.withLock([](const HotkeyTap::State& state) { return state.keymap; });
        const auto keys =
            guide->tap->state.withLock([](const HotkeyTap::State& state) { return state.workspaceKeys; });
        auto tiling = Tiler::shared.lock();
        return CheatSheetContent::entries(shown, keys, tiling ? tiling->spaceCount : defaultWorkspaces);
    };
    playground->translatesAutoresizingMaskIntoConstraints = false;
    // The previous visit's size constraints go before the new ones are added, so two fixed sizes
    // never compete.
    NSLayoutConstraint::deactivate(deskSize_);
    deskSize_ = {playground->widthAnchor().constraintEqualToConstant(deskWidth),
                 playground->heightAnchor().constraintEqualToConstant(deskHeight)};
    NSLayoutConstraint::activate(deskSize_);
    auto reset =
        pushButton("Reset the Practice Space", weak_from_this(), "resetPlayground:", NSControlSize::small);
    auto desk = stack(NSUserInterfaceLayoutOrientation::vertical, {playground, reset}, 10,
                      NSLayoutAttribute::centerX);

    auto body = wrapping(
        "Your shortcuts move the pretend windows on the left, never your real ones. Each one lights up as "
        "you use it.",
        14, 400);
    auto text = stack(NSUserInterfaceLayoutOrientation::vertical,
                      {label("Try it on a practice screen", NSFont::systemFont(26, NSFontWeight::semibold)),
                       body, rowsColumn},
                      14, NSLayoutAttribute::leading);
    // Extra room between the explanation and the checklist.
    text->setCustomSpacing(22, body.get());
    fixWidth(*text, textColumnWidth);
    return stack(NSUserInterfaceLayoutOrientation::horizontal, {desk, text}, pageSpacing,
                 NSLayoutAttribute::top);
}

// The checklist keeps its width, so that no label is cut; the desk narrows instead.
double Onboarding::practiceDeskWidth() const {
    // Example: a 1440-point visible frame gives min(1300, 1440) = 1300, and 1300 − 80 − 32 − 420 =
    // 768 lies inside 480–816. A 900-point frame gives 368, which is raised to 480.
    const double windowWidth = std::min(size(Step::practice).width, boundingArea().width());
    return std::clamp(windowWidth - 2 * stageInset - pageSpacing - textColumnWidth, narrowestDesk,
                      widestDesk);
}

std::string Onboarding::cheatSheetKeys() const {
    const Keymap keymap = tap->state.withLock([](const HotkeyTap::State& state) { return state.keymap; });
    // With the default binding the words are fixed. Only a customised binding is spelled out by
    // shortcutText.
    if (!keymap.isCustom(Command::cheatSheet)) return "Left \u2318\u21E7Space";
    const auto keys = tap->state.withLock([](const HotkeyTap::State& state) { return state.workspaceKeys; });
    return shortcutText(keymap, Command::cheatSheet, keys);
}

ViewRef Onboarding::finishView() {
    // Each switch starts from the live setting: the login item's service status and the tiler's
    // useAllDisplays.
    auto login =
        toggleRow("Open Corvalen when you log in", LoginItem::agent().status() == SMAppServiceStatus::enabled,
                  [](bool on) { LoginItem::set(on); });
    auto displays =
        toggleRow("Tile on every display", tiler->useAllDisplays, [weak = weak_from_this()](bool on) {
            if (auto guide = weak.lock()) guide->tiler->setUseAllDisplays(on);
        });

    // CGPreflightScreenCaptureAccess checks without prompting. The prompt comes only from
    // allowPreviews.
    const bool granted = CGPreflightScreenCaptureAccess();
    // previewStatus is a member rather than a local, so allowPreviews can change its text later.
    previewStatus->font = NSFont::systemFont(14);
    previewStatus->setStringValue(granted ? "Window previews are on"
                                          : "Show live previews on the Shelf in Focus");
    previewStatus->translatesAutoresizingMaskIntoConstraints = false;
    auto allow = pushButton(granted ? "Allowed" : "Allow\u2026", weak_from_this(), "allowPreviews:");
    // Once access is granted the button reads Allowed and is disabled.
    allow->isEnabled = !granted;
    auto previews = stack(NSUserInterfaceLayoutOrientation::horizontal, {previewStatus, spacer(), allow}, 8,
                          NSLayoutAttribute::centerY);
    fixWidth(*previews, settingsWidth);

    auto customize = pushButton("Customize Shortcuts\u2026", weak_from_this(), "customizeShortcuts:");
    auto content = stack(NSUserInterfaceLayoutOrientation::vertical, {login, displays, previews, customize},
                         14, NSLayoutAttribute::centerX);
    // The body embeds cheatSheetKeys, so it names whatever shortcut opens the Cheat Sheet now.
    return page(symbol("slider.horizontal.3"), "Make it yours",
                "Change these any time from Corvalen's menu bar icon. Every shortcut can be changed to keys "
                "you like, "
                "and " +
                    cheatSheetKeys() + " shows them all whenever you forget one.",
                content);
}

}  // namespace corvalen
