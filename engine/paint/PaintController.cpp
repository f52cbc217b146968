/*
 * Keeps one shared brush, tool and mode and pushes them into the registered paint layers. A shared
 * setter stores its value, then calls broadcast with the bits of the fields it changed. While
 * sharing is off broadcast does nothing, so stored values wait until sharing is switched on.
 * Layers are plain pointers the controller does not own, so each must be unregistered before it is
 * destroyed.
 */
#include "engine/paint/PaintController.hpp"

#include <algorithm>

#include "engine/paint/PaintLayer.hpp"

namespace engine {

PaintController& PaintController::instance() {
    static PaintController c;
    return c;
}

// Null and repeated pointers are ignored, so a layer gets one copy per broadcast.
void PaintController::registerLayer(PaintLayer* layer) {
    if (!layer || std::find(layers_.begin(), layers_.end(), layer) != layers_.end()) return;
    layers_.push_back(layer);
    if (shared_) copyInto(*layer, kAll);
}

void PaintController::unregisterLayer(PaintLayer* layer) {
    layers_.erase(std::remove(layers_.begin(), layers_.end(), layer), layers_.end());
}

// Goes through the layer's own setters, so a shared hardness of 1.5 arrives as 1.
void PaintController::copyInto(PaintLayer& l, unsigned f) const {
    if (f & kColor) l.setBrushColor(brush_.color);
    if (f & kSize) l.setBrushSize(brush_.size);
    if (f & kTexture) l.setStampTexture(brush_.texture);
    if (f & kHardness) l.setHardness(brush_.hardness);
    if (f & kAngle) l.setAngle(brush_.angle);
    if (f & kTool) l.setTool(tool_);
    if (f & kMode) l.setMode(mode_);
}

void PaintController::broadcast(unsigned f) {
    if (!shared_) return;
    for (PaintLayer* l : layers_) copyInto(*l, f);
}

void PaintController::setSharedSettings(bool on) {
    bool wasOn = shared_;
    shared_ = on;
    // Switching on while already on copies nothing, so changes made on single layers survive.
    if (on && !wasOn) broadcast(kAll);
}

void PaintController::setSharedBrush(const Brush& b) {
    brush_ = b;
    brush_.size = clampBrushSize(b.size);
    broadcast(kColor | kSize | kTexture | kHardness | kAngle);
}

void PaintController::setSharedColor(Color c) {
    brush_.color = c;
    broadcast(kColor);
}

void PaintController::setSharedSize(float size) {
    brush_.size = clampBrushSize(size);
    broadcast(kSize);
}

void PaintController::setSharedTexture(std::shared_ptr<const Picture> texture) {
    brush_.texture = std::move(texture);
    broadcast(kTexture);
}

void PaintController::setSharedHardness(float hardness) {
    brush_.hardness = hardness;
    broadcast(kHardness);
}

void PaintController::setSharedAngle(float degrees) {
    brush_.angle = degrees;
    broadcast(kAngle);
}

void PaintController::setSharedTool(PaintTool t) {
    tool_ = t;
    broadcast(kTool);
}

void PaintController::setSharedMode(PaintMode m) {
    mode_ = m;
    broadcast(kMode);
}

void PaintController::resetSettings() {
    // Sharing goes off without a broadcast, so layers keep their current values.
    shared_ = false;
    brush_ = Brush{};
    tool_ = PaintTool::Brush;
    mode_ = PaintMode::Default;
    paintMode_ = PaintMode::Default;
    input_ = true;
}

}  // namespace engine
