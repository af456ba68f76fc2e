// Developer scene: turns a line-based listing of directory trees into an
// indented drawing of each tree. Data sets are separated by '*', the input
// ends with '#'; "]" closes the current directory, lines starting with 'f'
// are files and lines starting with 'd' open a directory. Line endings are
// kept as read (a CR before the LF stays with its line). The same
// conversion serves the scene's button and the norhaven-tree tool.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

class TestZhuanhuan : public engine::Behaviour {
public:
    static constexpr char16_t c_splite = u'*';
    static constexpr char16_t c_end = u'#';
    static const std::string strDir;

    struct Dir {
        Dir* parent = nullptr;
        std::string filename;
        std::vector<std::string> files;

        int GetLevel() const;
        std::string GetFullName() const;
        std::string GetFillStr() const;
    };

    engine::Handle<engine::InputField> input;
    engine::Handle<engine::Text> textOutPut;
    engine::Handle<engine::Text> textTips;

    void Start() override;
    void BtnChange_OnClick();

    // What one conversion produced: the drawing and the status message (an
    // empty tips text leaves the tips as they were).
    struct Outcome {
        std::string drawing;
        std::string tips;
        engine::Color tipsColor;
        bool accepted = true;  // false: the input does not end with '#'
    };
    Outcome Convert(const std::string& text);

    static const std::string& sampleText();
    static void bindMembers(engine::ClassBinder<TestZhuanhuan>& b);

private:
    std::string drawPiece(const std::string& piece, int number);
    void writeDir(const Dir* dir);

    std::string testText = sampleText();
    std::vector<std::unique_ptr<Dir>> nodeList;
    std::string resoultGroup;
};
