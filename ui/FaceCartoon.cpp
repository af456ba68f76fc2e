/*
 * Each Update calls Play, which adds the frame time and lets SwitchSprite show the next sprite
 * once intervalTime has passed; loopNum counts the passes down, and at 0 Close schedules the
 * object's destruction. The first sprite also waits out one interval.
 */
#include "ui/FaceCartoon.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "ui/SceneSprites.h"

using namespace engine;

void FaceCartoon::Awake() {
    if (!image) image = Handle<UIImage>(GetComponent<UIImage>());
}

void FaceCartoon::Play() {
    if (loopNum == 0) {
        Close();
        return;
    }
    time += Time::deltaTime();
    if (time >= intervalTime) SwitchSprite();
}

void FaceCartoon::SwitchSprite() {
    if (playIndex == static_cast<int>(sprites.size())) {
        playIndex = 0;
        // A pass is counted when the index runs off the end. The last pass returns with the final
        // sprite still showing, and the next Play sees 0 and closes; otherwise the same call goes
        // on to sprite 0. A count of -1 goes to -2 and on down, away from 0.
        const int before = loopNum--;
        if (before == 1) return;
    }
    if (sprites.empty()) return;
    if (image) image->setSprite(sprites[static_cast<size_t>(playIndex)]);
    time = 0;
    playIndex += 1;
}

// Asked again every frame while the count is 0; the first request decides the time.
void FaceCartoon::Close() {
    if (closing_) return;
    closing_ = true;
    Destroy(gameObject(), stopTime);
}

void FaceCartoon::bindMembers(ClassBinder<FaceCartoon>& b) {
    b.custom(
        "sprites", [](FaceCartoon* o) { return Variant(widgets::spriteNames(o->sprites)); },
        [](FaceCartoon* o, const Variant& v) { return widgets::spritesFromVariant(v, o->sprites); });
    b.sceneData();  // references and names for scene data
    b.field("image", &FaceCartoon::image).doc("The image the sprites are shown on.");
    b.field("intervalTime", &FaceCartoon::intervalTime).doc("Least seconds each sprite shows.");
    b.field("stopTime", &FaceCartoon::stopTime).doc("Seconds after the last loop before the object is destroyed.");
    b.field("loopNum", &FaceCartoon::loopNum).doc("Times the sequence plays; negative forever.");
    b.method("Play", &FaceCartoon::Play).doc("Plays the sequence from its start.");
}

NH_REGISTER_CLASS(FaceCartoon, "FaceCartoon", engine::Behaviour);
