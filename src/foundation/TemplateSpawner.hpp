#pragma once
// Turns an object template loaded from the asset catalogue into a live copy: the template is lent
// to the template library under "catalog:<address>" (no copy, no second parse) and one copy is
// built under a parent. The activity loader, both sequencers and the confetti load all place their
// objects through here.
#include <memory>
#include <string>

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Types.hpp"
#include "engine/scene/TemplateLibrary.hpp"

struct TemplateSpawner {
    // Keep: the library entry stays until Release (the caller keeps the data alive that long);
    // Drop: it is forgotten once the copy is built.
    enum class Entry { Drop, Keep };

    // The template library's reference for a catalogue address.
    static std::string Reference(const std::string& address) { return "catalog:" + address; }
    // At a world position and rotation under parent (null: the scene root). Empty when the copy
    // could not be built (logged by the library).
    static engine::Ref<engine::Object> Spawn(std::shared_ptr<const engine::TemplateData> data,
                                             const std::string& address, engine::Vec3 position,
                                             engine::Quat rotation, engine::Transform* parent,
                                             Entry entry = Entry::Drop);
    // Under parent, keeping the template's local pose, or its pose as world pose.
    static engine::Ref<engine::Object> Spawn(std::shared_ptr<const engine::TemplateData> data,
                                             const std::string& address, engine::Transform* parent,
                                             bool keepWorldPlacement = false, Entry entry = Entry::Drop);
    static void Release(const std::string& address);
    // A template the catalogue owns, lent without taking ownership.
    static std::shared_ptr<const engine::TemplateData> Borrow(const engine::TemplateData* data) {
        return std::shared_ptr<const engine::TemplateData>(data, [](const engine::TemplateData*) {});
    }
};
