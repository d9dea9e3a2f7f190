#pragma once

// AXValue: the boxed point, size or rectangle that Accessibility attributes such as
// "AXPosition" and "AXSize" hold.

#include <variant>

#include "Geometry/Geometry.h"
#include "Platform/Foundation/CFType.h"

namespace corvalen {

enum class AXValueType { illegal = 0, cgPoint = 1, cgSize = 2, cgRect = 3 };

class AXValue final : public CFObject {
public:
    explicit AXValue(std::variant<CGPoint, CGSize, CGRect> value) : boxed(value) {}

    CFTypeID typeID() const override;
    bool isEqual(const CFObject& other) const override;
    std::string description() const override;

    AXValueType type() const;
    const std::variant<CGPoint, CGSize, CGRect>& value() const { return boxed; }

private:
    std::variant<CGPoint, CGSize, CGRect> boxed;
};

CFTypeID AXValueGetTypeID();

CFTypeRef AXValueCreate(CGPoint point);
CFTypeRef AXValueCreate(CGSize size);
CFTypeRef AXValueCreate(CGRect rect);

// AXValueType::illegal for anything that is not an AXValue.
AXValueType AXValueGetType(const CFTypeRef& value);

// Each succeeds only when the value is an AXValue of the matching type.
bool AXValueGetValue(const CFTypeRef& value, CGPoint& point);
bool AXValueGetValue(const CFTypeRef& value, CGSize& size);
bool AXValueGetValue(const CFTypeRef& value, CGRect& rect);

}  // namespace corvalen
