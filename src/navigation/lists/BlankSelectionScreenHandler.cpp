/*
 * Drives two scrolling button lists and a loader that fills images from numbered PNG files. When a
 * list starts, its row either returns to a remembered position or jumps to 1 and slides to 0. A
 * tap stores the row's position and clears fromMainSelection before the scene switch, and
 * restoreRow later reads that pair to decide whether the position is forgotten. The chosen page or
 * world is also written to shared selection state before the switch, because the next scene gets
 * no arguments.
 */
#include "navigation/lists/BlankSelectionScreenHandler.hpp"

#include <filesystem>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/Paths.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "foundation/HandOver.hpp"
#include "foundation/dialogs/AppDataHandler.hpp"
#include "navigation/lists/ListIntro.hpp"
#include "navigation/lists/ListServices.hpp"

using namespace engine;

namespace {

// The getter and setter go through a Ref and test it, so a row destroyed during the delay or the
// slide is skipped rather than dereferenced. The row is also the tween's target, which ties the
// tween to it.
void tweenRow(ScrollRect& row, float to, float duration, float delay, std::function<void()> done = {}) {
    Ref<ScrollRect> ref(&row);
    auto& t = tween::toFloat([ref] { return ref ? ref->horizontalNormalizedPosition() : 0.f; },
                             [ref](const float& v) {
                                 if (ref) ref->setHorizontalNormalizedPosition(v);
                             },
                             to, duration);
    t.setDelay(delay).setTarget(AnyRef(static_cast<HandleBase*>(&row)));
    if (done) t.onComplete(std::move(done));
}

// The one-return scroll memory: restored once, forgotten unless the last visit opened an item.
// Returns true when a position was restored.
bool restoreRow(ScrollRect* row, float& last, bool& fromMain) {
    // The value -1 means nothing is remembered, and the caller then plays its opening slide.
    if (last == -1.f) return false;
    if (row)
        tweenRow(*row, last, 0.f, 0.f, [&last, &fromMain] {
            // Example: a tap at 0.4 leaves last = 0.4 and fromMain = false. The next start slides
            // back to 0.4, and this callback then sets last to -1 and fromMain to true, so the
            // start after that finds nothing to restore. The references are used only when the
            // tween ends, so both variables must outlive it.
            if (!fromMain) last = -1.f;
            fromMain = true;
        });
    // True even without a row: a position was remembered, so the caller must not treat this as a
    // first visit.
    return true;
}

}  // namespace

// ---------------------------------------------------------------- blank pages

void BlankSelectionScreenHandler::start() {
    ScrollRect* row = _scrollRect.get();
    const bool restored = restoreRow(row, lastScrollPosition, fromMainSelection);
    if (!restored && row) {
        // The row begins at its far end, rests there for 3 s and then slides to 0 in 1.8 s.
        row->setHorizontalNormalizedPosition(1.f);
        tweenRow(*row, 0.f, 1.8f, 3.f);
    }
    ListServices::get().RevealScene();
    for (size_t i = 0; i < ButtonGameObjs.size(); ++i) {
        Button* b = ButtonGameObjs[i].get();
        if (!b) continue;
        // Pages count from 1: the first button becomes Blank_1, passes 1 to SetButtonAction and
        // matches the saved picture 1.png built below.
        const int n = static_cast<int>(i) + 1;
        b->object().setName("Blank_" + std::to_string(n));
        // Clearing comes before adding, so a tap runs only the listener added here.
        b->onClick.removeAllListeners();
        Ref<BlankSelectionScreenHandler> self(this);
        b->onClick.addListener(AnyRef(this), [self, n] {
            if (self) self->SetButtonAction(n);
        });
    }
    std::vector<SavedPictureItem> pictures;
    for (size_t i = 0; i < Thumbnail_Images.size(); ++i)
        pictures.push_back({Thumbnail_Images[i],
                            persistentPath({"SaveFiles", "BlankColoring", std::to_string(i + 1) + ".png"})});
    // The loads belong to this component; onDisable cancels those still running.
    loads_.start(*this, std::move(pictures), 2048, 922);
    if (!restored) ListIntro::play(row, ButtonGameObjs, 0);
}

// Only start() begins these loads, so enabling the component again does not resume them.
void BlankSelectionScreenHandler::onDisable() { loads_.cancel(); }

void BlankSelectionScreenHandler::SetButtonAction(int n) {
    // The flag is never cleared in this class. It is set before the routine starts because
    // launch() waits 0.22 s, during which more taps can arrive.
    if (launching_) return;  // one launch per visit
    launching_ = true;
    ListServices::get().LogEvent("sub_category_selected",
                                 {{"sub_category_name", "ScribblePad_" + std::to_string(n)}});
    // Read at the tap, before the wait in launch().
    if (ScrollRect* row = _scrollRect.get()) lastScrollPosition = row->horizontalNormalizedPosition();
    startRoutine(launch(n));
}

// The page number is handed over as text, so page 3 becomes "3", and it is written before the wait
// so that it is in place when the scene changes.
Routine BlankSelectionScreenHandler::launch(int n) {
    ListServices::get().PlaySound(CommonSound::ButtonClick);
    NonTemplateSubSelectionHandlerStatics::SelectedPageIndex = std::to_string(n);
    co_await waitSeconds(kLaunchDelay);
    // Marks this exit as one that opened a page, which makes restoreRow use the stored position
    // once and then drop it.
    fromMainSelection = false;
    ListServices::get().SwitchScene(GameScenes::BlankPageColoring);
}

