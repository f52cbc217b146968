#pragma once
// Checks on what a downloaded list may name. Versions and file names become folder and file names
// inside the list's cache folder, so they are checked before anything is written or deleted; links
// are checked before any request is made or any link is opened.
#include <string>

namespace crosspromo {

// The link after its last "/", query text included, never decoded.
std::string fileNameOf(const std::string& link);
// The version text with trailing whitespace and line breaks removed.
std::string trimVersion(const std::string& text);
// 1 to 64 of letters, digits, ".", "_", "-", and neither "." nor "..".
bool isSafeVersion(const std::string& version);
// Non-empty, not "." or "..", no "/", "\", NUL or control characters, at most 255 bytes.
bool isSafeFileName(const std::string& name);
// Downloads: https only (checked before any request).
bool isDownloadLink(const std::string& link);
// Opened links: https or the store scheme; why not, or empty when it may be opened.
std::string openRefusal(const std::string& link);

}  // namespace crosspromo
