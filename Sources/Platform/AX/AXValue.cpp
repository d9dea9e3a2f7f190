/*
 * Implements the boxed point, size or rectangle as a CFObject holding a variant, with a type ID
 * registered once on first use. Creation wraps a value in a shared immutable object;
 * AXValueGetType and AXValueGetValue look that object up from a CFTypeRef and report illegal or
 * false for anything else, so callers check the result before using the output.
 */
#include "Platform/AX/AXValue.h"

#include <fmt/format.h>

#include "Platform/Foundation/GeometryStrings.h"

namespace corvalen {

CFTypeID AXValueGetTypeID() {
    static const CFTypeID id = CFRegisterTypeID();
    return id;
}

CFTypeID AXValue::typeID() const { return AXValueGetTypeID(); }

bool AXValue::isEqual(const CFObject& other) const {
    const auto* same = dynamic_cast<const AXValue*>(&other);
    // Equal only when both are AXValues whose variants hold the same alternative with equal
    // fields; a point never equals a size with the same numbers.
    return same && same->boxed == boxed;
}

AXValueType AXValue::type() const {
    if (std::holds_alternative<CGPoint>(boxed)) return AXValueType::cgPoint;
    if (std::holds_alternative<CGSize>(boxed)) return AXValueType::cgSize;
    // Anything that is neither point nor size is a rectangle, since the variant has just these
    // three alternatives.
    return AXValueType::cgRect;
}

std::string AXValue::description() const {
    if (const auto* point = std::get_if<CGPoint>(&boxed)) return "AXValue point " + NSStringFromPoint(*point);
    if (const auto* size = std::get_if<CGSize>(&boxed)) return "AXValue size " + NSStringFromSize(*size);
    return "AXValue rect " + NSStringFromRect(std::get<CGRect>(boxed));
}

CFTypeRef AXValueCreate(CGPoint point) { return CFTypeRef(std::make_shared<const AXValue>(point)); }
CFTypeRef AXValueCreate(CGSize size) { return CFTypeRef(std::make_shared<const AXValue>(size)); }
CFTypeRef AXValueCreate(CGRect rect) { return CFTypeRef(std::make_shared<const AXValue>(rect)); }

AXValueType AXValueGetType(const CFTypeRef& value) {
    auto boxed = value.object<AXValue>();
    return boxed ? boxed->type() : AXValueType::illegal;
}

namespace {

template <class T>
bool unbox(const CFTypeRef& value, T& out) {
    auto boxed = value.object<AXValue>();
    if (!boxed) return false;
    const T* held = std::get_if<T>(&boxed->value());
    // out stays untouched when the value holds another type.
    if (held) out = *held;
    return held != nullptr;
}

}  // namespace

bool AXValueGetValue(const CFTypeRef& value, CGPoint& point) { return unbox(value, point); }
bool AXValueGetValue(const CFTypeRef& value, CGSize& size) { return unbox(value, size); }
bool AXValueGetValue(const CFTypeRef& value, CGRect& rect) { return unbox(value, rect); }

}  // namespace corvalen
