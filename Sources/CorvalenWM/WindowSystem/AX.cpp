/*
 * Wraps Accessibility reads and writes of other applications' elements and the window server's
 * window and Space lists in small functions that turn every error, missing value or wrong type
 * into none, false or empty. Window-list readers take one list, accept it only when every entry is
 * a dictionary, then read each entry's layer, number, owner and bounds. OnScreenList keeps one
 * list alive and indexes its numbered entries, so that several questions are answered from the
 * same moment. `place` writes a frame, then reads it back and corrects it.
 */
#include "CorvalenWM/AX.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "CorvalenCore/Text.h"
#include "Platform/AX/AXValue.h"
#include "Platform/WindowServer/WindowServer.h"

namespace corvalen {

namespace {

constexpr uint32_t onScreenOptions = kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements;
// Passed as the selector of CGSCopySpacesForWindows in windowSpaces.
constexpr int allSpaces = 7;

// The entries of a window list; none unless it is an array of dictionaries.
const CFTypeRef::Array* dictionaries(const CFTypeRef& list) {
    // A single entry that is not a dictionary rejects the whole list; an empty array passes and
    // yields no entries.
    const CFTypeRef::Array* array = list.array();
    if (!array) return nullptr;
    for (const CFTypeRef& entry : *array)
        if (!entry.dictionary()) return nullptr;
    return array;
}

// A window list held while its entries are read, without copying them.
struct WindowList {
    // Kept so that the entries read through `entries` stay alive for as long as the struct does.
    CFTypeRef list;
    const CFTypeRef::Array* entries;

