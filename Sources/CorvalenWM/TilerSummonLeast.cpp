/*
 * Queries return empty, false or no value for every input, and each completion runs at once with a
 * failed or empty result. readWindowTitles instead posts its callback to the main queue, and
 * supportsNewWindow never calls the function it is given.
 */
#include "CorvalenWM/Tiler.h"

// Least bodies of the window services Summon calls, until their own files land.

namespace corvalen {

const std::set<uint32_t>& Tiler::cachedOnScreenIDs() const {
    // A function-local static, so the returned reference stays valid after the call.
    static const std::set<uint32_t> none;
    return none;
}
bool Tiler::isReachable(const ManagedWindow&, const std::set<uint32_t>&) const { return false; }
std::vector<Tiler::OpenWindow> Tiler::openWindows() const { return {}; }
// Posting rather than calling means the callback runs later, never inside this call.
void Tiler::readWindowTitles(std::function<void()> then) { DispatchQueue::main().async(std::move(then)); }
bool Tiler::goToWindowOfApp(int32_t) { return false; }
void Tiler::bringForward(ManagedWindow&) {}
void Tiler::focusWindowHere(const std::string&, std::function<void(std::optional<CGRect>)> completion) {
    completion(std::nullopt);
}
void Tiler::whenFocused(std::shared_ptr<AppHandle>, double, std::function<bool(uint32_t)>,
                        std::function<void(bool)> then) {
    then(false);
}
std::optional<AXUIElement> Tiler::newWindowMenuItem(const AXUIElement&) { return std::nullopt; }
// A definite false rather than no answer; the function it is given is never called.
std::optional<bool> Tiler::supportsNewWindow(int32_t, const std::optional<std::string>&, std::function<void()>) {
    return false;
}
void Tiler::openNewWindowHere(int32_t, std::function<void(bool)> then) { then(false); }

}  // namespace corvalen
