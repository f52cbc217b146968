#pragma once
// Turns an object template loaded from the asset catalogue into a live copy: the catalogue's template is
// lent to the template library under "catalog:<address>" while one copy is built under a parent. The
// activity loader, both sequencers and the confetti load all place their objects through here.
#include <string>

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Types.hpp"
#include "engine/scene/TemplateLibrary.hpp"

struct TemplateSpawner {
    // The template library's reference for a catalogue address.
    static std::string Reference(const std::string& address) { return "catalog:" + address; }
    // At a world position and rotation under parent (null: the scene root). Empty when the copy
    // could not be built (logged by the library).
    static engine::Ref<engine::Object> Spawn(const engine::TemplateData& data, const std::string& address,
                                             engine::Vec3 position, engine::Quat rotation,
                                             engine::Transform* parent);
    // Under parent, keeping the template's local pose, or its pose as world pose.
    static engine::Ref<engine::Object> Spawn(const engine::TemplateData& data, const std::string& address,
                                             engine::Transform* parent, bool keepWorldPlacement = false);
};
