// The in-game log viewer of test builds: the last lines of the log (the
// process's LogRing), newest at the bottom, following new lines until the
// user scrolls away; a count and a filter per level, collapsing of repeated
// lines, a search field, a frame-rate and memory line, a tap on a line shows
// it whole, and "Export" writes the ring to a file in the data folder.
// It builds its own interface under its object the first time it is shown
// and does nothing at all while hidden; the ring fills regardless.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/EventHandlers.h"
#include "startup/LogRows.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class RectTransform;
class Text;
class UIImage;
}  // namespace engine

class LogViewer : public engine::Behaviour,
                  public engine::IPointerClickHandler,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler,
                  public engine::IScrollHandler {
public:
    static constexpr float kRowHeight = 34;
    static constexpr float kWheelRows = 3;
    static constexpr size_t kRowChars = 160;       // a row shows the first line, cut to this
    static constexpr size_t kDetailBytes = 12000;  // the whole-line view, cut to this

    // Reads the resident memory in bytes: the process's by default or with none; tests fix it.
    static void setMemoryReader(std::function<size_t()> reader);

    void setLevelShown(engine::LogLevel level, bool shown);
    void setCollapse(bool on);
    void setSearch(const std::string& text);
    void setFollow(bool on);
    // Writes the ring to "log-<UTC time>.txt" in the data folder; the path, or empty on failure.
    std::string Export();

    const LogRowFilter& filter() const { return filter_; }
    bool following() const { return follow_; }
    bool built() const { return built_; }
    const std::vector<LogRow>& rows() const { return rows_; }
    // The row at the top of the list (fractional while between rows).
    float topRow() const { return top_; }
    int visibleRowCount() const;
    // Times the rows were filtered again; stays put while hidden.
    uint64_t rowBuilds() const { return rowBuilds_; }
    // The line shown whole, or none.
    engine::LogRecordPtr detail() const { return detail_; }
    void showDetail(engine::LogRecordPtr record);
    std::string statsText() const;
    engine::InputField* searchField() const { return search_.get(); }

    void OnPointerClick(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnScroll(engine::PointerEventData& e, float delta) override;

    static void bindMembers(engine::ClassBinder<LogViewer>& b);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    struct RowView {
        engine::Handle<engine::Text> text;
        std::string shown;
    };
    void build();
    void refreshRows();
    void scrollBy(float rows);
    void showRows();
    void showToolbar();
    void showStats();
    bool listPoint(engine::Vector2 screen, engine::Vector2& local) const;

    LogRowFilter filter_;
    std::vector<LogRow> rows_;
    uint64_t seenVersion_ = ~0ull;
    bool filterDirty_ = true;
    bool follow_ = true;
    bool dragging_ = false;
    bool built_ = false;
    float top_ = 0;
    uint64_t rowBuilds_ = 0;
    uint64_t dropped_ = 0;
    std::array<size_t, 3> counts_{};
    engine::LogRecordPtr detail_;

    float statsClock_ = 0;
    int statsFrames_ = 0;
    float fps_ = 0;

    engine::Handle<engine::Text> stats_;
    engine::Handle<engine::GameObject> list_;
    engine::Handle<engine::GameObject> rowsRoot_;
    std::vector<RowView> rowViews_;
    std::array<engine::Handle<engine::Text>, 3> levelLabels_;
    std::array<engine::Handle<engine::UIImage>, 3> levelButtons_;
    engine::Handle<engine::UIImage> collapseButton_;
    engine::Handle<engine::UIImage> followButton_;
    engine::Handle<engine::InputField> search_;
    engine::Handle<engine::GameObject> detailPanel_;
    engine::Handle<engine::Text> detailText_;
};
