// Pushes a character's four animation parameters into its state machine,
// deferred until the character and its animator are active.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class NpcAnimCtrl : public engine::Behaviour {
public:
    bool bSet = false;
    engine::Handle<engine::Animator> anim;
    int moveState = 1;
    int dragState = 0;
    bool torch = false;
    bool install = false;

    void SetInt(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    int GetInt(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    static void bindMembers(engine::ClassBinder<NpcAnimCtrl>& b);

protected:
    void Start() override;
    void Update() override;

private:
    void push();
};
