#pragma once
// How the 2D ray caster learns the draw order of what it hits: a renderer's sorting layer value and its
// order in layer. The render module installs a provider; without one a component on the hit object that
// implements ISortingKeySource answers, else both are 0.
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
