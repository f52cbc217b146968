/*
 * Runs the item list of one activity kind, in a plain form that wires its own buttons and a
 * template form that does not. On start it publishes the kind, loads thumbnails and places the
 * row: a kind not yet in categoriesAnimated gets the intro, a later visit gets the position kept
 * in Preferences. onDisable writes that position, so the two must share scrollKey(). A tap stores
 * the page index and switches scene after a short wait.
 */
#include "navigation/lists/NonTemplateSubSelectionHandler.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/Tweens.hpp"
#include "engine/core/FieldCodec.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "navigation/lists/ListIntro.hpp"
#include "navigation/lists/ListServices.hpp"

using namespace engine;

// Each kind has its own key, for example "Scroll_Glow", so lists of different kinds do not
// overwrite each other's position.
std::string NonTemplateSubSelectionHandler::scrollKey() const {
    return std::string("Scroll_") + CurrentCategoryName(categoryName);
}

void NonTemplateSubSelectionHandler::start() {
    SelectionManager::SelectedCurrentCategory(categoryName);
    const std::string cat = CurrentCategoryName(categoryName);
    if (!usingTemplate) {
        ListServices::get().RevealScene();
        for (size_t i = 0; i < ButtonGameObjs.size(); ++i) {
            Button* b = ButtonGameObjs[i].get();
            if (!b) continue;
            // Names and page indexes count from 0, so the first button of the Glow list is
            // "Glow_0".
            b->object().setName(format("{0}_{1}", cat, i));
            // Old listeners go first, leaving SetButtonAction as the only response to a tap.
            b->onClick.removeAllListeners();
            Ref<NonTemplateSubSelectionHandler> self(this);
            const int index = static_cast<int>(i);
            b->onClick.addListener(AnyRef(this), [self, index] {
                if (self) self->SetButtonAction(index);
            });
        }
    }
    loadThumbnails();
    if (ScrollRect* row = _scrollRect.get()) {
        if (categoriesAnimated.count(categoryName)) {
            float v = Preferences::getFloat(scrollKey(), -1.f);
            // A stored 1.4 becomes 1, and NaN or infinity becomes 0. Negative values pass without
            // a warning because -1 is the default for a missing key; the max below turns them into
            // 0.
            if (!std::isfinite(v) || v > 1.f) {
                log::warning("Preference " + scrollKey() + " holds " + std::to_string(v) + "; clamped");
                v = std::isfinite(v) ? 1.f : 0.f;
            }
            row->setHorizontalNormalizedPosition(std::max(0.f, v));
        } else {
            row->setHorizontalNormalizedPosition(1.f);
            // Recorded before the intro has played, so leaving halfway through still saves a
            // position and the intro is not repeated.
            categoriesAnimated.insert(categoryName);
            startRoutine(intro());
        }
    }
    // Set last, so onDisable does not save a position for a list whose start() has not run.
    started_ = true;
}

// Picks one of three sources: files numbered by slot for the plain form, a vehicle thumbnail
// manager for the two driving games, and files named after the image objects for other templates.
void NonTemplateSubSelectionHandler::loadThumbnails() {
    const std::string cat = CurrentCategoryName(categoryName);
    std::vector<SavedPictureItem> items;
    if (!usingTemplate) {
        const bool blank = categoryName == CurrentCategory::BlankColoring;
        for (size_t i = 0; i < Thumbnail_Images.size(); ++i)
            items.push_back(
                {Thumbnail_Images[i], persistentPath({"SaveFiles", cat, std::to_string(i) + ".png"})});
        loads_.start(*this, std::move(items), 2048, blank ? 922 : 2048);
        return;
    }
    if (isColorAndDriveGame || isMonsterTruckColorAndDrive) {
        IVehicleThumbnailManager* found = nullptr;
        // Returning false ends the walk once a manager is found. The flag comparison keeps the
        // monster truck list and the ordinary one from taking each other's manager.
        World::get().forEachObject(true, [&](const Object& o) {
            for (Component* c : o.components())
                if (auto* m = dynamic_cast<IVehicleThumbnailManager*>(c))
                    if (m->IsMonsterTruck() == isMonsterTruckColorAndDrive) found = m;
            return found == nullptr;
        });
        if (found)
            found->LoadThumbnails();
        else
            log::warning(std::string(isMonsterTruckColorAndDrive ? "Monster truck" : "Colour-and-drive") +
                         " thumbnail manager missing; the packaged pictures stay");
        return;
    }
    // The file name is the part of the object's name between the first and second underscore. For
    // "Thumb_12_big" a is 5 and b is 8, so two characters from position 6 give "12" and the file
    // 12.png. Without a second underscore the rest of the name is taken.
    for (const Ref<Image>& img : Thumbnail_Images) {
        if (!img) continue;
        const std::string& name = img->object().name();
        const size_t a = name.find('_');
        if (a == std::string::npos) {
            log::warning("Thumbnail image " + name + " has no \"_\" in its name; skipped");
            continue;
        }
        const size_t b = name.find('_', a + 1);
        const std::string file = name.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        // Two underscores in a row leave nothing between them, so the image is skipped.
        if (file.empty()) continue;
        items.push_back({img, persistentPath({"SaveFiles", cat, file + ".png"})});
    }
    loads_.start(*this, std::move(items), 1024, 1024);
}

