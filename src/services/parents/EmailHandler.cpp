/*
 * Turns a user's message into a mail link and hands it to the platform. SendEmail takes the
 * support address from the settings, and MailLink checks it and adds the encoded subject and body.
 * An empty link is how MailLink reports a refused address, and SendEmail then logs it and returns
 * false.
 */
#include "services/parents/EmailHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "services/parents/ParentServicesSettings.hpp"
#include "services/parents/SystemInformation.hpp"

std::string EmailHandler::MyEscapeUrl(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Reserves for the worst case, where each byte becomes three characters.
    out.reserve(text.size() * 3);
    // The unsigned type keeps bytes from 0x80 up positive, so both hex indexes below stay within 0
    // to 15.
    for (unsigned char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.' || c == '*';
        if (keep) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";  // form data writes "+", which mail apps would show as a plus sign
        } else {
            out += '%';
            // High half first: "&" is 0x26 and becomes "%26"; a two-byte UTF-8 letter such as C3
            // A9 becomes "%C3%A9".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool EmailHandler::IsPlainAddress(const std::string& address) {
    size_t at = address.find('@');
    // Refuses a missing "@", one at either end, and a second one.
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7f) return false;
        switch (c) {
            case '?':
            case '&':
            case '%':
            case ',':
            case ';':
            case '#':
            case '<':
            case '>':
            case '"':
                return false;
            default:
                break;
        }
    }
    return true;
}

std::string EmailHandler::MailLink(const std::string& address, const std::string& userMessage) {
    if (!IsPlainAddress(address)) return {};
    std::string body = userMessage;
    for (int i = 0; i < 11; ++i) body += "\r\n";
    body += SystemInformation::GetSystemInfo();
    return "mailto:" + address + "?subject=" + MyEscapeUrl(SUBJECT) + "&body=" + MyEscapeUrl(body);
}

bool EmailHandler::SendEmail(const std::string& userMessage) {
    const std::string& address = ParentServicesSettings::get().supportAddress;
    std::string link = MailLink(address, userMessage);
    if (link.empty()) {
        // The refused address is logged encoded, so quotes or control characters in it cannot
        // garble the log line.
        engine::log::error("EmailHandler: the support address \"" + MyEscapeUrl(address) +
                           "\" is not one plain address; no mail opened");
        return false;
    }
    return engine::OpenUrl::open(link);
}

ENGINE_COMPONENT(EmailHandler, "EmailHandler") {}
