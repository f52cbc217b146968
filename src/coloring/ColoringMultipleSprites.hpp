#pragma once
// The region colouring engine: a component on the object that shows a line-art page as a sprite. Its
// set-up splits the page into fillable regions, gives each region a child object "Part_<i>" with its
// own mask, sprite, painter and pointer entry, restores the colours saved last time and lays the page's
// dark line pixels on top as the child "Border". The tools paint one region at a time; the save flattens
// every region and the line pixels into the saved page picture (PNG, page size) under "SaveFiles".
//
// Set-up and save are time-sliced routines that do about kFrameBudgetMs of work per frame.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coloring/BrushData.hpp"
#include "coloring/ColoringPointer.hpp"
#include "coloring/FilterTexture.hpp"
#include "coloring/PagePreparation.hpp"
#include "coloring/PageSaveQueue.hpp"
#include "coloring/SplitTexture.hpp"
#include "engine/core/AssetRef.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/TimeSlice.hpp"
#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"
#include "engine/render/SpriteCanvasGroup.hpp"
#include "engine/render/Texture.hpp"

namespace engine {
class SpriteRenderer;
class Sprite;
}  // namespace engine

namespace engine {
class Painter;
}

namespace OrvoBase::Core::GameTemplates::Coloring {

using engine::Painter;
class RegionPointerRelay;

enum class SplitMode { Runtime = 0, Editor = 1 };

class ColoringMultipleSprites : public engine::Component {
  public:
    static constexpr double kFrameBudgetMs = 4.0;
    // Collider outline points made per frame of the set-up (the physics step shapes them that frame).
    static constexpr size_t kOutlinePointsPerFrame = 1500;
    // Work per frame of the set-up and the save, in milliseconds (0: one step per frame).
    static double frameBudgetMs;

    // ---- Fields set by scene data and the screens
    std::vector<engine::Ref<engine::Object>> screenshotExclusionObjects;
    SplitMode TextureSplitMode = SplitMode::Runtime;
    std::string UniqueId;
    bool InitializeOnStart = true;
    bool UseFixedPoints = false;
    std::vector<engine::Vec2> Points;  // seed points in world positions
    engine::AssetRef<engine::Texture> BorderTexture;
    engine::Ref<engine::Object> BorderObject;
    std::string categoryFolderName;
    std::string fileName;
    bool _isBucketColoring = false;
    bool UseSpeed = false;
    float FillSpeed = 1.f;
    float FillDuration = 0.f;
    BrushData CurrentBrushData;
    engine::CallbackList<Painter*> OnPointerDown;
    engine::CallbackList<Painter*> OnPointerUp;
    engine::CallbackList<> OnLoadingComplete;
    engine::Ref<engine::Object> BgPart;
    // Spray settings.
    bool _isSprayMode = false;
    float sprayInterval = 0.01f;
    float pressureBuildUpSpeed = 2.f;
    float initialPressure = 0.8f;
    float minPressureSizeMult = 0.5f;
    float maxPressureSizeMult = 1.5f;
    float velocitySensitivity = 0.5f;
    float minOpacity = 0.2f;
    float maxOpacity = 0.8f;

    // ---- Set-up
    // Starts the set-up routine and returns at once (ignored while a set-up runs).
    void Initialize();
    engine::Routine InitializeRoutine();
    bool Loading() const { return loading_; }
    bool Loaded() const { return loaded_; }
    // Switches every region painter's input on or off.
    void DisableEnableColoring(bool on);

    // World point to a pixel of the renderer's sprite picture (scaled offsets rounded half to even).
    static engine::Vec2i WorldToTexture(engine::Vec2 world, const engine::SpriteRenderer& renderer);
    static engine::Vec2 TextureToLocal(engine::Vec2i pixel, const engine::SpriteRenderer& renderer);

    // ---- Tools
    bool IsBucketColoring() const { return _isBucketColoring; }
    // Also switches the painting library's input controller off while bucket mode is on.
    void SetIsBucketColoring(bool on);
    bool IsSprayMode() const { return _isSprayMode; }
    void SetSprayMode(bool on);
    bool IsBucketFilling() const { return !bucketFillQueue_.empty(); }
    void InitBrush(const BrushData& brush, Painter* painter);
    void BucketFill(engine::Vec2 screen, engine::SpriteRenderer* renderer, Painter* painter);
    void StartSpray(const ColoringPointer& e, Painter* painter);
    void StopSpray();
    void UpdateSprayVelocity(engine::Vec2 screen);
    void ApplySpray(engine::Vec2 screen);
    float sprayPressure() const { return sprayPressure_; }
    float sprayVelocity() const { return sprayVelocity_; }
    bool sprayPainting() const { return sprayPainting_; }