// Leaves the scroll memory untouched. The target scene stays covered until it reveals itself, and
// an interstitial is asked for behind the overlay.
void BlankSelectionScreenHandler::OnBackBlankColoring() {
    IListServices& s = ListServices::get();
    s.LogEvent("back_button", {{"from_screen", "sub_selection_screen"}});
    s.PlaySound(CommonSound::ButtonClick);
    s.SwitchSceneAndWait(GameScenes::SelectionScene, true);
}

void BlankSelectionScreenHandler::BackFromBlankColoring() {
    ListServices::get().PlaySound(CommonSound::ButtonClick);
    ListServices::get().SwitchScene(GameScenes::SelectionScene);
    // Zero is not the "nothing remembered" value, so the next start takes the restore path to 0
    // and skips the opening slide and the button intro.
    lastScrollPosition = 0;
}

void BlankSelectionScreenHandler::PunchScale(Object* target) { ListIntro::punchScale(target); }

// ---------------------------------------------------------------- explore worlds

void ExploreSubselectionHandler::start() {
    ScrollRect* row = _scrollRect.get();
    // The restore runs first in the condition, so it happens whether or not a row is set. The
    // slide and the button intro need both an unremembered position and a row.
    if (!restoreRow(row, lastScrollPosition, fromMainSelection) && row) {
        row->setHorizontalNormalizedPosition(1.f);
        tweenRow(*row, 0.f, 1.8f, 3.f);
        ListIntro::play(row, ButtonGameObjs, 0);
    }
}

void ExploreSubselectionHandler::OpenSceneCreator(const std::string& world) {
    if (launching_) return;
    // Stays set for the life of the component, so a second tap cannot overwrite the selection
    // while the switch is under way.
    launching_ = true;
    fromMainSelection = false;
    if (ScrollRect* row = _scrollRect.get()) lastScrollPosition = row->horizontalNormalizedPosition();
    IListServices& s = ListServices::get();
    s.PlaySound(CommonSound::ButtonClick);
    s.LogEvent("sub_category_selected", {{"sub_category_name", "ExploreScene_" + world}});
    SelectionManager::SelectedCategory("Animals");
    // When the flag is set, the character selected earlier is kept; otherwise Animals_1 stands in.
    if (!AppDataHandler::IsOpenSceneCreater) SelectionManager::SelectedCharacter("Animals_1");
    SelectionManager::SelectedSceneCategory(world);
    s.SwitchScene(GameScenes::ExploreScreen);
}

void ExploreSubselectionHandler::PunchScale(Object* target) { ListIntro::punchScale(target); }

// ---------------------------------------------------------------- folder thumbnails

void ThumbnailImageLoader::start() {
    if (items.empty()) return;
    const std::string dir =
        gameName.empty() ? persistentPath({baseFolder}) : persistentPath({baseFolder, gameName});
    // With an error code, is_directory returns false on a file system error instead of throwing,
    // so an unreadable path ends in the same warning as a missing one.
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
        log::warning("Folder not found: " + (dir.empty() ? baseFolder + "/" + gameName : dir));
        return;
    }
    std::vector<SavedPictureItem> pictures;
    // Files count from 0 here, so items[0] takes 0.png, unlike the blank pages, which begin at
    // 1.png.
    for (size_t i = 0; i < items.size(); ++i)
        pictures.push_back({items[i], Paths::join(dir, std::to_string(i) + ".png")});
    loads_.start(*this, std::move(pictures), 0, 0, true);
}

// ---------------------------------------------------------------- registration

ENGINE_COMPONENT(BlankSelectionScreenHandler, "BlankSelectionScreenHandler") {
    using T = BlankSelectionScreenHandler;
    // The strings are the names under which fields and operations are bound, so a renamed member
    // must keep its string.
    t.field("_scrollRect", &T::_scrollRect);
    t.field("ButtonGameObjs", &T::ButtonGameObjs);
    t.field("Thumbnail_Images", &T::Thumbnail_Images);
    t.op("SetButtonAction", &T::SetButtonAction);
    t.op("OnBackBlankColoring", &T::OnBackBlankColoring);
    t.op("BackFromBlankColoring", &T::BackFromBlankColoring);
    t.op("PunchScale", &T::PunchScale);
}

ENGINE_COMPONENT(ExploreSubselectionHandler, "ExploreSubselectionHandler") {
    using T = ExploreSubselectionHandler;
    t.field("_scrollRect", &T::_scrollRect);
    t.field("ButtonGameObjs", &T::ButtonGameObjs);
    t.op("OpenSceneCreator", &T::OpenSceneCreator);
    t.op("PunchScale", &T::PunchScale);
}

ENGINE_COMPONENT(ThumbnailImageLoader, "ThumbnailImageLoader") {
    using T = ThumbnailImageLoader;
    t.field("baseFolder", &T::baseFolder);
    t.field("gameName", &T::gameName);
    t.field("items", &T::items);
}
