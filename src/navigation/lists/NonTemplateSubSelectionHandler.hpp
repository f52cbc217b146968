#pragma once
// The saved-work list of a drawing mode (glow, mandala, wiggle lines and their blank pages, the blank
// colouring pages, stickers) or of a colour-then-play template list: each page's saved picture as its
// thumbnail, the row's position kept per mode in preferences, the intro on a mode's first visit in a
// run, and on a tap the page handed over and the mode's scene opened 0.22 s later.
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/GameScenes.hpp"
#include "foundation/HandOver.hpp"
#include "navigation/lists/SavedPictureLoads.hpp"

namespace engine {
class Button;
class Image;
class Object;
class ScrollRect;
}  // namespace engine

// The colour-and-drive and monster truck games load their own list thumbnails.
class IVehicleThumbnailManager {
  public:
    virtual ~IVehicleThumbnailManager() = default;
    virtual bool IsMonsterTruck() const = 0;
    virtual void LoadThumbnails() = 0;
};

class NonTemplateSubSelectionHandler : public engine::Component,
                                       public NonTemplateSubSelectionHandlerStatics {
  public:
    static constexpr float kLaunchDelay = 0.22f;

    CurrentCategory categoryName = CurrentCategory::Glow;
    GameScenes targetScene = GameScenes::GlowMandalaColoring;
    bool usingTemplate = false;
    bool isColorAndDriveGame = false;
    bool isMonsterTruckColorAndDrive = false;
    engine::Ref<engine::ScrollRect> _scrollRect;
    std::vector<engine::Ref<engine::Button>> ButtonGameObjs;
    std::vector<engine::Ref<engine::Image>> Thumbnail_Images;

    void SetButtonAction(int pageIndex);
    void PunchScale(engine::Object* target);
    // "Scroll_" + the mode's name.
    std::string scrollKey() const;
    bool launchPending() const { return launching_; }

    void start() override;
    void onDisable() override;

  private:
    engine::Routine launch(int pageIndex);
    engine::Routine intro();
    void loadThumbnails();
    SavedPictureLoads loads_;
    bool launching_ = false;
    bool started_ = false;
};
