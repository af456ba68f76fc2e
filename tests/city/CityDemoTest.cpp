// The demo city as gameplay code gets it: the bundles the build packs, the
// "City" template loaded through the bundle manager and instantiated, its
// operations called by name through the reflection declaration (as the
// script domain calls them), movers on their routes, and a golden picture
// of the bar widgets made from their templates.
#include <filesystem>
#include <set>

#include "assets/ResourceManager.h"
#include "city/BuildingTopProgressCtrl.h"
#include "city/CarMoveCtrl.h"
#include "city/CityBuilding.h"
#include "city/CityGround.h"
#include "city/CityMap.h"
#include "city/CityRoute.h"
#include "city/GameFuncs.h"
#include "city/HeatEnergyPicture.h"
#include "city/LightAndSnowEffectCtrl.h"
#include "city/NpcMoveCtrl.h"
#include "city/ScreenRain.h"
#include "city/WeatherState.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/reflect/ClassDB.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "util/Util.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Copies the built bundles into the data folder, as the demo scene does.
void installCityBundles() {
    // The bundles come from a build target of their own, so their absence is reported with the
    // name of that target. The assertion leaves only this helper, and the calling test goes on.
    const fs::path from = fs::path(testsupport::binaryDir()) / "bin" / "citybundles";
    ASSERT_TRUE(fs::exists(from / "bundles.manifest")) << "build the nh_city_bundles target";
    fs::create_directories(GameWork::Util::DataPath());
    for (const auto& f : fs::directory_iterator(from))
        fs::copy_file(f.path(), fs::path(GameWork::Util::DataPath()) / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    // The manifest is read from the data folder, so this has to follow the copying.
    GameWork::ResourceManager::Instance()->Initialize("bundles.manifest");
}

// Finds a method by the object's real class, the name and the number of arguments, then calls it.
// An unknown name or a wrong count fails the test and gives an empty optional. The object must not
// be null, since its type is read first.
std::optional<Variant> call(Object* o, const std::string& name, std::vector<Variant> args = {}) {
    const ClassInfo* info = ClassDB::of(typeid(*o));
    const MethodInfo* m = info ? info->findMethod(name, int(args.size())) : nullptr;
    if (!m) {
        ADD_FAILURE() << "no bound method " << name << "/" << args.size();
        return std::nullopt;
    }
    return m->call(o, args);
}

// Turns a list such as "3,5,8" into its numbers; an empty text gives an empty list. After the last
// comma find returns npos, the substring runs to the end of the text, and the position is set to
// the size, which ends the loop. A part that is not a number makes stoi throw.
std::vector<int> ids(const std::string& text) {
    std::vector<int> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t comma = text.find(',', at);
        out.push_back(std::stoi(text.substr(at, comma - at)));
        at = comma == std::string::npos ? text.size() : comma + 1;
    }
    return out;
}

class CityTemplateTest : public testsupport::EngineTest {};

TEST_F(CityTemplateTest, FieldsNamingChildrenFindThemWhenATemplateIsBuilt) {
    {
        std::string error;
        // The fields hold names only, and the children come after the component in the text. The
        // names can therefore be matched to objects only once the whole object has been built.
        auto t = ObjectTemplate::Parse(R"({"name": "Car", "components": [{"type": "CarMoveCtrl",
            "fields": {"stateList": ["D1", "D2"], "turnList": ["T1"]}}],
            "children": [{"name": "D1"}, {"name": "D2"}, {"name": "T1"}]})",
                                       error);
        ASSERT_TRUE(t) << error;
        GameObject* copy = t->Instantiate();
        auto* car = copy->GetComponent<CarMoveCtrl>();
        ASSERT_EQ(car->stateList.size(), 2u);
        EXPECT_TRUE(car->stateList[0] && car->stateList[1] && car->turnList[0]);
        EXPECT_EQ(car->stateList[1]->name(), "D2");
    }
}

