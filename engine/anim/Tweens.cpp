/*
 * Builds tweens for transforms, including punches, shakes and jumps, as well as sequences and
 * delayed calls, and offers bulk operations by target or id. A value tween is a getter, a setter,
 * an end value and a duration; onTransform wraps these so that they tolerate a destroyed
 * transform, and the special motions then replace the evaluator. Bulk operations collect their
 * matches from TweenManager before acting on them. The manager owns the tweens, so the returned
 * references are borrowed.
 */
#include "engine/anim/Tweens.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/MathUtil.hpp"
#include "engine/core/Object.hpp"

namespace engine::tween {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Stored as a HandleBase pointer, the type that targetMatches compares.
AnyRef refOf(Transform& t) { return AnyRef(static_cast<HandleBase*>(&t)); }

template <class T>
ValueTween<T>& onTransform(Transform& tr, std::function<T(Transform&)> get,
                           std::function<void(Transform&, const T&)> set, T end, float d) {
    // The closures hold a Ref because the transform may be destroyed while the tween runs; the
    // getter then yields T{} and the setter does nothing.
    Ref<Transform> ref(&tr);
    auto& t = to<T>(
        [ref, get]() -> T {
            Transform* p = ref.get();
            return p ? get(*p) : T{};
        },
        [ref, set](const T& v) {
            if (Transform* p = ref.get()) set(*p, v);
        },
        end, d);
    // Setting the target is what lets kill, pause and the other calls by target find this tween.
    t.setTarget(refOf(tr));
    return t;
}

// Tweens one component of the position: 0 is x, 1 is y, 2 is z. The setter reads the whole vector
// again at each write and replaces that component alone, so moveX and moveY can run together on
// one transform.
ValueTween<float>& axis(Transform& tr, int a, bool local, float end, float d) {
    return onTransform<float>(
        tr, [a, local](Transform& t) { return (local ? t.localPosition() : t.position())[a]; },
        [a, local](Transform& t, const float& v) {
            Vec3 p = local ? t.localPosition() : t.position();
            p[a] = v;
            if (local)
                t.setLocalPosition(p);
            else
                t.setPosition(p);
        },
        end, d);
}

// Reads the scale back at each write as axis() does, so the other two components keep what other
// tweens gave them.
ValueTween<float>& scaleAxis(Transform& tr, int a, float end, float d) {
    return onTransform<float>(
        tr, [a](Transform& t) { return t.localScale()[a]; },
        [a](Transform& t, const float& v) {
            Vec3 s = t.localScale();
            s[a] = v;
            t.setLocalScale(s);
        },
        end, d);
}

// Returns the base type because the value type depends on the mode: Quat for Fast, Vec3 for the
// two that work on Euler angles.
Tween& rotateImpl(Transform& tr, Vec3 euler, float d, RotateMode mode, bool local) {
    switch (mode) {
        case RotateMode::Fast: {
            // The end becomes a quaternion here, so whole turns are lost: 370 degrees on an axis
            // ends in the same orientation as 10.
            auto& t = onTransform<Quat>(
                tr, [local](Transform& x) { return local ? x.localRotation() : x.rotation(); },
                [local](Transform& x, const Quat& q) {
                    if (local)
                        x.setLocalRotation(q);
                    else
                        x.setRotation(q);
                },
                math::euler(euler), d);
            return t;
        }
        case RotateMode::FastBeyond360:
            // Interpolates the angles themselves and converts at each write, which preserves turns
            // beyond 360 degrees.
            return onTransform<Vec3>(
                tr, [local](Transform& x) { return local ? x.localEulerAngles() : x.eulerAngles(); },
                [local](Transform& x, const Vec3& e) {
                    if (local)
                        x.setLocalRotation(math::euler(e));
                    else
                        x.setRotation(math::euler(e));
                },
                euler, d);
        case RotateMode::LocalAxisAdd: {
            // Shared by the setter and the startup hook; it is the identity until the hook fills
            // it.
            auto startRot = std::make_shared<Quat>(1, 0, 0, 0);
            Ref<Transform> ref(&tr);
            // The tweened value is an offset growing from zero to euler. Multiplying it on the
            // right of the start rotation turns about the transform's own axes. The local flag
            // plays no part, so rotate and localRotate act alike in this mode.
            auto& t = to<Vec3>([] { return Vec3(0); },
                               [ref, startRot](const Vec3& e) {
                                   if (Transform* p = ref.get())
                                       p->setLocalRotation(*startRot * math::euler(e));
                               },
                               euler, d);
            t.setTarget(refOf(tr));
            // Read when the tween starts rather than when it is built, so rotation changes made
            // during a delay are respected.
            t.setStartupHook([ref, startRot](ValueTween<Vec3>&) {
                if (Transform* p = ref.get()) *startRot = p->localRotation();
            });
            return t;
        }
    }
    // A mode without a case above is treated as Fast.
    return rotateImpl(tr, euler, d, RotateMode::Fast, local);
}

// A sine with vibrato + 1 half waves over u from 0 to 1, whose negative swings are scaled by the
// clamped elasticity. With vibrato 3 and u 0.375 the sine of 1.5 pi is -1, so elasticity 0.5 gives
// -0.5.
float punchWave(float u, int vibrato, float elasticity) {
    float e = std::clamp(elasticity, 0.f, 1.f);
    float w = std::sin(kPi * static_cast<float>(vibrato + 1) * u);
    return w < 0 ? e * w : w;
}

// Replaces the evaluator with the start value plus a wave along punch that fades by 1 - u. The
// tween's end value is ignored and the motion returns to where it began.
void makePunch(ValueTween<Vec3>& t, Vec3 punch, int vibrato, float elasticity) {
    t.setEvaluator([punch, vibrato, elasticity](const Vec3& s, const Vec3&, float u, float) -> Vec3 {
        // Also covers an ease that overshoots 1, where the factor 1 - u would turn negative.
        if (u >= 1) return s;
        return s + punch * ((1 - u) * punchWave(u, vibrato, elasticity));
    });
}

// Rotates v by deg degrees around an axis perpendicular to it (in the xy plane when v lies there).
Vec3 deviate(Vec3 v, float deg, std::mt19937& rng, bool planar) {
    Vec3 axis = planar ? Vec3(0, 0, 1) : glm::normalize(glm::cross(v, Vec3(0.3f, 1, 0.2f)));
    // The cross product gives one fixed perpendicular; spinning it about v by a random angle opens
    // up all the others. v serves as a rotation axis here, so it must have unit length.
    if (!planar) {
        std::uniform_real_distribution<float> spin(0, 360);
        axis = glm::angleAxis(glm::radians(spin(rng)), v) * axis;
    }
    return glm::angleAxis(glm::radians(deg), axis) * v;
}

// Makes n + 1 offsets, where n is vibrato times duration, rounded and at least 1. Vibrato 10 over
// 0.5 seconds gives n = 5: six points, of which 1 to 4 are random. The draws come from the
// manager's shared generator, so results depend on the seed and on what was drawn before.
std::vector<Vec3> shakeOffsets(float duration, Vec3 strength, const ShakeOptions& o) {
    auto& rng = TweenManager::get().random();
    int n = std::max(1, static_cast<int>(std::lround(o.vibrato * duration)));
    std::vector<Vec3> out(static_cast<size_t>(n) + 1, Vec3(0));
    // Without z strength the directions stay in the xy plane; otherwise part of each unit
    // direction would go to z and be multiplied away, weakening the shake.
    bool planar = strength.z == 0;
    std::uniform_real_distribution<float> angle(0, 360);
    std::uniform_real_distribution<float> dev(-o.randomness, o.randomness);
    std::uniform_real_distribution<float> half(0, o.randomness * 0.5f);
    float a0 = glm::radians(angle(rng));
    Vec3 dir =
        planar ? Vec3(std::cos(a0), std::sin(a0), 0) : glm::normalize(Vec3(std::cos(a0), std::sin(a0), 0.5f));
    for (int k = 1; k < n; ++k) {
        // Harmonic alternates the sign and halves the range: with randomness 90, odd points
        // deviate by 0 to 45 degrees and even ones by 0 to -45. Otherwise the draw spans -90 to
        // 90.
        float deg = o.mode == ShakeMode::Harmonic ? ((k % 2) ? 1.f : -1.f) * half(rng) : dev(rng);
        // Negating dir sends each point to the opposite side of the previous one, and deg then
        // bends that direction.
        dir = deviate(-dir, deg, rng, planar);
        // The fade is linear over the points: with n = 5 the magnitudes are 0.8, 0.6, 0.4 and 0.2.
        float mag = o.fadeOut ? 1.f - static_cast<float>(k) / static_cast<float>(n) : 1.f;
        Vec3 off = dir * strength * mag;
        // Rounding comes after strength and fade, so components that fall below half a unit become
        // zero.
        if (o.snapping) off = glm::round(off);
        out[static_cast<size_t>(k)] = off;
    }
    return out;  // out[0] and out[n] stay zero: start and end on the start value
}

// Draws the offsets when the tween starts (after any delay); before draws first (rotation start reads).
void makeShake(ValueTween<Vec3>& t, float duration, Vec3 strength, ShakeOptions o,
               std::function<void()> before = {}) {
    // Shared by both closures: the hook fills it and the evaluator reads it.
    auto offsets = std::make_shared<std::vector<Vec3>>();
    t.setStartupHook([offsets, duration, strength, o, before](ValueTween<Vec3>&) {
        if (before) before();
        *offsets = shakeOffsets(duration, strength, o);
    });
    t.setEvaluator([offsets](const Vec3& s, const Vec3&, float u, float) -> Vec3 {
        // Returns the start value while no offsets are drawn and at both ends. It also catches a u
        // pushed outside 0 to 1 by an ease, which would give an invalid index below.
        if (offsets->size() < 2 || u >= 1 || u <= 0) return s;
        const size_t n = offsets->size() - 1;
        // Interpolates between neighbouring points. With n = 5 and u = 0.5, x is 2.5, so the
        // result lies halfway between offsets 2 and 3. The min keeps i + 1 a valid index.
        float x = u * static_cast<float>(n);
        size_t i = std::min(n - 1, static_cast<size_t>(x));
        float f = x - static_cast<float>(i);
        return s + (*offsets)[i] + ((*offsets)[i + 1] - (*offsets)[i]) * f;
    });
}

// Adds n parabolic hops on y to the straight path from start to end; a jump count below 1 is taken
// as 1.
void makeJump(ValueTween<Vec3>& t, float height, int jumps) {
    int n = std::max(1, jumps);
    t.setEvaluator([height, n](const Vec3& s, const Vec3& e, float u, float linear) -> Vec3 {
        Vec3 v = s + (e - s) * u;
        // Lands exactly on the end value and stays there if the ease overshoots.
        if (u >= 1) return e;
        // The hops are timed by linear, while u drives the travel. 4f(1 - f) peaks at 1 for f =
        // 0.5: two jumps of height 3 at linear 0.25 give x = 0.5 and the full lift of 3.
        float x = static_cast<float>(n) * linear;
        float f = x - std::floor(x);
        v.y += height * 4 * f * (1 - f);
        return v;
    });
}

// Matches are gathered before op runs, because op may trigger callbacks that add or kill tweens
// and so change the list being walked. The shared pointers keep each hit alive until its turn. The
// result counts matches, whatever op did to them.
template <class Pred>
int forMatching(Pred pred, const std::function<void(Tween&)>& op) {
    std::vector<std::shared_ptr<Tween>> hits;
    TweenManager::get().forEach([&](Tween& t) {
        if (pred(t)) hits.push_back(t.shared_from_this());
    });
    for (auto& t : hits) op(*t);
    return static_cast<int>(hits.size());
}

// Matches the same handle, or a tween on a component of the wanted object. The reverse does not
// hold: asking for a component does not find tweens that target its object. An expired reference
// on either side matches nothing, so two dead ones do not count as equal.
bool targetMatches(const Tween& t, const AnyRef& target) {
    if (!t.hasTarget()) return false;
    HandleBase* want = target.get();
    HandleBase* have = t.target().get();
    if (!want || !have) return false;
    if (want == have) return true;
    if (auto* obj = dynamic_cast<Object*>(want))
        if (auto* comp = dynamic_cast<Component*>(have)) return &comp->object() == obj;
    return false;
}
}  // namespace

