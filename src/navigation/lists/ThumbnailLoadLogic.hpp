#pragma once
// The shared load of a tab's thumbnails, one item after another: each item's saved picture when its
// file exists (read, decoded and shrunk on the worker pool), else the tab atlas's sprite
// "<category>_<N>". Every load has a generation and its own cancellation: a newer load cancels the
// older one's queued read, and the older load touches no slot after that. A saved file that cannot
// be used (empty, not a PNG, unreadable) shows the atlas sprite, so a slot never keeps the previous
// tab's page, and the load goes on with the next item.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Cancellation.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"
#include "navigation/lists/ThumbnailSource.hpp"

namespace engine {
class Button;
class Component;
class Image;
class Object;
class Sprite;
class SpriteAtlas;
}  // namespace engine

// What a slot showed at the end of a load: a saved picture or an atlas sprite (none when neither).
struct SlotPicture {
    std::shared_ptr<engine::Sprite> sprite;
    bool saved = false;
};

// A saved picture made into a sprite on the main thread: centred pivot, and pixels per unit scaled so
// a shrunk picture keeps the full picture's size in the world.
std::shared_ptr<engine::Sprite> spriteFromRead(const ThumbnailRead& read, const std::string& name);
// The slot's drawn size in pixels (its rect times its canvas's scale); 512 when it has no rect.
void slotPixelSize(const engine::Object& slot, int& width, int& height);

class ThumbnailLoadLogic {
  public:
    virtual ~ThumbnailLoadLogic() = default;

    // One atlas per tab, in the order of the list's category table.
    std::vector<engine::AssetRef<engine::SpriteAtlas>> spriteAtlasArray;
    // The list's scrolling content; its layout is rebuilt once when a load completes.
    engine::Ref<engine::Object> scrollViewContent;
    int _loadGeneration = 0;

    // Starts loading the pictures of one tab and returns at once.
    void LoadSpritesByCategoryAsync(int tabIndex);

    // The atlas of a tab, or null.
    engine::SpriteAtlas* atlasOf(int tabIndex) const;
    // True while a load runs.
    bool isLoading() const { return loading_; }

  protected:
    virtual engine::Component& owner() = 0;
    // The tab's category, empty when the list has no such tab.
    virtual std::string categoryOf(int tabIndex) = 0;
    // The saved picture of item n (from 1) of a category, under the persistent data folder.
    virtual std::optional<std::string> savedPath(const std::string& category, int n) = 0;
    virtual engine::Vec3 savedScale() const = 0;
    virtual std::string missingSpriteLine(const std::string& name) const = 0;
    virtual int itemCount() = 0;
    // The slot object of item i (from 0), null when the list has none.
    virtual engine::Object* slotObject(int i) = 0;
    virtual std::string slotName() const { return "ColoringPagesButtonImages"; }
    // A tab shown again without reading files; true when it was handled.
    virtual bool replayCached(int /*tabIndex*/) { return false; }
    // Every item done: pictures holds what each slot shows, by slot.
    virtual void tabDone(int tabIndex, const std::string& category, std::vector<SlotPicture>& pictures) = 0;
    virtual bool rebuildsLayout() const { return true; }
    // The list's first tab button, which pulses until a tab is tapped.
    virtual engine::Object* firstTabButton() = 0;

    // Shows a picture on a slot at the scale its kind asks for.
    void show(engine::Object& slot, const SlotPicture& p) const;
    void startPulse();
    void stopLoads();

  private:
    engine::Routine loadTab(int tabIndex, int generation);
    // The per-item step; nullopt when the load went stale (nothing may be touched then).
    struct ItemResult;

    std::shared_ptr<engine::CancellationSource> cancel_;
    bool loading_ = false;
};
