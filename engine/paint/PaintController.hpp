#pragma once
// The painting library's one controller: the list of registered layers (in registration order), the
// shared-settings switch with its shared brush, tool and mode, the controller-level paint mode and the
// library-wide input switch. Created on first use.
#include <memory>
#include <vector>

#include "engine/paint/Brush.hpp"

namespace engine {

class PaintLayer;

class PaintController {
  public:
    static PaintController& instance();

    // A layer registered while shared settings are on takes the shared values at once. Layers
    // unregister themselves when destroyed.
    void registerLayer(PaintLayer* layer);
    void unregisterLayer(PaintLayer* layer);
    const std::vector<PaintLayer*>& layers() const { return layers_; }

    // Switching on copies the shared brush, tool and mode into every layer; while on, each change of a
    // shared value is copied into every layer (a change made on one layer stays until the next copy).
    bool sharedSettings() const { return shared_; }
    void setSharedSettings(bool on);

    const Brush& sharedBrush() const { return brush_; }
    void setSharedBrush(const Brush& b);
    void setSharedColor(Color c);
    void setSharedSize(float size);
    void setSharedTexture(std::shared_ptr<const Picture> texture);
    void setSharedHardness(float hardness);
    void setSharedAngle(float degrees);
    PaintTool sharedTool() const { return tool_; }
    void setSharedTool(PaintTool t);
    PaintMode sharedMode() const { return mode_; }
    void setSharedMode(PaintMode m);

    // The controller-level paint mode read by screens; it is not copied into layers.
    PaintMode paintMode() const { return paintMode_; }
    void setPaintMode(PaintMode m) { paintMode_ = m; }

    // Library-wide input switch: touch-driven strokes run only while it is on.
    bool inputEnabled() const { return input_; }
    void setInputEnabled(bool on) { input_ = on; }

    // Back to the state of a new controller (layers stay registered).
    void resetSettings();

  private:
    enum Field : unsigned {
        kColor = 1,
        kSize = 2,
        kTexture = 4,
        kHardness = 8,
        kAngle = 16,
        kTool = 32,
        kMode = 64,
        kAll = 127
    };
    void copyInto(PaintLayer& layer, unsigned fields) const;
    void broadcast(unsigned fields);

    std::vector<PaintLayer*> layers_;
    bool shared_ = false;
    Brush brush_;
    PaintTool tool_ = PaintTool::Brush;
    PaintMode mode_ = PaintMode::Default;
    PaintMode paintMode_ = PaintMode::Default;
    bool input_ = true;
};

}  // namespace engine
