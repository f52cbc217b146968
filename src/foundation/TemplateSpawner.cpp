#include "foundation/TemplateSpawner.hpp"

#include "engine/scene/Instantiate.hpp"

using namespace engine;

// The catalogue's copy is lent to the library only while the copy is built (no second parse, and no
// entry left behind that could outlive the catalogue handle).
Ref<Object> TemplateSpawner::Spawn(const TemplateData& data, const std::string& address, Vec3 position,
                                   Quat rotation, Transform* parent) {
    const std::string reference = Reference(address);
    TemplateLibrary::get().add(reference,
                               std::shared_ptr<const TemplateData>(&data, [](const TemplateData*) {}));
    Ref<Object> placed = instantiate(reference, position, rotation, parent);
    TemplateLibrary::get().remove(reference);
    return placed;
}

Ref<Object> TemplateSpawner::Spawn(const TemplateData& data, const std::string& address, Transform* parent,
                                   bool keepWorldPlacement) {
    const std::string reference = Reference(address);
    TemplateLibrary::get().add(reference,
                               std::shared_ptr<const TemplateData>(&data, [](const TemplateData*) {}));
    Ref<Object> placed = instantiate(reference, parent, keepWorldPlacement);
    TemplateLibrary::get().remove(reference);
    return placed;
}
