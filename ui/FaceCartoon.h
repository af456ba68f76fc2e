// A flip-book of sprites on a UI image: each sprite shows for at least
// `intervalTime`, the sequence plays `loopNum` times (a negative count
// forever), then the object is destroyed `stopTime` seconds later.
#pragma once

#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UIImage.h"

class FaceCartoon : public engine::Behaviour {
public:
    std::vector<engine::SpritePtr> sprites;
    engine::Handle<engine::UIImage> image;
    float intervalTime = 0;
    float stopTime = 0;
    int loopNum = 0;

    void Awake() override;
    void Update() override { Play(); }
    void Play();
    int index() const { return playIndex; }

    static void bindMembers(engine::ClassBinder<FaceCartoon>& b);

private:
    void SwitchSprite();
    void Close();
    float time = 0;
    int playIndex = 0;
    bool closing_ = false;
};
