/*
 * Records the effective appearance of every view before the system appearance is switched. After
 * the switch, only the views whose effective appearance came out different are notified.
 */
#include <memory>
#include <utility>
#include <vector>

#include "Platform/AppKit/StatusBar.h"
#include "Platform/Controls/Appearance.h"
#include "Platform/Views/Window.h"

namespace corvalen {

namespace {

void collect(const std::shared_ptr<NSView>& view,
             std::vector<std::pair<std::weak_ptr<NSView>, NSAppearance>>& into) {
    // Each view is recorded before its subviews, which gives the superview-first order of
    // notification.
    into.emplace_back(view, view->effectiveAppearance());
    for (const auto& subview : view->subviews()) collect(subview, into);
}

}  // namespace

void SystemAppearance::set(NSAppearance::Name name) {
    // Views are held weakly, so a view released while an earlier view is being notified is
    // skipped.
    std::vector<std::pair<std::weak_ptr<NSView>, NSAppearance>> views;
    for (NSWindow* window : NSWindow::allWindows())
        if (window->contentView()) collect(window->contentView(), views);
    // Status item buttons live in no window, so they are collected separately.
    for (const auto& item : NSStatusBar::system().statusItems()) collect(item->button(), views);
    NSAppearance::setSystemAppearance(NSAppearance::named(name));
    for (const auto& [held, before] : views)
        if (auto view = held.lock(); view && view->effectiveAppearance() != before)
            view->viewDidChangeEffectiveAppearance();
}

}  // namespace corvalen
