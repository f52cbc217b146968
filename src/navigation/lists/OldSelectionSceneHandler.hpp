#pragma once
// Two plain selection screens that build their buttons from JSON lists: categories from a text set in
// scene data, and the games of a category from a list text of the asset catalogue.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/HandOver.hpp"

namespace engine {
class Button;
class Image;
class Object;
class Sprite;
class Text;
class TextAsset;
class Transform;
}  // namespace engine

namespace OrvoBase::MainApp {

// The parsed lists; an entry of the wrong shape is left out (with a line naming the list and field).
std::vector<CategoryData> parseCategoryList(const std::string& text, const std::string& source);
std::vector<GameData> parseGameList(const std::string& text, const std::string& source);

class SelectionButtonHandler : public engine::Component {
  public:
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Image> _thumbnailImage;
    engine::Ref<engine::Text> _title;
    void SetThumbnail(std::shared_ptr<engine::Sprite> sprite);
    void SetTitle(const std::string& title);
    void SetAction(std::function<void()> action);
};

class SubSelectionButtonHandler : public SelectionButtonHandler {};

class OldSelectionSceneHandler : public engine::Component {
  public:
    engine::AssetRef<engine::TextAsset> _selectionSceneJson;
    engine::Ref<engine::Object> selectionButtonPrefab;
    engine::Ref<engine::Transform> selectionButtonsParentTransform;

    virtual void GenerateButton(const std::vector<CategoryData>& list);
    virtual void OnBackButtonClicked();
    void start() override;
};

class OldSubSelectionSceneHandler : public engine::Component {
  public:
    static constexpr const char* kListName = "DevGameList";
    engine::Ref<engine::Object> selectionButtonPrefab;
    engine::Ref<engine::Transform> selectionButtonsParentTransform;
    std::string _selectionScreenJsonName;
    std::vector<GameData> _subSelectionSceneData;

    static std::string CleanObjectName(const std::string& name);
    virtual engine::Routine GenerateButton(std::vector<GameData> list);
    virtual void OnBackButtonClicked();
    void start() override;

  private:
    engine::Routine load();
};

}  // namespace OrvoBase::MainApp
