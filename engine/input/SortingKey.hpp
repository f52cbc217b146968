#pragma once
// How the 2D ray caster learns the draw order of what it hits: a sorting layer value and an order in layer.
// In turn: an installed provider, a component implementing ISortingKeySource, the outermost sorting group
// above the object, the object's renderer; else both are 0.
#include <functional>

namespace engine {

class Object;

struct SortingKey {
    int layerValue = 0;  // position of the sorting layer in the project's list
    int order = 0;
};

class ISortingKeySource {
  public:
    virtual ~ISortingKeySource() = default;
    virtual SortingKey sortingKey() const = 0;
};

using SortingKeyProvider = std::function<bool(const Object&, SortingKey&)>;
void setSortingKeyProvider(SortingKeyProvider p);
SortingKey sortingKeyOf(const Object& o);

}  // namespace engine
