/*
 * Binds members of the tool bar core to the string names by which scene data fills its fields and
 * button events call its operations. The whole table hangs on PageToolBar; the two page tool bars
 * registered after it take it over through their base and add no entry of their own. What sets
 * those two apart is the settings their constructors pass to the core, so a new field or operation
 * entered once here reaches both.
 */
#include "coloring/screens/ColoringManagerNew.hpp"

#include "coloring/ColoringMultipleSprites.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ScrollSnap.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

// The strings are the keys that data is matched against, odd spellings such as "_coloringManger"
// included. A C++ member can be renamed freely as long as its string stays; changing a string cuts
// off data written under the old one.
ENGINE_COMPONENT(PageToolBar, "OrvoBase.Core.GameTemplates.Coloring.PageToolBar") {
    t.field("_coloringManger", &PageToolBar::_coloringManger);
    t.field("_colorPalette", &PageToolBar::_colorPalette);
    t.field("_glitterPalette", &PageToolBar::_glitterPalette);
    t.field("_patternPalette", &PageToolBar::_patternPalette);
    t.field("_realisticPatternPalette", &PageToolBar::_realisticPatternPalette);
    t.field("_SprayPalette", &PageToolBar::_SprayPalette);
    t.field("_brushTool", &PageToolBar::_brushTool);
    t.field("_bucketTool", &PageToolBar::_bucketTool);
    t.field("_colorButton", &PageToolBar::_colorButton);
    t.field("_glitterButton", &PageToolBar::_glitterButton);
    t.field("_patternButton", &PageToolBar::_patternButton);
    t.field("_undoButton", &PageToolBar::_undoButton);
    t.field("_redoButton", &PageToolBar::_redoButton);
    t.field("_screenshotButton", &PageToolBar::_screenshotButton);
    t.field("_EraserButton", &PageToolBar::_EraserButton);
    t.field("_realisticPatternButton", &PageToolBar::_realisticPatternButton);
    t.field("_sprayButton", &PageToolBar::_sprayButton);
    t.field("_selectedLineSizeSprite", &PageToolBar::_selectedLineSizeSprite);
    t.field("_nonSelectedLineSizeSprite", &PageToolBar::_nonSelectedLineSizeSprite);
    t.field("_selectedBucket", &PageToolBar::_selectedBucket);
    t.field("_nonSelectedBucket", &PageToolBar::_nonSelectedBucket);
    t.field("_sprayImage", &PageToolBar::_sprayImage);
    // The blank-page tool bar's name of the spray picture.
    t.field("sprayImage", &PageToolBar::_sprayImage);
    t.field("_pencilImage", &PageToolBar::_pencilImage);
    t.field("_brushImage", &PageToolBar::_brushImage);
    t.field("_defaultImage", &PageToolBar::_defaultImage);
    t.field("EraserColorHidePanel", &PageToolBar::EraserColorHidePanel);
    t.field("showBannerAd", &PageToolBar::showBannerAd);
    // From here on come operations, called by name. Plain member functions go through op; the opFn
    // entries wrap the call in a lambda that unpacks the argument itself.
    t.op("ChangeBrushSize", &PageToolBar::ChangeBrushSize);
    t.op("SetBrushSize", &PageToolBar::SetBrushSize);
    t.op("OnBucketButtonClick", &PageToolBar::OnBucketButtonClick);
    t.op("InitColor", &PageToolBar::InitColor);
    t.op("InitSpray", &PageToolBar::InitSpray);
    t.op("InitRealisticPattern", &PageToolBar::InitRealisticPattern);
    t.op("InitGlitter", &PageToolBar::InitGlitter);
    t.op("InitPattern", &PageToolBar::InitPattern);
    t.op("InitEraser", &PageToolBar::InitEraser);
    t.op("OnUndoButtonClick", &PageToolBar::OnUndoButtonClick);
    t.op("OnRedoButtonClick", &PageToolBar::OnRedoButtonClick);
    t.op("DustbinButtonClick", &PageToolBar::DustbinButtonClick);
    t.op("ReloadScene", &PageToolBar::ReloadScene);
    // The event's string argument is handed on as the thumbnail argument.
    t.opFn("SaveThumbnail", ArgKind::String, [](PageToolBar& c, const OpArg& a) { c.SaveThumbnail(a.s); });
    t.op("BackFromBlankColoring", &PageToolBar::BackFromBlankColoring);
    // Fixed to the call without arguments; the lambda drops any result, so an event cannot pass
    // one in or read one back.
    t.opFn("OnBackButtonPressed", ArgKind::None,
           [](PageToolBar& c, const OpArg&) { c.OnBackButtonPressed(); });
    t.op("PlayButtonClickSound", &PageToolBar::PlayButtonClickSound);
}

ENGINE_COMPONENT(ColoringManagerNew, "OrvoBase.Core.GameTemplates.Coloring.ColoringManagerNew") {
    t.base<PageToolBar>();
}

// Shares both spray keys with its sibling: "_sprayImage" and "sprayImage" write the same member.
ENGINE_COMPONENT(BlankPageColoringManager, "OrvoBase.Core.GameTemplates.Coloring.BlankPageColoringManager") {
    t.base<PageToolBar>();
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
