/*
 * Builds the viewer's interface in code and refreshes it each LateUpdate from the global log ring.
 * Clicks, typing and scrolling change little more than the filter, the scroll position top_ and
 * the follow flag; the next frame turns these into rows and texts. refreshRows must run first,
 * since the follow position, the row views and the counters depend on what it stores. While
 * detail_ is set, the list ignores clicks, drags and the wheel. Export bypasses the rows and
 * filter and writes a fresh snapshot of the ring.
 */
#include "startup/LogViewer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFields.h"
#include "engine/ui/UIImage.h"
#include "util/Util.h"

using namespace engine;

namespace {

constexpr float kStatsHeight = 44;
constexpr float kBarHeight = 64;
constexpr float kGap = 8;
// The space above the list, the stats line and two bars with their gaps: 44 + 2 * (64 + 8) = 188
// units.
constexpr float kListTop = kStatsHeight + 2 * (kBarHeight + kGap);

// Both arrays are indexed by the numeric LogLevel, as are filter_.levels and counts_, so their
// order must stay info, warning, error.
const char* const kLevelNames[] = {"Info", "Warning", "Error"};
const char* const kLevelColors[] = {"#c8d2dc", "#f0c040", "#ff6a6a"};
const char* const kOnColor = "#2d4a63";
const char* const kOffColor = "#151e27";

size_t residentBytes() {
    // Resident pages, the second number of statm.
    long pages = 0, resident = 0;
    // If the file cannot be opened or parsed, resident stays 0 and the stats line shows 0.0 MB.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// One reader shared by all viewers. It is created on first use and must never be left empty,
// because statsText calls it without a check.
std::function<size_t()>& memoryReader() {
    static std::function<size_t()> reader = residentBytes;
    return reader;
}

// The parse result is dereferenced unchecked, so pass only colour literals known to parse.
Color hex(const char* h) { return *ui::parseHexColor(h); }

// A child with a rect transform: anchors, pivot, size and position in canvas units.
GameObject* node(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                 Vector2 size, Vector2 position) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    RectTransform* rt = rectTransformOf(go);
    rt->setAnchorMin(anchorMin);
    rt->setAnchorMax(anchorMax);
    rt->setPivot(pivot);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(position);
    return go;
}

// Anchors at opposite corners with a zero size delta make the child fill its parent and follow its
// size.
GameObject* stretch(GameObject* parent, const std::string& name) {
    return node(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

UIImage* image(GameObject* go, const char* color) {
    auto* img = go->AddComponent<UIImage>();
    img->setColor(hex(color));
    return img;
}

Text* label(GameObject* go, const std::string& s, int size, const char* color, TextAnchor anchor) {
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->alignment = anchor;
    t->wrap = false;
    // Log text may contain markup-like tags; with rich text off they are shown as written.
    t->supportRichText = false;
    t->setColor(hex(color));
    // Labels take no pointer hits, so a click on a button's caption reaches the button's
    // background.
    t->raycastTarget = false;
    return t;
}

struct BarButton {
    UIImage* background;
    Text* label;
};

// A button in a tool bar row, `x` canvas units from the row's left.
BarButton barButton(GameObject* row, const std::string& name, float x, float width, const std::string& text,
                    const char* textColor, std::function<void()> onClick) {
    // Anchored over the row's full height with a size delta of -8, the button is 56 units high in
    // a 64 unit bar, 4 free above and below.
    GameObject* go = node(row, name, {0, 0}, {0, 1}, {0, 0.5f}, {width, -8}, {x, 0});
    UIImage* bg = image(go, kOffColor);
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = bg;
    button->onClick.AddListener(std::move(onClick));
    return {bg, label(stretch(go, "Text"), text, 24, textColor, TextAnchor::MiddleCenter)};
}

// The first line of a log line, tabs as spaces, cut to `limit` code points.
std::string rowText(const std::string& text, size_t limit) {
    std::string out;
    size_t points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            out += " …";
            break;
        }
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut falls between code
        // points. With limit 2, "añb" counts a and ñ, copies ñ's second byte, and stops at b,
        // giving "añ…".
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++points > limit) {
            out += "…";
            break;
        }
        out += c == '\t' ? ' ' : c;
    }
    return out;
}

// The stamp has a resolution of one second, so two calls may return the same text; Export handles
// that clash itself.
std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

void LogViewer::setMemoryReader(std::function<size_t()> reader) {
    // An empty function restores the default instead of being stored, which keeps the reader
    // callable.
    memoryReader() = reader ? std::move(reader) : residentBytes;
}

void LogViewer::Awake() { build(); }

