/*
 * Checks ImageText, which shows a string as a row of images, one slot per character with its
 * sprite looked up in a glyph table, and TextCombin, which gathers text objects under one parent.
 * The fixture fills the table with the ten digits, each sprite named after its digit, so glyphs()
 * can compare what is shown with plain strings. setText() updates the slots at once; a direct
 * write to _text waits for bRefresh and a frame.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/ImageText.h"
#include "ui/TextCombin.h"

using namespace engine;

namespace {

class ImageTextTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        go_ = child(canvas_->gameObject(), "Digits", {10, 10});
        text_ = go_->AddComponent<ImageText>();
        for (char c : std::string("0123456789"))
            text_->mapList().push_back({char16_t(c), widgettest::sprite(4, 4, std::string(1, c))});
    }
    // Enabled slots and their sprite names.
    std::vector<std::string> glyphs() const {
        std::vector<std::string> out;
        // Slots beyond the end of the text stay in the list but disabled, so they are left out;
        // "-" stands for an enabled slot that has no sprite.
        for (UIImage* i : text_->imageList())
            if (i->enabled()) out.push_back(i->sprite() ? i->sprite()->name() : "-");
        return out;
    }
    GameObject* go_ = nullptr;
    ImageText* text_ = nullptr;
};

TEST_F(ImageTextTest, CreatesNamedSlotsAtTheGlyphPitch) {
    // Set before the text, because setText() places the slots: slot i goes to x = i x charWidth,
    // here 0, 2 and 4.
    text_->charWidth = 2;
    text_->setText("123");
    ASSERT_EQ(go_->transform()->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        Transform* t = go_->transform()->GetChild(i);
        EXPECT_EQ(t->gameObject()->name(), "Image_" + std::to_string(i));
        EXPECT_EQ(t->localPosition(), (Vector3{2.0f * i, 0, 0}));
        EXPECT_EQ(rectTransformOf(t->gameObject())->sizeDelta(), (Vector2{1, 1}));
    }
    EXPECT_EQ(glyphs(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(ImageTextTest, TrimsReusesSlotsAndNeverDestroysThem) {
    text_->setText("  42 ");
    EXPECT_EQ(text_->text(), "42");
    EXPECT_EQ(glyphs(), (std::vector<std::string>{"4", "2"}));
    EXPECT_EQ(go_->transform()->GetChild(1)->localPosition().x, 2);
    text_->setText("98765");
    // Five slots exist by now; the two digits reuse the first two and the other three are only
    // disabled, so the child count stays 5.
    text_->setText("10");
    EXPECT_EQ(go_->transform()->childCount(), 5);
    EXPECT_EQ(glyphs(), (std::vector<std::string>{"1", "0"}));
    text_->setText("");
    EXPECT_TRUE(glyphs().empty());
    EXPECT_EQ(go_->transform()->childCount(), 5);
    text_->setText("x");  // unmapped: an enabled slot without a sprite
    // Slot 0 last showed "1"; an unmapped character must clear that sprite, not leave it standing.
    EXPECT_EQ(glyphs(), (std::vector<std::string>{"-"}));
}

TEST_F(ImageTextTest, OwnImageIsTheFirstSlotAndInactiveChildrenAreSkipped) {
    UIImage* own = go_->AddComponent<UIImage>();
    GameObject* hidden = child(go_, "Hidden", {1, 1});
    hidden->AddComponent<UIImage>();
    hidden->SetActive(false);
    text_->setText("57");
    ASSERT_EQ(text_->imageList().size(), 2u);
    EXPECT_EQ(text_->imageList()[0], own);
    EXPECT_EQ(own->sprite()->name(), "5");
    // The number in the name is the slot index, not the child index: the object's own image is
    // slot 0, so the first slot created is Image_1, even though Hidden is already a child.
    EXPECT_EQ(text_->imageList()[1]->gameObject()->name(), "Image_1");
}

TEST_F(ImageTextTest, FirstEntryWithASpriteWinsAndDirectWritesWaitForTheFlag) {
    // Both go in at the front, ahead of the digits from SetUp. The lookup passes over the 7
    // without a sprite and reaches the later one, while the new 8 hides the old.
    text_->mapList().insert(text_->mapList().begin(), {u'7', nullptr});
    text_->mapList().insert(text_->mapList().begin(), {u'8', widgettest::sprite(4, 4, "eight-first")});
    text_->setText("78");
    EXPECT_EQ(glyphs(), (std::vector<std::string>{"7", "eight-first"}));
    text_->_text = "1";
    frames(1);
    // Still the two glyphs of "78": a frame alone does not pick up the changed _text.
    EXPECT_EQ(glyphs().size(), 2u);
    text_->bRefresh = true;
    frames(1);
    EXPECT_FALSE(text_->bRefresh);
    EXPECT_EQ(glyphs(), (std::vector<std::string>{"1"}));
}

TEST_F(ImageTextTest, SceneDataSetsTheGlyphTableAndPitch) {
    const ClassInfo* info = ClassDB::find("ImageText");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->findField("charWidth")->set(text_, Variant(3.0)));
    EXPECT_EQ(text_->charWidth, 3);
    // Setting the "text" field trims just as setText() does, so " 1 " is stored as "1".
    EXPECT_TRUE(info->findField("text")->set(text_, Variant(std::string(" 1 "))));
    EXPECT_EQ(std::get<std::string>(info->findField("_text")->get(text_)), "1");
    EXPECT_FALSE(info->findField("MapList")->set(text_, Variant(StringList{"ab", "x:y"})));  // a key is one character
    EXPECT_FALSE(info->findField("MapList")->set(text_, Variant(StringList{"a"})));
}

TEST_F(ImageTextTest, TextCombinGathersTextsAndHoldsDepth) {
    GameObject* panel = child(canvas_->gameObject(), "Panel", {100, 100});
    GameObject* label = child(panel, "Label", {50, 20});
    label->AddComponent<Text>();
    GameObject* deep = child(label, "Deep", {50, 20});
    deep->AddComponent<Text>();
    auto* combin = panel->AddComponent<TextCombin>();
    combin->ResetTexts();
    frames(1);  // 0.1 s frames: due in the next
    frames(1);
    ASSERT_EQ(combin->texts().size(), 2u);
    // Deep began as a child of Label; gathering moves it directly under the panel.
    EXPECT_EQ(deep->transform()->parent(), panel->transform());
    rectTransformOf(panel)->setAnchoredPosition({3, 4});
    frames(1);
    // The new x and y are kept, but the local z is held at -1.
    EXPECT_EQ(panel->transform()->localPosition(), (Vector3{3, 4, -1}));

    GameObject* target = child(canvas_->gameObject(), "Target", {10, 10});
    rectTransformOf(target)->setAnchoredPosition({10, 20});
    // The target gets a z of 5 to show that the follower takes only its x and y and keeps its own
    // depth of -1.
    target->transform()->setLocalPosition({10, 20, 5});
    GameObject* follower = child(canvas_->gameObject(), "Follower", {10, 10});
    auto* c2 = follower->AddComponent<TextCombin>();
    c2->targetTs = Handle<Transform>(target->transform());
    frames(1);
    EXPECT_EQ(follower->transform()->localPosition(), (Vector3{10, 20, -1}));
}

}  // namespace
