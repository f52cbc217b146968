/*
 * Keeps the user's answer on ad consent, asks for it with a card on the service overlay, and
 * derives from it whether ads may be requested. An info update has to succeed first: it reads the
 * stored decision, and until then the status is unknown and the required form is not shown. A tap
 * or a scripted answer then goes through decide(), which stores the answer, and closeForm(), which
 * ends the form. All of this works on one shared State, so one form callback is held at a time.
 */
#include "engine/platform/Consent.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/ServiceOverlay.hpp"
#include "engine/platform/ServiceStandIn.hpp"

namespace engine::Consent {
namespace {
// An empty requiredSetting means the default for this run, and an empty decision means nobody has
// answered. formDone holds the caller's callback while the form is open.
struct State {
    std::optional<bool> requiredSetting;
    std::optional<bool> decision;
    bool infoUpdated = false;
    bool formOpen = false;
    Done formDone;
};
State& state() {
    static State s;
    return s;
}
[[maybe_unused]] const bool kReset = (registerStaticReset([] { state() = State{}; }), true);

void readDecision() {
    State& s = state();
    // Cleared first, so each early return below leaves no decision and the user is asked again.
    s.decision.reset();
    if (!FileSystem::fileExists(kFileName)) return;
    auto text = FileSystem::readText(kFileName);
    if (!text) {
        log::warning(std::string(kFileName) + ": unreadable, asking again");
        return;
    }
    nlohmann::json j = nlohmann::json::parse(text.value, nullptr, false);
    // A parse error gives a discarded value, which is not an object either, so this one test
    // covers both cases.
    if (!j.is_object()) {
        log::warning(std::string(kFileName) + ": not a JSON object, asking again");
        return;
    }
    if (!j.contains("consent") || !j["consent"].is_boolean()) {
        log::warning(std::string(kFileName) + ": field \"consent\" missing or not a boolean, asking again");
        return;
    }
    // The time is checked but not kept; without it the stored consent does not count.
    if (!j.contains("time") || !j["time"].is_string()) {
        log::warning(std::string(kFileName) + ": field \"time\" missing or not a string, asking again");
        return;
    }
    s.decision = j["consent"].get<bool>();
}

void closeForm(const std::string& card, const std::string& error) {
    State& s = state();
    // Makes a second close do nothing, so the callback runs once per opened form.
    if (!s.formOpen) return;
    s.formOpen = false;
    ServiceOverlay::hideCard(card);
    // The callback is taken out of the state before it is scheduled, so it may open another form
    // without its own entry being in the way.
    Done done = std::move(s.formDone);
    s.formDone = {};
    ServiceStandIn::later(0, [done, error] {
        if (done) done(error);
    });
}

void openForm(const std::string& call, const std::string& card, const std::string& title, Done done) {
    ServiceStandIn::record(call);
    ServiceStandIn::Answer a = ServiceStandIn::next(call);
    // A scripted failure ends the call with its error and no card is shown.
    if (a.fail) {
        ServiceStandIn::answer(a, [done, a] {
            if (done) done(a.error);
        });
        return;
    }
    State& s = state();
    s.formOpen = true;
    s.formDone = std::move(done);
    ServiceOverlay::showCard(
        card, {0.12f, 0.16f, 0.3f, 1}, title, "We and our partners use data to show ads. Do you agree?",
        {{"Consent", "Consent"}, {"DoNotConsent", "Do not consent"}},
        [card](const std::string& button) {
            // The decision is stored before the form closes, so the callback already sees the new
            // status.
            decide(button == "Consent");
            closeForm(card, "");
        },
        "AdsConsentForm");
    if (a.value == "consent" || a.value == "decline") {
        const bool yes = a.value == "consent";
        ServiceStandIn::answer(a, [card, yes] {
            // If the card was tapped before the scripted answer arrived, that tap stands and must
            // not be overwritten.
            if (!state().formOpen) return;
            decide(yes);
            closeForm(card, "");
        });
    }
}
}  // namespace

const char* toString(Status s) {
    switch (s) {
        case Status::Required:
            return "REQUIRED";
        case Status::NotRequired:
            return "NOT_REQUIRED";
        case Status::Obtained:
            return "OBTAINED";
        default:
            return "UNKNOWN";
    }
}
const char* toString(PrivacyOptions p) {
    switch (p) {
        case PrivacyOptions::Required:
            return "REQUIRED";
        case PrivacyOptions::NotRequired:
            return "NOT_REQUIRED";
        default:
            return "UNKNOWN";
    }
}

void setRequired(std::optional<bool> r) { state().requiredSetting = r; }
bool required() {
    if (state().requiredSetting) return *state().requiredSetting;
    return !ServiceStandIn::headless();
}

void requestInfoUpdate(bool underAge, Done done) {
    ServiceStandIn::record("Consent.update", {underAge ? "true" : "false"});
    ServiceStandIn::Answer a = ServiceStandIn::next("Consent.update");
    ServiceStandIn::answer(a, [a, done = std::move(done)] {
        // A failed update leaves the earlier decision and status untouched and passes on only the
        // error.
        if (!a.fail) {
            readDecision();
            state().infoUpdated = true;
        }
        if (done) done(a.fail ? a.error : "");
    });
}

// Obtained means that an answer exists, not that it was yes: a stored decline gives Obtained here
// and false from canRequestAds().
Status status() {
    const State& s = state();
    if (!s.infoUpdated) return Status::Unknown;
    if (!required()) return Status::NotRequired;
    return s.decision ? Status::Obtained : Status::Required;
}

bool canRequestAds() {
    Status st = status();
    // Obtained is returned only when a decision is present, so the dereference has a value.
    return st == Status::NotRequired || (st == Status::Obtained && *state().decision);
}

// The decision plays no part, so the privacy option stays available after the user has answered.
PrivacyOptions privacyOptionsRequirement() {
    if (!state().infoUpdated) return PrivacyOptions::Unknown;
    return required() ? PrivacyOptions::Required : PrivacyOptions::NotRequired;
}

void loadAndShowFormIfRequired(Done done) {
    // An unknown status also ends here, with an empty error and no form.
    if (status() != Status::Required) {
        ServiceStandIn::record("Consent.formNotNeeded");
        ServiceStandIn::later(0, [done = std::move(done)] {
            if (done) done("");
        });
        return;
    }
    openForm("Consent.form", "ConsentForm", "Your privacy", std::move(done));
}

// Does not look at the status, so a user who has already answered can change the decision.
void showPrivacyOptionsForm(Done done) {
    openForm("Consent.privacyForm", "PrivacyOptionsForm", "Privacy options", std::move(done));
}

bool formShowing() { return state().formOpen; }

void decide(bool consent) {
    ServiceStandIn::record("Consent.decide", {consent ? "consent" : "decline"});
    // Set before the write, so a failed write still leaves the answer in force until the next info
    // update reads the file.
    state().decision = consent;
    nlohmann::json j = {{"consent", consent},
                        {"time", text::formatDateTime(text::now(), "yyyy-MM-ddTHH:mm:ss")}};
    auto st = FileSystem::writeText(kFileName, j.dump());
    if (!st) log::warning(std::string(kFileName) + ": decision not stored: " + st.message);
}

std::optional<bool> decision() { return state().decision; }

}  // namespace engine::Consent
