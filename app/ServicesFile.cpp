/*
 * Turns a JSON text into calls on the static setters of the consent, ad, analytics, remote config,
 * network and cross-promotion code. The file entry point reads everything into a string and hands
 * it to the text one, which parses it once and goes through the sections in a fixed order. Reader
 * stands between the JSON and the setters: a setter runs only when its field is present with the
 * right type. Values take effect as they are read, so a bad field further down does not undo
 * earlier ones.
 */
#include "ServicesFile.hpp"

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/platform/AdNetworks.hpp"
#include "engine/platform/AnalyticsServices.hpp"
#include "engine/platform/Consent.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/Reachability.hpp"
#include "engine/platform/ServiceStandIn.hpp"
#include "foundation/InternetConnectivityInitializer.hpp"
#include "services/crosspromo/CrossPromoSettings.hpp"

using namespace engine;
using nlohmann::json;

// {
//   "consent": {"required": true, "form": "consent" | "decline" | "" (wait for a tap), "formError": "text"},
//   "ads": {"fill": true, "bannerError": "text", "interstitialError": "text", "rewardedError": "text",
//           "autoCloseSeconds": 2, "density": 2},
//   "analytics": {"dependencyStatus": "available"},
//   "remoteConfig": {"source": "remote-config.json" | "http://127.0.0.1:port/path"},
//   "reachability": "none" | "carrier" | "local",
//   "connectivityProbe": "http://127.0.0.1:port/"
// }
namespace {
// Checked access to the parsed JSON; file is kept only to prefix the warnings.
struct Reader {
    std::string file;
    // Returns true only when out was written. A missing key is silent, a wrong type is logged, and
    // both leave out as the caller set it, so callers act on the result and not on the value.
    template <class T>
    bool get(const json& o, const std::string& section, const char* key, T& out) {
        // This test must come before o[key], since indexing a const json object with a missing key
        // is undefined in nlohmann::json.
        if (!o.contains(key)) return false;
        const json& v = o[key];
        bool ok = false;
        // T picks the accepted JSON type at compile time. Types other than bool and string take
        // any number, so "autoCloseSeconds": 2 is read into a double as 2.0, while "2" in quotes
        // is refused.
        if constexpr (std::is_same_v<T, bool>)
            ok = v.is_boolean();
        else if constexpr (std::is_same_v<T, std::string>)
            ok = v.is_string();
        else
            ok = v.is_number();
        if (!ok) {
            log::warning(file + ": field " + section + key + " has the wrong type; the default is used");
            return false;
        }
        out = v.get<T>();
        return true;
    }
    // Only logs; the known fields beside an unknown one still apply. A new setting has to be added
    // to the caller's list as well as read, or it is reported as unknown.
    void unknownKeys(const json& o, const std::string& section, std::initializer_list<const char*> known) {
        for (auto& [k, v] : o.items()) {
            bool found = false;
            for (const char* n : known) found |= k == n;
            if (!found) log::warning(file + ": unknown key " + section + k);
        }
    }
    // On success out points into root, so root has to outlive it; on failure out keeps its old
    // value, which may be an earlier section.
    bool section(const json& root, const char* name, const json*& out) {
        if (!root.contains(name)) return false;
        if (!root[name].is_object()) {
            log::warning(file + ": field " + name + " is not an object; defaults are used");
            return false;
        }
        out = &root[name];
        return true;
    }
};

void failAnswer(const char* call, const std::string& error) {
    ServiceStandIn::setDefault(call, {.fail = true, .error = error});
}
}  // namespace