// Each test starts with a newly instantiated city that has run one frame.
class CityDemoTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        installCityBundles();
        auto prefab = GameWork::ResourceManager::Instance()->LoadPrefab("cityprefab", "City");
        ASSERT_TRUE(prefab);
        GameObject* root = prefab->Instantiate();
        ASSERT_TRUE(root);
        city = root->GetComponent<CityMap>();
        ASSERT_TRUE(city);
        // This has to be asked before the first frame runs; a test later compares it with the
        // answer given afterwards.
        idsBeforeFirstFrame = city->GetBuildingIds();  // gameplay code asks right away
        frames(1);
    }
    // Returns the first building, in the order of the id list, that has the given type. With
    // withSite set the type is ignored and having a "Site" child decides instead. Gives null if
    // none fits, so a template without such a building would break the tests that use the result
    // directly.
    CityBuilding* firstOf(int typeID, bool withSite = false) {
        for (int id : ids(city->GetBuildingIds()))
            if (CityBuilding* b = city->building(id); (withSite ? b->child("Site") != nullptr : b->typeID == typeID))
                return b;
        return nullptr;
    }
    // A handle rather than a plain pointer, so it does not keep the city alive by itself.
    Handle<CityMap> city;
    std::string idsBeforeFirstFrame;
};

TEST_F(CityDemoTest, TheTemplateHoldsTheWholeCity) {
    auto* ground = engine().findObjectsOfType<CityGround>().at(0);
    std::set<int> kinds;
    int tiles = 0;
    // Both the count and the set are updated only for cells holding a tile, because the comma
    // joins them under the one condition. tileAt gives a negative number where there is none, as
    // the check just past the edge shows.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if (int t = ground->tileAt(x, y); t >= 0) ++tiles, kinds.insert(t);
    EXPECT_EQ(tiles, 48 * 48);
    EXPECT_EQ(kinds.size(), 4u) << "snow, road, ice and plaza";
    EXPECT_EQ(ground->tileAt(48, 0), -1);

    const auto all = ids(city->GetBuildingIds());
    EXPECT_GE(all.size(), 300u);
    // The ids are complete as soon as the template is instantiated and do not change with the
    // first frame.
    EXPECT_EQ(idsBeforeFirstFrame, city->GetBuildingIds());
    EXPECT_EQ(ids(city->GetBoilerIds()).size(), 5u);
    // Checks each building on its own, so a failure names the one whose body, light or snow has no
    // sprite.
    for (int id : all) {
        CityBuilding* b = city->building(id);
        ASSERT_TRUE(b->body() && b->body()->sprite) << "building " << id << " has its art";
        ASSERT_TRUE(b->light()->sprite && b->snow()->sprite);
    }
    EXPECT_EQ(engine().findObjectsOfType<CarMoveCtrl>().size() + engine().findObjectsOfType<NpcMoveCtrl>().size(),
              200u);
    // The heat map has one node for each ground cell, not one for each building.
    EXPECT_EQ(city->heatMap()->nodeCount(), 48u * 48u);
    // Every building light and every street light follows day and night.
    EXPECT_EQ(city->lights()->lightCount(), all.size() + 36u);
    // A cell is given as "x,y" in text, and an id without a building gives an empty text instead
    // of an error.
    EXPECT_EQ(city->GetBuildingCell(all[0]),
              std::to_string(city->building(all[0])->pos_x) + "," + std::to_string(city->building(all[0])->pos_y));
    EXPECT_EQ(city->GetBuildingCell(-5), "");
}

