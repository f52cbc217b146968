#pragma once
// One icon of the maker's other apps, as the icon views show it.
#include <string>
#include <utility>

namespace Plovik::Modules::MoreApps {

struct MoreApp {
    std::string spriteName;  // the cached icon's file name
    std::string storeLink;
    std::string appleAppId;  // left empty by the icon list
    std::string campaignParameter;

    MoreApp() = default;
    MoreApp(std::string sprite, std::string link)
        : spriteName(std::move(sprite)), storeLink(std::move(link)) {}
};

}  // namespace Plovik::Modules::MoreApps
