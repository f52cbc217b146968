/*
 * Keeps the list of live cameras and converts points between world, viewport and screen space.
 * Screen and world conversions meet in the viewport form, which runs from 0 to 1 across the
 * camera's rect and carries z as the distance along forward. Sizes come from the target texture
 * when one is set, otherwise from the screen. The view and projection matrices combine into the
 * frustum planes, which the box test uses for culling. Drawing itself is left to a hook that
 * another module installs.
 */
#include "engine/render/Camera.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/TypeRegistry.hpp"

namespace engine {

namespace {
// Holds plain pointers and owns none of them. As a function-local static it is built on first use,
// so it doesn't depend on the order in which files are initialised.
std::vector<Camera*>& cameras() {
    static std::vector<Camera*> c;
    return c;
}
}  // namespace

void (*Camera::renderHook)(Camera&) = nullptr;

Camera::Camera() = default;
// Covers a camera deleted without onDestroy having run, which would otherwise leave a dangling
// pointer in the list. After onDestroy the erase simply finds nothing.
Camera::~Camera() { std::erase(cameras(), this); }

void Camera::awake() {
    // The search keeps a camera from being listed twice, since renderOrder would then return it
    // twice.
    if (std::find(cameras().begin(), cameras().end(), this) == cameras().end()) cameras().push_back(this);
}
void Camera::onDestroy() { std::erase(cameras(), this); }

Camera* Camera::main() {
    for (Camera* c : cameras())
        if (!c->isMarkedDestroyed() && c->isActiveAndEnabled() && c->object().compareTag("MainCamera"))
            return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::all() { return cameras(); }

std::vector<Camera*> Camera::renderOrder() {
    std::vector<Camera*> out;
    for (Camera* c : cameras())
        if (!c->isMarkedDestroyed() && c->isActiveAndEnabled()) out.push_back(c);
    // Lower depth draws first and ties keep the list order: cameras A, B, C with depths 1, 0, 1
    // come out as B, A, C.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Vec2 Camera::targetSize() const {
    if (RenderTexture* rt = targetTexture.get())
        return {static_cast<float>(rt->width()), static_cast<float>(rt->height())};
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

int Camera::pixelWidth() const {
    // The minimum of 1 keeps aspect and the viewport conversions from dividing by zero. A 1280
    // pixel target with a rect width of 0.5 gives 640, and a width of 0 gives 1.
    return std::max(1, static_cast<int>(std::lround(targetSize().x * rect.width)));
}
int Camera::pixelHeight() const {
    return std::max(1, static_cast<int>(std::lround(targetSize().y * rect.height)));
}
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Vec3 Camera::screenToViewportPoint(Vec3 s) const {
    // On an 800 pixel wide target with rect.x and rect.width both 0.5, screen x 600 becomes (600 -
    // 400) / 400 = 0.5, the middle of the viewport.
    Vec2 t = targetSize();
    return {(s.x - rect.x * t.x) / static_cast<float>(pixelWidth()),
            (s.y - rect.y * t.y) / static_cast<float>(pixelHeight()), s.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    // Half the visible height at distance z. In perspective it grows with z: 60 degrees at z 10
    // gives 10 * tan(30) = about 5.77. In orthographic mode z only moves the point along forward.
    float halfH = orthographic ? orthographicSize : v.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    float halfW = halfH * aspect();
    Vec3 local((v.x * 2.f - 1.f) * halfW, (v.y * 2.f - 1.f) * halfH, v.z);
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Vec3 Camera::screenToWorldPoint(Vec3 s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Vec3 Camera::worldToViewportPoint(Vec3 w) const {
    const Transform& t = transform();
    // Only position and rotation are undone, mirroring viewportToWorldPoint, so the object's scale
    // has no effect on either conversion.
    Vec3 p = glm::inverse(t.rotation()) * (w - t.position());
    float halfH = orthographic ? orthographicSize : p.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    // A perspective point level with the camera has a half height of 0, and the tiny substitute
    // avoids dividing by it. Behind the camera the half height is negative, which mirrors x and y,
    // so callers need to check the sign of z.
    if (std::fabs(halfH) < 1e-12f) halfH = 1e-12f;
    float halfW = halfH * aspect();
    return {p.x / halfW * 0.5f + 0.5f, p.y / halfH * 0.5f + 0.5f, p.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 w) const {
    Vec3 v = worldToViewportPoint(w);
    Vec2 t = targetSize();
    return {rect.x * t.x + v.x * static_cast<float>(pixelWidth()),
            rect.y * t.y + v.y * static_cast<float>(pixelHeight()), v.z};
}

Ray Camera::screenPointToRay(Vec2 s) const {
    // The ray starts on the near plane, not at the camera. A perspective direction comes from a
    // second point on the far plane, so the two clip distances must differ.
    Vec3 nearP = screenToWorldPoint({s.x, s.y, nearClipPlane});
    if (orthographic) return {nearP, transform().forward()};
    Vec3 farP = screenToWorldPoint({s.x, s.y, farClipPlane});
    return {nearP, glm::normalize(farP - nearP)};
}

std::array<Vec3, 4> Camera::nearPlaneCorners() const {
    return {viewportToWorldPoint({0, 0, nearClipPlane}), viewportToWorldPoint({1, 0, nearClipPlane}),
            viewportToWorldPoint({1, 1, nearClipPlane}), viewportToWorldPoint({0, 1, nearClipPlane})};
}

float Camera::yaw() const {
    Vec3 f = transform().forward();
    // Facing +z gives 0 and +x gives 90, while -x gives -90, which is returned as 270.
    float y = glm::degrees(std::atan2(f.x, f.z));
    return y < 0 ? y + 360.f : (y >= 360.f ? y - 360.f : y);
}

std::array<Vec4, 6> Camera::frustumPlanes() const {
    // Rows of the clip matrix combined (Gribb and Hartmann), normalised.
    Mat4 m = glm::transpose(projectionMatrix() * viewMatrix());
    // After the transpose m[i] is row i. OpenGL keeps a point when -w <= x <= w, so the left plane
    // is row 3 plus row 0 and the right plane is row 3 minus row 0.
    std::array<Vec4, 6> p = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    // All four components are divided, so w becomes a distance in world units.
    for (Vec4& v : p) v /= std::max(1e-12f, glm::length(Vec3(v)));
    return p;
}

// Rejects a box only when it lies wholly behind one plane. A box near a frustum corner can be
// outside and still pass, so the result may draw too much but doesn't drop a visible box.
bool Camera::boxVisible(Vec3 c, Vec3 size) const {
    Vec3 e = glm::abs(size) * 0.5f;
    for (const Vec4& p : frustumPlanes()) {
        Vec3 n(p);
        // The box corner farthest along the plane's normal.
        if (glm::dot(n, c) + glm::dot(glm::abs(n), e) + p.w < 0) return false;
    }
    return true;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Mat4 world = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    // OpenGL looks along -z; the engine's cameras look along +z.
    return glm::scale(Mat4(1.f), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
    float a = aspect();
    // The extents match those in viewportToWorldPoint. Change both together, or picking drifts
    // away from what is drawn.
    if (orthographic)
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                          nearClipPlane, farClipPlane);
    return glm::perspective(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

void Camera::render() {
    if (renderHook) renderHook(*this);
}

// Fields are copied by hand, so a new rendering setting has to be added here too. The target is
// copied as a reference, so both cameras then draw into the same texture.
void Camera::copyFrom(const Camera& o) {
    orthographic = o.orthographic;
    orthographicSize = o.orthographicSize;
    fieldOfView = o.fieldOfView;
    nearClipPlane = o.nearClipPlane;
    farClipPlane = o.farClipPlane;
    clearFlags = o.clearFlags;
    backgroundColor = o.backgroundColor;
    cullingMask = o.cullingMask;
    depth = o.depth;
    rect = o.rect;
    targetTexture = o.targetTexture;
    transform().setPosition(o.transform().position());
    transform().setRotation(o.transform().rotation());
}

[[maybe_unused]] static const bool kCameraEnumRegistered =
    registerEnum<CameraClearFlags>({{"SolidColor", 0}, {"Depth", 1}, {"Nothing", 2}});

ENGINE_COMPONENT(Camera, "Camera") {
    t.field("orthographic", &Camera::orthographic);
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClipPlane", &Camera::nearClipPlane);
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("clearFlags", &Camera::clearFlags);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("cullingMask", &Camera::cullingMask);
    t.field("depth", &Camera::depth);
    t.field("rect", &Camera::rect);
}

}  // namespace engine