    // With no entries both ends are null, so a range-for over the list runs zero times.
    const CFTypeRef* begin() const { return entries ? entries->data() : nullptr; }
    const CFTypeRef* end() const { return entries ? entries->data() + entries->size() : nullptr; }
};

WindowList windowList(uint32_t option) {
    CFTypeRef list = CGWindowListCopyWindowInfo(option, kCGNullWindowID);
    const CFTypeRef::Array* entries = dictionaries(list);
    return {std::move(list), entries};
}

std::optional<CGRect> rectangle(const CFTypeRef& representation) {
    CGRect rect;
    // None when the value is not a dictionary or does not convert to a rectangle.
    if (!representation.dictionary() || !CGRectMakeWithDictionaryRepresentation(representation, &rect))
        return std::nullopt;
    return rect;
}

std::optional<CGRect> bounds(const CFTypeRef& entry) { return rectangle(entry[kCGWindowBounds]); }

// What the tiler reads of every entry before every key command (its layer, number, owner
// and where its bounds are) in one walk over the entry's few members: a key is told from
// the others by its length before any text is compared.
struct EntryFacts {
    std::optional<int64_t> layer;
    std::optional<uint32_t> number;
    std::optional<int32_t> owner;
    // Points into the entry's dictionary, so it is valid only while that dictionary lives.
    const CFTypeRef* bounds = nullptr;
};

inline bool isKey(const std::string& key, std::string_view name) {
    // The length is compared first, so most keys are rejected without reading any bytes.
    return key.size() == name.size() && std::memcmp(key.data(), name.data(), name.size()) == 0;
}

EntryFacts entryFacts(const CFTypeRef::Dictionary& entry) {
    constexpr std::string_view layerKey = kCGWindowLayer, numberKey = kCGWindowNumber,
                               ownerKey = kCGWindowOwnerPID, boundsKey = kCGWindowBounds;
    EntryFacts facts;
    // Every member is visited once; keys other than these four are passed over.
    for (const auto& [key, value] : entry) {
        if (isKey(key, layerKey))
            facts.layer = value.integer<int64_t>();
        else if (isKey(key, numberKey))
            facts.number = value.integer<uint32_t>();
        else if (isKey(key, ownerKey))
            facts.owner = value.integer<int32_t>();
        else if (isKey(key, boundsKey))
            facts.bounds = &value;
    }
    return facts;
}

bool coversAsDialog(const CGRect& bounds, const CGRect& frame) {
    CGFloat grownWidth = bounds.width() - frame.width(), grownHeight = bounds.height() - frame.height();
    // Centres within 2 points on both axes, and bounds no smaller than the frame and at most 200
    // points larger in each dimension. For example, a frame of 800×600 and bounds of 900×650 with
    // centres 1 point apart give growths of 100 and 50, so the result is true. Bounds 1100 wide
    // give a growth of 300, so the result is false.
    return std::abs(bounds.midX() - frame.midX()) < 2.0 && std::abs(bounds.midY() - frame.midY()) < 2.0 &&
           grownWidth >= 0 && grownWidth <= 200.0 && grownHeight >= 0 && grownHeight <= 200.0;
}

}  // namespace

namespace ax {

namespace {

constexpr CGFloat sizeTolerance = 2.0;

std::optional<CFTypeRef> copy(const AXUIElement& element, std::string_view attribute) {
    CFTypeRef value;
    if (AXUIElementCopyAttributeValue(element, attribute, &value) != AXError::success) return std::nullopt;
    return value;
}

// "AXPosition" and "AXSize" share this: the value must be an AXValue of the type asked.
template <class T>
std::optional<T> geometry(const AXUIElement& element, std::string_view attribute) {
    auto value = copy(element, attribute);
    // The type is checked first, so a value that is not an AXValue is never unpacked.
    if (!value || CFGetTypeID(*value) != AXValueGetTypeID()) return std::nullopt;
    T result;
    if (!AXValueGetValue(*value, result)) return std::nullopt;
    return result;
}

// Each write's result is ignored: the read-back decides.
template <class T>
void write(const AXUIElement& element, std::string_view attribute, T value) {
    CFTypeRef wrapped = AXValueCreate(value);
    // When the value can't be wrapped, nothing is written.
    if (wrapped) AXUIElementSetAttributeValue(element, attribute, wrapped);
}

bool isOff(CGSize size, const CGRect& target) {
    // Either dimension more than 2 points off counts: a read-back of 797 wide against a target of
    // 800 is off.
    return std::abs(size.width - target.size.width) > sizeTolerance ||
           std::abs(size.height - target.size.height) > sizeTolerance;
}

}  // namespace

std::optional<std::string> string(const AXUIElement& element, std::string_view attribute) {
    auto value = copy(element, attribute);
    std::optional<std::string> text = value ? value->string() : std::nullopt;
    // Another application's text, which nothing promises is well formed.
    if (text) *text = text::validUTF8(*text);
    return text;
}

bool boolean(const AXUIElement& element, std::string_view attribute) {
    auto value = copy(element, attribute);
    // False both when the attribute can't be read and when it isn't a boolean.
    return value && value->boolean().value_or(false);
}

std::optional<AXUIElement> element(const AXUIElement& element, std::string_view attribute) {
    auto value = copy(element, attribute);
    if (!value || CFGetTypeID(*value) != AXUIElementGetTypeID()) return std::nullopt;
    return AXUIElement::from(*value);
}

std::vector<AXUIElement> elements(const AXUIElement& element, std::string_view attribute) {
    return answeredElements(element, attribute).value_or(std::vector<AXUIElement>{});
}

std::optional<std::vector<AXUIElement>> answeredElements(const AXUIElement& element,
                                                         std::string_view attribute) {
    auto value = copy(element, attribute);
    const CFTypeRef::Array* array = value ? value->array() : nullptr;
    // None only when there is no answer or the answer is not an array.
    if (!array) return std::nullopt;
    std::vector<AXUIElement> result;
    for (const CFTypeRef& item : *array) {
        auto child = AXUIElement::from(item);
        // An array that holds anything other than an element still counts as answered, but as an
        // empty list, not none.
        if (!child) return std::vector<AXUIElement>{};
        result.push_back(*child);
    }
    return result;
}

std::optional<CGPoint> position(const AXUIElement& element) {
    return geometry<CGPoint>(element, "AXPosition");
}

std::optional<CGSize> size(const AXUIElement& element) { return geometry<CGSize>(element, "AXSize"); }

std::optional<CGRect> frame(const AXUIElement& element) {
    auto origin = position(element);
    auto extent = size(element);
    // The two values come from separate reads, so they may straddle a change to the window.
    if (!origin || !extent) return std::nullopt;
    return CGRect{*origin, *extent};
}

void writePosition(const AXUIElement& element, CGPoint origin) { write(element, "AXPosition", origin); }

void writeSize(const AXUIElement& element, CGSize size) { write(element, "AXSize", size); }

std::optional<CGRect> place(const AXUIElement& element, CGRect frame, bool sizeFirst) {
    // Unless the size goes first, the order is position, size, then a read of the size.
    if (!sizeFirst) writePosition(element, frame.origin);
    writeSize(element, frame.size);
    std::optional<CGSize> read = size(element);
    // When the size can't be read, the position is written again after the size, and the whole
    // frame is read back with no centring.
    if (!read) {
        writePosition(element, frame.origin);
        auto origin = position(element);
        auto readSize = size(element);
        if (!origin || !readSize) return std::nullopt;
        return CGRect{*origin, *readSize};
    }
    CGSize actual = *read;
    // Size first: the position follows the read, and a size still off is written once more; if
    // that re-read fails, the first reading is kept.
    if (sizeFirst) {
        writePosition(element, frame.origin);
        if (isOff(actual, frame)) {
            writeSize(element, frame.size);
            if (auto again = size(element)) actual = *again;
        }
    }
    // An application that kept its own size is centred in the frame. For a frame of {0, 0, 800,
    // 600} and an actual size of 700×600, the new origin is (400 − 350, 300 − 300) = (50, 0).
    if (isOff(actual, frame))
        writePosition(element, {rounded(frame.midX() - actual.width * 0.5),
                                rounded(frame.midY() - actual.height * 0.5)});
    auto origin = position(element);
    if (!origin) return std::nullopt;
    return CGRect{*origin, actual};
}

}  // namespace ax

OnScreenList::OnScreenList() : list_(CGWindowListCopyWindowInfo(onScreenOptions, kCGNullWindowID)) {
    const CFTypeRef::Array* entries = dictionaries(list_);
    if (!entries) return;
    numbered_.reserve(entries->size());
    // This counts every entry, numbered or not, so `position` is the entry's index in the full
    // list.
    uint32_t position = 0;
    for (const CFTypeRef& entry : *entries) {
        const EntryFacts facts = entryFacts(*entry.dictionary());
        // `layer == 0` on an optional is false when no layer is given, so such entries are not
        // normal-layer.
        if (facts.number)
            numbered_.push_back({*facts.number, position, facts.layer == 0, facts.owner, facts.bounds});
        ++position;
    }
    // Ties in number are broken by list position, which the lookups below rely on to find the
    // last-listed entry.
    std::sort(numbered_.begin(), numbered_.end(), [](const Numbered& a, const Numbered& b) {
        return a.number != b.number ? a.number < b.number : a.position < b.position;
    });
}

WindowNumbers OnScreenList::ids() const {
    std::vector<uint32_t> ids;
    ids.reserve(numbered_.size());
    for (const Numbered& listed : numbered_)
        if (listed.normalLayer) ids.push_back(listed.number);
    return WindowNumbers(std::move(ids));
}

std::optional<CGRect> OnScreenList::bounds(uint32_t id) const {
    // This looks at entries of every layer, as onScreenWindowBounds does.
    auto [first, last] = std::equal_range(numbered_.begin(), numbered_.end(), id, ByNumber{});
    // As in a map filled in the list's order: the last readable entry counts.
    for (auto listed = last; listed != first; --listed)
        if (const CFTypeRef* representation = std::prev(listed)->bounds)
            if (auto rect = rectangle(*representation)) return rect;
    return std::nullopt;
}

std::vector<std::pair<uint32_t, int32_t>> OnScreenList::owners() const {
    std::vector<std::pair<uint32_t, int32_t>> result;
    result.reserve(numbered_.size());
    // In number order; of one number's entries the last listed counts.
    for (const Numbered& listed : numbered_) {
        if (!listed.normalLayer || !listed.owner) continue;
        // Equal numbers are adjacent after sorting, so the later owner replaces the earlier.
        // Owners 10 at position 2 and 11 at position 7 for window 5 give (5, 11).
        if (!result.empty() && result.back().first == listed.number)
            result.back().second = *listed.owner;
        else
            result.emplace_back(listed.number, *listed.owner);
    }
    return result;
}

WindowNumbers onScreenWindowIDs() { return OnScreenList().ids(); }

std::map<uint32_t, CGRect> onScreenWindowBounds() {
    std::map<uint32_t, CGRect> result;
    for (const CFTypeRef& entry : windowList(onScreenOptions)) {
        auto number = entry[kCGWindowNumber].integer<uint32_t>();
        auto rect = bounds(entry);
        // A later entry for the same number overwrites an earlier one, and every layer counts.
        if (number && rect) result[*number] = *rect;
    }
    return result;
}

std::optional<uint32_t> windowAt(CGPoint point) {
    // The list runs front to back.
    for (const CFTypeRef& entry : windowList(onScreenOptions)) {
        const EntryFacts facts = entryFacts(*entry.dictionary());
        // An entry without a layer is skipped as well, since a missing optional compares unequal
        // to 0.
        if (facts.layer != 0 || !facts.number) continue;
        if (auto rect = bounds(entry); rect && rect->contains(point)) return facts.number;
    }
    return std::nullopt;
}

std::set<uint32_t> allWindowIDs() { return answeredWindowIDs().value_or(std::set<uint32_t>{}); }

std::optional<std::set<uint32_t>> answeredWindowIDs() {
    // Off-screen windows are included, unlike the on-screen readers above.
    WindowList list = windowList(kCGWindowListOptionAll);
    if (!list.entries) return std::nullopt;
    std::set<uint32_t> ids;
    for (const CFTypeRef& entry : list)
        if (auto number = entry[kCGWindowNumber].integer<uint32_t>()) ids.insert(*number);
    return ids;
}

bool isOnScreen(uint32_t id) {
    CFTypeRef descriptions =
        CGWindowListCreateDescriptionFromArray(CFTypeRef::Array{CFTypeRef(uint64_t{id})});
    auto list = dictionaries(descriptions);
    if (!list || list->empty()) return false;
    // False when the window is not described or the flag is missing.
    return list->front()[kCGWindowIsOnscreen].boolean().value_or(false);
}

bool isDialogShowing(uint32_t id, int32_t pid, CGRect frame) {
    for (const CFTypeRef& entry : windowList(onScreenOptions)) {
        // An entry without an owner compares unequal to `pid` and is skipped.
        if (entry[kCGWindowOwnerPID].integer<int32_t>() != pid) continue;
        // The window itself listed on screen is enough.
        if (entry[kCGWindowNumber].integer<uint32_t>() == id) return true;
        auto rect = bounds(entry);
        if (rect && coversAsDialog(*rect, frame)) return true;
    }
    return false;
}

std::set<int64_t> shownSpaces() {
    const CFTypeRef answer = CGSCopyManagedDisplaySpaces(CGSMainConnectionID());
    const CFTypeRef::Array* displays = dictionaries(answer);
    if (!displays) return {};
    std::set<int64_t> shown;
    for (const CFTypeRef& display : *displays) {
        const CFTypeRef& current = display["Current Space"];
        // A display without a current-Space dictionary, or without its identifier, adds nothing.
        if (!current.dictionary()) continue;
        if (auto id = current["ManagedSpaceID"].integer<int64_t>()) shown.insert(*id);
    }
    return shown;
}

std::vector<int64_t> windowSpaces(uint32_t id) {
    CFTypeRef ids = CFTypeRef::Array{CFTypeRef(id)};
    CFTypeRef answer = CGSCopySpacesForWindows(CGSMainConnectionID(), allSpaces, ids);
    const CFTypeRef::Array* array = answer.array();
    if (!array) return {};
    std::vector<int64_t> spaces;
    for (const CFTypeRef& space : *array) {
        auto value = space.integer<int64_t>();
        // One entry that isn't an integer empties the whole answer, which isOutOfView then treats
        // as in view.
        if (!value) return {};
        spaces.push_back(*value);
    }
    return spaces;
}

bool isOutOfView(uint32_t id, const std::set<int64_t>& shown) {
    std::vector<int64_t> spaces = windowSpaces(id);
    // Otherwise the result is true only when none of the window's Spaces is in `shown`, so an
    // empty `shown` makes every window with known Spaces out of view.
    if (spaces.empty()) return false;
    for (int64_t space : spaces)
        if (shown.contains(space)) return false;
    return true;
}

}  // namespace corvalen
