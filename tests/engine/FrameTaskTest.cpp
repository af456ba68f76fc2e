/*
 * Runs coroutines and delayed calls on a small behaviour and checks in which part of which frame
 * they resume. The behaviour logs its own frame calls and the coroutine's steps into one list, so
 * their relative order can be compared. Further tests tie tasks to web requests, to the life of
 * their owner and to scene loads. The frame counts rest on the fixture's step of 0.1 s, so
 * changing that step changes most expected numbers.
 */
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/tasks/MainThread.h"
#include "engine/web/WebRequest.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Counts over all hosts and outlives them, so a call to a destroyed host can be looked for without
// reading that host.
int totalPings = 0;

class Host : public Behaviour {
public:
    std::vector<std::string> steps;
    int pings = 0;
    void Ping() {
        ++pings;
        ++totalPings;
    }
    void Update() override { steps.push_back("update"); }
    void LateUpdate() override { steps.push_back("late"); }
    // Invoke finds its target by text, so Ping has to be bound under that name.
    static void bindMembers(ClassBinder<Host>& b) { b.method("Ping", &Host::Ping); }
};

FrameTask waits(Host* host) {
    host->steps.push_back("begin");
    co_await NextFrame{};
    host->steps.push_back("next");
    co_await EndOfFrame{};
    host->steps.push_back("end-of-frame");
    co_await Seconds{0.3f};
    host->steps.push_back("seconds");
}

// Counts once on starting and once per resume, so after n full frames the counter reads n + 1. The
// counter must outlive the task, which never ends by itself.
FrameTask forever(int* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame{};
    }
}

class FrameTaskTest : public testsupport::EngineTest {
protected:
    Host* host() {
        GameObject* go = GameObject::Create("host");
        return go->AddComponent<Host>();
    }
};

TEST_F(FrameTaskTest, RunsAtOnceThenResumesAfterUpdateAndAtTheEndOfTheFrame) {
    Host* h = host();
    h->StartCoroutine(waits(h));
    EXPECT_EQ(h->steps, (std::vector<std::string>{"begin"}));
    frames(1);
    EXPECT_EQ(h->steps, (std::vector<std::string>{"begin", "update", "next", "late", "end-of-frame"}));
    h->steps.clear();
    // The wait began at the end of the frame at 0.1 s, so it is due at 0.4 s: these frames reach
    // 0.3 s and the next one completes it.
    frames(2);
    EXPECT_EQ(std::count(h->steps.begin(), h->steps.end(), "seconds"), 0);
    frames(1);  // 0.3 s after the end-of-frame resume
    // The timed resume comes before LateUpdate, so "seconds" is in the list but not at its end.
    EXPECT_EQ(h->steps.back(), "late");
    EXPECT_EQ(std::count(h->steps.begin(), h->steps.end(), "seconds"), 1);
    // A task that has run to its end is no longer counted.
    EXPECT_EQ(engine().tasks().count(), 0u);
}

TEST_F(FrameTaskTest, WaitUntilAndPollablesCheckAtOnce) {
    Host* h = host();
    bool flag = false;
    int resumed = 0;
    // The captures live in the lambda object and not in the coroutine, so the lambda must stay in
    // scope until the task has finished.
    auto task = [&]() -> FrameTask {
        co_await WaitUntil{[&] { return flag; }};
        ++resumed;
    };
    h->StartCoroutine(task());
    frames(2);
    EXPECT_EQ(resumed, 0);
    flag = true;
    frames(1);
    EXPECT_EQ(resumed, 1);

    // Already-true conditions do not cost a frame.
    auto immediate = [&]() -> FrameTask {
        co_await WaitUntil{[] { return true; }};
        ++resumed;
    };
    // No frame is run between this start and the check: the coroutine passes the await inside
    // StartCoroutine.
    h->StartCoroutine(immediate());
    EXPECT_EQ(resumed, 2);
}

