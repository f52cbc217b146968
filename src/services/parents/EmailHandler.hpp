#pragma once
// The support e-mail: a mail link to the support address with a fixed subject and a body of the
// user's message, eleven blank lines and the device report. Subject and body are percent-encoded,
// so nothing in them can add a header or a recipient; an address that is not one plain address
// opens nothing.
#include <string>

#include "engine/core/Component.hpp"

class EmailHandler : public engine::Component {
  public:
    static constexpr const char* SUBJECT = "FeedBack - Coloring Pages";

    // True when the link was handed to the platform.
    static bool SendEmail(const std::string& userMessage);
    // Form-data percent-encoding (UTF-8, upper-case hex; letters, digits and "-_.*" kept) with a
    // space as "%20".
    static std::string MyEscapeUrl(const std::string& text);
    // One address: a local part, "@", a domain; no "?", "&", "%", ",", ";", "#", whitespace or
    // control characters.
    static bool IsPlainAddress(const std::string& address);
    // The whole mailto link, or empty for an unusable address.
    static std::string MailLink(const std::string& address, const std::string& userMessage);
};
