#include "ui/TextCombin.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "ui/LocalPosition.h"

using namespace engine;

// The shell always runs in play mode, so the delayed call is always made.
void TextCombin::ResetTexts() { Invoke("DoReset", 0.1f); }

void TextCombin::DoReset() {
    if (!targetTs) targetTs = Handle<Transform>(transform());
    tList.clear();
    std::function<void(GameObject*)> collect = [&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (Text* t : go->GetComponents<Text>()) tList.push_back(t);
        for (Transform* child : go->transform()->children()) collect(child->gameObject());
    };
    collect(targetTs->gameObject());
    // Re-parenting waits until the walk is over, because it changes the child lists being walked.
    for (Text* t : tList) t->transform()->SetParent(transform(), true);
}

// Runs after the frame's Update calls, so it picks up moves the target made in them.
void TextCombin::LateUpdate() {
    if (!targetTs) return;
    const Vector3 p = targetTs->localPosition();
    widgets::setLocalPosition(transform(), {p.x, p.y, -1});
}

void TextCombin::bindMembers(ClassBinder<TextCombin>& b) {
    b.field("targetTs", &TextCombin::targetTs)
        .doc("The object whose texts are gathered and whose local position is followed.");
    b.method("ResetTexts", &TextCombin::ResetTexts).doc("Gathers the texts 0.1 s later.");
    b.method("DoReset", &TextCombin::DoReset).doc("Gathers the texts under the target now.");
}

NH_REGISTER_CLASS(TextCombin, "TextCombin", engine::Behaviour);
