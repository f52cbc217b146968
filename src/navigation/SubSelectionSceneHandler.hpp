#pragma once
// The sub-selection screen: the item list of the category chosen on the selection screen, either a
// packaged panel picked by the category key, or (template mode) an item-list object from the asset
// catalogue. Every launch goes through HandleSubCategoryButtonClicked, which applies the launch
// rules: the activity to load, the level field to fill and the scene to open.
#include <map>
#include <optional>
#include <string>

#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/SingletonComponent.hpp"

namespace engine {
class Transform;
}

namespace OrvoBase::MainApp {

class SubSelectionSceneHandler : public SingletonComponent<SubSelectionSceneHandler>,
                                 public SubSelectionSceneHandlerStatics {
  public:
    // Category key -> packaged panel path.
    std::map<std::string, std::string> categoryPrefabs;
    engine::Ref<engine::Transform> parentTransform;
    engine::Ref<engine::Object> currentSubSectionObject;
    engine::Ref<engine::Object> _backBtnImage;
    bool showBannerAd = true;
    // The running launch counter, from 0 at each visit.
    int _gameIndex = 0;

    // The panel table.
    static const std::map<std::string, std::string>& PanelTable();

    void onEnable() override;
    void onDestroy() override;
    void start() override;
    bool needsSceneData() const override { return true; }

    void LoadCategory(const std::string& category);
    // True when the item was launched (a scene switch started).
    bool HandleSubCategoryButtonClicked(const std::string& itemName);
    void OnBackButtonClicked();

    // Field k (from 1) of a name split at "_", as a decimal int; none when missing or not a number.
    static std::optional<int> NumberField(const std::string& name, int k);
    bool TemplateLoadFinished() const { return templateLoadFinished_; }

  private:
    engine::Routine TemplateLoad();
    engine::Routine BackFlow();
    void WireTemplateButtons(engine::Object& root);
    bool templateLoadFinished_ = false;
};

}  // namespace OrvoBase::MainApp