TEST_F(FrameTaskTest, AwaitsAWebRequest) {
    testsupport::writeFile(dir_ / "x.txt", "hello");
    Host* h = host();
    std::string text;
    auto task = [&]() -> FrameTask {
        auto request = WebRequest::Get("file://" + (dir_ / "x.txt").string());
        co_await request;
        text = request->text();
    };
    h->StartCoroutine(task());
    // This request may finish at any time, so frames are run with 1 ms pauses until text arrives,
    // at most 2000 times so that a failure cannot hang the test.
    for (int i = 0; i < 2000 && text.empty(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(text, "hello");
}

// Fixed-step runs read local requests inside Get: the task resumes in the
// same frame every time, whatever the machine's load.
TEST_F(FrameTaskTest, InlineLocalRequestsAreDoneBeforeTheNextFrame) {
    testsupport::writeFile(dir_ / "x.txt", "hello");
    testsupport::writeFile(dir_ / "pack/assets/y.txt", "jar");
    // The switch is static and would leak into other tests, so it is put back at the end.
    WebRequest::setLocalRequestsInline(true);
    for (const std::string& url :
         {"file://" + (dir_ / "x.txt").string(), "jar:file://" + (dir_ / "pack").string() + "!/assets/y.txt",
          "file://" + (dir_ / "missing.txt").string()}) {
        SCOPED_TRACE(url);
        auto request = WebRequest::Get(url);
        // Holds for the missing file too: a failed request counts as done.
        EXPECT_TRUE(request->isDone());
        int64_t resumedAt = -1;
        auto task = [&]() -> FrameTask {
            auto r = WebRequest::Get(url);
            co_await r;
            resumedAt = engine().time().frameCount;
        };
        const int64_t startedAt = engine().time().frameCount;
        host()->StartCoroutine(task());
        frames(1);
        EXPECT_EQ(resumedAt, startedAt) << "resumed at once, before any frame";
    }
    EXPECT_EQ(WebRequest::Get("file://" + (dir_ / "x.txt").string())->text(), "hello");
    WebRequest::setLocalRequestsInline(false);
    EXPECT_FALSE(WebRequest::localRequestsInline());
}

// The main-thread rule is checked in every build type, release included.
TEST_F(FrameTaskTest, SceneCallsOffTheMainThreadAbortWithAPointerToPost) {
    // The checked statement starts a thread, so this style runs it in a freshly started process
    // instead of a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread t([this] { engine().loadScene("Empty"); });
            t.join();
        },
        "loading a scene called off the main thread; post the work with MainThread::post instead");
    engine::MainThread::check("on the main thread");  // no abort here
}

TEST_F(FrameTaskTest, OwnerStopsItsTasksAndTheyDieWithIt) {
    Host* h = host();
    int a = 0, b = 0;
    h->StartCoroutine(forever(&a));
    TaskId second = h->StartCoroutine(forever(&b));
    h->StopCoroutine(second);
    frames(2);
    // The first task counted at its start and in two frames; the second was stopped before its
    // first resume and keeps the 1 from its start.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 1);
    h->StopAllCoroutines();
    frames(2);
    EXPECT_EQ(a, 3);

    Host* other = host();
    int c = 0;
    other->StartCoroutine(forever(&c));
    Destroy(other->gameObject());
    frames(3);
    EXPECT_EQ(c, 2) << "runs in the frame of the Destroy, then stops";
}

TEST_F(FrameTaskTest, SurvivesSceneLoadsWithItsOwner) {
    testsupport::writeFile(dir_ / "scenes" / "Empty.json", R"({"objects": []})");
    startEngine({.scenesDir = (dir_ / "scenes").string()});
    Host* kept = host();
    DontDestroyOnLoad(kept->gameObject());
    Host* dropped = GameObject::Create("dropped")->AddComponent<Host>();
    int a = 0, b = 0;
    kept->StartCoroutine(forever(&a));
    dropped->StartCoroutine(forever(&b));
    // The load destroys the dropped host before a frame runs, so b stays at 1, while a goes on to
    // 1 + 2 = 3.
    ASSERT_TRUE(engine().loadScene("Empty"));
    frames(2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 1);
}

TEST_F(FrameTaskTest, DelayedCallsByName) {
    Host* h = host();
    h->Invoke("Ping", 0.2f);
    EXPECT_TRUE(h->IsInvoking("Ping"));
    // Two steps of 0.1 s make up the 0.2 s delay, so the call is not due in the first frame.
    frames(1);
    EXPECT_EQ(h->pings, 0);
    frames(1);
    EXPECT_EQ(h->pings, 1);
    EXPECT_FALSE(h->IsInvoking("Ping"));

    h->InvokeRepeating("Ping", 0.1f, 0.1f);
    // The first call comes after 0.1 s and then one every 0.1 s, so three frames add 3 to the one
    // ping so far.
    frames(3);
    EXPECT_EQ(h->pings, 4);
    h->CancelInvoke("Ping");
    frames(2);
    EXPECT_EQ(h->pings, 4);

    // An unknown name does not fail here in the caller; it ends up as a logged error that uses the
    // registered class name.
    h->Invoke("NoSuchMethod", 0);
    frames(1);
    EXPECT_TRUE(expectedError("Trying to Invoke method: Test.Host.NoSuchMethod couldn't be called."));

    Host* gone = host();
    gone->Invoke("Ping", 0.2f);
    DestroyImmediate(gone->gameObject());
    const int before = totalPings;
    frames(3);
    EXPECT_EQ(totalPings, before) << "no call after the target is gone";
}

}  // namespace

NH_REGISTER_CLASS(Host, "Test.Host", engine::Behaviour);
