/*
 * Shows the update's progress frame by frame, either as one redrawn terminal line or as log
 * entries. Install picks the mode and registers observe, which reads the UpdatePanel, feeds the
 * received byte count to the meter, and then either has Line build the text for draw or logs what
 * changed. Both modes compare with the last output kept in one shared State, so an unchanged frame
 * prints nothing. In live mode the log listener and observe take turns on the terminal through the
 * State's mutex.
 */
#include "app/ProgressDisplay.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app/Player.h"
#include "app/ProgressMeter.h"
#include "engine/platform/Log.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/web/HttpTransferPool.h"
#include "startup/UpdateFailure.h"
#include "startup/UpdatePanel.h"

namespace player {

namespace {

// No code here logs while holding the mutex: the live mode's listener locks it too, and std::mutex
// is not recursive.
struct State {
    std::mutex mutex;
    bool live = false;    // drawing on a terminal
    std::string line;     // what the live line shows now
    int percent = -1;     // last logged progress
    std::string tip;      // last logged tip ("" = none shown)
    ProgressMeter meter;  // the transfers' bytes and speed
};

State& state() {
    static State s;
    return s;
}

// Called with the state locked.
void draw(State& s) {
    // The carriage return and the erase code clear the old text first, so a shorter line leaves no
    // remains; without a newline the flush is needed to show it.
    std::fprintf(stdout, "\r\033[K%s", s.line.c_str());
    std::fflush(stdout);
}

void observe() {
    GameWork::UpdatePanel* panel = GameWork::UpdatePanel::Instance();
    if (!panel) return;
    const int percent = panel->mSlider ? static_cast<int>(std::lround(panel->mSlider->value() * 100)) : 0;
    State& s = state();
    s.meter.sample(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
                   engine::HttpTransferPool::bytesReceived());
    // The live line shows the meter's figures once bytes arrive; the screen's text keeps its own sampling.
    const std::string meter = s.meter.text();
    const std::string speed = !meter.empty() ? meter : panel->textSpeed ? panel->textSpeed->text : "";
    const bool tipShown = panel->tipsPanel && panel->tipsPanel->activeSelf();
    const std::string tip = tipShown && panel->textTipPanel ? panel->textTipPanel->text : "";
    const std::string reason = tipShown ? GameWork::UpdateFailure::Reason() : "";
    if (s.live) {
        std::lock_guard lock(s.mutex);
        const std::string line = ProgressDisplay::Line(percent, speed, tip, reason);
        if (line == s.line) return;
        s.line = line;
        draw(s);
        return;
    }
    // The stored percent starts at -1, so the first value seen is logged even when it is 0.
    if (percent != s.percent) {
        s.percent = percent;
        engine::Log::info("progress " + std::to_string(percent) + "%");
    }
    if (tipShown && tip != s.tip) engine::Log::info("tip: " + tip + (reason.empty() ? "" : " (" + reason + ")"));
    // Forgotten once the tip is hidden, so the same tip is logged again when it comes back.
    s.tip = tipShown ? tip : "";
}

}  // namespace

std::string ProgressDisplay::Line(int percent, const std::string& speed, const std::string& tip, int barWidth) {
    return Line(percent, speed, tip, "", barWidth);
}

std::string ProgressDisplay::Line(int percent, const std::string& speed, const std::string& tip,
                                  const std::string& reason, int barWidth) {
    percent = std::clamp(percent, 0, 100);
    // Integer division rounds down: with 30 cells, 50% fills 15 and 99% fills 29, so the bar is
    // full only at 100%.
    const int filled = percent * barWidth / 100;
    std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(barWidth - filled), '-') + "] ";
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    line += number;
    if (!speed.empty()) line += "  " + speed;
    if (!tip.empty()) line += "  " + tip;
    if (!tip.empty() && !reason.empty()) line += " (" + reason + ")";
    return line;
}

void ProgressDisplay::Install() {
    State& s = state();
    s.live = isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
    if (s.live) {
        // The log goes above the live line: the display writes both, in order.
        engine::Log::setConsole(false);
        engine::Log::addListener([](const engine::LogEntry& e) {
            if (!engine::Log::shows(e.level)) return;
            const std::string text = engine::Log::formatLine(e);
            State& st = state();
            std::lock_guard lock(st.mutex);
            // Flushed before the log text is written, because stdout and stderr are buffered apart
            // and a late erase could wipe the log line.
            std::fprintf(stdout, "\r\033[K");
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
            draw(st);
        });
        // state() was first called before this registration, so the handler runs before the State
        // is destroyed.
        std::atexit([] {
            std::lock_guard lock(state().mutex);
            if (!state().line.empty()) std::fprintf(stdout, "\n");
        });
    }
    Player::addFrameObserver(observe);
}

}  // namespace player