ValueTween<float>& toAlpha(std::function<Color()> g, std::function<void(const Color&)> s, float alpha,
                           float d) {
    // The colour is read again at each write, so changes made to red, green and blue in the
    // meantime survive.
    return to<float>([g] { return g().a; },
                     [g, s](const float& a) {
                         Color c = g();
                         c.a = a;
                         s(c);
                     },
                     alpha, d);
}

ValueTween<Vec3>& move(Transform& t, Vec3 end, float d) {
    return onTransform<Vec3>(
        t, [](Transform& x) { return x.position(); }, [](Transform& x, const Vec3& v) { x.setPosition(v); },
        end, d);
}
ValueTween<float>& moveX(Transform& t, float end, float d) { return axis(t, 0, false, end, d); }
ValueTween<float>& moveY(Transform& t, float end, float d) { return axis(t, 1, false, end, d); }
ValueTween<float>& moveZ(Transform& t, float end, float d) { return axis(t, 2, false, end, d); }
ValueTween<Vec3>& localMove(Transform& t, Vec3 end, float d) {
    return onTransform<Vec3>(
        t, [](Transform& x) { return x.localPosition(); },
        [](Transform& x, const Vec3& v) { x.setLocalPosition(v); }, end, d);
}
ValueTween<float>& localMoveX(Transform& t, float end, float d) { return axis(t, 0, true, end, d); }
ValueTween<float>& localMoveY(Transform& t, float end, float d) { return axis(t, 1, true, end, d); }
ValueTween<float>& localMoveZ(Transform& t, float end, float d) { return axis(t, 2, true, end, d); }