TEST_F(CityDemoTest, OperationsByNameDriveTheCityComponents) {
    // One weather to set and the state it must lead to: the snow, fog and ice levels, and whether
    // the rain component is enabled.
    struct WeatherCase {
        int weather, snow, fog, ice;
        bool rain;
    };
    // The cases run on the same city one after another, so each also checks that the one before
    // leaves nothing behind. Rain has to switch off again for the snow, and the ice level goes
    // from 3 to 1 and then to 0.
    for (const auto& w :
         {WeatherCase{CityMap::RainAndIce, 0, 1, 3, true}, WeatherCase{CityMap::HeavySnow, 2, 2, 1, false},
          WeatherCase{CityMap::Clear, 0, 0, 0, false}}) {
        call(city.get(), "SetWeather", {int64_t(w.weather)});
        // The new weather is checked after a frame has run, not straight after the call.
        frames(1);
        const WeatherState* ws = city->weatherState();
        EXPECT_EQ(ws->SnowParticleLevel, w.snow) << w.weather;
        EXPECT_EQ(ws->FogLevel, w.fog) << w.weather;
        EXPECT_EQ(ws->ScreenIceLevel, w.ice) << w.weather;
        EXPECT_EQ(city->rain()->enabled(), w.rain) << w.weather;
    }
    // It stays night for the rest of this test, which the later checks on the lights build on.
    call(city.get(), "SetDay", {false});
    EXPECT_FALSE(city->lights()->isDay());
    EXPECT_EQ(city->weatherState()->DayState, CityMap::kNightState);

    // Heat: a home warmed to level 1 takes the first tint once the map is open.
    CityBuilding* home = firstOf(2);
    // Levels count from 1 and the colours from 0, so level 1 takes entry 0. The level is set while
    // the map is still closed and has to show when it opens.
    call(city.get(), "SetHeatLevel", {int64_t(home->bID), int64_t(1)});
    call(city.get(), "ShowHeatMap", {true});
    EXPECT_EQ(home->body()->color, city->heatMap()->buildingColors[0]);
    // A boiler that stops leaves the cells round it cold.
    CityBuilding* boiler = firstOf(1);
    // The heat nodes are found by an id made from the cell, here the boiler's own pos_x and pos_y.
    const int nextToIt = GameFuncs::GetID(boiler->pos_x, boiler->pos_y);
    // A lower level is warmer: 1 beside a working boiler, and more than 1 once it has stopped.
    EXPECT_EQ(city->heatMap()->nodeAt(nextToIt)->level, 1);
    call(city.get(), "SetBoilerWorking", {int64_t(boiler->bID), false});
    // The heat is worked out again by this call, so it has to come between stopping the boiler and
    // reading the node.
    call(city.get(), "RefreshHeat");
    EXPECT_GT(city->heatMap()->nodeAt(nextToIt)->level, 1);
    EXPECT_FALSE(boiler->child("Steam")->activeSelf());

    // Snow really settles on the roof over its four seconds, and the light goes out.
    call(city.get(), "SetBuildingSnow", {int64_t(home->bID), true, true});
    // Twenty frames are half of the four seconds, so the snow is half opaque. The 25 frames after
    // that go past the end, and the opacity has to stop at 1.
    frames(20);
    EXPECT_NEAR(home->snow()->color.a, 0.5f, 0.03f);
    frames(25);
    EXPECT_FLOAT_EQ(home->snow()->color.a, 1.0f);
    // It is still night here, so the light is off because of the snow and not because of the hour.
    EXPECT_FALSE(home->light()->enabled());

    // A construction site replaces the building's looks, and night does not light it.
    CityBuilding* site = firstOf(0, true);
    // The type passed above plays no part; the search takes the first building with a construction
    // site.
    ASSERT_TRUE(site);
    call(city.get(), "SetConstruction", {int64_t(site->bID), true});
    // It was night already. Setting it again makes the lights refresh after the site has appeared,
    // which must not bring this one back.
    call(city.get(), "SetDay", {false});
    frames(1);
    EXPECT_TRUE(site->child("Site")->activeSelf());
    EXPECT_FALSE(site->child("Body")->activeSelf());
    EXPECT_FALSE(site->child("Light")->activeSelf());
    call(city.get(), "SetProgress", {int64_t(site->bID), int64_t(1), int64_t(35), int64_t(100), 0.0});
    ASSERT_TRUE(city->progress()->recordOf(site->bID));
    // The progress call must have made a widget for this building, not just a record of its
    // numbers.
    EXPECT_TRUE(city->progress()->recordOf(site->bID)->ui);
}

TEST_F(CityDemoTest, WrongCallsAreLoggedAndChangeNothing) {
    CityBuilding* home = firstOf(2);
    const Color before = home->body()->color;
    // Each of these calls finds its method, so the helper reports no failure. The refusal comes
    // from the city's own checks, which log a warning and return without a change.
    call(city.get(), "SetHeatLevel", {int64_t(99999), int64_t(1)});
    call(city.get(), "SetWeather", {int64_t(9)});
    call(city.get(), "SetDayState", {int64_t(0)});
    call(city.get(), "SetConstruction", {int64_t(home->bID), true});  // has no site
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "SetHeatLevel: no building 99999"));
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "unknown weather 9"));
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "0 is not a time of day"));
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "has no construction site"));
    EXPECT_EQ(city->weather(), CityMap::Clear);
    EXPECT_TRUE(home->child("Body")->activeSelf());
    // The colour is compared with the one read before the calls, so a level set on the wrong
    // building would show if it were this one.
    EXPECT_EQ(home->body()->color, before);
}

