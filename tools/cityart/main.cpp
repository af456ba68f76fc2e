// norhaven-cityart OUT: draws the demo city's art and writes the bundle
// sources under OUT/src (one folder per bundle) and the packing rules as
// OUT/rules.json, for `norhaven-pack bundle OUT/src DIR --rules OUT/rules.json`.
// The output depends on nothing but this program.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/cli/CommandLine.h"
#include "engine/assets/ImageCodec.h"
#include "tools/cityart/CityArt.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace cityart;

namespace {

// Creates missing folders first. A file that cannot be opened is caught by the check after
// writing, since the stream stays in its failed state.
bool writeFile(const fs::path& path, const void* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    if (!out) std::fprintf(stderr, "norhaven-cityart: cannot write %s\n", path.string().c_str());
    return bool(out);
}
bool writeJson(const fs::path& path, const json& j) {
    const std::string text = j.dump(1);
    return writeFile(path, text.data(), text.size());
}
bool writePng(const fs::path& path, const Canvas& c) {
    const auto px = c.pixels();
    const auto png = engine::ImageCodec::EncodePng(c.width(), c.height(), px);
    // An empty result counts as a failed encode, so no empty file is written.
    return !png.empty() && writeFile(path, png.data(), png.size());
}

// Shelf-packs the sprites into one sheet and writes it with its description.
bool writeSheet(const fs::path& folder, const std::string& name, std::vector<SpriteArt>& sprites, float ppu) {
    constexpr int kWidth = 2048, kPad = 2;
    std::vector<size_t> order(sprites.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sprites[a].canvas.height() > sprites[b].canvas.height(); });
    struct Place {
        int x, y;
    };
    std::vector<Place> place(sprites.size());
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        const Canvas& c = sprites[i].canvas;
        if (x + c.width() + kPad > kWidth) x = 0, y += shelf + kPad, shelf = 0;
        place[i] = {x, y};
        x += c.width() + kPad;
        shelf = std::max(shelf, c.height());
    }
    int height = 1;
    while (height < y + shelf) height *= 2;
    Canvas sheet(kWidth, height);
    json list = json::array();
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Canvas& c = sprites[i].canvas;
        // rows bottom-up: the first shelf sits at the bottom of the sheet
        for (int py = 0; py < c.height(); ++py)
            for (int px = 0; px < c.width(); ++px) {
                const engine::Color v = c.at(px, py);
                sheet.blend(place[i].x + px, place[i].y + py, v, 1);
            }
        list.push_back({{"name", sprites[i].name},
                        {"rect", {place[i].x, place[i].y, c.width(), c.height()}},
                        {"pivot", {sprites[i].pivot.x, sprites[i].pivot.y}}});
    }
    return writePng(folder / (name + ".png"), sheet) &&
           writeJson(folder / (name + ".json"), {{"pixelsPerUnit", ppu}, {"sprites", list}});
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("", "norhaven-cityart");
    cli::setUp(app,
               "Draws the demo city's art and writes its bundle sources (OUT/src) and packing rules\n"
               "(OUT/rules.json) for norhaven-pack bundle.");
    std::string outDir;
    app.add_option("OUT", outDir, "output folder")->required();
    if (auto exit = cli::parse(app, argc, argv)) return *exit;
    const fs::path out = outDir, src = out / "src";
    bool ok = true;
    auto city = drawCitySprites();
    ok = ok && writeSheet(src / "cityart", "citysheet", city, kPixelsPerUnit);
    SpriteArt marker = drawHeatMarker();
    ok = ok && writePng(src / "_main_cityres_weilantexture" / "mark_bai.png", marker.canvas) &&
         writeJson(src / "_main_cityres_weilantexture" / "mark_bai.json", {{"pixelsPerUnit", kPixelsPerUnit}});
    // One sheet, so every bar widget draws in one batch.
    auto ui = drawUiSprites();
    ok = ok && writeSheet(src / "uiart", "uisheet", ui, 100);
    ok = ok && writeJson(src / "cityprefab" / "City.json", cityTemplate()) &&
         writeJson(src / "cityprefab" / "TopProcess1.json", barTemplate(1)) &&
         writeJson(src / "cityprefab" / "TopProcess2.json", barTemplate(2));
    ok = ok && writeJson(out / "rules.json",
                         {{"compression", "lz4"},
                          {"dependencies", {{"cityprefab", {"cityart", "uiart", "_main_cityres_weilantexture"}}}}});
    return ok ? 0 : 1;
}