void LogViewer::build() {
    GameObject* root = gameObject();
    // Without a rect transform nothing is built: built_ stays false and the handles stay empty,
    // which is why the per-frame methods test them before use.
    if (!rectTransformOf(root)) return;
    image(stretch(root, "Background"), "#0b1118f0");

    GameObject* statsRow = node(root, "Stats", {0, 1}, {1, 1}, {0.5f, 1}, {-24, kStatsHeight}, {0, 0});
    stats_ = label(statsRow, "", 22, "#9fb9cc", TextAnchor::MiddleLeft);

    GameObject* bar1 = node(root, "Levels", {0, 1}, {1, 1}, {0.5f, 1}, {0, kBarHeight}, {0, -kStatsHeight});
    const float w = 170;
    for (int level = 0; level < 3; ++level) {
        // Buttons start at 8, 186 and 364, a step of 170 + 8; Collapse follows at 542. The
        // callback reads the filter when clicked, so each click flips the current state, also
        // after setLevelShown was called from elsewhere.
        const BarButton b =
            barButton(bar1, kLevelNames[level], kGap + level * (w + kGap), w, "", kLevelColors[level],
                      [this, level] { setLevelShown(static_cast<LogLevel>(level), !filter_.levels[level]); });
        levelButtons_[level] = b.background;
        levelLabels_[level] = b.label;
    }
    collapseButton_ = barButton(bar1, "Collapse", kGap + 3 * (w + kGap), w, "Collapse", "#e9eef2", [this] {
                          setCollapse(!filter_.collapse);
                      }).background;

    GameObject* bar2 =
        node(root, "Tools", {0, 1}, {1, 1}, {0.5f, 1}, {0, kBarHeight}, {0, -(kStatsHeight + kBarHeight + kGap)});
    GameObject* field = node(bar2, "Search", {0, 0}, {0, 1}, {0, 0.5f}, {384, -8}, {kGap, 0});
    UIImage* fieldBg = image(field, "#1d2833");
    auto* input = field->AddComponent<InputField>();
    input->targetGraphic = fieldBg;
    GameObject* fieldText = node(field, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-24, 0}, {0, 0});
    input->textComponent = label(fieldText, "", 24, "#f2f7fb", TextAnchor::MiddleLeft);
    GameObject* hint = node(field, "Placeholder", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-24, 0}, {0, 0});
    input->placeholder = label(hint, "Search 搜索", 24, "#5f7687", TextAnchor::MiddleLeft);
    input->onValueChanged.AddListener([this](std::string s) { setSearch(s); });
    search_ = input;
    // This button only switches following on; scrolling towards older lines is what switches it
    // off.
    followButton_ = barButton(bar2, "Follow", 400, 148, "Follow", "#e9eef2", [this] { setFollow(true); }).background;
    barButton(bar2, "Export", 556, 156, "Export", "#e9eef2", [this] { Export(); });

    // With stretched anchors the negative size delta is taken off the parent's height: 196 units
    // in all, 192 above the list and 4 below it.
    GameObject* list =
        node(root, "List", {0, 0}, {1, 1}, {0.5f, 1}, {-2 * kGap, -(kListTop + kGap)}, {0, -(kListTop + kGap / 2)});
    image(list, "#05080c");
    list->AddComponent<RectMask2D>();
    list_ = list;
    // The block has no height of its own. Its rows hang down from the list's top edge, and
    // showRows shifts them together by moving this one node.
    rowsRoot_ = node(list, "Rows", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});

    // Takes the same rectangle as the list, so the open line covers it; change both together.
    GameObject* detail =
        node(root, "Detail", {0, 0}, {1, 1}, {0.5f, 1}, {-2 * kGap, -(kListTop + kGap)}, {0, -(kListTop + kGap / 2)});
    image(detail, "#101a24");
    GameObject* closeRow = node(detail, "Close", {1, 1}, {1, 1}, {1, 1}, {156, 56}, {-kGap, -kGap});
    UIImage* closeBg = image(closeRow, "#2d4a63");
    auto* close = closeRow->AddComponent<Button>();
    close->targetGraphic = closeBg;
    close->onClick.AddListener([this] { showDetail(nullptr); });
    label(stretch(closeRow, "Text"), "Close", 24, "#e9eef2", TextAnchor::MiddleCenter);
    // Leaves 72 units above for the 56 unit Close button and its gaps, and 8 below.
    GameObject* viewport =
        node(detail, "Viewport", {0, 0}, {1, 1}, {0.5f, 1}, {-2 * kGap, -(56 + 3 * kGap)}, {0, -(56 + 2 * kGap)});
    image(viewport, "#101a24");
    viewport->AddComponent<RectMask2D>();
    GameObject* content = node(viewport, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    Text* detailText = label(content, "", 22, "#e9eef2", TextAnchor::UpperLeft);
    detailText->wrap = true;
    detailText_ = detailText;
    auto* scroll = viewport->AddComponent<ScrollRect>();
    scroll->content = rectTransformOf(content);
    scroll->horizontal = false;
    // 34 * 3 = 102 units, matching the three rows a wheel step moves the list.
    scroll->scrollSensitivity = kRowHeight * kWheelRows;
    detail->SetActive(false);
    detailPanel_ = detail;
    built_ = true;
}

