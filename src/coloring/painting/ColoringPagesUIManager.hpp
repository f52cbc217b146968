#pragma once
// The painting page's tool bar (the character colouring scene): six tools (colour brush, spray, pencil,
// glitter, pattern, eraser), two brush sizes and the bucket size, undo of the last presses, clearing
// of every part and a camera button. Each body part is a paint layer of its own: the tool bar sets the
// brush on the painting library's controller and on every layer's painter directly; its spray sends
// held presses to the pressed layer each frame, with pressure, size and alpha following the finger.
//
// Layers are bound once, 0.5 s after the first frame; the character is in place by then.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Sprite.hpp"
#include "foundation/CommonSound.hpp"

namespace engine {
class Button;
class Image;
class Painter;
class PaintLayer;
class ScrollSnap;
class Transform;
}  // namespace engine

namespace PaintingGame {

using engine::Painter;

class ColoringPagesUIManager : public engine::Component {
  public:
    enum class AllBrushTool { Brush = 0, Spray = 1, Pencil = 2, Glitter = 3, Pattern = 4, Eraser = 5 };
    static constexpr float kBucketSize = 100.f;
    static constexpr float ButtonCooldownDuration = 0.3f;
    static constexpr float ActionCooldownDuration = 0.3f;
    static constexpr float kBindDelay = 0.5f;
    static constexpr size_t kUndoCap = 9;
    static constexpr const char* ss_count_key = "SS_COUNT";
    static constexpr const char* kAlbum = "Image";

    // ---- Scene data
    engine::Ref<engine::Transform> paintParent;
    engine::Ref<engine::Button> colorBtn, patternBtn, glitterBtn, realisticPatternBtn, sprayPatternBtn,
        _EraserButton, fillBtn, backBtn, undoBtn, deleteBtn, smallBrushSizeBtn, mediumBrushSizeBtn;
    float smallBrushSize = 0.3f, mediumBrushSize = 0.6f;
    engine::Ref<engine::ScrollSnap> colorScrollSnap, patternScrollSnap, glitterScrollSnap,
        realisticPatternScrollSnap, _SprayScrollSnap;
    engine::AssetRef<engine::Sprite> bucketActive, bucketInactive, brushSizeActiveSprite,
        brushSizeInactiveSprite, sprayTexture, PencilImage;
    engine::Color activeColor{1, 1, 1, 1};
    engine::Color inactiveColor{0, 0, 0, 0.5f};
    engine::Ref<engine::Object> EraserColorHidePanel;
    engine::AssetRef<engine::Sprite> _sprayImage, _pencilImage, _brushImage, _defaultImage;
    int ss_count = 0;
    engine::Ref<engine::Object> PhotoFrame;
    engine::Ref<engine::Image> ScreenshotImg;
    engine::Ref<engine::Object> bgImg;
    std::vector<engine::Ref<engine::Object>> UI;

    // ---- State
    std::vector<engine::Ref<Painter>> _undoStack;
    int _centeredPanelIndex = 0;
    float _currentBrushSize = 0;
    float _previousBrushSize = 0;
    CommonSound _SelectedSound = static_cast<CommonSound>(0);
    AllBrushTool _SelectedBrushTool = AllBrushTool::Brush;
    engine::Color BrushColor{0, 0, 0, 0};
    engine::Color SprayColor{0, 0, 0, 0};
    float _lastButtonPressTime = -1, _lastActionPressTime = -1;
    // Spray model.
    float sprayInterval = 0.01f, pressureBuildUpSpeed = 2.f, initialPressure = 0.8f;
    float minPressureSizeMult = 0.5f, maxPressureSizeMult = 1.5f, velocitySensitivity = 0.5f;
    float minOpacity = 0.2f, maxOpacity = 0.8f;
    bool _sprayPainting = false;
    float _sprayPressure = 0, _sprayTimer = 0, _sprayVelocity = 0;
    engine::Vec2 _sprayLastPos{0, 0};
    engine::Ref<Painter> _sprayPainter;

    // ---- Operations
    engine::Routine Opening();
    void InitColor(bool playOnce);
    void InitSpray();
    void InitRealisticPattern();
    void InitGlitter();
    void InitPattern();
    void InitEraser();
    void OnBucketButtonClicked();
    void OnBrushSizeButtonClicked(float size);
    void OnUndoBtnClicked();
    void OnDeleteBtnClicked();
    void ChangeColor(int centred, int selected);
    void SetBrushColor(int centred, int selected);
    void ChangeSpray(int centred, int selected);
    void ChangeRealisticPattern(int centred, int selected);
    void ChangeGlitter(int centred, int selected);
    void ChangePattern(int centred, int selected);
    void SetEraserColor();
    void SetDefaultTexture();
    void RetSetDefaultBrushTexture();
    void SetToolActiveColor(engine::Button* button);
    void SetAllToolsInactiveColor();
    void SetBrushSizeSprites();
    bool TryConsumeButtonPress(AllBrushTool tool);
    bool TryConsumeActionPress();
    void EnableColorPanel();
    void EnablePatternPanel();
    void EnableGlitterPanel();
    void EnableRealisticPatternPanel();
    void EnableSprayPanel();
    bool IsSprayMode() const { return _isSprayMode; }
    void SetSprayMode(bool on);
    void StartSpray(Painter* layer);
    void StopSpray();
    void EnableSSPanel(bool state, std::shared_ptr<engine::Sprite> picture);
    void PlayButtonClickSound();
    void TakeScreenShot_func(bool cameraNotClicked);
    engine::Routine Capture();
    // The painters of every layer, asked of the painting library each time.
    std::vector<Painter*> Painters() const;

    // A press and a release on a layer (the part's PaintableObject events).
    void OnLayerPress(Painter* painter);
    void OnLayerRelease(Painter* painter);
    // One spray step of dt seconds with the finger at screen (tests drive it directly).
    void SpraySample(float dt, engine::Vec2 screen);

    // Where one-shot sounds go; empty: the services facade (tests record here).
    static std::function<void(CommonSound)>& soundHook();
    // "yyyyMMddTHHmmss.png" of the wall clock (fixed in headless runs and tests).
    static std::string captureNameNow();
    bool bound() const { return bound_; }
    bool capturing() const { return capturing_; }

    void start() override;
    void update() override;

  private:
    void bindPanel(engine::ScrollSnap* snap, void (ColoringPagesUIManager::*op)(int, int));
    void showPanel(engine::ScrollSnap* own);
    void selectTool(engine::Button* own, AllBrushTool tool, CommonSound sound, bool spray);
    void applyToLayers(const std::function<void(engine::PaintLayer&)>& f) const;
    bool _isSprayMode = false;
    bool bound_ = false;
    bool capturing_ = false;
    bool sprayLifted_ = false;
};

}  // namespace PaintingGame
