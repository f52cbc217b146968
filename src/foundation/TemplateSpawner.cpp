#include "foundation/TemplateSpawner.hpp"

#include "engine/scene/Instantiate.hpp"

using namespace engine;

namespace {
template <class Build>
Ref<Object> lendAndBuild(std::shared_ptr<const TemplateData> data, const std::string& address,
                         TemplateSpawner::Entry entry, Build build) {
    if (!data) return {};
    const std::string reference = TemplateSpawner::Reference(address);
    const bool known = TemplateLibrary::get().contains(reference);
    TemplateLibrary::get().add(reference, std::move(data));
    Ref<Object> made = build(reference);
    // An entry someone else registered stays (now with this data, the same address).
    if (entry == TemplateSpawner::Entry::Drop && !known) TemplateLibrary::get().remove(reference);
    return made;
}
}  // namespace

Ref<Object> TemplateSpawner::Spawn(std::shared_ptr<const TemplateData> data, const std::string& address,
                                   Vec3 position, Quat rotation, Transform* parent, Entry entry) {
    return lendAndBuild(std::move(data), address, entry,
                        [&](const std::string& ref) { return instantiate(ref, position, rotation, parent); });
}

Ref<Object> TemplateSpawner::Spawn(std::shared_ptr<const TemplateData> data, const std::string& address,
                                   Transform* parent, bool keepWorldPlacement, Entry entry) {
    return lendAndBuild(std::move(data), address, entry,
                        [&](const std::string& ref) { return instantiate(ref, parent, keepWorldPlacement); });
}

void TemplateSpawner::Release(const std::string& address) {
    TemplateLibrary::get().remove(Reference(address));
}
