// The window backend once, under an Xvfb server of the test's own: frames
// are presented and pointer events arrive in virtual-screen pixels with the
// origin bottom-left. A process of its own, since the renderer is one per
// process and the other render tests are headless.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "tests/support/ChildProcess.h"

using namespace engine;

TEST(WindowTest, PresentsFramesAndFeedsPointerEventsInScreenPixels) {
    testsupport::ChildProcess xvfb;
    ASSERT_TRUE(xvfb.start({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"}));
    const auto display = xvfb.readLine(std::chrono::seconds(20));
    ASSERT_TRUE(display) << "Xvfb did not start";
    ::setenv("DISPLAY", (":" + *display).c_str(), 1);

    Renderer& r = Renderer::instance();
    ASSERT_TRUE(r.open({RenderBackend::Window, 90, 160, "norhaven test"})) << r.lastError();
    ASSERT_TRUE(r.hasWindow());
    Engine engine;
    r.attach(engine);
    GameObject* go = engine.createObject("cam");
    auto* cam = go->AddComponent<Camera>();
    cam->backgroundColor = {0, 1, 0, 1};
    std::vector<WindowPointerEvent> events;
    r.setWindowEventSink([&](const WindowPointerEvent& e) { events.push_back(e); });
    engine.step();
    const Image img = r.ReadImage(nullptr);
    ASSERT_EQ(img.width, 90);
    EXPECT_EQ(img.pixels[80 * 90 + 45], (Color32{0, 255, 0, 255}));

    // The window is 90x160 points (it fits the display), so a point maps to a pixel, y flipped.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 45;
    e.button.y = 40;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = -1;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    events.clear();
    engine.step();
    // The server may add pointer motion of its own; only what was pushed counts.
    std::erase_if(events, [](const WindowPointerEvent& ev) { return ev.kind == WindowPointerEvent::Kind::MouseMove; });
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, WindowPointerEvent::Kind::MouseDown);
    EXPECT_EQ(events[0].button, 0);
    EXPECT_FLOAT_EQ(events[0].x, 45);
    EXPECT_FLOAT_EQ(events[0].y, 120);
    EXPECT_EQ(events[1].kind, WindowPointerEvent::Kind::Wheel);
    EXPECT_FLOAT_EQ(events[1].wheel, -1);
    EXPECT_EQ(events[2].kind, WindowPointerEvent::Kind::TouchBegan);
    EXPECT_EQ(events[2].button, 3);
    EXPECT_FLOAT_EQ(events[2].x, 45);
    EXPECT_FLOAT_EQ(events[2].y, 120);

    EXPECT_FALSE(r.windowCloseRequested());
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    engine.step();
    EXPECT_TRUE(r.windowCloseRequested());
}
