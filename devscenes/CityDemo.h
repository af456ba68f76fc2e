// The city demo screen (scene "city"): installs the demo city's bundles
// into the data folder (from the folder beside the scene data, as the
// first-run copy would), loads the "City" template through the bundle
// manager, instantiates it and then plays a fixed timeline by frame number
// through the city's public operations, the ones gameplay code would call:
// day with light snow, night with heavy snow and roofs snowing in, the heat
// map, rain with ice, and a construction site in progress. The frames are
// listed in kTimeline so snapshots can be taken at them.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class CityMap;

class CityDemo : public engine::Behaviour {
public:
    // Folder of the built bundles, relative to the scene folder.
    std::string bundleFolder = "../citybundles";

    // Frames at which each picture of the timeline is complete.
    struct Shots {
        static constexpr int Day = 150, Night = 420, HeatMap = 540, Rain = 680, Construction = 800;
    };

    CityMap* city() const { return city_.get(); }
    int frame() const { return frame_; }

    static void bindMembers(engine::ClassBinder<CityDemo>& b);

protected:
    void Start() override;
    void Update() override;

private:
    bool installBundles();
    void heatFromBoilers();
    void look(float x, float y, float size, float speed);

    engine::Handle<CityMap> city_;
    int frame_ = 0;
};
