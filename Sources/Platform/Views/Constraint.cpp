/*
 * Implements the constraint values and the anchors that build them. Anchors return new constraints
 * that are inactive. `setActive(true)` hands a constraint to its first view's store and notes it
 * with a distinct second view; `setActive(false)` and `forget` take it back out. Activation needs
 * the constraint to be held by a `shared_ptr`, as the anchors' `make_shared` does, because
 * `setActive` calls `shared_from_this`.
 */
#include "Platform/Views/Constraint.h"

#include "Platform/Views/View.h"

namespace corvalen {

std::string_view rawValue(NSLayoutAttribute attribute) {
    // Answers the enumerator's own name; a value outside the enumeration falls out of the switch
    // and gets an empty view.
    switch (attribute) {
        case NSLayoutAttribute::notAnAttribute: return "notAnAttribute";
        case NSLayoutAttribute::left: return "left";
        case NSLayoutAttribute::right: return "right";
        case NSLayoutAttribute::top: return "top";
        case NSLayoutAttribute::bottom: return "bottom";
        case NSLayoutAttribute::leading: return "leading";
        case NSLayoutAttribute::trailing: return "trailing";
        case NSLayoutAttribute::width: return "width";
        case NSLayoutAttribute::height: return "height";
        case NSLayoutAttribute::centerX: return "centerX";
        case NSLayoutAttribute::centerY: return "centerY";
    }
    return {};
}

NSLayoutConstraint::NSLayoutConstraint(NSView* firstItem, NSLayoutAttribute firstAttribute,
                                       NSLayoutRelation relation, NSView* secondItem,
                                       NSLayoutAttribute secondAttribute, double multiplier, double constant)
    : firstItem_(firstItem),
      firstAttribute_(firstAttribute),
      relation_(relation),
      secondItem_(secondItem),
      secondAttribute_(secondItem ? secondAttribute : NSLayoutAttribute::notAnAttribute),
      multiplier_(multiplier),
      constant_(constant) {}

void NSLayoutConstraint::setConstant(double constant) {
    constant_ = constant;
    // Marks the first view for layout so the next pass uses the new offset; a constraint whose
    // first view was forgotten only keeps the number.
    if (firstItem_) firstItem_->setNeedsLayout();
}

void NSLayoutConstraint::setActive(bool active) {
    // A repeated call changes nothing, so a view stores the constraint at most once; once its
    // first view is gone, a constraint can no longer be activated.
    if (active == isActive_ || !firstItem_) return;
    isActive_ = active;
    if (!active) {
        // Deactivation speaks only to the first view, which holds the owning reference.
        firstItem_->drop(this);
        return;
    }
    // The first view owns the constraint; the second only knows of it.
    auto self = shared_from_this();
    firstItem_->store(self);
    // A constraint between two attributes of one view, such as its width to its own height, is
    // stored once and not also noted.
    if (secondItem_ && secondItem_ != firstItem_) secondItem_->noteReference(self);
}

void NSLayoutConstraint::activate(const std::vector<ConstraintRef>& constraints) {
    for (const auto& constraint : constraints)
        if (constraint) constraint->setActive(true);
}

void NSLayoutConstraint::deactivate(const std::vector<ConstraintRef>& constraints) {
    for (const auto& constraint : constraints)
        if (constraint) constraint->setActive(false);
}

void NSLayoutConstraint::forget(const NSView* view) {
    // The first view is checked first, so a constraint whose two items are the leaving view is
    // cleared without `drop` being called on it.
    if (firstItem_ == view) {
        firstItem_ = nullptr;
        isActive_ = false;
    }
    if (secondItem_ == view) {
        secondItem_ = nullptr;
        // The first view still holds an active constraint whose second view left, so it is dropped
        // there before the flag is cleared.
        if (isActive_ && firstItem_) firstItem_->drop(this);
        isActive_ = false;
    }
}

ConstraintRef NSLayoutAnchor::make(NSLayoutRelation relation, const NSLayoutAnchor& other, double multiplier,
                                   double constant) const {
    // Both items come from the anchors, for example `a.widthAnchor.constraint(b.widthAnchor, 0.5,
    // 10)` gives a's width = 0.5 × b's width + 10.
    return std::make_shared<NSLayoutConstraint>(view_, attribute_, relation, other.view_, other.attribute_,
                                                multiplier, constant);
}

ConstraintRef NSLayoutAnchor::constraintEqualToConstant(double constant) const {
    // A constant constraint has no second item and a factor of 1: `constraintEqualToConstant(40)`
    // on a width anchor gives width = 40.
    return std::make_shared<NSLayoutConstraint>(view_, attribute_, NSLayoutRelation::equal, nullptr,
                                                NSLayoutAttribute::notAnAttribute, 1, constant);
}

ConstraintRef NSLayoutAnchor::constraintGreaterThanOrEqualToConstant(double constant) const {
    return std::make_shared<NSLayoutConstraint>(view_, attribute_, NSLayoutRelation::greaterThanOrEqual,
                                                nullptr, NSLayoutAttribute::notAnAttribute, 1, constant);
}

ConstraintRef NSLayoutAnchor::constraintLessThanOrEqualToConstant(double constant) const {
    return std::make_shared<NSLayoutConstraint>(view_, attribute_, NSLayoutRelation::lessThanOrEqual, nullptr,
                                                NSLayoutAttribute::notAnAttribute, 1, constant);
}

}  // namespace corvalen
