/*
 * Converts between target pixels and world units for an orthographic view and builds the matching
 * world-to-clip matrix. These conversions share the object's position, orthographicSize and the
 * pixel size, which comes from the target texture or else the screen. Cameras enter the renderer's
 * list on construction and leave it on destruction, and main() searches that list.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/ClassDB.h"
#include "engine/render/ColorHex.h"
#include "engine/render/Renderer.h"

namespace engine {

// The renderer is given a bare pointer, so the destructor must take it out again.
Camera::Camera() : serial_(Renderer::instance().nextSerial()) { Renderer::instance().addCamera(this); }
Camera::~Camera() { Renderer::instance().removeCamera(this); }

int Camera::pixelWidth() const {
    if (targetTexture) return targetTexture->width();
    const int w = Renderer::instance().screenWidth();
    if (w > 0) return w;
    // Before the renderer knows a screen size, the engine's is used, held to at least 1 because
    // the conversions divide by it.
    Engine* e = Engine::currentOrNull();
    return e ? std::max(e->screen().width, 1) : 1080;
}

// Asks the same sources in the same order as pixelWidth(), so that aspect() compares like with
// like.
int Camera::pixelHeight() const {
    if (targetTexture) return targetTexture->height();
    const int h = Renderer::instance().screenHeight();
    if (h > 0) return h;
    Engine* e = Engine::currentOrNull();
    return e ? std::max(e->screen().height, 1) : 1920;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 pos = transform()->position();
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // Pixels map to -1..1 across the view. With width 1000 and halfW 10, x 750 gives 0.5, so 5
    // units right of the camera.
    return {pos.x + (screen.x / float(pixelWidth()) * 2.0f - 1.0f) * halfW,
            pos.y + (screen.y / float(pixelHeight()) * 2.0f - 1.0f) * halfH, pos.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 pos = transform()->position();
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // The inverse steps: 5 units right of the camera with halfW 10 gives 0.75 of the width, pixel
    // 750 of 1000.
    return {((world.x - pos.x) / halfW + 1.0f) * 0.5f * float(pixelWidth()),
            ((world.y - pos.y) / halfH + 1.0f) * 0.5f * float(pixelHeight()), world.z - pos.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    // The given z is dropped, so rays start in the camera's plane and run parallel.
    Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, 0});
    return {origin, {0, 0, 1}};
}

void Camera::viewProjection(float m[16]) const {
    const Vector3 pos = transform()->position();
    // The floor keeps a size of 0 from dividing by zero below.
    const float halfH = std::max(orthographicSize, 1e-6f), halfW = halfH * aspect();
    std::fill(m, m + 16, 0.0f);
    // Column-major: clip = ((x - cx) / halfW, (y - cy) / halfH, 0, 1). Depth is
    // flattened: order comes from sorting, not a depth buffer.
    m[0] = 1.0f / halfW;
    m[5] = 1.0f / halfH;
    // The offset is scaled too, as it is added after scaling: with pos.x 10 and halfW 5 it is -2,
    // and world x 10 lands at 0.
    m[12] = -pos.x / halfW;
    m[13] = -pos.y / halfH;
    m[15] = 1.0f;
}

std::string Camera::backgroundColorHex() const { return colorToHex(backgroundColor); }
// Text that does not parse leaves the colour as it was.
void Camera::setBackgroundColorHex(std::string hex) { colorFromHex(hex, backgroundColor); }

void Camera::Render() { Renderer::instance().renderCamera(*this); }

int Camera::addPostRenderHook(PostRenderHook hook) {
    // Ids count up and are not handed out again after removal.
    const int id = nextHook_++;
    hooks_.emplace_back(id, std::move(hook));
    return id;
}

void Camera::removePostRenderHook(int id) {
    std::erase_if(hooks_, [id](auto& h) { return h.first == id; });
}

Camera* Camera::main() {
    // The object is tested first because a camera is listed from its constructor on, and the other
    // tests rely on having one.
    for (Camera* c : Renderer::instance().cameras())
        if (c->gameObject() && c->isActiveAndEnabled() && c->gameObject()->tag() == "MainCamera") return c;
    return nullptr;
}

void Camera::bindMembers(ClassBinder<Camera>& b) {
    b.field("orthographicSize", &Camera::orthographicSize)
        .doc("Half the view's height in world units (orthographic).")
        .bind()
        .field("depth", &Camera::depth)
        .doc("Drawing order among cameras; lower draws first.")
        .bind()
        .field("orthographic", &Camera::orthographic)
        .doc("Whether the camera projects orthographically.")
        .bind()
        .property("backgroundColor", &Camera::backgroundColorHex, &Camera::setBackgroundColorHex)
        .doc("The colour the view is cleared to, as \"#rrggbb\" or \"#rrggbbaa\".")
        .bind();
}

NH_REGISTER_CLASS(Camera, "Engine.Camera", Behaviour);

}  // namespace engine
