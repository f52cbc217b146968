#pragma once
// An arcade car on a dynamic body: motor and steering in [-1, 1] and a boost factor. Each fixed step the
// forward force is motor x boost x motorForce, the yaw rate follows speed x steering, and sideways
// velocity is cut by the grip factor (1 removes it all).
#include "engine/core/Component.hpp"

namespace engine {

class ArcadeCar : public Component {
  public:
    float motor = 0;
    float steering = 0;
    float boost = 1;
    float motorForce = 20;  // newtons at full motor
    float turnRate = 30;    // degrees per second per unit of forward speed at full steering
    float grip = 0.9f;      // share of the sideways velocity removed each step

    void fixedUpdate() override;
};

}  // namespace engine