void LogViewer::setLevelShown(LogLevel level, bool shown) {
    filter_.levels[static_cast<size_t>(level)] = shown;
    // Only marks the rows as stale; refreshRows rebuilds them on the next frame, so several filter
    // changes within a frame cost one rebuild.
    filterDirty_ = true;
}
void LogViewer::setCollapse(bool on) {
    filter_.collapse = on;
    filterDirty_ = true;
}
void LogViewer::setSearch(const std::string& text) {
    if (text == filter_.search) return;
    filter_.search = text;
    filterDirty_ = true;
}
// Takes effect in the next LateUpdate, which moves to the newest rows. Switching it off leaves
// top_ where it is.
void LogViewer::setFollow(bool on) { follow_ = on; }

int LogViewer::visibleRowCount() const {
    const RectTransform* rt = list_ ? rectTransformOf(list_.get()) : nullptr;
    // Counts whole rows: a height of 350 gives 350 / 34 = 10.3, so 10. The result is at least 1,
    // also before the list exists.
    return rt ? std::max(1, static_cast<int>(rt->rect().height / kRowHeight)) : 1;
}

void LogViewer::LateUpdate() {
    refreshRows();
    // Must come after refreshRows, which may change the row count. With 100 rows and 10 visible,
    // top_ becomes 90; with fewer rows than fit, it is 0.
    if (follow_) top_ = std::max(0.0f, static_cast<float>(rows_.size()) - visibleRowCount());
    showRows();
    showToolbar();
    showStats();
    if (detail_ && detailText_) {
        // The content grows with the wrapped text so the scroll view can move it.
        RectTransform* content = rectTransformOf(detailText_->gameObject());
        content->setSizeDelta({0, detailText_->preferredHeight()});
    }
}

void LogViewer::refreshRows() {
    LogRing& ring = LogRing::global();
    // Read before the snapshot on purpose: a line logged between the two leaves the stored version
    // behind the ring's, so the next frame rebuilds once more instead of missing it.
    const uint64_t version = ring.version();
    if (version == seenVersion_ && !filterDirty_) return;
    // Remembers the sequence number of the top row before rows_ is replaced. Zero means there is
    // no line to hold, because the list follows or was empty.
    const uint64_t topSeq =
        !follow_ && !rows_.empty() ? rows_[std::min<size_t>(top_, rows_.size() - 1)].record->seq : 0;
    const float fraction = top_ - std::floor(top_);
    LogRing::Snapshot snap = ring.snapshot();
    rows_ = buildLogRows(snap.records, filter_);
    dropped_ = snap.dropped;
    counts_ = snap.counts;
    seenVersion_ = version;
    filterDirty_ = false;
    ++rowBuilds_;
    if (topSeq) {
        // Keep the line that was at the top there while new lines arrive or older ones drop.
        auto it = std::lower_bound(rows_.begin(), rows_.end(), topSeq,
                                   [](const LogRow& r, uint64_t seq) { return r.record->seq < seq; });
        top_ = static_cast<float>(it - rows_.begin()) + fraction;
    }
    // A move by zero just clamps top_ to the new row count and leaves follow_ alone.
    scrollBy(0);
}

// Positive values move towards newer lines. With 100 rows and 10 visible maxTop is 90, so
// scrolling 1 from 89.5 stops at 90 and turns following on. When all rows fit, maxTop is 0 and a
// downward scroll also resumes following.
void LogViewer::scrollBy(float rows) {
    const float maxTop = std::max(0.0f, static_cast<float>(rows_.size()) - visibleRowCount());
    top_ = std::clamp(top_ + rows, 0.0f, maxTop);
    // At the bottom the list follows again; scrolling up leaves it where it is.
    if (rows < 0) follow_ = false;
    if (rows > 0 && top_ >= maxTop) follow_ = true;
}

