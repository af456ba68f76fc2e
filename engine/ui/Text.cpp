#include "engine/ui/Text.h"

namespace engine {

void Text::bindMembers(ClassBinder<Text>& b) { b.field("text", &Text::text); }

NH_REGISTER_CLASS(Text, "Engine.UI.Text", Behaviour);

}  // namespace engine
