#pragma once
// Add-on of a Draggable: told of its press, of the container it hovers at each drag step, and of its
// release (with the accepting container, or none when the drop was refused).
#include "engine/core/Component.hpp"

class Draggable;
class Container;

class HoverAction : public engine::Component {
  public:
    virtual void OnPointerDown(Draggable& draggable) = 0;
    virtual void OnDrag(Draggable& draggable, Container& container) = 0;
    virtual void OnPointerUp(Draggable& draggable, Container* container) = 0;
    // After the draggable's hover handling of each drag step, whatever the component order on the object.
    virtual void AfterDragStep(Draggable& /*draggable*/) {}
};