void LogViewer::showRows() {
    if (!rowsRoot_) return;
    // One view more than the whole rows that fit, for a row cut by the edge. Views are added when
    // the list grows and are never removed.
    const int wanted = visibleRowCount() + 1;
    while (static_cast<int>(rowViews_.size()) < wanted) {
        // The size before the push is the new row's index, so row i sits at -34 * i below the
        // block's top.
        const float y = -kRowHeight * rowViews_.size();
        GameObject* row = node(rowsRoot_.get(), "Row", {0, 1}, {1, 1}, {0.5f, 1}, {-16, kRowHeight}, {0, y});
        rowViews_.push_back({label(row, "", 20, kLevelColors[0], TextAnchor::MiddleLeft), {}});
    }
    // The whole part of top_ picks the first row and the fraction shifts the block: 12.5 starts at
    // row 12 and raises the block by 17 units.
    const size_t first = static_cast<size_t>(top_);
    // Fractional scrolling moves the whole block of rows; the mask cuts the edges.
    rectTransformOf(rowsRoot_.get())->setAnchoredPosition({0, (top_ - std::floor(top_)) * kRowHeight});
    for (size_t i = 0; i < rowViews_.size(); ++i) {
        RowView& view = rowViews_[i];
        const size_t index = first + i;
        std::string shown;
        Color color = hex(kLevelColors[0]);
        // Views past the last row get empty text and the info colour, which clears what they
        // showed before.
        if (index < rows_.size()) {
            const LogRow& row = rows_[index];
            shown =
                (row.count > 1 ? "(" + std::to_string(row.count) + ") " : "") + rowText(row.record->text, kRowChars);
            color = hex(kLevelColors[static_cast<size_t>(row.record->level)]);
        }
        // The last text is kept per view, so a row whose line did not change is not written again.
        if (shown != view.shown) {
            view.shown = shown;
            view.text->text = shown;
        }
        if (view.text->color() != color) view.text->setColor(color);
    }
}

void LogViewer::showToolbar() {
    for (int level = 0; level < 3; ++level) {
        // The counts come from the ring's snapshot, not from the filtered rows, so a hidden level
        // still shows how many lines it has.
        const std::string text = std::string(kLevelNames[level]) + " " + std::to_string(counts_[level]);
        if (levelLabels_[level] && levelLabels_[level]->text != text) levelLabels_[level]->text = text;
        const Color c = hex(filter_.levels[level] ? kOnColor : kOffColor);
        if (levelButtons_[level] && levelButtons_[level]->color() != c) levelButtons_[level]->setColor(c);
    }
    const Color collapse = hex(filter_.collapse ? kOnColor : kOffColor);
    if (collapseButton_ && collapseButton_->color() != collapse) collapseButton_->setColor(collapse);
    const Color follow = hex(follow_ ? kOnColor : kOffColor);
    if (followButton_ && followButton_->color() != follow) followButton_->setColor(follow);
}

std::string LogViewer::statsText() const {
    char buf[160];
    const double mb = static_cast<double>(memoryReader()()) / (1024.0 * 1024.0);
    // Uses the counts of the last refresh, whereas the memory figure is read anew on every call.
    size_t held = counts_[0] + counts_[1] + counts_[2];
    std::snprintf(buf, sizeof buf, "%.0f fps   %.1f MB   %zu lines", fps_, mb, held);
    std::string s = buf;
    if (dropped_) s += ", " + std::to_string(dropped_) + " older dropped";
    return s;
}

void LogViewer::showStats() {
    // The rate is counted over half a second of real time, so it reads steadily.
    ++statsFrames_;
    statsClock_ += Time::unscaledDeltaTime();
    // Shows a rate on the very first frame instead of 0 for half a second.
    const bool first = fps_ == 0 && statsFrames_ == 1;
    if (statsClock_ >= 0.5f || first) {
        // Fifteen frames in 0.5 s read as 30 fps. If no time has passed yet, the rate stays 0 and
        // the next frame counts as the first again.
        fps_ = statsClock_ > 0 ? std::round(statsFrames_ / statsClock_) : 0;
        statsFrames_ = 0;
        statsClock_ = 0;
    }
    if (!stats_) return;
    const std::string text = statsText();
    if (stats_->text != text) stats_->text = text;
}