Tween& rotate(Transform& t, Vec3 e, float d, RotateMode m) { return rotateImpl(t, e, d, m, false); }
Tween& localRotate(Transform& t, Vec3 e, float d, RotateMode m) { return rotateImpl(t, e, d, m, true); }
ValueTween<Quat>& rotateQuaternion(Transform& t, Quat end, float d) {
    return onTransform<Quat>(
        t, [](Transform& x) { return x.rotation(); }, [](Transform& x, const Quat& q) { x.setRotation(q); },
        end, d);
}

ValueTween<Vec3>& scale(Transform& t, Vec3 end, float d) {
    return onTransform<Vec3>(
        t, [](Transform& x) { return x.localScale(); },
        [](Transform& x, const Vec3& v) { x.setLocalScale(v); }, end, d);
}
ValueTween<Vec3>& scale(Transform& t, float uniform, float d) { return scale(t, Vec3(uniform), d); }
ValueTween<float>& scaleX(Transform& t, float end, float d) { return scaleAxis(t, 0, end, d); }
ValueTween<float>& scaleY(Transform& t, float end, float d) { return scaleAxis(t, 1, end, d); }
ValueTween<float>& scaleZ(Transform& t, float end, float d) { return scaleAxis(t, 2, end, d); }

ValueTween<Vec3>& punch(std::function<Vec3()> g, std::function<void(const Vec3&)> s, Vec3 p, float d,
                        int vibrato, float elasticity) {
    // The zero end value has no effect, since the punch evaluator ignores it. No target is set
    // here, so the caller must set one if calls by target are to find this tween.
    auto& t = to<Vec3>(std::move(g), std::move(s), Vec3(0), d);
    makePunch(t, p, vibrato, elasticity);
    return t;
}
ValueTween<Vec3>& punchPosition(Transform& tr, Vec3 p, float d, int vibrato, float elasticity) {
    // localMove supplies the getter, setter and target; only the evaluator is replaced.
    auto& t = localMove(tr, Vec3(0), d);
    makePunch(t, p, vibrato, elasticity);
    return t;
}
ValueTween<Vec3>& punchScale(Transform& tr, Vec3 p, float d, int vibrato, float elasticity) {
    auto& t = scale(tr, Vec3(0), d);
    makePunch(t, p, vibrato, elasticity);
    return t;
}
ValueTween<Vec3>& punchRotation(Transform& tr, Vec3 p, float d, int vibrato, float elasticity) {
    // The punch is added to the local Euler angles in degrees and converted to a rotation at each
    // write.
    auto& t = onTransform<Vec3>(
        tr, [](Transform& x) { return x.localEulerAngles(); },
        [](Transform& x, const Vec3& e) { x.setLocalRotation(math::euler(e)); }, Vec3(0), d);
    makePunch(t, p, vibrato, elasticity);
    return t;
}

