#include "devscenes/WidgetsDemo.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIImage.h"
#include "ui/CircleImage.h"
#include "ui/FaceCartoon.h"
#include "ui/ImageAnimation.h"
#include "ui/ImageText.h"

using namespace engine;

namespace {

const char* kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", "..#", "..#"}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"}};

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

}  // namespace

void WidgetsDemo::Start() {
    Transform* root = transform();
    const Color32 none{0, 0, 0, 0};
    if (GameObject* go = find(root, "Counter"))
        if (auto* text = go->GetComponent<ImageText>())
            for (int d = 0; d < 10; ++d)
                text->mapList().push_back({char16_t('0' + d), makeSprite(3, 5, [&](int x, int y) {
                    return kDigits[d][4 - y][x] == '#' ? Color32{255, 236, 160, 255} : none;
                }, "digit" + std::to_string(d))});
    // A snowflake blinking through eight frames: arms grow, then shrink.
    if (GameObject* go = find(root, "Flake"))
        if (auto* anim = go->GetComponent<ImageAnimation>()) {
            auto frames = std::make_shared<std::vector<SpritePtr>>();
            for (int f = 0; f < 8; ++f) {
                const int len = 2 + (f < 4 ? f : 7 - f) * 2;
                frames->push_back(makeSprite(17, 17, [&](int x, int y) {
                    const int dx = std::abs(x - 8), dy = std::abs(y - 8);
                    const bool arm = (dx == 0 || dy == 0 || dx == dy) && std::max(dx, dy) <= len;
                    return arm ? Color32{220, 240, 255, 255} : none;
                }, "flake" + std::to_string(f)));
            }
            anim->setSprites(frames);
        }
    if (GameObject* go = find(root, "Ripple"))
        if (auto* image = go->GetComponent<UIImage>())
            image->setSprite(makeSprite(32, 32, [&](int x, int y) {
                const float r = std::hypot(x - 15.5f, y - 15.5f);
                return r > 12 && r < 15.5f ? Color32{255, 255, 255, 255} : none;
            }, "ripple"));
    if (GameObject* go = find(root, "Face"))
        if (auto* face = go->GetComponent<FaceCartoon>())
            for (int f = 0; f < 3; ++f)
                face->sprites.push_back(makeSprite(12, 12, [&](int x, int y) {
                    const float r = std::hypot(x - 5.5f, y - 5.5f);
                    const bool eye = y == 7 && (x == 3 || x == 8);
                    const bool mouth = y == 3 - (f == 2 ? 1 : 0) && x >= 3 && x <= 8 && (f > 0 || x % 2 == 0);
                    if (r > 5.8f) return none;
                    return eye || mouth ? Color32{40, 30, 20, 255} : Color32{250, 200, 70, 255};
                }, "face" + std::to_string(f)));
    if (GameObject* go = find(root, "Dial"))
        if (auto* circle = go->GetComponent<CircleImage>())
            circle->setOverrideSprite(makeSprite(2, 2, [](int, int) { return Color32{255, 255, 255, 255}; }, "white"));
}

void WidgetsDemo::Update() {
    ++frame_;
    if (frame_ % 6 == 0)
        if (GameObject* go = find(transform(), "Counter"))
            if (auto* text = go->GetComponent<ImageText>()) text->setText(std::to_string(1000 + frame_ * 7));
    // The tip hides itself when done; show it again for the next rise.
    if (GameObject* tip = find(transform(), "Tip"); tip && !tip->activeSelf() && frame_ % 30 == 0) tip->SetActive(true);
    if (GameObject* go = find(transform(), "Dial"))
        if (auto* circle = go->GetComponent<CircleImage>()) circle->fillPercent = float(frame_ % 120) / 120.0f;
}

void WidgetsDemo::bindMembers(ClassBinder<WidgetsDemo>&) {}

NH_REGISTER_CLASS(WidgetsDemo, "WidgetsDemo", engine::Behaviour);
