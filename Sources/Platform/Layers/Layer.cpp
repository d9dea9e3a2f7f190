/*
 * Holds a layer's model properties, reads and writes them by key path, and keeps the layer tree
 * and its animations. Animatable setters go through `change`, which, when the open transaction
 * animates and the layer backs no view, reads the on-screen value before writing the model and
 * adds a basic animation from it. `add` stores copies in insertion order. `presentation` copies
 * the model and lets each live animation overwrite its key path in turn, so a later one starts
 * from the value earlier ones left.
 */
#include "Platform/Layers/Layer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Platform/Layers/InterfaceClock.h"
#include "Platform/Layers/Transaction.h"

namespace corvalen {

// Puts the anchor point of the bounds at `position`: position (100, 50), anchor (0.5, 0.5) and
// size 40 × 20 give origin (80, 40).
CGRect LayerProperties::frame() const {
    const CGSize size = bounds.size;
    return {position.x - anchorPoint.x * size.width, position.y - anchorPoint.y * size.height, size.width,
            size.height};
}

namespace {

double rowLength(double a, double b, double c) { return std::sqrt(a * a + b * b + c * c); }

// Scales rows of the transform so that their length becomes `scale`.
void scaleRows(CATransform3D& t, std::initializer_list<int> rows, double scale) {
    for (int row : rows) {
        const auto& entries = CATransform3D::rows[row];
        const double length = rowLength(t.*entries[0], t.*entries[1], t.*entries[2]);
        // A row of length zero has no direction to keep, so only its diagonal entry (column equal
        // to the row index) takes the scale.
        if (length == 0) {
            t.*entries[row] = scale;
            continue;
        }
        // Keeps the row's direction: row (2, 0, 0) with scale 3 is multiplied by 1.5 and becomes
        // (3, 0, 0).
        for (int column = 0; column < 3; ++column) t.*entries[column] *= scale / length;
    }
}

// Writes `field` only when the value holds exactly type T; a mismatch leaves the field unchanged
// and returns false.
template <class T>
bool assign(T& field, const AnimationValue& value) {
    if (auto* typed = std::get_if<T>(&value)) {
        field = *typed;
        return true;
    }
    return false;
}

}  // namespace

std::optional<AnimationValue> LayerProperties::value(const std::string& keyPath) const {
    if (keyPath == "bounds") return bounds;
    if (keyPath == "bounds.size") return bounds.size;
    if (keyPath == "position") return position;
    if (keyPath == "position.x") return position.x;
    if (keyPath == "position.y") return position.y;
    if (keyPath == "anchorPoint") return anchorPoint;
    if (keyPath == "zPosition") return zPosition;
    if (keyPath == "transform") return transform;
    // Both read the length of row 0, so "transform.scale" reports the x scale even when the rows
    // differ.
    if (keyPath == "transform.scale" || keyPath == "transform.scale.x")
        return rowLength(transform.m11, transform.m12, transform.m13);
    if (keyPath == "transform.scale.y") return rowLength(transform.m21, transform.m22, transform.m23);
    if (keyPath == "transform.translation.x") return transform.m41;
    if (keyPath == "transform.translation.y") return transform.m42;
    if (keyPath == "sublayerTransform") return sublayerTransform;
    if (keyPath == "opacity") return opacity;
    if (keyPath == "backgroundColor") return backgroundColor.value_or(CGColor::clear());
    if (keyPath == "borderWidth") return borderWidth;
    if (keyPath == "borderColor") return borderColor;
    if (keyPath == "cornerRadius") return cornerRadius;
    if (keyPath == "shadowColor") return shadowColor.value_or(CGColor::clear());
    if (keyPath == "shadowOpacity") return shadowOpacity;
    if (keyPath == "shadowRadius") return shadowRadius;
    if (keyPath == "shadowOffset") return shadowOffset;
    return std::nullopt;
}

// Returns false, changing nothing, for unknown key paths and for values of another kind; partial
// paths such as "position.x" keep the rest of the field.
bool LayerProperties::setValue(const std::string& keyPath, const AnimationValue& value) {
    if (keyPath == "bounds") return assign(bounds, value);
    if (keyPath == "bounds.size") return assign(bounds.size, value);
    if (keyPath == "position") return assign(position, value);
    if (keyPath == "position.x") return assign(position.x, value);
    if (keyPath == "position.y") return assign(position.y, value);
    if (keyPath == "anchorPoint") return assign(anchorPoint, value);
    if (keyPath == "zPosition") return assign(zPosition, value);
    if (keyPath == "transform") return assign(transform, value);
    if (keyPath == "sublayerTransform") return assign(sublayerTransform, value);
    if (keyPath == "opacity") return assign(opacity, value);
    if (keyPath == "borderWidth") return assign(borderWidth, value);
    if (keyPath == "borderColor") return assign(borderColor, value);
    if (keyPath == "cornerRadius") return assign(cornerRadius, value);
    if (keyPath == "shadowOpacity") return assign(shadowOpacity, value);
    if (keyPath == "shadowRadius") return assign(shadowRadius, value);
    if (keyPath == "shadowOffset") return assign(shadowOffset, value);
    // These fields are optional colours, which `assign` could never match against the variant, so
    // the colour goes through a plain `CGColor` first.
    if (keyPath == "backgroundColor" || keyPath == "shadowColor") {
        CGColor color;
        if (!assign(color, value)) return false;
        (keyPath == "backgroundColor" ? backgroundColor : shadowColor) = color;
        return true;
    }
    const double* number = std::get_if<double>(&value);
    if (!number) return false;
    // Sets all three rows to the same length, while reading the path gives row 0 only.
    if (keyPath == "transform.scale")
        scaleRows(transform, {0, 1, 2}, *number);
    else if (keyPath == "transform.scale.x")
        scaleRows(transform, {0}, *number);
    else if (keyPath == "transform.scale.y")
        scaleRows(transform, {1}, *number);
    else if (keyPath == "transform.translation.x")
        transform.m41 = *number;
    else if (keyPath == "transform.translation.y")
        transform.m42 = *number;
    else
        return false;
    return true;
}

// Sublayers may outlive this layer through other owners, so their raw back pointer is cleared
// rather than left pointing at a destroyed layer.
CALayer::~CALayer() {
    for (auto& layer : sublayers_) layer->superlayer_ = nullptr;
}

template <class T>
void CALayer::change(T LayerProperties::*field, T value, const char* keyPath) {
    // Layers backing a view, and changes outside an animating transaction, simply take the new
    // value.
    const bool animates = !backsView_ && CATransaction::animatesChanges();
    std::optional<AnimationValue> before;
    // Reading the presentation before the model changes makes the new animation start from what is
    // on screen, so replacing a running animation on this key path causes no jump.
    if (animates) before = presentation().value(keyPath);
    model_.*field = std::move(value);
    if (before) animateChange(keyPath, *before);
}

// With no `toValue` the animation ends at the model value just written; keyed by the key path, it
// is replaced by the next change to that property.
void CALayer::animateChange(const char* keyPath, const AnimationValue& before) {
    auto animation = CABasicAnimation::make(keyPath);
    animation->fromValue = before;
    animation->duration = CATransaction::animationDuration();
    animation->timingFunction = CATransaction::animationTimingFunction();
    add(animation, keyPath);
}

void CALayer::setBounds(CGRect bounds) { change(&LayerProperties::bounds, bounds, "bounds"); }
void CALayer::setPosition(CGPoint position) { change(&LayerProperties::position, position, "position"); }
void CALayer::setAnchorPoint(CGPoint anchorPoint) {
    change(&LayerProperties::anchorPoint, anchorPoint, "anchorPoint");
}
void CALayer::setZPosition(double zPosition) { change(&LayerProperties::zPosition, zPosition, "zPosition"); }
// Keeps the bounds' origin and derives the position through the anchor: frame (10, 20, 100, 50)
// with anchor (0.5, 0.5) gives position (60, 45), animated separately from the size.
void CALayer::setFrame(CGRect frame) {
    const CGPoint anchor = model_.anchorPoint;
    setBounds({model_.bounds.origin, frame.size});
    setPosition(
        {frame.origin.x + anchor.x * frame.size.width, frame.origin.y + anchor.y * frame.size.height});
}
void CALayer::setTransform(const CATransform3D& transform) {
    change(&LayerProperties::transform, transform, "transform");
}
void CALayer::setSublayerTransform(const CATransform3D& transform) {
    change(&LayerProperties::sublayerTransform, transform, "sublayerTransform");
}
void CALayer::setOpacity(double opacity) { change(&LayerProperties::opacity, opacity, "opacity"); }
void CALayer::setBackgroundColor(std::optional<CGColor> color) {
    change(&LayerProperties::backgroundColor, color, "backgroundColor");
}
void CALayer::setBorderWidth(double width) { change(&LayerProperties::borderWidth, width, "borderWidth"); }
void CALayer::setBorderColor(CGColor color) { change(&LayerProperties::borderColor, color, "borderColor"); }
void CALayer::setCornerRadius(double radius) {
    change(&LayerProperties::cornerRadius, radius, "cornerRadius");
}
void CALayer::setShadowColor(std::optional<CGColor> color) {
    change(&LayerProperties::shadowColor, color, "shadowColor");
}
void CALayer::setShadowOpacity(double opacity) {
    change(&LayerProperties::shadowOpacity, opacity, "shadowOpacity");
}
void CALayer::setShadowRadius(double radius) {
    change(&LayerProperties::shadowRadius, radius, "shadowRadius");
}
void CALayer::setShadowOffset(CGSize offset) {
    change(&LayerProperties::shadowOffset, offset, "shadowOffset");
}

// Detaching first keeps the layer in at most one list; moving a layer within this layer shortens
// the list before the index applies.
void CALayer::adopt(const std::shared_ptr<CALayer>& layer) {
    if (layer->superlayer_) layer->removeFromSuperlayer();
    layer->superlayer_ = this;
}

void CALayer::addSublayer(std::shared_ptr<CALayer> layer) {
    insertSublayer(std::move(layer), sublayers_.size());
}

void CALayer::insertSublayer(std::shared_ptr<CALayer> layer, std::size_t index) {
    // A null layer or this layer itself is ignored; an index past the end appends, so 10 with 3
    // sublayers inserts at 3.
    if (!layer || layer.get() == this) return;
    adopt(layer);
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
}

void CALayer::removeFromSuperlayer() {
    if (!superlayer_) return;
    // Holds this layer while it is erased, since the superlayer's list may own the last reference;
    // `shared_from_this` needs the layer owned by a `shared_ptr`.
    auto keepAlive = shared_from_this();
    auto& siblings = superlayer_->sublayers_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keepAlive), siblings.end());
    superlayer_ = nullptr;
}