// A null record closes the panel. Setting detail_ also blocks input to the list, even when the
// panel was not built.
void LogViewer::showDetail(LogRecordPtr record) {
    detail_ = std::move(record);
    if (!detailPanel_) return;
    detailPanel_->SetActive(detail_ != nullptr);
    if (!detail_) return;
    std::string text = std::string(kLevelNames[static_cast<size_t>(detail_->level)]) + "\n" + detail_->text;
    // The limit is in bytes and includes the level heading added above.
    if (text.size() > kDetailBytes) text = LogRing::clean(text, kDetailBytes);
    detailText_->text = text;
    RectTransform* content = rectTransformOf(detailText_->gameObject());
    // Returns to the top, as the previous line may have been left scrolled; LateUpdate sets the
    // height.
    content->setAnchoredPosition({0, 0});
}

bool LogViewer::listPoint(Vector2 screen, Vector2& local) const {
    const RectTransform* rt = list_ ? rectTransformOf(list_.get()) : nullptr;
    if (!rt || !RectTransform::ScreenPointToLocalPointInRectangle(rt, screen, nullptr, local)) return false;
    const Rect r = rt->rect();
    // The rectangle is in the list's own coordinates with y growing upwards, and points on its
    // edges count as inside.
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

void LogViewer::OnPointerClick(PointerEventData& e) {
    Vector2 local;
    // A drag ends with a click on the same object; it was a scroll, not a tap.
    if (e.dragging || detail_ || !listPoint(e.position, local)) return;
    const Rect r = rectTransformOf(list_.get())->rect();
    const float fromTop = (r.y + r.height) - local.y;
    // Inverts the layout of showRows: with top_ at 12.5, a tap 34 units below the top edge gives
    // 12.5 + 1 = 13.5, so row 13. A tap below the last row opens nothing.
    const size_t index = static_cast<size_t>(std::floor(top_ + fromTop / kRowHeight));
    if (index < rows_.size()) showDetail(rows_[index].record);
}

void LogViewer::OnBeginDrag(PointerEventData& e) {
    Vector2 local;
    // Tests where the press began, not where the pointer is now, so a drag that started on the
    // tool bars never scrolls the list.
    dragging_ = !detail_ && listPoint(e.pressPosition, local);
}

void LogViewer::OnDrag(PointerEventData& e) {
    if (!dragging_ || !stats_) return;
    // The stats label serves here just to reach the canvas. Its scale turns screen pixels into
    // canvas units: 68 pixels at scale 2 are 34 units, one row.
    const Canvas* canvas = stats_->canvas();
    const float scale = canvas ? canvas->scaleFactor() : 1;
    // The content follows the finger: moving it up brings newer lines in from below.
    scrollBy(e.delta.y / scale / kRowHeight);
    showRows();
}

void LogViewer::OnEndDrag(PointerEventData&) { dragging_ = false; }

void LogViewer::OnScroll(PointerEventData& e, float delta) {
    Vector2 local;
    if (detail_ || !listPoint(e.position, local)) return;
    // A positive wheel delta goes towards older lines: 1 takes top_ from 20 to 17 and stops
    // following.
    scrollBy(-delta * kWheelRows);
}

std::string LogViewer::Export() {
    namespace fs = std::filesystem;
    const LogRing::Snapshot snap = LogRing::global().snapshot();
    const fs::path folder = GameWork::Util::DataPath();
    fs::path path = folder / ("log-" + utcStamp() + ".txt");
    // A taken name gets a counter starting at 2, so an earlier export is not overwritten.
    for (int n = 2; fs::exists(path); ++n) path = folder / ("log-" + utcStamp() + "-" + std::to_string(n) + ".txt");
    // The error is not examined here; a folder that could not be made shows up as a failed open
    // below.
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The text goes to a ".part" file that is renamed when complete, so the final name does not
    // appear on a half-written log.
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (out) {
            if (snap.dropped) out << "(" << snap.dropped << " older lines dropped)\n";
            for (const auto& r : snap.records) out << "[" << logLevelName(r->level) << "] " << r->text << "\n";
        }
        // Covers both a failed open and a failed write, since either leaves the stream in a failed
        // state.
        if (!out) {
            fs::remove(part, ec);
            Log::error("Log export failed: cannot write " + path.string());
            return {};
        }
    }
    // Runs after the inner block so that the stream is already flushed and closed.
    fs::rename(part, path, ec);
    if (ec) {
        fs::remove(part, ec);
        Log::error("Log export failed: cannot write " + path.string());
        return {};
    }
    Log::info("Log exported to " + path.string() + " (" + std::to_string(snap.records.size()) + " lines)");
    return path.string();
}

void LogViewer::bindMembers(ClassBinder<LogViewer>& b) {
    b.method("Export", &LogViewer::Export).doc("Writes the log to a new file in the data folder and returns its path.");
}

NH_REGISTER_CLASS(LogViewer, "LogViewer", engine::Behaviour);
