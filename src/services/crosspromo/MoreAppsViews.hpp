#pragma once
// The screen components that show the maker's other apps: a floating panel and a scrolling strip
// of icons (both from the icon list), the layout of the more-apps scene, a close-forwarding
// button and the selection screen's fixed store-link buttons. Every link opens only after the
// parental gate.
#include <string>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/SingletonComponent.hpp"
#include "services/crosspromo/MoreApp.hpp"

namespace OrvoBase::MainApp::Modules::MoreApps::Scripts {

// Builds one icon per entry under content, in list order; the tap runs onTap(entry).
void BuildMoreAppIcons(engine::Component& owner, const engine::AssetRef<engine::TemplateData>& iconTemplate,
                       engine::RectTransform* content,
                       const std::vector<Plovik::Modules::MoreApps::MoreApp>& entries, bool logEvent);

class FloatingMoreAppsHandler : public engine::Component {
  public:
    engine::Ref<engine::Object> moreAppPanel;
    engine::AssetRef<engine::TemplateData> moreAppTemplate;
    engine::Ref<engine::RectTransform> contentTransform;

    void start() override;
};

class MoreAppsScrollHandler : public SingletonComponent<MoreAppsScrollHandler> {
  public:
    engine::Ref<engine::Object> safeAreaPanel;
    engine::Ref<engine::Object> moreAppPanel;
    engine::AssetRef<engine::TemplateData> moreAppTemplate;
    engine::Ref<engine::RectTransform> contentTransform;
    bool isMoreAppsReady = false;

    void start() override;
};

class MoreAppsScreenHandler : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> canvas;
    engine::Ref<engine::RectTransform> moreAppsPanel;
    engine::Ref<engine::RectTransform> playButton;

    void start() override;
    void GoToHomeScreen();
    // The play button's side and x for a canvas and a panel (the free strip right of the panel).
    static void PlayButtonLayout(float canvasWidth, float canvasHeight, float panelX, float panelWidth,
                                 float& side, float& x);
};

}  // namespace OrvoBase::MainApp::Modules::MoreApps::Scripts

namespace AnimatedMoreApps {
class CloseButton : public engine::Component {
  public:
    engine::CallbackList<> CloseMoreApp;
    void CloseAnimatedMoreApp() { CloseMoreApp.invoke(); }
};
}  // namespace AnimatedMoreApps

namespace MainApp::Scripts::SelectionScene {
class MoreAppLinksHandler : public engine::Component {
  public:
    struct MoreAppsLinkData {
        engine::Ref<engine::Button> MoreAppButton;
        bool ChangeSprite = false;
        engine::AssetRef<engine::Sprite> DefaultSprite;
        std::string GPStoreLink;
        engine::AssetRef<engine::Sprite> IOSSprite;
        std::string IOSStoreLink;
        engine::AssetRef<engine::Sprite> AmazonSprite;
        std::string AmazonStoreLink;
    };
    std::vector<MoreAppsLinkData> _moreAppsLinks;
    bool _parentalGateShown = false;

    void start() override;
    void OpenStoreDelayed(const std::string& link);
};
}  // namespace MainApp::Scripts::SelectionScene