void CALayer::add(const std::shared_ptr<CAAnimation>& animation, const std::string& key) {
    if (!animation) return;
    // The layer keeps its own copy, so later edits to the caller's animation do not affect it.
    auto copy = animation->copy();
    if (copy->beginTime == 0) copy->beginTime = interface::now();
    // Removing before storing keeps the new one; an empty key replaces nothing, so unkeyed
    // animations accumulate.
    if (!key.empty()) removeAnimation(key);
    animations_.emplace_back(key, copy);
    CATransaction::noteAnimation(copy->endTime());
}

// Called from const queries, it edits the mutable list; animations not removed on completion stay,
// and ends are compared within one nanosecond.
void CALayer::pruneFinished(double time) const {
    std::erase_if(animations_, [time](const auto& entry) {
        return entry.second->isRemovedOnCompletion && interface::hasEnded(entry.second->endTime(), time);
    });
}

std::shared_ptr<const CAAnimation> CALayer::animation(const std::string& key) const {
    pruneFinished(interface::now());
    for (const auto& [name, animation] : animations_)
        if (name == key) return animation;
    return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const {
    pruneFinished(interface::now());
    std::vector<std::string> keys;
    for (const auto& entry : animations_)
        if (!entry.first.empty()) keys.push_back(entry.first);
    return keys;
}

void CALayer::removeAnimation(const std::string& key) {
    // An empty key removes every unkeyed animation.
    std::erase_if(animations_, [&key](const auto& entry) { return entry.first == key; });
}

void CALayer::removeAllAnimations() { animations_.clear(); }

LayerProperties CALayer::presentation() const { return presentation(interface::now()); }

// Skips ended animations instead of pruning, so querying any time leaves the stored list
// unchanged.
LayerProperties CALayer::presentation(double time) const {
    LayerProperties shown = model_;
    for (const auto& [key, animation] : animations_) {
        if (animation->isRemovedOnCompletion && interface::hasEnded(animation->endTime(), time)) continue;
        if (auto* property = dynamic_cast<const CAPropertyAnimation*>(animation.get())) {
            auto underlying = shown.value(property->keyPath);
            // A key path the properties do not know is skipped, and a value of the wrong kind is
            // dropped by `setValue`.
            if (!underlying) continue;
            if (auto value = property->value(time, *underlying)) shown.setValue(property->keyPath, *value);
        } else if (auto* group = dynamic_cast<const CAAnimationGroup*>(animation.get())) {
            // A set asks the group once per key path, even when several members animate it.
            std::set<std::string> keyPaths;
            for (const auto& member : group->animations) keyPaths.insert(member->keyPath);
            for (const auto& keyPath : keyPaths) {
                auto underlying = shown.value(keyPath);
                if (!underlying) continue;
                if (auto value = group->value(keyPath, time, *underlying)) shown.setValue(keyPath, *value);
            }
        }
    }
    return shown;
}

}  // namespace corvalen
