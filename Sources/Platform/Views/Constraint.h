#pragma once

// Layout constraints, kept as values: which attribute of which view relates to
// which attribute of another (or to a constant), by what factor and offset.
// `NSView::layoutSubtreeIfNeeded` places views by them (see View.h for the shapes
// the stand-in solves).

#include <memory>
#include <string_view>
#include <vector>

namespace corvalen {

class NSView;

enum class NSLayoutAttribute {
    notAnAttribute,
    left,
    right,
    top,
    bottom,
    leading,
    trailing,
    width,
    height,
    centerX,
    centerY,
};

enum class NSLayoutRelation { lessThanOrEqual, equal, greaterThanOrEqual };

std::string_view rawValue(NSLayoutAttribute attribute);

class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
public:
    static constexpr float required = 1000;

    NSLayoutConstraint(NSView* firstItem, NSLayoutAttribute firstAttribute, NSLayoutRelation relation,
                       NSView* secondItem, NSLayoutAttribute secondAttribute, double multiplier,
                       double constant);

    NSView* firstItem() const { return firstItem_; }
    NSLayoutAttribute firstAttribute() const { return firstAttribute_; }
    NSLayoutRelation relation() const { return relation_; }
    NSView* secondItem() const { return secondItem_; }
    NSLayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    void setConstant(double constant);
    float priority = required;

    // An active constraint takes part in layout; activating stores it with its first
    // view, deactivating drops it there.
    bool isActive() const { return isActive_; }
    void setActive(bool active);
    static void activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

    // Called by a view that goes away, so the constraint no longer points at it.
    void forget(const NSView* view);

private:
    NSView* firstItem_;
    NSLayoutAttribute firstAttribute_;
    NSLayoutRelation relation_;
    NSView* secondItem_;
    NSLayoutAttribute secondAttribute_;
    double multiplier_;
    double constant_;
    bool isActive_ = false;
};

using ConstraintRef = std::shared_ptr<NSLayoutConstraint>;

// One attribute of one view, from which constraints are made.
class NSLayoutAnchor {
public:
    NSLayoutAnchor(NSView* view, NSLayoutAttribute attribute) : view_(view), attribute_(attribute) {}

    ConstraintRef constraint(const NSLayoutAnchor& other, double constant = 0) const {
        return make(NSLayoutRelation::equal, other, 1, constant);
    }
    ConstraintRef constraintGreaterThanOrEqual(const NSLayoutAnchor& other, double constant = 0) const {
        return make(NSLayoutRelation::greaterThanOrEqual, other, 1, constant);
    }
    ConstraintRef constraintLessThanOrEqual(const NSLayoutAnchor& other, double constant = 0) const {
        return make(NSLayoutRelation::lessThanOrEqual, other, 1, constant);
    }
    // Dimension anchors only: relative to another dimension with a factor, or a constant.
    ConstraintRef constraint(const NSLayoutAnchor& other, double multiplier, double constant) const {
        return make(NSLayoutRelation::equal, other, multiplier, constant);
    }
    ConstraintRef constraintEqualToConstant(double constant) const;
    ConstraintRef constraintGreaterThanOrEqualToConstant(double constant) const;
    ConstraintRef constraintLessThanOrEqualToConstant(double constant) const;

private:
    ConstraintRef make(NSLayoutRelation relation, const NSLayoutAnchor& other, double multiplier,
                       double constant) const;
    NSView* view_;
    NSLayoutAttribute attribute_;
};

}  // namespace corvalen
