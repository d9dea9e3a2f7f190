/*
 * Builds the window server's answers from the shared desktop state under its lock: window
 * descriptions in z-order, rectangle dictionaries, display Spaces and display UUIDs. The two
 * window-list calls and the two Spaces calls check windowServerAnswers after their argument
 * checks, and return a test's arranged value for their name as it stands. Window descriptions come
 * from describe, which caches each window's dictionary in the window itself and rebuilds it only
 * when one of its inputs changes.
 */
#include "Platform/WindowServer/WindowServer.h"

#include <cstring>
#include <mutex>

#include "Platform/Desktop/DesktopState.h"

namespace corvalen {

namespace {

using desktop::State;
using desktop::Window;

// The one connection id this server answers; any other id makes both CGS Spaces calls give null.
constexpr CGSConnectionID mainConnection = 0x2f0b;

class UUIDObject : public CFObject {
public:
    explicit UUIDObject(std::string uuid) : text(std::move(uuid)) {}
    CFTypeID typeID() const override {
        // Registered once, on first use, and shared by every UUIDObject.
        static const CFTypeID id = CFRegisterTypeID();
        return id;
    }
    bool isEqual(const CFObject& other) const override {
        auto* uuid = dynamic_cast<const UUIDObject*>(&other);
        // Equal only to another UUIDObject holding the same text.
        return uuid && uuid->text == text;
    }
    std::string description() const override { return text; }
    const std::string text;
};

// Whether a dictionary's key is this one: the length is compared before any text.
template <size_t N>
bool named(const std::string& key, const char (&name)[N]) {
    // N counts the terminating null, so "Width" (N = 6) compares 5 bytes. A key of any other
    // length is rejected without reading its text.
    return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

// A standing answer a test arranged for this call, if any.
const CFTypeRef* arranged(State& state, const char* call) {
    // The pointer points into the map, so it is only good while the caller holds the lock.
    auto found = state.windowServerAnswers.find(call);
    return found == state.windowServerAnswers.end() ? nullptr : &found->second;
}

CFTypeRef describe(const desktop::App& owner, Window& window, bool onScreen) {
    const std::string& ownerName = owner.setup.name;
    Window::ListEntry* last = window.listEntry ? &*window.listEntry : nullptr;
    // The cached entry is reused only when frame, layer, on-screen state, owner name and patches
    // all match what it was built from; any change rebuilds it.
    if (last && last->frame == window.setup.frame && last->layer == window.setup.layer &&
        last->onScreen == onScreen && last->ownerName == ownerName && last->patches == window.entryPatches)
        return last->description;
    CFTypeRef::Dictionary entry{
        {kCGWindowNumber, window.number},
        {kCGWindowLayer, window.setup.layer},
        {kCGWindowBounds, CGRectCreateDictionaryRepresentation(window.setup.frame)},
        {kCGWindowOwnerPID, window.pid},
        {kCGWindowOwnerName, ownerName},
        {kCGWindowAlpha, 1.0},
    };
    // The key is present only for on-screen windows; it is never set to false.
    if (onScreen) entry[kCGWindowIsOnscreen] = true;
    // Patches go last so they override the built keys. A non-null value adds or replaces its key,
    // and a null one removes it, so patching kCGWindowAlpha with null drops the alpha from the
    // entry.
    for (const auto& [key, value] : window.entryPatches) {
        if (value)
            entry[key] = value;
        else
            entry.erase(key);
    }
    // The cache keeps a copy of the patches, so a later change to entryPatches fails the
    // comparison above and forces a rebuild.
    window.listEntry = Window::ListEntry{.frame = window.setup.frame,
                                         .layer = window.setup.layer,
                                         .onScreen = onScreen,
                                         .ownerName = ownerName,
                                         .patches = window.entryPatches,
                                         .description = std::move(entry)};
    return window.listEntry->description;
}

}  // namespace

CFTypeRef CGWindowListCopyWindowInfo(uint32_t option, uint32_t) {
    desktop::Locked locked;
    State& s = *locked;
    // An arranged answer is returned whatever the option; the second parameter is never read.
    if (auto answer = arranged(s, "CGWindowListCopyWindowInfo")) return *answer;
    CFTypeRef::Array list;
    list.reserve(s.zOrder.size());
    for (uint64_t serial : s.zOrder) {
        Window& window = s.windows.at(serial);
        // Asked many times a second: each window's application is looked up once.
        const desktop::App* owner = s.app(window.pid);
        const bool onScreen = s.isOnScreen(window, owner);
        // With kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements (17),
        // off-screen windows and windows with a negative layer, such as kCGDesktopIconWindowLevel,
        // are both left out. The rest keep their z-order.
        if ((option & kCGWindowListOptionOnScreenOnly) && !onScreen) continue;
        if ((option & kCGWindowListExcludeDesktopElements) && window.setup.layer < 0) continue;
        list.push_back(describe(owner ? *owner : s.apps.at(window.pid), window, onScreen));
    }
    return list;
}

CFTypeRef CGWindowListCreateDescriptionFromArray(const CFTypeRef& windowArray) {
    const CFTypeRef::Array* numbers = windowArray.array();
    // A value that isn't an array answers null before the lock is taken.
    if (!numbers) return nullptr;
    desktop::Locked locked;
    State& s = *locked;
    if (auto answer = arranged(s, "CGWindowListCreateDescriptionFromArray")) return *answer;
    CFTypeRef::Array list;
    list.reserve(numbers->size());
    for (const CFTypeRef& number : *numbers) {
        auto id = number.integer<uint32_t>();
        Window* window = id ? s.windowNumbered(*id) : nullptr;
        // Entries that give no uint32_t, unknown numbers and closed windows are skipped. A number
        // given twice is described twice.
        if (!window || !window->open) continue;
        const desktop::App& owner = s.apps.at(window->pid);
        list.push_back(describe(owner, *window, s.isOnScreen(*window, &owner)));
    }
    return list;
}

CFTypeRef CGRectCreateDictionaryRepresentation(const CGRect& rect) {
    return CFTypeRef::Dictionary{
        {"X", rect.origin.x}, {"Y", rect.origin.y}, {"Width", rect.size.width}, {"Height", rect.size.height}};
}

// Fails when the argument isn't a dictionary, rect is null or any of the four keys is absent;
// *rect is written only on success. Other keys are ignored.
bool CGRectMakeWithDictionaryRepresentation(const CFTypeRef& dictionary, CGRect* rect) {
    const CFTypeRef::Dictionary* members = dictionary.dictionary();
    if (!members || !rect) return false;
    // Read for every window many times a second: one walk over the members, not four searches.
    std::optional<double> x, y, width, height;
    for (const auto& [key, value] : *members) {
        if (named(key, "X"))
            x = value.number();
        else if (named(key, "Y"))
            y = value.number();
        else if (named(key, "Width"))
            width = value.number();
        else if (named(key, "Height"))
            height = value.number();
    }
    if (!x || !y || !width || !height) return false;
    *rect = {*x, *y, *width, *height};
    return true;
}

CGSConnectionID CGSMainConnectionID() { return mainConnection; }

CFTypeRef CGSCopyManagedDisplaySpaces(CGSConnectionID connection) {
    if (connection != mainConnection) return nullptr;
    desktop::Locked locked;
    State& s = *locked;
    if (auto answer = arranged(s, "CGSCopyManagedDisplaySpaces")) return *answer;
    // Each Space is a dictionary carrying its id under both ManagedSpaceID and id64, with type 0.
    auto space = [](uint64_t id) {
        return CFTypeRef(CFTypeRef::Dictionary{{"ManagedSpaceID", id}, {"id64", id}, {"type", 0}});
    };
    CFTypeRef::Array displays;
    for (const desktop::Display& display : s.displays) {
        CFTypeRef::Array spaces;
        for (uint64_t id : display.spaces) spaces.push_back(space(id));
        // A display without a UUID is identified as "Main". A display with no Spaces gets an empty
        // "Spaces" array.
        displays.push_back(CFTypeRef::Dictionary{{"Display Identifier", display.uuid.value_or("Main")},
                                                 {"Current Space", space(display.currentSpace)},
                                                 {"Spaces", std::move(spaces)}});
    }
    return displays;
}

CFTypeRef CGSCopySpacesForWindows(CGSConnectionID connection, int mask, const CFTypeRef& windowIDs) {
    const CFTypeRef::Array* numbers = windowIDs.array();
    if (connection != mainConnection || !numbers) return nullptr;
    desktop::Locked locked;
    State& s = *locked;
    if (auto answer = arranged(s, "CGSCopySpacesForWindows")) return *answer;
    // Bit 1 of the mask takes Spaces shown now, and bit 2 takes the others. With shown Spaces {5}
    // and a window in 5 and 8, mask 1 gives [5], mask 2 gives [8], mask 3 gives both and mask 0
    // gives nothing.
    std::set<uint64_t> shown = s.shownSpaces(), found;
    for (const CFTypeRef& number : *numbers) {
        auto id = number.integer<uint32_t>();
        Window* window = id ? s.windowNumbered(*id) : nullptr;
        if (!window || !window->open) continue;
        for (uint64_t space : *window->setup.spaces)
            if (mask & (shown.contains(space) ? 1 : 2)) found.insert(space);
    }
    // found is a set, so each Space id comes out once, in ascending order.
    CFTypeRef::Array spaces;
    spaces.reserve(found.size());
    for (uint64_t space : found) spaces.emplace_back(space);
    return spaces;
}

CFTypeRef CGDisplayCreateUUIDFromDisplayID(uint32_t displayID) {
    desktop::Locked locked;
    State& s = *locked;
    desktop::Display* display = s.display(displayID);
    // Null for an unknown display or one without a UUID. This call has no arranged answer.
    if (!display || !display->uuid) return nullptr;
    return std::shared_ptr<const CFObject>(std::make_shared<const UUIDObject>(*display->uuid));
}

std::string CFUUIDCreateString(const CFTypeRef& uuid) {
    // Anything that isn't a UUIDObject, null included, gives an empty string. The text is returned
    // as stored, with no reformatting.
    auto object = uuid.object<UUIDObject>();
    return object ? object->text : std::string();
}

}  // namespace corvalen
