#include "city/NpcAnimCtrl.h"

#include "engine/core/GameObject.h"

void NpcAnimCtrl::push() {
    if (!anim) return;
    anim->SetInteger("moveState", moveState);
    anim->SetInteger("dragState", dragState);
    anim->SetBool("torch", torch);
    anim->SetBool("install", install);
}

void NpcAnimCtrl::Start() { push(); }

void NpcAnimCtrl::Update() {
    if (!bSet || !gameObject()->activeInHierarchy() || !anim || !anim->isActiveAndEnabled()) return;
    bSet = false;
    push();
}

void NpcAnimCtrl::SetInt(const std::string& name, int value) {
    if (anim) anim->SetInteger(name, value);
}
void NpcAnimCtrl::SetBool(const std::string& name, bool value) {
    if (anim) anim->SetBool(name, value);
}
void NpcAnimCtrl::SetFloat(const std::string& name, float value) {
    if (anim) anim->SetFloat(name, value);
}
int NpcAnimCtrl::GetInt(const std::string& name) const { return anim ? anim->GetInteger(name) : 0; }
bool NpcAnimCtrl::GetBool(const std::string& name) const { return anim ? anim->GetBool(name) : false; }
float NpcAnimCtrl::GetFloat(const std::string& name) const { return anim ? anim->GetFloat(name) : 0.0f; }

void NpcAnimCtrl::bindMembers(engine::ClassBinder<NpcAnimCtrl>& b) {
    b.field("bSet", &NpcAnimCtrl::bSet)
        .field("anim", &NpcAnimCtrl::anim)
        .field("moveState", &NpcAnimCtrl::moveState)
        .field("dragState", &NpcAnimCtrl::dragState)
        .field("torch", &NpcAnimCtrl::torch)
        .field("install", &NpcAnimCtrl::install)
        .method("SetInt", &NpcAnimCtrl::SetInt).args("name", "value")
        .method("SetBool", &NpcAnimCtrl::SetBool).args("name", "value")
        .method("SetFloat", &NpcAnimCtrl::SetFloat).args("name", "value")
        .method("GetInt", &NpcAnimCtrl::GetInt).args("name")
        .method("GetBool", &NpcAnimCtrl::GetBool).args("name")
        .method("GetFloat", &NpcAnimCtrl::GetFloat).args("name");
}

NH_REGISTER_CLASS(NpcAnimCtrl, "NpcAnimCtrl", engine::Behaviour);
