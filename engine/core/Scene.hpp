/*
 * A passive record of a scene: outside code reads it through const accessors, while World, Object
 * and Transform, as friends, may write its fields directly.
 */
#pragma once
// A loaded scene: its build index, name, path and root objects in order.
#include <string>
#include <vector>

namespace engine {

class Object;

enum class LoadSceneMode { Single, Additive };

class Scene {
  public:
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const std::vector<Object*>& roots() const { return roots_; }
    bool isSurvivors() const { return survivors_; }
    bool isLoaded() const { return loaded_; }
    int handle() const { return handle_; }

  private:
    friend class World;
    friend class Object;
    friend class Transform;
    int buildIndex_ = -1;
    std::string name_;
    std::string path_;
    // Non-owning view of the parentless objects. Transform::setParent adds and removes entries,
    // and an entry's position here is that object's sibling index.
    std::vector<Object*> roots_;
    bool survivors_ = false;
    bool loaded_ = true;
    int handle_ = 0;
};

}  // namespace engine
