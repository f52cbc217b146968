#include "foundation/PlatformSpecific.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace Plovik::Modules {

void PlatformSpecificObject::UpdateState() { object().setActive(showOnAndroid); }

}  // namespace Plovik::Modules

using Plovik::Modules::PlatformSpecificObject;
using Plovik::Modules::PlatformSpecificURL;

ENGINE_RECORD(PlatformSpecificURL, "PlatformSpecificURL") {
    t.field("googlePlayURL", &PlatformSpecificURL::googlePlayURL);
    t.field("appleAppStoreURL", &PlatformSpecificURL::appleAppStoreURL);
    t.field("amazonAppStoreURL", &PlatformSpecificURL::amazonAppStoreURL);
}

ENGINE_COMPONENT(PlatformSpecificObject, "Plovik.Modules.PlatformSpecificObject") {
    t.field("showOnAndroid", &PlatformSpecificObject::showOnAndroid);
    t.field("showOnIOS", &PlatformSpecificObject::showOnIOS);
    t.field("showOnAmazon", &PlatformSpecificObject::showOnAmazon);
}
