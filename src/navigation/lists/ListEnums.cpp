// The activity kinds by name in scene data ("categoryName": "Glow").
#include "engine/core/FieldCodec.hpp"
#include "foundation/HandOver.hpp"

// The constant exists only so that its initializer registers the enum during static
// initialization.
[[maybe_unused]] static const bool kCurrentCategoryEnum = [] {
    std::vector<std::pair<std::string, int>> members;
    // Walks the values from 0 up to and including HairDraw, so the enum must stay without gaps and
    // HairDraw must stay last; a kind placed after it would have no registered name.
    for (int i = 0; i <= static_cast<int>(CurrentCategory::HairDraw); ++i)
        members.emplace_back(CurrentCategoryName(static_cast<CurrentCategory>(i)), i);
    return engine::registerEnum<CurrentCategory>(members);
}();

#include "engine/core/World.hpp"
#include "foundation/dialogs/AppDataHandler.hpp"

// The world flags the explore-world list reads are back to false with every other launch value.
[[maybe_unused]] static const bool kWorldFlagsReset = (engine::registerStaticReset([] {
                                                           // The comma expression discards the result of
                                                           // registerStaticReset and yields true, which gives
                                                           // the constant a value. The lambda itself runs only
                                                           // when a reset is carried out.
                                                           AppDataHandler::IsOpenSceneCreater = false;
                                                           AppDataHandler::IsEditFromSceneEditor = false;
                                                           AppDataHandler::IsPLayButtionClick = false;
                                                           AppDataHandler::IsBackFromColoring = false;
                                                           AppDataHandler::IsBackFromDecor = false;
                                                           AppDataHandler::IsTrasitionPlay = false;
                                                       }),
                                                       true);
