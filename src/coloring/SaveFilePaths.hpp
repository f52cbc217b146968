#pragma once
// Paths of saved pictures under <persistent data folder>/"SaveFiles". Every writer and reader of saved
// pages (the colouring engine, the page lists, the games reading coloured parts) builds its paths here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoBase::Core::GameTemplates::Coloring {

class SaveFilePaths {
  public:
    static constexpr const char* kFolder = "SaveFiles";

    // "SaveFiles/<part>/<part>..." relative to the persistent data folder. A part is used unchanged (a
    // backslash is an ordinary character of a folder name); a "/" inside a part separates folders, and
    // one "/" at the end of a part adds no second separator ("Stickers/" + "2_3.png").
    // Refused (none, with a log line naming the parts) when a part is empty, is "." or "..", holds a
    // "." or ".." folder, starts with "/" or holds a NUL.
    static std::optional<std::string> relative(const std::vector<std::string_view>& parts);
    // The same under the persistent data folder; refused too while that folder is not set.
    static std::optional<std::string> absolute(const std::vector<std::string_view>& parts);
    // True when relative(parts) would accept the parts (no log line).
    static bool valid(const std::vector<std::string_view>& parts);
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
