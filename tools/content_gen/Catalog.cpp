/*
 * Checks a list of asset locations for entries that name look-ups would confuse, and writes such a
 * list out as JSON. The two steps are independent: writeCatalog does not run the check, so a
 * caller that wants a sound manifest calls checkCatalog and looks at its messages first. List
 * order matters to both, because the check works out first matches from it and the writer keeps
 * it.
 */
#include "Catalog.hpp"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace content_gen {

std::vector<std::string> checkCatalog(const std::vector<Location>& locations) {
    static const std::set<std::string> kTypes = {"template", "sprite",   "spriteAtlas", "text", "audio",
                                                 "data",     "material", "picture",     "mesh", "model"};
    static const std::set<std::string> kLabels = {"GameAssets", "Sprites", "SpriteAtlas", "Json", "Audios"};
    std::vector<std::string> problems;
    std::set<std::string> ids;
    // Holds pointers into locations, grouped by type in manifest order, which the first-match
    // search below depends on.
    std::map<std::string, std::vector<const Location*>> byType;
    for (const Location& loc : locations) {
        if (!kTypes.count(loc.type)) problems.push_back("unknown type '" + loc.type + "' of " + loc.id);
        if (loc.labels.empty()) problems.push_back("no label on " + loc.id);
        for (const std::string& l : loc.labels) {
            if (!kLabels.count(l)) problems.push_back("unknown label '" + l + "' on " + loc.id);
        }
        if (loc.address.empty()) problems.push_back("empty address of " + loc.id);
        if (!ids.insert(loc.id).second) problems.push_back("duplicate id " + loc.id);
        byType[loc.type].push_back(&loc);
    }
    for (const auto& [type, list] : byType) {
        for (const Location* a : list) {
            for (const Location* b : list) {
                if (a == b) continue;
                if (a->address == b->address) {
                    // The loops meet a pair both ways round, so comparing positions in the vector
                    // reports a duplicate once.
                    if (a < b) problems.push_back("duplicate " + type + " address '" + a->address + "'");
                } else if (b->address.find(a->address) != std::string::npos) {
                    problems.push_back(type + " address '" + a->address + "' is part of '" + b->address +
                                       "'");
                }
            }
            // Loaders take the first identifier of the type that contains the name they are given.
            for (const Location* b : list) {
                // With ids "Sprites/RearWheel.png" then "Sprites/Wheel.png", the address "Wheel"
                // stops at the first one and is reported. An address found in no id gives no
                // message.
                if (b->id.find(a->address) != std::string::npos) {
                    if (b != a) {
                        problems.push_back(type + " address '" + a->address + "' first matches " + b->id +
                                           ", not " + a->id);
                    }
                    break;
                }
            }
        }
    }
    return problems;
}

bool writeCatalog(const std::filesystem::path& path, const std::vector<Location>& locations) {
    nlohmann::ordered_json doc;
    doc["format"] = 1;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Location& loc : locations) {
        nlohmann::ordered_json e;
        e["id"] = loc.id;
        e["address"] = loc.address;
        e["type"] = loc.type;
        e["labels"] = loc.labels;
        list.push_back(std::move(e));
    }
    doc["locations"] = std::move(list);
    // Opening the stream does not create folders, so the parent folder must exist already.
    std::ofstream out(path, std::ios::binary);
    out << doc.dump(2) << "\n";
    return static_cast<bool>(out);
}

}  // namespace content_gen
