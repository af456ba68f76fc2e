/*
 * Exercises the singleton component base through ThreadManager, and the plain Singleton template
 * through a local struct. An instance can come from a component placed in a scene or from the
 * first Instance() call, and either way later calls must return that same pointer. The cases
 * depend on order: a duplicate has to come after the live instance, and once the live one is
 * destroyed the engine run yields no new one. The base fixture supplies the engine and the log
 * that expected errors are matched against.
 */
#include <thread>

#include "util/AppConst.h"
#include "startup/GameManager.h"
#include "startup/ThreadManager.h"
#include "tests/support/ShellTest.h"

using namespace engine;
using namespace GameWork;

namespace {

class SingletonTest : public testsupport::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AppConst::DebugMode = true;  // no network in these cases
    }
};

TEST_F(SingletonTest, ASceneManagerIsFoundAndNoSingletonObjectIsMade) {
    GameObject* placed = GameObject::Create("PlacedByHand");
    auto* tm = placed->AddComponent<ThreadManager>();
    EXPECT_EQ(ThreadManager::Instance(), tm);
    EXPECT_EQ(GameObject::Find("(Singleton)_GameWork.ThreadManager"), nullptr);
    EXPECT_EQ(placed->transform()->parent()->gameObject()->name(), "_SingletonRoot");
}

TEST_F(SingletonTest, ASecondComponentIsRefusedButStillMovedUnderTheRoot) {
    ThreadManager* first = ThreadManager::Instance();
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<ThreadManager>();
    EXPECT_TRUE(expectedError(
        "Already exist a instance of singleton type GameWork.ThreadManager, you should not create it again."));
    EXPECT_EQ(ThreadManager::Instance(), first);
    EXPECT_EQ(other->transform()->parent()->gameObject()->name(), "_SingletonRoot");

    // The refused duplicate going away leaves the live manager registered.
    DestroyImmediate(other);
    EXPECT_EQ(ThreadManager::Instance(), first);
}

TEST_F(SingletonTest, CreateInstaneLogsWhenNoInstanceCanBeHad) {
    EXPECT_NE(SingletonBehaviour<ThreadManager>::CreateInstane(), nullptr);
    // Destruction is final for the run, so the next CreateInstane returns null and logs instead of
    // building a replacement.
    DestroyImmediate(ThreadManager::Instance()->gameObject());
    EXPECT_EQ(SingletonBehaviour<ThreadManager>::CreateInstane(), nullptr);
    EXPECT_TRUE(expectedError("Create Instance Failed!"));
}

TEST_F(SingletonTest, RegisteredInstanceIsReadFromOtherThreadsWithoutCreating) {
    ThreadManager* tm = ThreadManager::Instance();
    // Counted after the instance exists, so an object created by a reader thread would show up as
    // a difference.
    const size_t objects = engine().objects().size();
    std::vector<std::thread> readers;
    std::atomic<int> same{0};
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            for (int j = 0; j < 1000; ++j)
                if (ThreadManager::Instance() == tm) ++same;
        });
    for (auto& t : readers) t.join();
    // Four threads of 1000 reads give 4000 matches; one null or differing pointer lowers the sum.
    EXPECT_EQ(same, 4000);
    EXPECT_EQ(engine().objects().size(), objects);
}

TEST_F(SingletonTest, PlainSingletonIsCreatedOnce) {
    struct Counter {
        int value = 0;
    };
    Singleton<Counter>::Instance()->value++;
    Singleton<Counter>::Instance()->value++;
    EXPECT_EQ(Singleton<Counter>::Instance()->value, 2);
}

}  // namespace
