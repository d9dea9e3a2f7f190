#include "CorvalenWM/Tiler.h"

#include <array>
#include <string_view>

#include "CorvalenCore/Dialogs.h"
#include "CorvalenWM/AX.h"
#include "CorvalenWM/DiskImages.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

// Every attribute read is a request to another process that may take up to the
// messaging time-out, so each question is asked only where its answer can change a
// verdict, in an order that stops early.

namespace corvalen {

namespace {

constexpr std::array<std::string_view, 3> titleBarButtons = {"AXCloseButton", "AXMinimizeButton",
                                                             "AXZoomButton"};

// Asked in order, stopping at the first that is missing.
bool hasTitleBarButtons(const AXUIElement& element) {
    for (std::string_view button : titleBarButtons)
        if (!ax::element(element, button)) return false;
    return true;
}

bool isDialogSubrole(const std::optional<std::string>& subrole) {
    return subrole && Dialogs::subroles().contains(*subrole);
}

// The tab count of the first tab group among the window's children; 0 without one.
int tabCount(const AXUIElement& element) {
    for (const AXUIElement& child : ax::elements(element, "AXChildren"))
        if (ax::string(child, "AXRole") == "AXTabGroup")
            return static_cast<int>(ax::elements(child, "AXTabs").size());
    return 0;
}

}  // namespace

std::optional<WindowInfo> Tiler::readWindow(const AXUIElement& element, const AppHandle& app) {
    dispatchPrecondition(DispatchPredicate::notOnQueue(DispatchQueue::main()));
    uint32_t id = 0;
    if (_AXUIElementGetWindow(element, &id) != AXError::success || id == 0) return std::nullopt;
    auto origin = ax::position(element);
    if (!origin) return std::nullopt;
    auto extent = ax::size(element);
    if (!extent) return std::nullopt;
    auto role = ax::string(element, "AXRole");
    auto subrole = ax::string(element, "AXSubrole");
    bool settable = false;
    bool resizable =
        AXUIElementIsAttributeSettable(element, "AXSize", &settable) == AXError::success && settable;
    bool looksLikeWindow = isDialogSubrole(subrole) && resizable && hasTitleBarButtons(element);
    auto identifier = ax::string(element, "AXIdentifier");
    bool hasDefault = ax::element(element, "AXDefaultButton").has_value();
    bool hasCancel = ax::element(element, "AXCancelButton").has_value();
    bool modal = ax::boolean(element, "AXModal");
    bool dialogLike = Dialogs::isDialog(subrole, identifier, hasDefault, hasCancel, modal, looksLikeWindow);
    // A window whose size is fixed still counts as usable while it can be minimized.
    bool usable = resizable;
    if (!resizable) {
        auto minimize = ax::element(element, "AXMinimizeButton");
        usable = minimize && ax::boolean(*minimize, "AXEnabled");
    }
    bool candidate =
        role == "AXWindow" && (subrole == "AXStandardWindow" || (isDialogSubrole(subrole) && !dialogLike));
    // Finder shows a mounted disk image's contents in a window of its own, which its
    // installer treats as a dialog.
    bool diskImage = false;
    if (candidate && app.bundleID == "com.apple.finder") {
        auto title = ax::string(element, "AXTitle");
        diskImage = title && DiskImages::isMounted(*title);
    }
    bool minimized = ax::boolean(element, "AXMinimized");
    bool fullScreen = ax::boolean(element, "AXFullScreen");
    bool standard = candidate && usable && !diskImage;
    bool odd = candidate && (!usable || diskImage);
    bool ordinary = !minimized && !fullScreen && !dialogLike && !odd;
    bool windowLike =
        ordinary && (standard || (resizable && role == "AXWindow" && hasTitleBarButtons(element)));
    return WindowInfo{.id = id,
                      .element = element,
                      .frame = {*origin, *extent},
                      .tileable = standard && !minimized && !fullScreen && !dialogLike,
                      .minimized = minimized,
                      .standard = standard,
                      .windowLike = windowLike,
                      .resizable = resizable,
                      .dialog = dialogLike || odd,
                      .fullScreen = fullScreen,
                      .tabs = tabCount(element)};
}

std::optional<std::vector<WindowInfo>> Tiler::readWindows(AppHandle& app) {
    dispatchPrecondition(DispatchPredicate::notOnQueue(DispatchQueue::main()));
    const double began = CACurrentMediaTime();
    std::optional<std::vector<AXUIElement>> list = ax::answeredElements(app.element, "AXWindows");
    std::vector<WindowInfo> readings;
    for (const AXUIElement& element : list.value_or(std::vector<AXUIElement>{}))
        if (auto info = readWindow(element, app)) readings.push_back(std::move(*info));
    app.listReads.withLock([&](ListReads& reads) {
        reads.ended = CACurrentMediaTime();
        if (!list) return;
        reads.answeredBegan = began;
        ++reads.answered;
    });
    if (!list) return std::nullopt;
    return readings;
}

}  // namespace corvalen
