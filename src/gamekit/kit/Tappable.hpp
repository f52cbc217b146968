#pragma once
// An entity that reports taps: each press raises onTap at most once, at its release when it lasted less
// than 0.2 s, otherwise at the click the pointer events report for it (released over the object).
#include "engine/core/CallbackList.hpp"
#include "engine/input/EventHandlers.hpp"
#include "gamekit/kit/Entity.hpp"

class Tappable : public Entity,
                 public engine::IPointerClickHandler,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler {
  public:
    static constexpr float QuickTapSeconds = 0.2f;

    engine::CallbackList<> onTap;
    bool isTappable = true;

    void onPointerClick(engine::PointerEventData& e) override { OnPointerClick(e); }
    void onPointerDown(engine::PointerEventData& e) override { OnPointerDown(e); }
    void onPointerUp(engine::PointerEventData& e) override { OnPointerUp(e); }
    virtual void OnPointerClick(engine::PointerEventData& e);
    virtual void OnPointerDown(engine::PointerEventData& e);
    virtual void OnPointerUp(engine::PointerEventData& e);

    void SetIsTappable(bool on) { isTappable = on; }
    void IsTappable(bool on) { isTappable = on; }

  protected:
    float _pointerDownTime = 0.f;
    // The current press has not raised onTap yet.
    bool _tapPending = false;
};