TEST_F(CityDemoTest, MoversWalkTheirRoutesAgainInDepthOrder) {
    auto cars = engine().findObjectsOfType<CarMoveCtrl>();
    const Vector3 start = cars[0]->transform()->position();
    frames(300);  // 30 s: a block ring is 32 cells
    EXPECT_NE(cars[0]->transform()->position(), start);
    // Counts routes that have finished at least one lap, not the laps themselves.
    int lapped = 0;
    for (auto* route : engine().findObjectsOfType<CityRoute>()) lapped += route->laps() > 0;
    EXPECT_GT(lapped, 0) << "routes end and start over";
    for (auto* car : cars) {
        EXPECT_TRUE(car->isMove);
        const float y = car->transform()->position().y;
        // Depth is a tenth of the height on the map, so a car lower on the screen gets a smaller
        // z. The value is read from the child "D1", one of the pictures of the car, and not from
        // the car's own object.
        EXPECT_NEAR(car->transform()->Find("D1")->position().z, y / 10, 1e-4f);
    }
}

class CityBarGoldenTest : public rendertest::RenderTest {};

TEST_F(CityBarGoldenTest, BarsFromTheirTemplates) {
    installCityBundles();
    // The view is 3.2 units to each side of the middle, so 6.4 units high. The height of a bar on
    // screen follows from this number.
    Camera* cam = makeCamera(3.2f, {0, 0, -10}, {0.72f, 0.78f, 0.86f, 1});
    GameObject* ui = engine().createObject("UI");
    ui->AddComponent<Canvas>()->referenceWidth = 150;
    GameObject* host = engine().createObject("Progress");
    host->transform()->SetParent(ui->transform(), false);
    RectTransform* area = rectTransformOf(host);
    // Anchors in opposite corners with no extra size stretch the area over its whole parent, so
    // the bars are placed on the full canvas.
    area->setAnchorMin({0, 0});
    area->setAnchorMax({1, 1});
    area->setSizeDelta({0, 0});
    auto* bars = host->AddComponent<BuildingTopProgressCtrl>();
    const ClassInfo* info = ClassDB::of(typeid(BuildingTopProgressCtrl));
    // The fields are filled by name from "bundle:asset" texts, the way a template would fill them.
    // This needs the bundles installed above.
    ASSERT_TRUE(info->findField("prefeabProcess1")->set(bars, std::string("cityprefab:TopProcess1")));
    ASSERT_TRUE(info->findField("prefeabProcess2")->set(bars, std::string("cityprefab:TopProcess2")));
    ASSERT_TRUE(info->findField("resTypeSprites")
                    ->set(bars, StringList{"uiart:icon_coal", "uiart:icon_wood", "uiart:icon_food"}));
    bars->SetData1(1, 0, 50, 100, 0);  // half full
    bars->SetData2(2, 1, 90, 100, 0, 2, 30, 100, 0);
    bars->SetData1(3, 2, 6, 100, 0);  // low: held at a tenth, blinking
    // World points: the bars follow them on the screen-space canvas.
    for (int id = 1; id <= 3; ++id) bars->SetPos(id, {0, 2.2f - 1.4f * float(id), 0});
    frames(12);  // past the fill-up
    EXPECT_EQ(bars->recordOf(1)->ui->transform()->localScale(), Vector3::one())
        << "a UI widget keeps its size on the canvas";
    EXPECT_NEAR(bars->recordOf(1)->ui->value(0)->fillAmount(), 0.5f, 1e-3f);
    EXPECT_NEAR(bars->recordOf(2)->ui->value(1)->fillAmount(), 0.3f, 1e-3f);
    // The real share is 6 of 100, so 0.1 is the lower limit at work and not the value itself.
    EXPECT_FLOAT_EQ(bars->recordOf(3)->ui->value(0)->fillAmount(), 0.1f);
    EXPECT_TRUE(bars->recordOf(3)->blinking1());
    EXPECT_TRUE(rendertest::matchesGolden(renderer().ReadImage(nullptr), "city_progress_bar",
                                          {.channel = 8, .differing = 0.01}));
    // The camera moves up one unit: the bars go down on the screen with the city.
    RectTransform* rt = rectTransformOf(bars->recordOf(1)->ui->gameObject());
    // The position is read before the camera moves, since the bars are placed anew in the frame
    // that follows.
    const float before = rt->anchoredPosition().y;
    cam->transform()->setPosition({0, 1, -10});
    frames(1);
    // 128 pixels for 6.4 units make 20 pixels for the one unit the camera moved. Dividing by the
    // canvas scale turns these into canvas units, in which the anchored position is measured.
    EXPECT_NEAR(before - rt->anchoredPosition().y, 128.0f / 6.4f / ui->GetComponent<Canvas>()->scaleFactor(), 0.5f);
    bars->SetPos(42, {0, 0, 0});  // no such building: nothing
}

}  // namespace