ValueTween<Vec3>& shake(std::function<Vec3()> g, std::function<void(const Vec3&)> s, float d, Vec3 strength,
                        ShakeOptions o) {
    auto& t = to<Vec3>(std::move(g), std::move(s), Vec3(0), d);
    makeShake(t, d, strength, o);
    return t;
}
ValueTween<Vec3>& shakePosition(Transform& tr, float d, Vec3 strength, ShakeOptions o) {
    auto& t = localMove(tr, Vec3(0), d);
    // Linear time keeps the points evenly spaced; the decay is already part of the offsets.
    t.setEase(Ease::Linear);
    makeShake(t, d, strength, o);
    return t;
}
ValueTween<Vec3>& shakeRotation(Transform& tr, float d, Vec3 strength, ShakeOptions o) {
    // Euler offsets applied on top of the orientation read when the shake starts.
    auto startRot = std::make_shared<Quat>(1, 0, 0, 0);
    Ref<Transform> ref(&tr);
    // The getter returns zero, so the evaluator yields the bare offset and the setter applies it
    // to startRot.
    auto& t = to<Vec3>([] { return Vec3(0); },
                       [ref, startRot](const Vec3& e) {
                           if (Transform* p = ref.get()) p->setLocalRotation(*startRot * math::euler(e));
                       },
                       Vec3(0), d);
    t.setTarget(refOf(tr));
    t.setEase(Ease::Linear);
    // The rotation is captured through the before argument because makeShake itself installs the
    // startup hook.
    makeShake(t, d, strength, o, [ref, startRot] {
        if (Transform* p = ref.get()) *startRot = p->localRotation();
    });
    return t;
}
ValueTween<Vec3>& shakeScale(Transform& tr, float d, Vec3 strength, ShakeOptions o) {
    auto& t = scale(tr, Vec3(0), d);
    t.setEase(Ease::Linear);
    makeShake(t, d, strength, o);
    return t;
}

