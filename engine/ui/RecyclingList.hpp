#pragma once
// A long list in a scroll view that keeps only the visible items (plus a margin) alive, moving and
// re-binding them as the view scrolls. Items have one size along the scroll axis.
#include <functional>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"

namespace engine {

class RectTransform;
class ScrollRect;

class RecyclingList : public Component {
  public:
    bool vertical = true;
    float itemSize = 100.f;
    float spacing = 0.f;
    int extraItems = 1;  // kept alive beyond each edge of the view

    // Makes a new item under the content (default: an empty rect object).
    std::function<RectTransform*(RectTransform& content)> createItem;
    // Fills an item for a data index.
    Delegate<int, RectTransform*> bindItem;

    int itemCount() const { return count_; }
    void setItemCount(int n);
    // Re-binds every live item.
    void refresh();
    void scrollToIndex(int i);
    // Data index of each live item, in pool order (-1 for a parked item).
    std::vector<int> boundIndices() const;
    int liveItemCount() const { return static_cast<int>(pool_.size()); }

    void start() override;
    void lateUpdate() override;

  private:
    ScrollRect* scrollRect() const;
    void layoutContent();
    void updateVisible(bool rebindAll);

    struct Item {
        Ref<RectTransform> rect;
        int index = -1;
    };
    std::vector<Item> pool_;
    int count_ = 0;
};

}  // namespace engine