Routine NonTemplateSubSelectionHandler::intro() {
    co_await nextFrame();
    // The row is fetched only after the frame's wait, since it may be gone by then.
    ScrollRect* row = _scrollRect.get();
    if (!row) co_return;
    Ref<ScrollRect> ref(row);
    Ref<NonTemplateSubSelectionHandler> self(this);
    tween::toFloat([ref] { return ref ? ref->horizontalNormalizedPosition() : 0.f; },
                   [ref](const float& v) {
                       if (ref) ref->setHorizontalNormalizedPosition(v);
                   },
                   0.f, 3.f)
        .setDelay(1.5f)
        .setTarget(AnyRef(static_cast<HandleBase*>(row)))
        .onComplete([self, ref] {
            // The button intro follows once the slide has ended, 4.5 s after the tween is created,
            // and only if the list still exists.
            if (self) ListIntro::play(ref.get(), self->ButtonGameObjs, 0.1f);
        });
}

void NonTemplateSubSelectionHandler::onDisable() {
    loads_.cancel();
    ScrollRect* row = _scrollRect.get();
    if (!row || !started_) return;
    // The slide is stopped before the position is read, so it neither moves the row afterwards nor
    // reaches the callback that starts the button intro.
    tween::kill(AnyRef(static_cast<HandleBase*>(row)));
    if (categoriesAnimated.count(categoryName)) {
        Preferences::setFloat(scrollKey(), row->horizontalNormalizedPosition());
        // Written out at once rather than left to a later save.
        Preferences::save();
    }
}

void NonTemplateSubSelectionHandler::SetButtonAction(int pageIndex) {
    if (launching_) return;  // one launch per visit
    // Set before the routine starts, so taps during its wait neither log a second event nor change
    // the page index.
    launching_ = true;
    ListServices::get().LogEvent("sub_category_selected",
                                 {{"sub_category_name", std::string(CurrentCategoryName(categoryName)) + "_" +
                                                            std::to_string(pageIndex)}});
    startRoutine(launch(pageIndex));
}

Routine NonTemplateSubSelectionHandler::launch(int pageIndex) {
    ListServices::get().PlaySound(CommonSound::ButtonClick);
    // Stored before the wait, so the index is ready when the target scene loads.
    SelectedPageIndex = std::to_string(pageIndex);
    co_await waitSeconds(kLaunchDelay);
    ListServices::get().SwitchScene(targetScene);
}

void NonTemplateSubSelectionHandler::PunchScale(Object* target) { ListIntro::punchScale(target); }

ENGINE_COMPONENT(NonTemplateSubSelectionHandler, "NonTemplateSubSelectionHandler") {
    using T = NonTemplateSubSelectionHandler;
    // The kind is given by name in scene data, which relies on the enum registration in
    // ListEnums.cpp.
    t.field("categoryName", &T::categoryName);
    t.field("targetScene", &T::targetScene);
    t.field("usingTemplate", &T::usingTemplate);
    t.field("isColorAndDriveGame", &T::isColorAndDriveGame);
    t.field("isMonsterTruckColorAndDrive", &T::isMonsterTruckColorAndDrive);
    t.field("_scrollRect", &T::_scrollRect);
    t.field("ButtonGameObjs", &T::ButtonGameObjs);
    t.field("Thumbnail_Images", &T::Thumbnail_Images);
    t.op("SetButtonAction", &T::SetButtonAction);
    t.op("PunchScale", &T::PunchScale);
}