// The end value stays in force here, unlike in punches and shakes; the arc is added along world y.
ValueTween<Vec3>& jump(Transform& tr, Vec3 end, float height, int jumps, float d) {
    auto& t = move(tr, end, d);
    makeJump(t, height, jumps);
    return t;
}
// The same arc as jump, but end and height are in the parent's space.
ValueTween<Vec3>& localJump(Transform& tr, Vec3 end, float height, int jumps, float d) {
    auto& t = localMove(tr, end, d);
    makeJump(t, height, jumps);
    return t;
}

// The manager adopts the sequence at once, so paused is the way to hold it back until play() is
// called.
Sequence& sequence(bool paused) {
    auto& s = TweenManager::get().adopt(std::make_shared<Sequence>());
    if (paused) s.pause();
    return s;
}

// A tween of zero length whose delay is the waiting time, with fn run on completion. As it is an
// ordinary top-level tween, killAll reaches it as well.
Tween& delayedCall(float delay, std::function<void()> fn, bool realTime) {
    auto& t = TweenManager::get().adopt(std::make_shared<CallbackTween>(0.f));
    t.setDelay(delay).setRealTime(realTime).setEase(Ease::Linear).onComplete(std::move(fn));
    return t;
}

int kill(const AnyRef& target, bool complete) {
    return forMatching([&](Tween& t) { return targetMatches(t, target); },
                       [complete](Tween& t) { t.kill(complete); });
}
int kill(std::string_view id, bool complete) {
    return forMatching([&](Tween& t) { return t.stringId() == id; },
                       [complete](Tween& t) { t.kill(complete); });
}
int kill(int id, bool complete) {
    // The hasIntId test keeps tweens without an integer id from matching through whatever intId
    // returns for them.
    return forMatching([&](Tween& t) { return t.hasIntId() && t.intId() == id; },
                       [complete](Tween& t) { t.kill(complete); });
}
// Visits top-level tweens; those nested in a sequence are not matched on their own.
int killAll(bool complete) {
    return forMatching([](Tween&) { return true; }, [complete](Tween& t) { t.kill(complete); });
}
// Tweens that are complete but still held by the manager are left out, so they are neither
// completed again nor counted.
int complete(const AnyRef& target) {
    return forMatching([&](Tween& t) { return targetMatches(t, target) && !t.isComplete(); },
                       [](Tween& t) { t.complete(); });
}
int complete(std::string_view id) {
    return forMatching([&](Tween& t) { return t.stringId() == id && !t.isComplete(); },
                       [](Tween& t) { t.complete(); });
}
// The count includes matching tweens that were paused already.
int pause(const AnyRef& target) {
    return forMatching([&](Tween& t) { return targetMatches(t, target); }, [](Tween& t) { t.pause(); });
}
int pause(std::string_view id) {
    return forMatching([&](Tween& t) { return t.stringId() == id; }, [](Tween& t) { t.pause(); });
}
int play(const AnyRef& target) {
    return forMatching([&](Tween& t) { return targetMatches(t, target); }, [](Tween& t) { t.play(); });
}
int play(std::string_view id) {
    return forMatching([&](Tween& t) { return t.stringId() == id; }, [](Tween& t) { t.play(); });
}
int restart(std::string_view id) {
    return forMatching([&](Tween& t) { return t.stringId() == id; }, [](Tween& t) { t.restart(); });
}
int rewind(std::string_view id) {
    return forMatching([&](Tween& t) { return t.stringId() == id; }, [](Tween& t) { t.rewind(); });
}
// Requires isPlaying, so a matching tween that is not playing does not count, although tweensOf
// would list it.
bool isTweening(const AnyRef& target) {
    bool any = false;
    TweenManager::get().forEach([&](Tween& t) { any = any || (targetMatches(t, target) && t.isPlaying()); });
    return any;
}
std::vector<TweenHandle> tweensById(std::string_view id) {
    std::vector<TweenHandle> out;
    TweenManager::get().forEach([&](Tween& t) {
        if (t.stringId() == id) out.push_back(t.handle());
    });
    return out;
}
std::vector<TweenHandle> tweensOf(const AnyRef& target) {
    std::vector<TweenHandle> out;
    TweenManager::get().forEach([&](Tween& t) {
        if (targetMatches(t, target)) out.push_back(t.handle());
    });
    return out;
}
// Also counts tweens created during the running update, which the lookups above do not see until
// they join the main list.
size_t activeCount() { return TweenManager::get().activeCount(); }
// Shakes draw their offsets when they start, so the same seed repeats them only if they start in
// the same order.
void setRandomSeed(uint32_t seed) { TweenManager::get().seed(seed); }

}  // namespace engine::tween
