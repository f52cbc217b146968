#pragma once
// A component holding one tween definition authored in scene data. Its tween is created at the first
// frame (paused unless autoplay); restart recreates it. Kinds that need other modules' components
// (anchored move, colour, fade, fill) are supplied by those modules through registerKind.
#include <functional>
#include <string>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Types.hpp"

namespace engine {

enum class TweenKind { Move, LocalMove, AnchoredMove, Scale, Rotate, LocalRotate, Color, Fade, Fill };

class TweenAnimation : public Component {
  public:
    using KindFactory = std::function<Tween*(TweenAnimation& self, Object& target)>;

    // Content fields.
    TweenKind kind = TweenKind::Move;
    std::string target;  // path of the animated object from this one; empty for this object
    Vec3 endValueV3{0, 0, 0};
    float endValueFloat = 0;
    Color endValueColor = Color::white();
    bool relative = false;
    bool isFrom = false;
    float duration = 1;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::string id;
    bool autoPlay = true;
    bool autoKill = true;
    bool realTime = false;

    Delegate<> onComplete;
    // Raised right after the tween is created (the tween is reachable through tween()).
    Delegate<> onTweenCreated;

    static void registerKind(TweenKind kind, KindFactory factory);

    const TweenHandle& tween() const { return tween_; }
    void createTween();
    void play();
    void pause();
    void restart();  // recreated with the current end value, then played
    void rewind();
    void complete();
    void kill();
    void rebuild() { restart(); }
    bool hasOnCompleteListeners() { return onComplete.hasListeners(); }

    // Across every tween component with that id.
    static int playById(const std::string& id);
    static int restartById(const std::string& id);
    static int rewindById(const std::string& id);
    void playByIdOp(std::string i) { playById(i); }
    void restartByIdOp(std::string i) { restartById(i); }

    void start() override;
    void onDestroy() override;

  private:
    Object* targetObject() const;
    TweenHandle tween_;
    bool created_ = false;
};

}  // namespace engine
