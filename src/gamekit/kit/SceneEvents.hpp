#pragma once
// Events that scene data wires without game code: raised on demand, after a delay, or from a list in
// order or by index; a plain event and a log line for content bindings.
#include <string>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"

class ImplicitEvent : public engine::Component {
  public:
    engine::CallbackList<> event;
    void Invoke() { event.invoke(); }
};

// Each call starts a scaled-time wait and remembers it, replacing the previous one; the wait that ends
// first stops the remembered one (possibly itself) and raises the event, so overlapping calls raise once.
class DelayedEvent : public ImplicitEvent {
  public:
    float delayInSeconds = 0.f;
    bool invokeAtStart = true;

    void start() override;
    void InvokeDelayedEvent() { InvokeDelayedEvent(delayInSeconds); }
    void InvokeDelayedEvent(float delay);

  private:
    engine::RoutineHandle _delayRoutine;
    int _delayRoutineId = 0;
    int _nextDelayId = 0;
};

class EventSequence : public engine::Component {
  public:
    std::vector<engine::CallbackList<>> sequenceEvents;
    void InvokeEventSequence();
    // A bad index is logged ("Index out of bounds, ...") and raises nothing.
    void InvokeAtIndex(int index);
};

class GameEvent : public engine::Component {
  public:
    engine::CallbackList<> Event;
    void InvokeGameEvent() { Event.invoke(); }
};

class ComponentLogger : public engine::Component {
  public:
    void Log(const std::string& text);
};

// A marker scene objects may carry; no data, no behaviour.
class UniqueIDHelper : public engine::Component {};

namespace OrvoBase::Core::Scripts {
class IUniqueIDObject {
  public:
    virtual ~IUniqueIDObject() = default;
    virtual void SetUniqueID(const std::string& id) = 0;
};
}  // namespace OrvoBase::Core::Scripts
