#pragma once

// Core Animation layers: a tree of rectangles with geometry, colours, borders,
// corners, shadows and contents, each of which may be animated. A layer keeps the
// model values that were set; `presentation` gives what is on screen at a moment,
// with the running animations applied.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Transform3D.h"
#include "Platform/Layers/Animation.h"

namespace corvalen {

enum class CALayerCornerCurve { circular, continuous };

// How contents fill the bounds.
enum class CALayerContentsGravity { center, resize, resizeAspect, resizeAspectFill };

// The one path shape the application gives layers: a rounded rectangle.
struct CGPath {
    CGRect rect;
    double cornerWidth = 0;
    double cornerHeight = 0;

    static CGPath roundedRect(CGRect rect, double cornerWidth, double cornerHeight) {
        return {rect, cornerWidth, cornerHeight};
    }
    friend bool operator==(const CGPath&, const CGPath&) = default;
};

using LayerContents = std::variant<std::monostate, CGImageRef, std::shared_ptr<NSImage>>;

// Every property of a layer that is drawn, with the platform's defaults.
struct LayerProperties {
    CGRect bounds;
    CGPoint position;
    CGPoint anchorPoint{0.5, 0.5};
    double zPosition = 0;
    CATransform3D transform;
    CATransform3D sublayerTransform;
    double opacity = 1;
    bool isHidden = false;
    bool masksToBounds = false;
    std::optional<CGColor> backgroundColor = std::nullopt;
    double borderWidth = 0;
    CGColor borderColor{0, 0, 0, 1};
    double cornerRadius = 0;
    CALayerCornerCurve cornerCurve = CALayerCornerCurve::circular;
    std::optional<CGColor> shadowColor = CGColor{0, 0, 0, 1};
    double shadowOpacity = 0;
    double shadowRadius = 3;
    CGSize shadowOffset{0, -3};
    std::optional<CGPath> shadowPath = std::nullopt;
    LayerContents contents;
    CALayerContentsGravity contentsGravity = CALayerContentsGravity::resize;
    double contentsScale = 1;

    // The rectangle the layer covers in its superlayer, ignoring the transform.
    CGRect frame() const;

    // The animatable values by key path; see `CALayer::value`.
    std::optional<AnimationValue> value(const std::string& keyPath) const;
    bool setValue(const std::string& keyPath, const AnimationValue& value);
};

class CALayer : public std::enable_shared_from_this<CALayer> {
public:
    static std::shared_ptr<CALayer> make() { return std::make_shared<CALayer>(); }
    CALayer() = default;
    CALayer(const CALayer&) = delete;
    CALayer& operator=(const CALayer&) = delete;
    virtual ~CALayer();

    // Geometry, in the superlayer's coordinates (y grows upward).
    CGRect bounds() const { return model_.bounds; }
    void setBounds(CGRect bounds);
    CGPoint position() const { return model_.position; }
    void setPosition(CGPoint position);
    CGPoint anchorPoint() const { return model_.anchorPoint; }
    void setAnchorPoint(CGPoint anchorPoint);
    double zPosition() const { return model_.zPosition; }
    void setZPosition(double zPosition);
    CGRect frame() const { return model_.frame(); }
    // Sets the bounds' size and the position (through the anchor point).
    void setFrame(CGRect frame);
    CATransform3D transform() const { return model_.transform; }
    void setTransform(const CATransform3D& transform);
    CATransform3D sublayerTransform() const { return model_.sublayerTransform; }
    void setSublayerTransform(const CATransform3D& transform);

    // Looks.
    double opacity() const { return model_.opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return model_.isHidden; }
    void setHidden(bool hidden) { model_.isHidden = hidden; }
    bool masksToBounds() const { return model_.masksToBounds; }
    void setMasksToBounds(bool masks) { model_.masksToBounds = masks; }
    std::optional<CGColor> backgroundColor() const { return model_.backgroundColor; }
    void setBackgroundColor(std::optional<CGColor> color);
    double borderWidth() const { return model_.borderWidth; }
    void setBorderWidth(double width);
    CGColor borderColor() const { return model_.borderColor; }
    void setBorderColor(CGColor color);
    double cornerRadius() const { return model_.cornerRadius; }
    void setCornerRadius(double radius);
    CALayerCornerCurve cornerCurve() const { return model_.cornerCurve; }
    void setCornerCurve(CALayerCornerCurve curve) { model_.cornerCurve = curve; }
    std::optional<CGColor> shadowColor() const { return model_.shadowColor; }
    void setShadowColor(std::optional<CGColor> color);
    double shadowOpacity() const { return model_.shadowOpacity; }
    void setShadowOpacity(double opacity);
    double shadowRadius() const { return model_.shadowRadius; }
    void setShadowRadius(double radius);
    CGSize shadowOffset() const { return model_.shadowOffset; }
    void setShadowOffset(CGSize offset);
    std::optional<CGPath> shadowPath() const { return model_.shadowPath; }
    void setShadowPath(std::optional<CGPath> path) { model_.shadowPath = std::move(path); }
    const LayerContents& contents() const { return model_.contents; }
    void setContents(LayerContents contents) { model_.contents = std::move(contents); }
    CALayerContentsGravity contentsGravity() const { return model_.contentsGravity; }
    void setContentsGravity(CALayerContentsGravity gravity) { model_.contentsGravity = gravity; }
    double contentsScale() const { return model_.contentsScale; }
    void setContentsScale(double scale) { model_.contentsScale = scale; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The model value of an animatable key path: "bounds", "bounds.size", "position",
    // "position.x", "position.y", "anchorPoint", "zPosition", "transform",
    // "transform.scale", "transform.scale.x", "transform.scale.y",
    // "transform.translation.x", "transform.translation.y", "sublayerTransform",
    // "opacity", "backgroundColor", "borderWidth", "borderColor", "cornerRadius",
    // "shadowColor", "shadowOpacity", "shadowRadius", "shadowOffset"; none for others.
    std::optional<AnimationValue> value(const std::string& keyPath) const { return model_.value(keyPath); }
    const LayerProperties& model() const { return model_; }

    // The tree. A layer belongs to at most one superlayer.
    CALayer* superlayer() const { return superlayer_; }
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<CALayer> layer);
    void insertSublayer(std::shared_ptr<CALayer> layer, std::size_t index);
    void removeFromSuperlayer();

    // Animations, by key; adding under a key in use replaces that animation. The layer
    // keeps a copy, whose begin time 0 becomes the current media time; one that is
    // removed on completion is gone once it has ended.
    void add(const std::shared_ptr<CAAnimation>& animation, const std::string& key);
    std::shared_ptr<const CAAnimation> animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();

    // What is on screen at media time `time` (now when not given).
    LayerProperties presentation() const;
    LayerProperties presentation(double time) const;

    // Whether this layer backs a view; such layers never animate implicitly.
    bool backsView() const { return backsView_; }
    void setBacksView(bool backs) { backsView_ = backs; }

private:
    template <class T>
    void change(T LayerProperties::*field, T value, const char* keyPath);
    void animateChange(const char* keyPath, const AnimationValue& before);
    void pruneFinished(double time) const;
    void adopt(const std::shared_ptr<CALayer>& layer);

    LayerProperties model_;
    std::string name_;
    CALayer* superlayer_ = nullptr;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    mutable std::vector<std::pair<std::string, std::shared_ptr<CAAnimation>>> animations_;
    bool backsView_ = false;
};

}  // namespace corvalen
