/*
 * Keeps a process-wide list of loaders, one entry per kind, looked up by kind name or by C++ type,
 * and adds the loader for plain text. Registration runs from static initialisers, and registering
 * a kind again replaces its loader in place.
 */
#include "engine/assets/AssetTypes.hpp"

#include <fstream>
#include <sstream>

namespace engine {

AssetLoaders& AssetLoaders::get() {
    // Built on the first call, so a registration in another file's static initialiser finds the
    // list ready whatever the initialisation order.
    static AssetLoaders l;
    return l;
}

void AssetLoaders::add(std::string kind, std::type_index cppType, AssetLoaderFn fn) {
    for (auto& l : loaders_)
        if (l.kind == kind) {
            l.cppType = cppType;
            l.load = std::move(fn);  // parts registered for the kind stay
            return;
        }
    loaders_.push_back({std::move(kind), cppType, std::move(fn)});
}

void AssetLoaders::setSubAssets(const std::string& kind, SubAssetFn fn) {
    for (auto& l : loaders_)
        if (l.kind == kind) l.subAsset = std::move(fn);
}

const AssetLoader* AssetLoaders::byKind(const std::string& kind) const {
    for (auto& l : loaders_)
        if (l.kind == kind) return &l;
    return nullptr;
}

// When several kinds share a C++ type, the one registered first wins.
const AssetLoader* AssetLoaders::byType(std::type_index t) const {
    for (auto& l : loaders_)
        if (l.cppType == t) return &l;
    return nullptr;
}

namespace {
std::shared_ptr<TextAsset> loadText(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    auto t = std::make_shared<TextAsset>();
    t->text = ss.str();
    // A UTF-8 byte-order mark is not part of the text.
    if (t->text.size() >= 3 && t->text.compare(0, 3, "\xEF\xBB\xBF") == 0) t->text.erase(0, 3);
    // The name is the file name up to its last dot: "ui/help.en.txt" gives "help.en".
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = file.find_last_of('.');
    t->name = dot == std::string::npos ? file : file.substr(0, dot);
    return t;
}
[[maybe_unused]] const bool kTextLoader = registerAssetLoader<TextAsset>("text", loadText);
}  // namespace

}  // namespace engine
