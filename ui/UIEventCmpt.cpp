/*
 * Registers the component with the engine and binds no members.
 */
#include "ui/UIEventCmpt.h"

void UIEventCmpt::bindMembers(engine::ClassBinder<UIEventCmpt>&) {}

NH_REGISTER_CLASS(UIEventCmpt, "UIEventCmpt", engine::Behaviour);
