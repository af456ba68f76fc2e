// The "city" scene: installs the built bundles, instantiates the city and
// plays its timeline; without bundles it says what to build and stays up.
#include <filesystem>

#include <gtest/gtest.h>

#include "city/CityMap.h"
#include "city/HeatEnergyPicture.h"
#include "city/WeatherState.h"
#include "devscenes/CityDemo.h"
#include "engine/core/Engine.h"
#include "tests/support/EngineFixture.h"

namespace {

class CityDemoSceneTest : public testsupport::EngineTest {};

TEST_F(CityDemoSceneTest, PlaysItsTimelineFromTheBuiltBundles) {
    // The fixture's engine is dropped before another is started with the directory of the built
    // scenes.
    engine_.reset();
    startEngine({.scenesDir = testsupport::binaryDir() + "/bin/scenes"});
    ASSERT_TRUE(engine().loadScene("city"));
    frames(3);
    auto demos = engine().findObjectsOfType<CityDemo>();
    ASSERT_EQ(demos.size(), 1u);
    CityMap* city = demos[0]->city();
    // An ASSERT, because the checks below dereference the city.
    ASSERT_TRUE(city) << "the city was instantiated from its template";
    EXPECT_EQ(city->weather(), CityMap::LightSnow);
    EXPECT_EQ(city->weatherState()->DayState, CityMap::kDayState);
    EXPECT_TRUE(city->heatMap()->nodeCount() > 0);
}

// Only the scene's JSON is copied into an otherwise empty directory, so the scene itself loads but
// finds no bundles beside it.
TEST_F(CityDemoSceneTest, WithoutBundlesItSaysWhatToBuild) {
    const std::string empty = dir_.str() + "/scenes";
    // copy_file does not create missing directories, so this has to come first.
    std::filesystem::create_directories(empty);
    std::filesystem::copy_file(testsupport::sourceDir() + "/app/scenes/city.json", empty + "/city.json");
    engine_.reset();
    startEngine({.scenesDir = empty});
    expectError("CityDemo: no city bundles");
    ASSERT_TRUE(engine().loadScene("city"));
    frames(2);
    // at(0) throws if the demo is gone, so this also checks that it stays up without a city.
    EXPECT_FALSE(engine().findObjectsOfType<CityDemo>().at(0)->city());
}

}  // namespace
