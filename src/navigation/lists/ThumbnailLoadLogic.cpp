/*
 * Fills the picture slots of one tab, item by item, in a routine on the list's component. The
 * derived list supplies the categories, paths, slots and atlas names; this code decides between
 * saved picture and atlas sprite, applies the scale, and hands the outcome to tabDone. A
 * generation counter ties each routine to the request that started it, and the routine checks it
 * after each wait before touching a slot. Requesting another tab, or stopping the loads, changes
 * the counter and cancels the pending read.
 */
#include "navigation/lists/ThumbnailLoadLogic.hpp"

#include <cmath>
#include <filesystem>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"

using namespace engine;

std::shared_ptr<Sprite> spriteFromRead(const ThumbnailRead& read, const std::string& name) {
    if (!read.loaded()) return nullptr;
    const Picture& pic = *read.picture;
    const int w = pic.width(), h = pic.height();
    auto texture = Texture::create(pic, name);
    if (!texture) return nullptr;
    // A file 2048 pixels wide shrunk to 512 gets 100 * 512 / 2048 = 25 pixels per unit, so it
    // still spans 20.48 units, as the full picture would at 100.
    const float ppu =
        read.fileWidth > 0 ? 100.f * static_cast<float>(w) / static_cast<float>(read.fileWidth) : 100.f;
    return Sprite::create(texture, Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.5f, 0.5f},
                          ppu, name);
}

void slotPixelSize(const Object& slot, int& width, int& height) {
    width = height = 512;
    auto* rt = dynamic_cast<RectTransform*>(&slot.transform());
    if (!rt) return;
    const Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    float scale = 1.f;
    // A canvas scaled below 1 counts as 1, so the request is never smaller than the rect itself. A
    // 200.5 by 150 rect at scale 1.5 asks for 301 by 225 pixels.
    if (auto* canvas = slot.getComponentInParent<Canvas>(true)) scale = std::max(1.f, canvas->scaleFactor());
    width = std::max(1, static_cast<int>(std::ceil(r.width * scale)));
    height = std::max(1, static_cast<int>(std::ceil(r.height * scale)));
}

SpriteAtlas* ThumbnailLoadLogic::atlasOf(int tabIndex) const {
    if (tabIndex < 0 || tabIndex >= static_cast<int>(spriteAtlasArray.size())) return nullptr;
    return spriteAtlasArray[static_cast<size_t>(tabIndex)].get();
}

// The scale is set in either case; without a sprite the image keeps the one it had.
void ThumbnailLoadLogic::show(Object& slot, const SlotPicture& p) const {
    slot.transform().setLocalScale(p.saved ? savedScale() : Vec3{1, 1, 1});
    if (auto* img = slot.getComponent<Image>()) {
        if (p.sprite) img->setSprite(p.sprite);
    }
}

void ThumbnailLoadLogic::startPulse() {
    Object* tab = firstTabButton();
    if (!tab) return;
    // Loops forever, back and forth between the current scale and 1.2, until something kills the
    // tween.
    tween::scale(tab->transform(), 1.2f, 0.5f).setLoops(-1, LoopType::Yoyo);
}

// The flag is cleared here because a routine that finds itself stale returns without touching it.
void ThumbnailLoadLogic::stopLoads() {
    ++_loadGeneration;
    if (cancel_) cancel_->cancel();
    cancel_.reset();
    loading_ = false;
}

void ThumbnailLoadLogic::LoadSpritesByCategoryAsync(int tabIndex) {
    const int generation = ++_loadGeneration;
    // The older load is cancelled even when the tab can be replayed from the cache, or its late
    // pictures would overwrite the replayed ones.
    if (cancel_) cancel_->cancel();
    cancel_ = std::make_shared<CancellationSource>();
    if (replayCached(tabIndex)) {
        loading_ = false;
        return;
    }
    // Set before the routine starts, so that a load which ends at once can clear the flag and
    // leave it cleared.
    loading_ = true;
    owner().startRoutine(loadTab(tabIndex, generation));
}

