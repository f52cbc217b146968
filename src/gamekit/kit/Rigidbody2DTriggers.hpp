#pragma once
// Relays the trigger contacts of this object's trigger collider, but only with objects carrying an enabled
// relay of the same tag.
#include <string>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/PhysicsCallbacks2D.hpp"

class Rigidbody2DTriggers : public engine::Component, public engine::IPhysicsCallbacks2D {
  public:
    std::string _tagToCompare;
    engine::CallbackList<engine::Collider2D*> OnOverlapEnter;
    engine::CallbackList<engine::Collider2D*> OnOverlapStay;
    engine::CallbackList<engine::Collider2D*> OnOverlapExit;
    bool isEnabled = true;

    void onTriggerEnter2D(engine::Collider2D* other) override;
    void onTriggerStay2D(engine::Collider2D* other) override;
    void onTriggerExit2D(engine::Collider2D* other) override;

    void SetEnabled(bool on) { isEnabled = on; }
    void UpdateTagToCompare(const std::string& tag) { _tagToCompare = tag; }
    // A tag nothing else shares: 15 random characters, "_" and the engine time.
    void RandomizeTagToCompare();
    // That many characters from A-Z, 0-9, the space and a-z; "" below 1.
    static std::string RandomString(int length);

  private:
    bool matches(engine::Collider2D* other) const;
};
