/*
 * Holds four animation parameters as fields and copies them to the animator together, once in
 * Start and again whenever bSet is raised. Changing a field alone does not reach the animator; the
 * caller sets bSet afterwards, and Update delivers the values when it can. The named setters and
 * getters bypass the fields and talk to the animator directly.
 */
#include "city/NpcAnimCtrl.h"

#include "engine/core/GameObject.h"

// The quoted names must match the parameters of the animator's state machine.
void NpcAnimCtrl::push() {
    if (!anim) return;
    anim->SetInteger("moveState", moveState);
    anim->SetInteger("dragState", dragState);
    anim->SetBool("torch", torch);
    anim->SetBool("install", install);
}

void NpcAnimCtrl::Start() { push(); }

void NpcAnimCtrl::Update() {
    // The request stays raised while the character or animator is inactive, so it is served on the
    // first update that finds both active.
    if (!bSet || !gameObject()->activeInHierarchy() || !anim || !anim->isActiveAndEnabled()) return;
    bSet = false;
    push();
}

// The fields do not learn of direct writes: after SetInt("moveState", 3) with the field at 1, the
// next push puts 1 back.
void NpcAnimCtrl::SetInt(const std::string& name, int value) {
    if (anim) anim->SetInteger(name, value);
}
void NpcAnimCtrl::SetBool(const std::string& name, bool value) {
    if (anim) anim->SetBool(name, value);
}
void NpcAnimCtrl::SetFloat(const std::string& name, float value) {
    if (anim) anim->SetFloat(name, value);
}
// Without an animator the getters return 0 or false, which a caller cannot tell from a real value.
int NpcAnimCtrl::GetInt(const std::string& name) const { return anim ? anim->GetInteger(name) : 0; }
bool NpcAnimCtrl::GetBool(const std::string& name) const { return anim ? anim->GetBool(name) : false; }
float NpcAnimCtrl::GetFloat(const std::string& name) const { return anim ? anim->GetFloat(name) : 0.0f; }

void NpcAnimCtrl::bindMembers(engine::ClassBinder<NpcAnimCtrl>& b) {
    b.field("bSet", &NpcAnimCtrl::bSet)
        .doc("Set to push the parameters into the animator again once it is active.")
        .field("anim", &NpcAnimCtrl::anim)
        .doc("The character's animator.")
        .field("moveState", &NpcAnimCtrl::moveState)
        .doc("The movement state parameter.")
        .field("dragState", &NpcAnimCtrl::dragState)
        .doc("The drag state parameter.")
        .field("torch", &NpcAnimCtrl::torch)
        .doc("Whether the character carries a torch.")
        .field("install", &NpcAnimCtrl::install)
        .doc("Whether the character is installing.")
        .method("SetInt", &NpcAnimCtrl::SetInt)
        .doc("Sets an integer parameter of the animator.")
        .args("name", "value")
        .method("SetBool", &NpcAnimCtrl::SetBool)
        .doc("Sets a boolean parameter of the animator.")
        .args("name", "value")
        .method("SetFloat", &NpcAnimCtrl::SetFloat)
        .doc("Sets a float parameter of the animator.")
        .args("name", "value")
        .method("GetInt", &NpcAnimCtrl::GetInt)
        .doc("An integer parameter of the animator.")
        .args("name")
        .method("GetBool", &NpcAnimCtrl::GetBool)
        .doc("A boolean parameter of the animator.")
        .args("name")
        .method("GetFloat", &NpcAnimCtrl::GetFloat)
        .doc("A float parameter of the animator.")
        .args("name");
}

NH_REGISTER_CLASS(NpcAnimCtrl, "NpcAnimCtrl", engine::Behaviour);
