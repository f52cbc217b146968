#pragma once
// The page screens' tool bar core: tool buttons with their palettes (snapping scroll views), size
// buttons, the bucket, undo and redo across regions, the dustbin and the way back. It never paints: it
// sets the engine's current brush, spray and bucket modes, the painting library's shared stamp, plays
// the painting sounds and keeps the touched regions' painters for undo.
//
// The screens differ only in data (ToolBarSettings): sizes, tools, looks, sounds, the undo cap, the
// palette slide, the back flow and the banner. ColoringManagerNew and BlankPageColoringManager are thin
// classes over this core that pick their settings.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"
#include "foundation/CommonSound.hpp"

namespace engine {
class Button;
class Object;
class RectTransform;
class ScrollSnap;
class Sprite;
class Painter;
}  // namespace engine

namespace OrvoBase::Core::GameTemplates::Coloring {

class ColoringMultipleSprites;
using engine::Painter;

// Screens that leave through a back operation the back-key owner calls.
class IBackButtonHandler {
  public:
    virtual ~IBackButtonHandler() = default;
    virtual void OnBackButtonPressed() = 0;
};

struct ToolBarSettings {
    float sizes[3] = {0.08f, 0.3f, 0.5f};
    float otherSize = 0.2f;  // any other size index, negative ones included
    engine::Color chosenTint{14 / 255.f, 170 / 255.f, 227 / 255.f, 1.f};
    engine::Color otherTint{0, 0, 0, 0};
    size_t undoCap = 99;
    // true: the bucket is brush size 100 (one stamp fills the region); false: the engine's bucket mode.
    bool bucketIsSize100 = true;
    // Stamps per tool (brush, spray, pencil, solid) and the brush stamp again on a size press.
    bool stampPerTool = true;
    // Spray as the engine's timed spray with its own list; false: a pattern over the colour list.
    bool engineSpray = true;
    bool hasEraser = true;
    // true: the loop of the tool's sound (the bucket's sound once); false: the default loop always.
    bool soundPerTool = true;
    bool paletteSlide = false;
    bool logSizesAndParts = true;
    // The screen answers the back key itself, counts towards rate-us and shows or hides the banner.
    bool selfContained = false;
    // A size press also switches every engine's own bucket mode off.
    bool sizePressDisablesBucketMode = false;
    // The spray paints with the pattern switch on (the vehicle's parts).
    bool sprayUsesPattern = false;
    // The pencil colour comes with the pencil stamp as the pattern picture (the vehicle's parts).
    bool pencilPatternTexture = false;
    // The one-shot sound of a stroke at the bucket size.
    CommonSound bucketStrokeSound = CommonSound::BucketFill;
    bool itemPickSound = true;
    // InitColor plays the click also when asked to stay silent (the sticker screen's set-up).
    bool initColorAlwaysClicks = false;
};

class PageToolBar : public engine::Component, public IBackButtonHandler {
  public:
    enum class AllBrushTool { Brush = 0, Spray = 1, Pencil = 2, Glitter = 3, Pattern = 4, Eraser = 5 };

    static constexpr float kBucketSize = 100.f;
    static constexpr float kSlideSeconds = 0.5f;
    inline static const char* kRealisticFolder = "PaintingGames/RealisticImages";

    explicit PageToolBar(ToolBarSettings s) : settings_(s) {}
    const ToolBarSettings& settings() const { return settings_; }

    // ---- Scene data
    engine::Ref<ColoringMultipleSprites> _coloringManger;
    engine::Ref<engine::Object> _colorPalette, _glitterPalette, _patternPalette, _realisticPatternPalette,
        _SprayPalette;
    std::vector<engine::Ref<engine::Button>> _brushTool;
    engine::Ref<engine::Button> _bucketTool, _colorButton, _glitterButton, _patternButton, _undoButton,
        _redoButton, _screenshotButton, _EraserButton, _realisticPatternButton, _sprayButton;
    std::vector<engine::Ref<Painter>> _undoStack, _redoStack;
    engine::Ref<engine::ScrollSnap> _colorScrollSnap, _glitterScrollSnap, _patternScrollSnap,
        _realisticPatternScrollSnap, _SprayScrollSnap;
    int _currentBrushSize = 0;
    engine::AssetRef<engine::Sprite> _selectedLineSizeSprite, _nonSelectedLineSizeSprite, _selectedBucket,
        _nonSelectedBucket, _sprayImage, _pencilImage, _brushImage, _defaultImage;
    engine::Ref<engine::Object> EraserColorHidePanel;
    CommonSound _SelectedSound = static_cast<CommonSound>(0);
    AllBrushTool _SelectedBrushTool = AllBrushTool::Brush;
    bool showBannerAd = true;

