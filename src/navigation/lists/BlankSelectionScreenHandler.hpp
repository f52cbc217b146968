#pragma once
// The blank-page list and the explore-world list, which remember the row's position for exactly one
// return from an opened item, and the loader that fills a row of images from a folder of saved pictures.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/HandOver.hpp"
#include "navigation/lists/SavedPictureLoads.hpp"

namespace engine {
class Button;
class Image;
class Object;
class ScrollRect;
}  // namespace engine

class BlankSelectionScreenHandler : public engine::Component, public BlankSelectionScreenHandlerStatics {
  public:
    static constexpr float kLaunchDelay = 0.22f;
    engine::Ref<engine::ScrollRect> _scrollRect;
    std::vector<engine::Ref<engine::Button>> ButtonGameObjs;
    std::vector<engine::Ref<engine::Image>> Thumbnail_Images;

    void SetButtonAction(int pageNumber);
    void OnBackBlankColoring();
    void BackFromBlankColoring();
    void PunchScale(engine::Object* target);

    void start() override;
    void onDisable() override;

  private:
    engine::Routine launch(int pageNumber);
    SavedPictureLoads loads_;
    bool launching_ = false;
};

class ExploreSubselectionHandler : public engine::Component, public ExploreSubselectionHandlerStatics {
  public:
    engine::Ref<engine::ScrollRect> _scrollRect;
    std::vector<engine::Ref<engine::Button>> ButtonGameObjs;

    void OpenSceneCreator(const std::string& world);
    void PunchScale(engine::Object* target);

    void start() override;

  private:
    bool launching_ = false;
};

class ThumbnailImageLoader : public engine::Component {
  public:
    std::string baseFolder = "SaveFiles";
    std::string gameName;
    std::vector<engine::Ref<engine::Image>> items;

    void start() override;
    void onDisable() override { loads_.cancel(); }

  private:
    SavedPictureLoads loads_;
};
