#include "foundation/TemplateSpawner.hpp"

#include <nlohmann/json.hpp>

#include "engine/scene/Instantiate.hpp"

using namespace engine;

bool TemplateSpawner::Register(const TemplateData& data, const std::string& address) {
    nlohmann::json file{{"format", 1}, {"objects", nlohmann::json::array({data.root})}};
    return TemplateLibrary::get().add(Reference(address), file.dump());
}

Ref<Object> TemplateSpawner::Spawn(const TemplateData& data, const std::string& address, Vec3 position,
                                   Quat rotation, Transform* parent) {
    if (!Register(data, address)) return {};
    return instantiate(Reference(address), position, rotation, parent);
}

Ref<Object> TemplateSpawner::Spawn(const TemplateData& data, const std::string& address, Transform* parent,
                                   bool keepWorldPlacement) {
    if (!Register(data, address)) return {};
    return instantiate(Reference(address), parent, keepWorldPlacement);
}