bool applyServicesText(const std::string& text, const std::string& name) {
    // With exceptions turned off, a syntax error gives a discarded value. That is not an object,
    // so the check below covers broken text as well as a valid array or number at the top level.
    json root = json::parse(text, nullptr, false);
    if (!root.is_object()) {
        log::warning(name + ": not a JSON object; the services keep their defaults");
        return false;
    }
    Reader r{name};
    r.unknownKeys(
        root, "",
        {"consent", "ads", "analytics", "remoteConfig", "reachability", "connectivityProbe", "crossPromo"});
    const json* s = nullptr;
    if (r.section(root, "consent", s)) {
        r.unknownKeys(*s, "consent.", {"required", "form", "formError"});
        bool required = false;
        if (r.get(*s, "consent.", "required", required)) Consent::setRequired(required);
        std::string form, error;
        if (r.get(*s, "consent.", "form", form)) {
            if (form == "consent" || form == "decline" || form.empty())
                ServiceStandIn::setDefault("Consent.form", {.value = form});
            else
                log::warning(name + ": field consent.form must be \"consent\", \"decline\" or \"\"");
        }
        // Comes after form because both set the default of the same Consent.form call: with both
        // given, the failure is set last.
        if (r.get(*s, "consent.", "formError", error)) failAnswer("Consent.form", error);
    }
    if (r.section(root, "ads", s)) {
        r.unknownKeys(
            *s, "ads.",
            {"fill", "bannerError", "interstitialError", "rewardedError", "autoCloseSeconds", "density"});
        bool fill = true;
        // Only false does anything here; true or a missing field leaves the four load calls as
        // they were.
        if (r.get(*s, "ads.", "fill", fill) && !fill)
            for (const char* c :
                 {"Ads.bannerLoad", "Ads.interstitialLoad", "Ads.rewardedLoad", "Regional.load"})
                failAnswer(c, "No fill");
        // Set after the fill block, so with "fill": false and a bannerError of "timeout" the
        // banner load is given "No fill" first and "timeout" second.
        std::string e;
        if (r.get(*s, "ads.", "bannerError", e)) failAnswer("Ads.bannerLoad", e);
        if (r.get(*s, "ads.", "interstitialError", e)) failAnswer("Ads.interstitialLoad", e);
        if (r.get(*s, "ads.", "rewardedError", e)) failAnswer("Ads.rewardedLoad", e);
        double d = 0;
        if (r.get(*s, "ads.", "autoCloseSeconds", d)) MainAdNetwork::setAutoCloseSeconds(d);
        if (r.get(*s, "ads.", "density", d)) MainAdNetwork::setDensity(static_cast<float>(d));
    }
    if (r.section(root, "analytics", s)) {
        r.unknownKeys(*s, "analytics.", {"dependencyStatus"});
        std::string status;
        if (r.get(*s, "analytics.", "dependencyStatus", status))
            ServiceStandIn::setDefault("Analytics.dependencies", {.value = status});
    }
    if (r.section(root, "remoteConfig", s)) {
        r.unknownKeys(*s, "remoteConfig.", {"source"});
        std::string source;
        if (r.get(*s, "remoteConfig.", "source", source)) RemoteConfig::setSource(source);
    }
    if (r.section(root, "crossPromo", s)) {
        // The file store of the cross-promotion lists, and the authority that signed its certificate.
        r.unknownKeys(*s, "crossPromo.", {"baseUrl", "caFile"});
        std::string base, ca;
        if (r.get(*s, "crossPromo.", "baseUrl", base)) {
            if (base.empty() || base.rfind("https://", 0) == 0)
                CrossPromoSettings::get().baseUrl = base;
            else
                log::warning(name + ": field crossPromo.baseUrl must be an https address");
        }
        if (r.get(*s, "crossPromo.", "caFile", ca)) Http::setCaFile(ca);
    }
    std::string reach;
    if (r.get(root, "", "reachability", reach)) {
        static const std::map<std::string, NetworkReachability> kinds = {
            {"none", NetworkReachability::NotReachable},
            {"carrier", NetworkReachability::ViaCarrier},
            {"local", NetworkReachability::ViaLocalArea}};
        // An unlisted word such as "wifi" is logged and leaves the reachability unchanged.
        if (auto it = kinds.find(reach); it != kinds.end())
            Reachability::set(it->second);
        else
            log::warning(name + ": field reachability must be none, carrier or local");
    }
    std::string probe;
    if (r.get(root, "", "connectivityProbe", probe))
        InternetConnectivityInitializer::WEB_REQUEST_TARGET() = probe;
    // True means the text was a JSON object, even if some of its fields were refused with a
    // warning.
    return true;
}

bool applyServicesFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        log::warning("Cannot read the services file " + path + "; the services keep their defaults");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return applyServicesText(ss.str(), path);
}
