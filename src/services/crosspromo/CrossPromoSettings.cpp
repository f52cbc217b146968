/*
 * Holds the one shared settings object, builds list addresses from it and puts it back to defaults
 * on a static reset.
 */
#include "services/crosspromo/CrossPromoSettings.hpp"

#include "engine/core/World.hpp"

// Trailing slashes are stripped first, so "base//" and "Json/a.json" give "base/Json/a.json".
std::string CrossPromoSettings::urlOf(const std::string& path) const {
    if (baseUrl.empty()) return {};
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + path;
}

CrossPromoSettings& CrossPromoSettings::get() {
    static CrossPromoSettings s;
    return s;
}

void CrossPromoSettings::reset() { get() = CrossPromoSettings{}; }

[[maybe_unused]] static const bool kCrossPromoSettingsReset =
    (engine::registerStaticReset([] { CrossPromoSettings::reset(); }), true);
