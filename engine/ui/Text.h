// A UI text: a string drawn with the UI font (DejaVu Sans with a CJK
// fallback) in a colour, size and alignment, with rich-text colour tags.
// The public text field may be written directly: the graphic notices the
// change at the next rebuild.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

class Text : public MaskableGraphic, public ILayoutElement {
public:
    Text();
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    bool wrap = true;
    float lineSpacing = 1;

    // Size of the laid-out text (unwrapped width, wrapped height), local units.
    float preferredWidth() const override;
    float preferredHeight() const override;
    int glyphCount() const { return glyphs_; }

    static void bindMembers(ClassBinder<Text>& b);

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    TexturePtr ownTexture() const override;
    void checkChanges() override;

private:
    TextSettings settings() const;
    std::string built_;
    int builtSize_ = -1;
    uint64_t builtGeneration_ = 0;
    float builtScale_ = 0;
    int glyphs_ = 0;
    Vector2 preferred_;
};

}  // namespace engine
