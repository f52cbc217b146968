/*
 * Uncovers the scene through the facade, but only while the loading overlay is covered or closing
 * over it.
 */
#include "navigation/SceneReveal.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/PluginManager.hpp"
#include "navigation/NavigationServices.hpp"

void navigation::RevealIfCovered() {
    if (!LoadingSceneHandler::HasInstance()) return;
    LoadingSceneHandler* loading = LoadingSceneHandler::Instance();
    const auto state = loading->State();
    // A pending reveal is left to finish, so a second RevealScene is not requested on top of it.
    if (loading->RevealPending()) return;
    if (state != LoadingSceneHandler::OverlayState::Covered &&
        state != LoadingSceneHandler::OverlayState::Closing)
        return;
    if (PluginManager* pm = Facade()) pm->RevealScene();
}

ENGINE_COMPONENT(RevealSceneOnStart, "RevealSceneOnStart") {}
