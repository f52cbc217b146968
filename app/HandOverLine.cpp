#include "HandOverLine.hpp"

#include <climits>
#include <cstdint>

#include "foundation/HandOver.hpp"

bool applyHandOverLine(const nlohmann::json& fields, std::string& why) {
    if (!fields.is_object()) {
        why = "handOver needs an object";
        return false;
    }
    auto isText = [](const nlohmann::json& v) { return v.is_string(); };
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        bool ok = true;
        if (k == "SelectedPageIndex")
            ok = isText(v) || v.is_null();
        else if (k == "selectedCategory" || k == "gamePrefabName" || k == "categoryName")
            ok = isText(v);
        else if (k == "selectedCategoryLevel" || k == "GameIndex")
            ok = (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t{INT_MAX}) ||
                 (!v.is_number_unsigned() && v.is_number_integer() && v.get<int64_t>() >= INT_MIN &&
                  v.get<int64_t>() <= INT_MAX);
        else {
            why = "unknown handOver key \"" + k + "\"";
            return false;
        }
        if (!ok) {
            why = "handOver key \"" + k + "\" has a value of the wrong kind: " + v.dump();
            return false;
        }
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        if (k == "SelectedPageIndex")
            NonTemplateSubSelectionHandlerStatics::SelectedPageIndex =
                v.is_null() ? std::nullopt : std::optional<std::string>(v.get<std::string>());
        else if (k == "selectedCategory")
            NornalCPSubselectionHandlerStatics::selectedCategory = v.get<std::string>();
        else if (k == "selectedCategoryLevel")
            NornalCPSubselectionHandlerStatics::selectedCategoryLevel = v.get<int>();
        else if (k == "gamePrefabName")
            SubSelectionScenePreference::GameData.gamePrefabName = v.get<std::string>();
        else if (k == "GameIndex")
            SubSelectionScenePreference::GameIndex = v.get<int>();
        else if (k == "categoryName")
            SelectionScenePreference::CategoryData.categoryName = v.get<std::string>();
    }
    return true;
}