Routine ThumbnailLoadLogic::loadTab(int tabIndex, int generation) {
    const std::string category = categoryOf(tabIndex);
    if (category.empty()) {
        log::warning(format("LoadSpritesByCategoryAsync: no category for tab {0}", tabIndex));
        loading_ = false;
        co_return;
    }
    const std::string slots = slotName();
    std::vector<SlotPicture> pictures;
    const int count = itemCount();
    for (int i = 0; i < count; ++i) {
        if (_loadGeneration != generation) {
            log::info(format("LoadSpritesByCategoryAsync: stale load cancelled at index {0}", i));
            co_return;
        }
        // Added before any skip below, so that pictures[i] belongs to slot i even when earlier
        // slots were missing or failed.
        pictures.emplace_back();
        Object* slot = slotObject(i);
        if (!slot) {
            log::warning(format("{0}[{1}] is null or missing.", slots, i));
            continue;
        }
        // Names count from 1 while slots count from 0: slot 0 of "Glow" is "Glow_1".
        const std::string name = format("{0}_{1}", category, i + 1);
        const std::optional<std::string> path = savedPath(category, i + 1);
        std::error_code ec;
        // The error code form does not throw; a path that cannot be checked counts as no file.
        const bool fileThere = path && std::filesystem::exists(*path, ec);
        SlotPicture got;
        if (fileThere) {
            // Takes effect while the slot still shows its previous picture. If the file proves
            // unusable, show or the failure branch below puts the scale back to 1.
            slot->transform().setLocalScale(savedScale());
            int w = 0, h = 0;
            slotPixelSize(*slot, w, h);
            auto result = std::make_shared<std::optional<ThumbnailRead>>();
            ThumbnailSources::get().Read(*path, w, h, cancel_ ? cancel_->token() : CancellationToken{},
                                         [result](ThumbnailRead r) { *result = std::move(r); });
            co_await waitUntil([result] { return result->has_value(); });
            // loading_ is left alone, since it now describes whatever replaced this load.
            if (_loadGeneration != generation) co_return;
            // The list may have lost or replaced its slot object during the wait, so it is asked
            // again.
            slot = slotObject(i);
            if (!slot) {
                log::warning(format("{0}[{1}] became null after await.", slots, i));
                continue;
            }
            if (!slot->getComponent<Image>()) {
                log::warning(format("No Image component on {0}[{1}].", slots, i));
                continue;
            }
            const ThumbnailRead& read = **result;
            // A failed read only logs here; got.sprite stays null, which leads to the atlas lookup
            // below.
            if (read.loaded()) {
                got.sprite = spriteFromRead(read, name);
                got.saved = got.sprite != nullptr;
            } else if (read.status == ThumbnailRead::Status::Empty) {
                log::warning("LoadSpriteFromLocalFileAsync: empty data at " + *path);
            } else {
                log::warning("LoadSpriteFromLocalFileAsync: cannot use " + *path + " (" +
                             toText(read.status) + (read.error.empty() ? "" : ": " + read.error) + ")");
            }
        } else if (!slot->getComponent<Image>()) {
            log::warning(format("No Image component on {0}[{1}].", slots, i));
            continue;
        }
        if (!got.sprite) {
            // No saved picture, or one that cannot be shown: the tab's own page.
            SpriteAtlas* atlas = atlasOf(tabIndex);
            if (!atlas) {
                log::warning("SpriteAtlas is null for sprite " + name + ".");
            } else if (auto s = atlas->getSprite(name)) {
                log::info("Sprite Atlas loaded " + name);
                got.sprite = std::move(s);
            } else {
                log::warning(missingSpriteLine(name));
            }
        }
        if (!got.sprite) {
            log::warning("Sprite " + name + " could not be loaded.");
            slot->transform().setLocalScale(Vec3{1, 1, 1});
            continue;
        }
        // An atlas sprite leaves got.saved false and so is shown at scale 1.
        show(*slot, got);
        // Slots that were skipped keep their empty entry.
        pictures.back() = got;
    }
    if (_loadGeneration != generation) co_return;
    // Cleared before tabDone, so a new load started from there keeps its own flag.
    loading_ = false;
    tabDone(tabIndex, category, pictures);
    if (rebuildsLayout())
        if (Object* content = scrollViewContent.get())
            if (auto* rt = dynamic_cast<RectTransform*>(&content->transform()))
                LayoutRebuilder::forceRebuildLayoutImmediate(*rt);
}
