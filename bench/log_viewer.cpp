// What the in-game log viewer costs. A log line with the viewer's ring
// listening beside the same line without it; a frame of the update screen
// with the test-mode object of the Main scene present and its viewer hidden,
// beside the same frame without the viewer's object (20 log lines a frame in both: hidden,
// the viewer must cost nothing beyond taking them into the ring); and a
// frame with the viewer shown over a full ring, against that baseline.
#include <algorithm>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogRing.h"

namespace {

using namespace engine;

// The update screen and the test-mode object, with or without the viewer's object.
nlohmann::json mainSceneObjects(bool withViewer) {
    std::ifstream in(std::string(NH_SOURCE_DIR) + "/app/scenes/Main.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    nlohmann::json only = {{"objects", nlohmann::json::array()}};
    for (auto& o : scene["objects"]) {
        if (o["name"] == "TestTools" && !withViewer) {
            auto& children = o["children"];
            for (auto it = children.begin(); it != children.end(); ++it)
                if ((*it)["name"] == "Reporter") {
                    children.erase(it);
                    break;
                }
            o["components"][1]["fields"].erase("obj_Reporter");
        }
        if (o["name"] == "UpdatePanel" || o["name"] == "TestTools") only["objects"].push_back(o);
    }
    return only;
}

struct Scene {
    Engine engine;
    explicit Scene(bool withViewer) {
        engine.screen().width = 1080;
        engine.screen().height = 1920;
        engine.instantiateSceneData(mainSceneObjects(withViewer));
        engine.step();
    }
    void frame(int lines) {
        for (int i = 0; i < lines; ++i) Log::info("bench line " + std::to_string(i));
        engine.step();
    }
};

template <class F>
double perCall(F&& f, int n) {
    return benchreport::best([&] {
               for (int i = 0; i < n; ++i) f(i);
           }) /
           n;
}

}  // namespace

int main() {
    Log::setConsole(false);
    LogRing& ring = LogRing::global();
    const std::string line = "资源更新 progress 42% of files.txt, 1234 KB";

    ring.listen(false);
    const double without = perCall([&](int) { Log::info(line); }, 200000);
    ring.listen(true);
    const double with = perCall([&](int) { Log::info(line); }, 200000);
    benchreport::row("log line with the viewer's ring listening vs without, per line", with * 1e9, without * 1e9, "ns");

    // Alternated, best of each, so neither side always runs on a fuller ring or a warmer cache.
    double hidden = 1e9, bare = 1e9;
    for (int round = 0; round < 4; ++round)
        for (bool withViewer : {true, false}) {
            Scene s(withViewer);
            double& best = withViewer ? hidden : bare;
            best = std::min(best, perCall([&](int) { s.frame(20); }, 500));
        }
    benchreport::row("frame, update screen + 20 log lines: viewer hidden vs no viewer object", hidden * 1e6, bare * 1e6,
                     "us", "ratio <= 1.05");

    Scene shown(true);
    for (size_t i = 0; i < LogRing::kDefaultCapacity; ++i) Log::info("filler " + std::to_string(i));
    GameObject::Find("TestTools")->transform()->Find("Reporter")->gameObject()->SetActive(true);
    shown.frame(0);
    const double visible = perCall([&](int) { shown.frame(20); }, 200);
    benchreport::row("frame, update screen + 20 log lines: viewer shown over 5,000 lines vs no viewer object",
                     visible * 1e6, bare * 1e6, "us");
    return 0;
}
