#pragma once
// Cameras: projection, clear settings, culling mask, depth order, target, and screen/world conversions.
#include <array>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/RenderTexture.hpp"

namespace engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
    Vec3 point(float d) const { return origin + direction * d; }
};

class Camera : public Component {
  public:
    Camera();
    ~Camera() override;

    bool orthographic = true;
    float orthographicSize = 5.f;
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.f};
    uint32_t cullingMask = 0xFFFFFFFFu;
    float depth = 0.f;
    Rect rect{0, 0, 1, 1};  // normalised viewport

    Ref<RenderTexture> targetTexture;

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Every live camera, in creation order.
    static const std::vector<Camera*>& all();
    // Enabled cameras of active objects sorted by depth (stable by creation).
    static std::vector<Camera*> renderOrder();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Screen points are pixels with the origin at the bottom-left; z is the distance along forward.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 screenToViewportPoint(Vec3 screen) const;
    Ray screenPointToRay(Vec2 screen) const;

    // World to OpenGL clip space (the camera looks along its +z).
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

    // Renders into its target now (also when disabled); a renderer installs the implementation.
    void render();
    void copyFrom(const Camera& other);

    // Installed by the renderer backend.
    static void (*renderHook)(Camera&);

    void awake() override;
    void onDestroy() override;

    // --- 3D ---
    // World corners of the near plane: bottom-left, bottom-right, top-right, top-left.
    std::array<Vec3, 4> nearPlaneCorners() const;
    // Euler y of the camera's rotation in [0, 360).
    float yaw() const;
    // The six frustum planes (left, right, bottom, top, near, far): xyz points inside, w the offset, so a
    // point p is inside when dot(xyz, p) + w >= 0 for every plane.
    std::array<Vec4, 6> frustumPlanes() const;
    // Whether an axis-aligned box (centre, size) meets the frustum.
    bool boxVisible(Vec3 center, Vec3 size) const;

  private:
    Vec2 targetSize() const;
};

}  // namespace engine
