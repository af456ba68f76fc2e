/*
 * Draws small pixel sprites and a disc mesh in code, gives them to widgets looked up by object
 * name, and then drives those widgets from a frame counter. Start fills the canvas widgets first
 * and the objects under "World" last, because it returns early when there is no such object.
 * Update advances frame_ once per call and derives its effects' timing from it by remainders,
 * apart from the sparks, which are renewed when their parent has no children left. Lookups that
 * find nothing are skipped, so a scene may leave out any of the widgets.
 */
#include "devscenes/WidgetsDemo.h"

#include <cmath>
#include <string>

#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "ui/CamShakeEffect.h"
#include "ui/CircleImage.h"
#include "ui/FaceCartoon.h"
#include "ui/Gradient.h"
#include "ui/ImageAnimation.h"
#include "ui/ImageText.h"
#include "ui/ParticleDestroy.h"
#include "ui/ResFlyAni.h"
#include "ui/SZUIRenderQueue.h"
#include "ui/TextCombin.h"

using namespace engine;

namespace {

// Rows are written top to bottom, with '#' for an inked pixel. Sprite rows count upwards, so the
// reader in Start flips them with 4 - y.
const char* kDigits[10][5] = {{"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
                              {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
                              {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
                              {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", "..#", "..#"},
                              {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"}};

// The callback runs once per pixel, row by row from y = 0 at the bottom, and is finished before
// this returns. Callers may therefore capture loop variables by reference. Apply has to follow the
// pixel writes.
SpritePtr makeSprite(int w, int h, const std::function<Color32(int, int)>& pixel, const std::string& name) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->raw()[size_t(y) * w + x] = pixel(x, y);
    t->filterMode = FilterMode::Point;
    t->Apply();
    auto s = Sprite::Create(t, {0, 0, float(w), float(h)});
    s->setName(name);
    return s;
}

GameObject* find(Transform* root, const std::string& path) {
    Transform* t = root->Find(path);
    return t ? t->gameObject() : nullptr;
}

// Gives null both when the object is missing and when it lacks the component, so callers need a
// single test.
template <class T>
T* component(Transform* root, const std::string& path) {
    GameObject* go = find(root, path);
    return go ? go->GetComponent<T>() : nullptr;
}

SpritePtr roundSprite(int w, int h, Color32 ink, const std::string& name) {
    return makeSprite(
        w, h,
        [=](int x, int y) {
            // Measures from the pixel's centre and scales each axis by its half size, so the shape
            // fills the sprite and becomes an ellipse when w and h differ. For w = 8, column 0
            // gives (0.5 - 4) / 4 = -0.875.
            const float dx = (x + 0.5f - w / 2.0f) / (w / 2.0f), dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
            return dx * dx + dy * dy <= 1 ? ink : Color32{0, 0, 0, 0};
        },
        name);
}

// The world under the canvas: its objects sit at canvas positions / kCanvasPerWorld.
Vector3 worldAt(GameObject* uiObject) {
    // Only the object's own anchored position is used, not its parents' offsets. An anchored x of
    // 100 becomes 20 in the world.
    const Vector2 p = rectTransformOf(uiObject)->anchoredPosition();
    return {p.x / WidgetsDemo::kCanvasPerWorld, p.y / WidgetsDemo::kCanvasPerWorld, 0};
}

}  // namespace

void WidgetsDemo::Start() {
    Transform* root = transform();
    const Color32 none{0, 0, 0, 0};
    if (GameObject* go = find(root, "Counter"))
        if (auto* text = go->GetComponent<ImageText>())
            for (int d = 0; d < 10; ++d)
                text->mapList().push_back(
                    {char16_t('0' + d), makeSprite(
                                            3, 5,
                                            [&](int x, int y) {
                                                return kDigits[d][4 - y][x] == '#' ? Color32{255, 236, 160, 255} : none;
                                            },
                                            "digit" + std::to_string(d))});
    // A snowflake blinking through eight frames: arms grow, then shrink.
    if (GameObject* go = find(root, "Flake"))
        if (auto* anim = go->GetComponent<ImageAnimation>()) {
            auto frames = std::make_shared<std::vector<SpritePtr>>();
            for (int f = 0; f < 8; ++f) {
                // Arm lengths over the eight frames are 2, 4, 6, 8, 8, 6, 4, 2. The longest just
                // reaches the border of the 17-pixel sprite, whose centre is pixel 8.
                const int len = 2 + (f < 4 ? f : 7 - f) * 2;
                frames->push_back(makeSprite(
                    17, 17,
                    [&](int x, int y) {
                        // Working with absolute distances covers all eight arms at once: the row,
                        // the column and both diagonals through the centre.
                        const int dx = std::abs(x - 8), dy = std::abs(y - 8);
                        const bool arm = (dx == 0 || dy == 0 || dx == dy) && std::max(dx, dy) <= len;
                        return arm ? Color32{220, 240, 255, 255} : none;
                    },
                    "flake" + std::to_string(f)));
            }
            anim->setSprites(frames);
        }
    if (GameObject* go = find(root, "Ripple"))
        if (auto* image = go->GetComponent<UIImage>())
            image->setSprite(makeSprite(
                32, 32,
                [&](int x, int y) {
                    // The centre of a 32-pixel sprite lies between pixels 15 and 16, hence 15.5.
                    const float r = std::hypot(x - 15.5f, y - 15.5f);
                    return r > 12 && r < 15.5f ? Color32{255, 255, 255, 255} : none;
                },
                "ripple"));
    if (GameObject* go = find(root, "Face"))
        if (auto* face = go->GetComponent<FaceCartoon>())
            for (int f = 0; f < 3; ++f)
                face->sprites.push_back(makeSprite(
                    12, 12,
                    [&](int x, int y) {
                        const float r = std::hypot(x - 5.5f, y - 5.5f);
                        const bool eye = y == 7 && (x == 3 || x == 8);
                        // Frame 0 has a dotted mouth at x = 4, 6 and 8, frame 1 a full line from 3
                        // to 8, and frame 2 the same line one row lower.
                        const bool mouth = y == 3 - (f == 2 ? 1 : 0) && x >= 3 && x <= 8 && (f > 0 || x % 2 == 0);
                        if (r > 5.8f) return none;
                        return eye || mouth ? Color32{40, 30, 20, 255} : Color32{250, 200, 70, 255};
                    },
                    "face" + std::to_string(f)));
    const SpritePtr white = makeSprite(
        2, 2,
        [](int, int) {
            return Color32{255, 255, 255, 255};
        },
        "white");
    if (auto* circle = component<CircleImage>(root, "Dial")) circle->setOverrideSprite(white);
    // Frost over the gradient: pale streaks the ramp tints.
    if (auto* image = component<UIImage>(root, "Frost"))
        image->setSprite(makeSprite(
            30, 14,
            [](int x, int y) {
                // The first test makes slanted bands two pixels wide that repeat every nine
                // columns; the second scatters single bright pixels between them.
                const bool streak = (x + 2 * y) % 9 < 2 || (x * 7 + y * 3) % 23 == 0;
                return streak ? Color32{255, 255, 255, 255} : Color32{170, 170, 170, 255};
            },
            "frost"));
    if (auto* image = component<UIImage>(root, "Bubble"))
        image->setSprite(makeSprite(
            14, 24,
            [](int x, int y) {
                const float dx = x - 6.5f, dy = y - 15.5f;
                const float r = std::hypot(dx, dy);
                // The disc is tested before the tail because the two overlap at row 9, where the
                // disc should win. Beyond radius 5.4 it turns into the white rim.
                if (r <= 6.8f) return r > 5.4f ? Color32{255, 255, 255, 255} : Color32{120, 190, 240, 200};
                // The tail widens upwards: at y = 0 the limit of 0.9 lets two columns through, at
                // y = 9 the limit of 1.98 lets four through.
                const bool tail = y < 10 && std::abs(dx) <= 0.9f + y * 0.12f;
                return tail ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 0};
            },
            "bubble"));
    if (auto* image = component<UIImage>(root, "Follower"))
        image->setSprite(makeSprite(
            32, 32,
            [](int x, int y) {
                const float r = std::hypot(x - 15.5f, y - 15.5f);
                return r > 12.5f && r < 15.5f ? Color32{127, 211, 240, 255} : Color32{0, 0, 0, 0};
            },
            "halo"));
    if (auto* texts = component<TextCombin>(root, "CardTexts")) texts->ResetTexts();
    // Called before the world lookup, so the sparks also appear in a scene without "World".
    spawnSparks();

    // The world: a camera showing kCanvasPerWorld canvas units per world unit.
    GameObject* world = GameObject::Find("World");
    if (!world) return;
    Transform* w = world->transform();
    if (auto* camera = component<Camera>(w, "Camera")) {
        // Treats the screen width as 720 canvas units. The camera size is half the visible height:
        // a 720 by 1280 screen gives 640 * 1 / 5 = 128, and 1440 by 2560 gives 128 as well. The
        // max keeps a zero width from dividing by zero.
        const float canvasPerPixel = 720.0f / float(std::max(Screen::width(), 1));
        camera->orthographicSize = float(Screen::height()) / 2 * canvasPerPixel / kCanvasPerWorld;
    }
    if (auto* star = component<SpriteRenderer>(w, "FlowStar"))
        star->sprite = makeSprite(
            16, 16,
            [](int x, int y) {
                const float dx = x - 7.5f, dy = y - 7.5f;
                const float a = std::atan2(dy, dx), r = std::hypot(dx, dy);
                // The absolute cosine of 2.5a peaks every 72 degrees, which makes five points, the
                // first facing right. The outline runs between radius 3.2 and 7.8, and the cube
                // narrows the points.
                return r < 3.2f + 4.6f * std::pow(std::abs(std::cos(2.5f * a)), 3.0f) ? Color32{255, 255, 255, 255}
                                                                                      : Color32{0, 0, 0, 0};
            },
            "star");
    const SpritePtr square = makeSprite(
        16, 16,
        [](int x, int y) {
            const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
            return edge ? Color32{40, 40, 40, 255} : Color32{255, 255, 255, 255};
        },
        "square");
    for (const char* name : {"Back", "Front"})
        if (auto* r = component<SpriteRenderer>(w, name)) r->sprite = square;
    // The queue fixer acts on the shared material: give that sprite a material of its own.
    if (auto* back = component<SpriteRenderer>(w, "Back"))
        back->setSharedMaterial(std::make_shared<Material>(*Material::DefaultSprite()));
    // A disc for the breathing light (its effect took the renderer's material at start).
    if (auto* breath = component<MeshRenderer>(w, "Breath")) {
        auto mesh = std::make_shared<Mesh>();
        const int n = 40;
        // Vertex 0 is the centre and 1 to 40 are the rim. Every vertex has the same texture
        // coordinate, so the texture adds no variation across the disc.
        mesh->vertices.push_back({{0, 0, 0}, 0xffffffffu, {0.5f, 0.5f}});
        for (int k = 0; k < n; ++k) {
            const float a = 2 * std::numbers::pi_v<float> * float(k) / n;
            mesh->vertices.push_back({{std::cos(a), std::sin(a), 0}, 0xffffffffu, {0.5f, 0.5f}});
        }
        // One triangle per rim segment. The remainder closes the fan: for k = 39 the indices are
        // 0, 40 and 1.
        for (int k = 0; k < n; ++k)
            mesh->indices.insert(mesh->indices.end(), {0u, uint32_t(1 + k), uint32_t(1 + (k + 1) % n)});
        breath->mesh = mesh;
    }
}

void WidgetsDemo::OnLongpress() {
    // The count goes up even when there is no "Presses" label to show it.
    ++longPresses_;
    if (auto* text = component<Text>(transform(), "Presses")) {
        text->text = "long presses: " + std::to_string(longPresses_);
        // The text member is assigned directly, so the rebuild has to be requested here.
        text->SetVerticesDirty();
    }
}

// Five sparks that go out one after another; a new set once all are gone.
void WidgetsDemo::spawnSparks() {
    GameObject* sparks = find(transform(), "Sparks");
    if (!sparks) return;
    for (int i = 0; i < 5; ++i) {
        GameObject* go = GameObject::Create("Spark" + std::to_string(i));
        go->transform()->SetParent(sparks->transform(), false);
        RectTransform* rt = rectTransformOf(go);
        rt->setSizeDelta({20, 20});
        // Places the sparks at x = -60, -30, 0, 30 and 60. Their lives below run from 0.3 to 1.5,
        // so they go out from left to right.
        rt->setAnchoredPosition({-60.0f + 30.0f * float(i), 0});
        auto* image = go->AddComponent<UIImage>();
        image->setSprite(roundSprite(8, 8, {255, 255, 255, 255}, "spark"));
        image->setColor({1.0f, 0.75f - 0.1f * float(i), 0.3f, 1});
        go->AddComponent<ParticleDestroy>()->life = 0.3f * float(i + 1);
    }
}

// A coin from the small marker to the big one, in the world under the canvas.
void WidgetsDemo::flyCoin() {
    GameObject* from = find(transform(), "FlyFrom");
    GameObject* to = find(transform(), "FlyTo");
    GameObject* world = GameObject::Find("World");
    if (!from || !to || !world) return;
    GameObject* coin = GameObject::Create("Coin");
    // The coin hangs under "World" rather than the canvas, which is why both end points go through
    // worldAt.
    coin->transform()->SetParent(world->transform(), false);
    coin->transform()->setLocalScale({50, 50, 1});
    auto* r = coin->AddComponent<SpriteRenderer>();
    r->sprite = roundSprite(12, 12, {255, 214, 90, 255}, "coin");
    coin->AddComponent<ResFlyAni>()->Show(7, worldAt(from), worldAt(to));
}

void WidgetsDemo::Update() {
    // Counting comes first, so the first Update sees frame 1 and flies a coin at once, then again
    // at 81, 161 and so on.
    ++frame_;
    Transform* root = transform();
    // The ramp slides across the frost: the setter only stores, so ask for the rebuild.
    if (GameObject* go = find(root, "Frost"))
        if (auto* g = go->GetComponent<::Gradient>()) {
            // Swings between -0.35 and 0.35, with one full cycle in about 113 frames (18 times two
            // pi).
            g->setOffset(0.35f * std::sin(float(frame_) / 18.0f));
            if (auto* image = go->GetComponent<UIImage>()) image->SetVerticesDirty();
        }
    // The pop-in plays each time its object is enabled.
    if (GameObject* pop = find(root, "Pop"); pop && frame_ % 50 == 25) {
        // Switching off and on within one call makes the object enabled afresh, and leaves it
        // active.
        pop->SetActive(false);
        pop->SetActive(true);
    }
    // Falls on frames 50, 100 and so on, midway between the pop-ins at 25, 75 and 125.
    if (auto* quake = component<CamShakeEffect>(root, "Quake"); quake && frame_ % 50 == 0) quake->bSet = true;
    // The lamps toggle on separate beats of 40 and 70 frames, so they switch together only every
    // 280. A lamp that is off must still be found by name here, or it would stay dark.
    if (GameObject* lamp = find(root, "LampA"); lamp && frame_ % 40 == 0) lamp->SetActive(!lamp->activeSelf());
    if (GameObject* lamp = find(root, "LampB"); lamp && frame_ % 70 == 0) lamp->SetActive(!lamp->activeSelf());
    if (frame_ % 80 == 1) flyCoin();
    // Moves the queue between 2900 and 3100, one on each side of 3000, so the sprite's place in
    // the drawing order changes every 60 frames.
    if (GameObject* world = GameObject::Find("World"); world && frame_ % 60 == 0)
        if (auto* queue = component<SZUIRenderQueue>(world->transform(), "Back"))
            queue->renderQueue = queue->renderQueue > 3000 ? 2900 : 3100;
    if (GameObject* sparks = find(root, "Sparks"); sparks && sparks->transform()->childCount() == 0) spawnSparks();
    // The number grows by 42 at each refresh, starting with 1042 at frame 6. It contains digits
    // only, which the glyphs added in Start cover.
    if (frame_ % 6 == 0)
        if (GameObject* go = find(transform(), "Counter"))
            if (auto* text = go->GetComponent<ImageText>()) text->setText(std::to_string(1000 + frame_ * 7));
    // The tip hides itself when done; show it again for the next rise.
    if (GameObject* tip = find(transform(), "TipAnchor/Tip"); tip && !tip->activeSelf() && frame_ % 30 == 0)
        tip->SetActive(true);
    // Fills from 0 up to 119/120 and then drops back to 0, so the dial does not reach exactly 1.
    if (GameObject* go = find(transform(), "Dial"))
        if (auto* circle = go->GetComponent<CircleImage>()) circle->fillPercent = float(frame_ % 120) / 120.0f;
}

void WidgetsDemo::bindMembers(ClassBinder<WidgetsDemo>& b) {
    // Binding by name is what lets scene data wire the button to this method.
    b.method("OnLongpress", &WidgetsDemo::OnLongpress).doc("Logs a long press of the demo button.");
}

NH_REGISTER_CLASS(WidgetsDemo, "WidgetsDemo", engine::Behaviour);
