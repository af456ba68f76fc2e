/*
 * Turns a text listing of directory trees into indented drawings. Convert checks the end mark and
 * cuts the text into data sets, and drawPiece rebuilds the tree of one set in nodeList. It then
 * has writeDir walk that tree and collect the drawing in resoultGroup. Both members are scratch
 * space shared by these two methods and cleared for each data set, so a drawing has to be copied
 * out before the next set starts. The button handler only passes text in and puts the Outcome on
 * screen.
 */
#include "devscenes/TestZhuanhuan.h"

#include "engine/platform/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

const std::string TestZhuanhuan::strDir = "|     ";

namespace {

// The result has at least one piece, and empty pieces are kept: "a**b" split at '*' gives "a", ""
// and "b". Convert needs this to count data sets by position.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + 1)
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

bool isBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

std::string indent(int level) {
    std::string out;
    for (int i = 0; i < level; ++i) out += TestZhuanhuan::strDir;
    return out;
}

}  // namespace

int TestZhuanhuan::Dir::GetLevel() const {
    int level = 0;
    for (const Dir* d = parent; d; d = d->parent) ++level;
    return level;
}

std::string TestZhuanhuan::Dir::GetFullName() const { return indent(GetLevel()) + filename + "\n"; }

std::string TestZhuanhuan::Dir::GetFillStr() const {
    const std::string prefix = indent(GetLevel());
    std::string out;
    for (const std::string& f : files) out += prefix + f + "\n";
    return out;
}

const std::string& TestZhuanhuan::sampleText() {
    static const std::string sample = [] {
        // Holds two drawable data sets: after the second "*" only a line break is left, which
        // Convert skips as blank. "#" gets no line break because Convert looks for it in the very
        // last character.
        const char* lines[] = {"file1", "file2", "dir3",  "dir2", "file1", "file2", "]", "]", "file4",
                               "dir1",  "]",     "file3", "*",    "file2", "file1", "*", "#"};
        std::string s;
        for (const char* line : lines) s += std::string(line) + (std::string(line) == "#" ? "" : "\r\n");
        return s;
    }();
    return sample;
}

void TestZhuanhuan::Start() {
    if (input) input->setText(testText);
}

TestZhuanhuan::Outcome TestZhuanhuan::Convert(const std::string& text) {
    // The empty test must come first, since back() on an empty string is undefined.
    if (text.empty() || text.back() != static_cast<char>(c_end))
        return {"", "输入不合法，必须用#建结尾", engine::Color{1, 0, 0, 1}, false};
    const std::vector<std::string> pieces = split(text.substr(0, text.size() - 1), static_cast<char>(c_splite));
    std::string result;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (isBlank(pieces[i])) continue;  // its number is used up all the same
        result += drawPiece(pieces[i], static_cast<int>(i) + 1);
    }
    // Input with nothing to draw, such as "#" alone, still counts as accepted and returns empty
    // tips, so the handler leaves the tips text alone.
    if (result.empty()) return {};
    return {result, "转换成功", engine::Color{0, 1, 0, 1}};
}

std::string TestZhuanhuan::drawPiece(const std::string& piece, int number) {
    nodeList.clear();
    // Each Dir lives in its own heap block, so the raw parent and current pointers stay valid
    // while nodeList grows.
    nodeList.push_back(std::make_unique<Dir>(Dir{nullptr, "Root", {}}));
    Dir* current = nodeList.front().get();
    for (const std::string& line : split(piece, '\n')) {
        if (line.empty()) continue;
        if (!current) break;  // an unmatched "]" closed the root: the rest of the data set is ignored
        // The line is trimmed because a CR may follow the bracket. The 'f' and 'd' tests look at
        // the untrimmed first character, so an indented name matches neither and is dropped.
        if (trimmed(line) == "]") {
            current = current->parent;
            if (!current)
                engine::Log::warning("Data Set " + std::to_string(number) +
                                     ": \"]\" without an open directory; the lines after it are ignored");
        } else if (line[0] == 'f') {
            current->files.push_back(line);
        } else if (line[0] == 'd') {
            nodeList.push_back(std::make_unique<Dir>(Dir{current, line, {}}));
            current = nodeList.back().get();
        }
    }
    resoultGroup.clear();
    writeDir(nodeList.front().get());
    return "Data Set " + std::to_string(number) + ":\n" + resoultGroup;
}

// Children are found by scanning nodeList for this parent, so they appear in reading order.
// Subdirectories come before the directory's own files, which are indented like its name, not one
// step deeper.
void TestZhuanhuan::writeDir(const Dir* dir) {
    resoultGroup += dir->GetFullName();
    for (const auto& node : nodeList)
        if (node->parent == dir) writeDir(node.get());
    resoultGroup += dir->GetFillStr();
}

void TestZhuanhuan::BtnChange_OnClick() {
    // A missing input field acts like empty text: the drawing is cleared and the error tip is
    // shown.
    const Outcome outcome = Convert(input ? input->text() : std::string());
    if (textOutPut) textOutPut->text = outcome.drawing;
    if (textTips && !outcome.tips.empty()) {
        textTips->text = outcome.tips;
        textTips->setColor(outcome.tipsColor);
    }
}

void TestZhuanhuan::bindMembers(engine::ClassBinder<TestZhuanhuan>& b) {
    b.field("input", &TestZhuanhuan::input)
        .doc("The input field whose text is converted.")
        .field("textOutPut", &TestZhuanhuan::textOutPut)
        .doc("The text that shows the result.")
        .field("textTips", &TestZhuanhuan::textTips)
        .doc("The text that shows tips and errors.")
        .method("BtnChange_OnClick", &TestZhuanhuan::BtnChange_OnClick)
        .doc("Converts the input's text and shows the result.");
}

NH_REGISTER_CLASS(TestZhuanhuan, "TestZhuanhuan", engine::Behaviour);
