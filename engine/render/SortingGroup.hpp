#pragma once
// Sorts a whole subtree as one unit at its layer and order; inside, renderers sort by their own keys.
#include <string>

#include "engine/core/Component.hpp"

namespace engine {

class SortingGroup : public Component {
  public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    int sortingLayerID() const;
};

}  // namespace engine
