#pragma once
// Opening web pages, store pages and mail links outside the app. Only https, the configured store
// scheme and mailto are opened; anything else is refused with a log line. The windowed desktop
// hands the link to the system opener; headless runs and tests only record it.
#include <string>
#include <vector>

namespace engine::OpenUrl {

enum class Backend { Record, System };

// True when the link was handed on (or recorded); false when refused.
bool open(const std::string& url);
// Why a link would be refused, or empty when it is allowed.
std::string refusalReason(const std::string& url);

// The store's link scheme ("market" unless set); compared without regard to case.
void setStoreScheme(std::string scheme);
const std::string& storeScheme();

// Record is the default; the desktop front end switches to System.
void setBackend(Backend b);
Backend backend();

// Every link that was opened (both back ends record), oldest first.
const std::vector<std::string>& opened();
void clearOpened();
// Back to the defaults (tests).
void reset();

}  // namespace engine::OpenUrl
