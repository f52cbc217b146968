/*
 * Lets scene data request scene switches by build index, passing them on to the plugin manager
 * from navigation::Facade; when that is null, the request is dropped.
 */
#include "navigation/FacadeSceneActions.hpp"

#include "engine/core/TypeRegistry.hpp"
#include "foundation/PluginManager.hpp"
#include "navigation/NavigationServices.hpp"

void FacadeSceneActions::SwitchSceneAndWait(int buildIndex) {
    if (PluginManager* pm = navigation::Facade()) pm->SwitchSceneAndWait(buildIndex, true);
}

void FacadeSceneActions::SwitchScene(int buildIndex) {
    if (PluginManager* pm = navigation::Facade()) pm->SwitchScene(buildIndex);
}

ENGINE_COMPONENT(FacadeSceneActions, "FacadeSceneActions") {
    // The integer bound in the scene data arrives as a.i and becomes the build index.
    t.opFn("SwitchSceneAndWait", engine::ArgKind::Int,
           [](FacadeSceneActions& f, const engine::OpArg& a) { f.SwitchSceneAndWait(a.i); });
    t.opFn("SwitchScene", engine::ArgKind::Int,
           [](FacadeSceneActions& f, const engine::OpArg& a) { f.SwitchScene(a.i); });
}
