/*
 * Checks a converter that turns a text listing of directories and files into an indented drawing,
 * together with a status text and its colour. Most cases call Convert directly and compare the
 * whole result; one goes through the button handler, which reads the input field and writes the
 * status label.
 */
#include <gtest/gtest.h>

#include "devscenes/TestZhuanhuan.h"
#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace {

const std::string U = TestZhuanhuan::strDir;

struct Case {
    const char* what;
    std::string input;
    std::string drawing;
    std::string tips;  // "" leaves the tips unchanged
};

class TestZhuanhuanTest : public testsupport::EngineTest {};

TEST_F(TestZhuanhuanTest, ConvertsListingsExactly) {
    // A directory is indented by one U per level below Root, and its files stand at the
    // directory's own indent, so files of Root have none. Names keep the CR of their line, hence
    // the \r\n endings.
    const std::string sampleDrawing = "Data Set 1:\nRoot\n" + U + "dir3\r\n" + U + U + "dir2\r\n" + U + U +
                                      "file1\r\n" + U + U + "file2\r\n" + U + "dir1\r\n" +
                                      "file1\r\nfile2\r\nfile4\r\nfile3\r\n" + "Data Set 2:\nRoot\nfile2\r\nfile1\r\n";
    // A star separates data sets and # ends the input. Two stars in a row leave piece 2 empty, so
    // the next drawing is number 3. A line starting with a blank is dropped, as fx is, but a ]
    // still closes with blanks around it.
    const Case cases[] = {
        {"the sample", TestZhuanhuan::sampleText(), sampleDrawing, "转换成功"},
        {"an empty piece keeps its number", "f1\n**f2\n#", "Data Set 1:\nRoot\nf1\nData Set 3:\nRoot\nf2\n",
         "转换成功"},
        {"leading blanks are ignored, a padded ] closes", "d1\n fx\n  ]  \nf2\n#",
         "Data Set 1:\nRoot\n" + U + "d1\nf2\n", "转换成功"},
        {"only the end mark", "#", "", ""},
        {"only blank pieces", " \r\n*\t*#", "", ""},
        {"no end mark", "f1\n", "", "输入不合法，必须用#建结尾"},
        {"empty input", "", "", "输入不合法，必须用#建结尾"},
        {"a lone CR line is ignored", "f1\r\n\r\n#", "Data Set 1:\nRoot\nf1\r\n", "转换成功"},
    };
    for (const Case& c : cases) {
        TestZhuanhuan converter;
        const TestZhuanhuan::Outcome out = converter.Convert(c.input);
        EXPECT_EQ(out.drawing, c.drawing) << c.what;
        EXPECT_EQ(out.tips, c.tips) << c.what;
        if (!out.tips.empty())
            EXPECT_EQ(out.tipsColor, out.accepted ? (engine::Color{0, 1, 0, 1}) : (engine::Color{1, 0, 0, 1}))
                << c.what;
        // Input with an end mark but nothing to draw is accepted too, although its tips stay
        // empty.
        EXPECT_EQ(out.accepted, c.tips != "输入不合法，必须用#建结尾") << c.what;
    }
}

TEST_F(TestZhuanhuanTest, TheButtonShowsTheTipsInRedOrGreen) {
    auto* go = engine::GameObject::Create("Tree");
    auto* converter = go->AddComponent<TestZhuanhuan>();
    auto* field = engine::GameObject::Create("Input")->AddComponent<engine::InputField>();
    auto* tips = engine::GameObject::Create("Tips")->AddComponent<engine::Text>();
    converter->input = field;
    converter->textTips = tips;
    field->setText("f1\n");
    converter->BtnChange_OnClick();
    EXPECT_EQ(tips->text, "输入不合法，必须用#建结尾");
    EXPECT_EQ(tips->color(), (engine::Color{1, 0, 0, 1}));
    field->setText("f1\n#");
    converter->BtnChange_OnClick();
    EXPECT_EQ(tips->text, "转换成功");
    EXPECT_EQ(tips->color(), (engine::Color{0, 1, 0, 1}));
}

TEST_F(TestZhuanhuanTest, AnUnmatchedCloseAtTheRootIgnoresTheRestOfItsDataSet) {
    TestZhuanhuan converter;
    // The stray ] drops f2 and d3, but the star starts a new data set, so f4 is drawn. The
    // conversion still succeeds, and only the log tells of the problem.
    const auto out = converter.Convert("f1\n]\nf2\nd3\n*f4\n#");
    EXPECT_EQ(out.drawing, "Data Set 1:\nRoot\nf1\nData Set 2:\nRoot\nf4\n");
    EXPECT_EQ(out.tips, "转换成功");
    EXPECT_TRUE(log_.contains(engine::LogLevel::Warning, "Data Set 1: \"]\" without an open directory"));
}

TEST_F(TestZhuanhuanTest, DirectoryLevelsAndFillText) {
    TestZhuanhuan::Dir root{nullptr, "Root", {}};
    TestZhuanhuan::Dir child{&root, "dirA", {"fa", "fb"}};
    EXPECT_EQ(child.GetLevel(), 1);
    EXPECT_EQ(child.GetFullName(), U + "dirA\n");
    EXPECT_EQ(child.GetFillStr(), U + "fa\n" + U + "fb\n");
    EXPECT_EQ(root.GetFillStr(), "");
}

}  // namespace
