/*
 * Holds the fake analytics method that borrows the real time grouping, and registers the two fake
 * components with the engine.
 */
#include "NavigationFixture.hpp"

#include "navigation/NavigationServices.hpp"

std::string navfake::Analytics::GetTimeGroups(float seconds) { return navigation::LocalTimeGroup(seconds); }

ENGINE_COMPONENT(navfake::Ads, "navfake.Ads") {}
ENGINE_COMPONENT(navfake::MoreApps, "navfake.MoreApps") {}