    // Pointer handlers of the region objects (and the background part).
    void OnRegionPointerDown(RegionPointerRelay& region, const ColoringPointer& e);
    void OnRegionPointerUp(RegionPointerRelay& region, const ColoringPointer& e);

    // ---- Save and restore
    // Starts the save routine; ignored before the first frame, while the set-up runs, and without a
    // valid file name.
    void SaveTexture();
    // Runs the save and ends when the file is written (at once when the save is refused).
    engine::Routine SaveTextureAndWaitUntilCompleted();
    engine::Routine SaveTextureToFile();
    // The saved page picture of this page (none when refused).
    std::optional<std::string> SaveFilePath() const;
    // Reads the saved page picture: none when missing, undecodable or of another size than width x height.
    std::optional<engine::Picture> LoadTexture(int width, int height);
    // The page as it would be saved now.
    engine::Picture FlattenPage() const;
    // True while a save composes, encodes or writes (also after the component is disabled).
    bool saving() const { return saveJob_ && !saveJob_->done; }
    // How the last save ended (None before any); a screen can tell the child a page was not saved.
    SaveOutcome lastSaveOutcome() const { return lastSaveOutcome_; }
    bool lastSaveSucceeded() const { return lastSaveOutcome_ == SaveOutcome::Saved; }

    // ---- What the set-up built (region i at index i)
    int regionCount() const { return static_cast<int>(painters_.size()); }
    Painter* painter(int i) const;
    engine::Object* regionObject(int i) const;
    // Region i's mask (R8, 255 inside the region, the mask's size), made on demand from the label map;
    // none when there is no region i.
    std::optional<engine::Picture> maskTexture(int i) const;
    // Region i's pixels over its mask rect (transparent outside the region), made on demand.
    std::optional<engine::Picture> regionPicture(int i) const;
    // The one texture every region of a Runtime page paints into and is drawn from (the page with a
    // kCanvasMargin border); null before the set-up and in Editor mode.
    const std::shared_ptr<engine::Texture>& canvasTexture() const { return canvas_; }
    const SplitTexture* split() const { return split_.get(); }
    const std::vector<engine::Vec2i>& paddings() const { return paddings_; }
    const engine::Picture* pagePicture() const { return page_ ? page_.get() : nullptr; }
    engine::SpriteRenderer* pageRenderer() const;
    // The longest slice of set-up work in the last set-up, in milliseconds.
    double longestSetupSliceMs() const { return slice_.longestMs(); }

    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void clearRegions();
    void addRegionComponents(engine::Object& region, engine::Picture&& mask, int index,
                             engine::SpriteRenderer& page);
    void addSharedRegionComponents(engine::Object& region, const SplitRegion& info, const RegionBox& box,
                                   const RegionOutline* outline, int index, engine::SpriteRenderer& page);
    void buildLineLayer(engine::SpriteRenderer& page);
    void stampBucket(Painter& p, engine::Vec2 screen);

    bool loading_ = false;
    bool loaded_ = false;
    bool canInvokeBack_ = false;
    uint64_t setupId_ = 0;
    std::shared_ptr<const engine::Picture> page_;
    std::string pageName_;
    float pagePpu_ = 100.f;
    std::unique_ptr<FilterTexture> filterTexture_;
    bool derivedBorder_ = false;
    std::shared_ptr<engine::Texture> canvas_;
    std::shared_ptr<engine::SpriteCanvasGroup> canvasGroup_;
    std::shared_ptr<SplitTexture> split_;
    std::shared_ptr<PageSaveJob> saveJob_;
    SaveOutcome lastSaveOutcome_ = SaveOutcome::None;
    std::vector<engine::Ref<Painter>> painters_;
    std::vector<engine::Ref<engine::Object>> regions_;
    std::vector<engine::Vec2i> paddings_;
    std::vector<engine::Ref<engine::Object>> bucketFillQueue_;
    std::vector<engine::Ref<engine::Component>> editorComponents_;
    std::vector<std::string> editorResources_;
    bool ownsBorderObject_ = false;
    engine::TimeSlice slice_{&frameBudgetMs};

    // Spray state.
    bool sprayPainting_ = false;
    float sprayPressure_ = 0;
    float sprayTimer_ = 0;
    float sprayVelocity_ = 0;
    engine::Vec2 sprayLastPos_{0, 0};
    engine::Ref<Painter> sprayPainter_;
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
