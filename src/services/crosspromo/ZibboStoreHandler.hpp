#pragma once
// The store page of the maker's other apps: its list and tile pictures are cached by version under
// "ZibboStore/<version>/", and the page is built into the canvas a screen hands over. While the
// page is open the back key closes it.
#include <memory>
#include <string>

#include "engine/assets/AssetTypes.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/SingletonComponent.hpp"
#include "services/crosspromo/PromoListProtocol.hpp"
#include "services/crosspromo/PromoRecords.hpp"

namespace Plovik::Modules::ZibboStore::NEW {

class ZibboStoreCanvas : public engine::Component {
  public:
    engine::Ref<engine::Button> showButton;
    engine::Ref<engine::Button> hideButton;
    engine::Ref<engine::Object> canvas;
    engine::Ref<engine::RectTransform> content;
};

class ZibboStoreHandler : public SingletonComponent<ZibboStoreHandler> {
  public:
    static constexpr const char* ZibboStoreDir = "ZibboStore";
    static constexpr const char* VersionPath = "versionInfo/ZibboStore_%20Cooking_Andriod.txt";
    static constexpr const char* JsonPath = "Json/ZibboStore_%20Cooking_Andriod.json";
    static constexpr const char* ZibboStoreVersionPref = "ZibboStoreVersion";

    engine::Ref<engine::Button> showStoreButtonGO;
    engine::Ref<engine::Button> hideStoreButtonGO;
    std::string _latestVersion;
    std::string _jsonLocalPath;
    bool _canLoadZibboStore = false;
    bool _canShowZibboStore = false;
    engine::Ref<ZibboStoreCanvas> _storeCanvas;
    bool _isStoreCanvasSet = false;
    engine::AssetRef<engine::TemplateData> _1x1Template, _2x2Template, _1x2Template, _2x1Template;
    bool useTestJson = false;
    engine::AssetRef<engine::TextAsset> testJson;
    engine::RoutineHandle _storeLoadingRoutine;

    ZibboStoreHandler();
    void start() override;

    void SetStoreCanvas(ZibboStoreCanvas* canvas);
    void RemoveStoreCanvas();
    void LoadStore();
    void DestroyStore();
    void ShowZibboStore();
    void HideZibboStore();
    void LoadZibboStore();

    bool CheckLocalFiles() { return protocol_.CheckLocalFiles(); }
    static std::string GetCurrentVersion();
    static std::string GetFileName(const std::string& link);
    static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& path, int width, int height);
    // Times the page was built (tests).
    int buildCount() const { return builds_; }

  private:
    void ClearContent();
    void OnBackPress();
    crosspromo::PromoListProtocol protocol_;
    uint64_t backHandle_ = 0;
    int builds_ = 0;
};

// Parses a store list and logs its first entry; nothing calls it.
class ZibboStoreSerializer : public engine::Component {
  public:
    engine::Ref<engine::Object> content;
    void Deserialize(const std::string& json);
};

}  // namespace Plovik::Modules::ZibboStore::NEW
