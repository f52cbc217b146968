#pragma once
// The thumbnail loaders of the tabbed lists, one per list panel: the character list's, the normal
// page list's and the second page set's. They differ in the saved picture they look for, the slot
// scale of a saved picture, the end of a tab and (second set) a per-tab cache.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SingletonComponent.hpp"
#include "navigation/lists/ThumbnailLoadLogic.hpp"

namespace engine {
class Image;
}

class AsyncSpriteLoader : public SingletonComponent<AsyncSpriteLoader>, public ThumbnailLoadLogic {
  public:
    std::vector<engine::Ref<engine::Object>> ColoringPagesButtonImages;
    int poolSize = 10;

    void start() override { startPulse(); }
    void onDestroy() override;

  protected:
    engine::Component& owner() override { return *this; }
    std::string categoryOf(int tabIndex) override;
    std::optional<std::string> savedPath(const std::string& category, int n) override;
    engine::Vec3 savedScale() const override { return {1.3f, 1.3f, 0.f}; }
    std::string missingSpriteLine(const std::string& name) const override {
        return "Sprite " + name + " not found in atlas.";
    }
    int itemCount() override { return poolSize; }
    engine::Object* slotObject(int i) override;
    void tabDone(int tabIndex, const std::string& category, std::vector<SlotPicture>& pictures) override;
    engine::Object* firstTabButton() override;
};

class NormalCPAsyncSpriteLoader : public SingletonComponent<NormalCPAsyncSpriteLoader>,
                                  public ThumbnailLoadLogic {
  public:
    std::vector<engine::Ref<engine::Object>> ColoringPagesButtonImages;
    int poolSize = 10;

    void start() override { startPulse(); }
    void onDestroy() override;

  protected:
    engine::Component& owner() override { return *this; }
    std::string categoryOf(int tabIndex) override;
    std::optional<std::string> savedPath(const std::string& category, int n) override;
    engine::Vec3 savedScale() const override { return {1.f, 1.f, 0.f}; }
    std::string missingSpriteLine(const std::string& name) const override {
        return "Sprite with name " + name + " not found in the atlas.";
    }
    int itemCount() override { return poolSize; }
    engine::Object* slotObject(int i) override;
    void tabDone(int tabIndex, const std::string& category, std::vector<SlotPicture>& pictures) override;
    engine::Object* firstTabButton() override;
};

class NormalCPStarloAsyncSpriteLoader : public SingletonComponent<NormalCPStarloAsyncSpriteLoader>,
                                        public ThumbnailLoadLogic {
  public:
    // Emptied and refilled by the list each time it builds a tab's buttons.
    std::vector<engine::Ref<engine::Image>> ColoringPagesButtonImages;
    // What every slot of a visited tab showed, by slot (an empty entry shows the atlas sprite).
    std::map<int, std::vector<SlotPicture>> categorySpriteCache;

    // The sprites of a tab's atlas (0 without one).
    int GetAvailableSpriteCount(int tabIndex) const;

    void start() override { startPulse(); }
    void onDestroy() override;

  protected:
    engine::Component& owner() override { return *this; }
    std::string categoryOf(int tabIndex) override;
    std::optional<std::string> savedPath(const std::string& category, int n) override;
    engine::Vec3 savedScale() const override { return {1.f, 1.f, 0.f}; }
    std::string missingSpriteLine(const std::string& name) const override {
        return "Sprite with name " + name + " not found in the atlas.";
    }
    int itemCount() override { return static_cast<int>(ColoringPagesButtonImages.size()); }
    engine::Object* slotObject(int i) override;
    bool replayCached(int tabIndex) override;
    void tabDone(int tabIndex, const std::string& category, std::vector<SlotPicture>& pictures) override;
    bool rebuildsLayout() const override { return false; }
    engine::Object* firstTabButton() override;
};
