#pragma once
// Local stand-in for the consent service. The decision (consent or decline, and when) is kept in
// "consent.json" in the data folder, written atomically and read at each info update; a file that
// does not read gives one log line naming the file and field and counts as no decision.
//
// Whether consent is required is a setting: by default required in the window while no decision
// is stored (a user sees the form once) and not required in headless runs.
// Scripted calls (ServiceStandIn): "Consent.update" (latency, fail with `error`), "Consent.form"
// (fail: the form ends with `error`; value "consent" or "decline" answers the form at once;
// empty waits for a tap on the card), "Consent.privacyForm" (as "Consent.form").
#include <functional>
#include <optional>
#include <string>

namespace engine::Consent {

inline constexpr const char* kFileName = "consent.json";

enum class Status { Unknown, Required, NotRequired, Obtained };
enum class PrivacyOptions { Unknown, Required, NotRequired };
const char* toString(Status s);
const char* toString(PrivacyOptions p);

// error is empty on success.
using Done = std::function<void(const std::string& error)>;

void requestInfoUpdate(bool tagForUnderAgeOfConsent, Done done);
// Shows the form when consent is required and no decision is stored; ends when it closes.
void loadAndShowFormIfRequired(Done done);
bool canRequestAds();
Status status();
PrivacyOptions privacyOptionsRequirement();
void showPrivacyOptionsForm(Done done);
// The form is on screen.
bool formShowing();

// What the form's buttons do.
void decide(bool consent);
// The stored decision, if any (as last read or written).
std::optional<bool> decision();

// nullopt: the default for this run (window: required; headless: not required).
void setRequired(std::optional<bool> required);
bool required();

}  // namespace engine::Consent