    // ---- Operations
    void AddSizeBrushListener();
    void ChangeBrushSize(int brushIndex);
    void SetBrushSize(float size);
    void OnBucketButtonClick();
    void InitColor(bool playOnce);
    void InitSpray();
    void InitRealisticPattern();
    void InitGlitter();
    void InitPattern();
    void InitEraser();
    void ChangeColor(int centeredPanel, int selectedPanel);
    void ChangeColorRealisticPattern(int centeredPanel, int selectedPanel);
    void ChangeGlitter(int centeredPanel, int selectedPanel);
    void ChangePattern(int centeredPanel, int selectedPanel);
    void ChangeToSpray();
    void ChangeRealisticPattern();
    void SetDefaultTexture();
    void RetSetDefaultBrushTexture();
    engine::Routine AssignBrushWhenReady();
    void DisableButtonAndPalette(engine::Button* button, engine::Object* palette);
    void EnableButtonAndPalette(engine::Button* button, engine::Object* palette);
    virtual void OnUndoButtonClick();
    virtual void OnRedoButtonClick();
    virtual void DustbinButtonClick();
    void ReloadScene();
    void SaveThumbnail(const std::string& fileName);
    virtual void BackFromBlankColoring();
    void OnBackButtonPressed() override { BackFromBlankColoring(); }
    void PlayButtonClickSound();

    // Engine callbacks.
    void OnStrokeStart(Painter* painter);
    void OnStrokeEnd(Painter* painter);

    // Where the tool bar's one-shot sounds go; empty: the services facade (tests record here).
    static std::function<void(CommonSound)>& soundHook() {
        static std::function<void(CommonSound)> h;
        return h;
    }

    // The panel the palette slide moves (the colour palette's parent), or null.
    engine::RectTransform* slidePanel() const;
    // The number between the first and second "_" of a button name, or none.
    static std::optional<int> sizeNumberOf(const std::string& name);

    void start() override;
    void onEnable() override;
    void onDestroy() override;

    // The engines every brush field, spray mode and bucket flag is written to, in order (the page's one
    // engine here; the vehicle's parts).
    virtual std::vector<ColoringMultipleSprites*> brushEngines() const;

  protected:
    // The first frame's bindings (start() runs them; a screen with its own set-up runs them later).
    void bindToolBar();
    // Binds the engines' stroke callbacks.
    virtual void bindEngineCallbacks();
    // The painting sounds of a stroke start (the loop, or the bucket's sound once).
    void strokeSounds();
    // Appends painter to list, dropping the oldest beyond the cap.
    void pushUndo(std::vector<engine::Ref<Painter>>& list, Painter* painter) const;
    // Brush size of the first engine (0 without one).
    float currentSize() const;
    template <class F>
    void forEngines(F&& f) const {
        for (ColoringMultipleSprites* e : brushEngines())
            if (e) f(*e);
    }

  private:
    struct Tool {
        engine::Button* button;
        engine::Object* palette;
    };
    std::vector<Tool> tools() const;
    void selectTool(engine::Button* own, engine::Object* palette, bool touchPalettes);
    void bindPalette(engine::Object* palette, engine::Ref<engine::ScrollSnap>& snap, int kind);
    void setSharedStamp(const engine::AssetRef<engine::Sprite>& sprite);
    void setSpray(bool on);
    void loadRealisticPictures();
    void slide(float x, float delay);
    void onBackKey() { BackFromBlankColoring(); }

    ToolBarSettings settings_;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
