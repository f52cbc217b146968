#pragma once
// A timeline of tweens, intervals and callbacks played as one tween. Tweens added to a sequence belong
// to it: they no longer update on their own, and killing the sequence kills them.
#include <vector>

#include "engine/anim/Tween.hpp"

namespace engine {

class Sequence : public Tween {
  public:
    Sequence();

    // At the end of the timeline.
    Sequence& append(Tween& t);
    Sequence& append(const TweenHandle& t) { return append(*t); }
    // At the start time of the last appended or inserted tween.
    Sequence& join(Tween& t);
    Sequence& join(const TweenHandle& t) { return join(*t); }
    Sequence& insert(float at, Tween& t);
    Sequence& insert(float at, const TweenHandle& t) { return insert(at, *t); }
    // Shifts everything later by the interval.
    Sequence& prepend(Tween& t);
    Sequence& appendInterval(float seconds);
    Sequence& prependInterval(float seconds);
    Sequence& appendCallback(Callback fn);
    Sequence& insertCallback(float at, Callback fn);
    Sequence& prependCallback(Callback fn) { return insertCallback(0, std::move(fn)); }

    // The timeline's length (one loop).
    float length() const { return static_cast<float>(length_); }
    size_t itemCount() const { return items_.size(); }

  protected:
    void applyValue(float eased, float linear, int increments) override;
    void onKilled() override;

  private:
    friend class Tween;
    struct Item {
        double at = 0;
        double span = 0;
        std::shared_ptr<Tween> tween;  // or a callback
        Callback callback;
    };
    void adopt(Tween& t);
    void recomputeLength();
    double spanOf(const Tween& t) const;
    void moveTo(double local, bool fire);
    std::vector<Item> items_;
    double length_ = 0;
    double lastStart_ = 0;
    double local_ = 0;
    int lastLoop_ = -1;
    bool inclusiveStart_ = true;
};

}  // namespace engine
