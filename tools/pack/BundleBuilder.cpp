/*
 * Packs a folder of source assets into bundle files plus one manifest of their dependencies, and
 * can list and check a finished bundle. A build runs in passes over shared maps: the rules fix
 * codec and names, a folder walk gives every accepted file a kind and a bundle key, atlases claim
 * their images, and then each source is encoded into its bundle's in-memory writer. Material
 * references and the rules supply the edges between bundles. Nothing is written to disk until
 * every source has been built and the dependency graph has proved free of cycles. An error
 * anywhere is thrown up to the public entry point, which prints it and returns false.
 */
#include "tools/pack/BundleBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetPayload.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/MaterialDescription.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ShaderDescription.h"
#include "startup/ResourceList.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace pack {

namespace {

constexpr const char* kExtension = ".unity3d";
constexpr const char* kDefaultManifest = "bundles.manifest";

// The first error ends the build; it carries its message up.
struct BuildError {
    // Not derived from std::exception, so a caller that wants both kinds of failure needs a catch
    // clause for each.
    std::string message;
};
[[noreturn]] void fail(const std::string& message) { throw BuildError{message}; }

// The cast to unsigned char in the lambda matters: std::tolower is undefined for negative values,
// which plain char can give for bytes above 127, as in UTF-8 names.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    // The size test comes first because s.size() - suffix.size() would wrap around for a string
    // shorter than the suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.generic_string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The path is what gets opened; "shown" is only the name used in the message about bad JSON.
// Parsing runs with exceptions off, so a syntax error arrives as a discarded value and becomes a
// build error that names the file.
json readJson(const fs::path& path, const std::string& shown) {
    const auto bytes = readBytes(path);
    json j = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded()) fail(shown + ": not valid JSON");
    return j;
}

// Turns any spelling of a bundle name into its one map key: "UI/Icons" and "ui/icons.unity3d" both
// give "ui/icons.unity3d". The result is never empty, since the extension is added when absent.
std::string keyOf(const std::string& bundleName) {
    std::string key = lower(bundleName);
    if (!endsWith(key, kExtension)) key += kExtension;
    return key;
}

enum class Kind { Image, ImageDescription, Atlas, Material, Shader, Template, Audio, Text, Other };

// Kind and asset name (file name without its kind's extension).
std::pair<Kind, std::string> classify(const std::string& fileName, const std::set<std::string>& siblings) {
    // Extensions are compared in lower case, but the asset name is cut from the original spelling,
    // so "Hero.PNG" is an image named "Hero".
    const std::string l = lower(fileName);
    auto stem = [&](size_t extLen) { return fileName.substr(0, fileName.size() - extLen); };
    // The double extensions must be tried before the plain ".json" case below, which would
    // otherwise take "Hero.mat.json" as a template named "Hero.mat".
    for (const char* ext : {".spriteatlas.json", ".mat.json", ".shader.json"})
        if (endsWith(l, ext)) {
            const Kind k = std::strcmp(ext, ".mat.json") == 0      ? Kind::Material
                           : std::strcmp(ext, ".shader.json") == 0 ? Kind::Shader
                                                                   : Kind::Atlas;
            return {k, stem(std::strlen(ext))};
        }
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) return {Kind::Other, fileName};
    const std::string ext = l.substr(dot);
    const std::string base = fileName.substr(0, dot);
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") return {Kind::Image, base};
    // A plain .json file has two meanings, told apart by its neighbours: "hero.json" beside
    // "hero.png" describes that image, while "hero.json" without such an image is an object
    // template.
    if (ext == ".json") {
        for (const char* img : {".png", ".jpg", ".jpeg", ".PNG", ".JPG", ".JPEG"})
            if (siblings.count(base + img)) return {Kind::ImageDescription, base};
        return {Kind::Template, base};
    }
    if (ext == ".wav" || ext == ".ogg") return {Kind::Audio, base};
    static const std::set<std::string> text = {".txt", ".bytes", ".csv", ".xml", ".lua",
                                               ".md",  ".yaml",  ".yml", ".html"};
    if (text.count(ext)) return {Kind::Text, base};
    return {Kind::Other, base};
}

// One accepted input file. The rel path also serves as its identity: it is the key into the
// bundle, atlas membership and atlas plan maps.
struct Source {
    std::string rel;     // relative to the source folder, with '/'
    std::string folder;  // rel's folder ("" at the top)
    std::string name;    // asset name
    Kind kind;
};

struct Bundle {
    std::string key;
    // Null in a freshly inserted map entry; bundle() fills it on first use, so entries should be
    // created through that method.
    std::unique_ptr<engine::BundleWriter> writer;
    std::set<std::string> dependencies;
};

struct ImageInfo {
    engine::Image image;
    json description = json::object();  // the "<stem>.json" beside it, or {}
};

class Builder {
public:
    explicit Builder(const BundleOptions& o) : o_(o) {}

    // The order is binding. Rules come before collecting, because writers are created with the
    // codec and level while files are collected. All sources must be built before the cycle check,
    // since materials add dependencies as they are built, and that check also fills the manifest
    // which write() encodes.
    void run() {
        readRules();
        collect();
        for (auto& s : sources_)
            if (s.kind == Kind::Atlas) planAtlas(s);
        for (auto& s : sources_) build(s);
        checkCycles();
        write();
    }

private:
    void readRules() {
        // Without a rules file the member defaults stand: lz4, level 3, the default manifest name,
        // and one bundle per folder.
        if (o_.rulesFile.empty()) return;
        rules_ = readJson(o_.rulesFile, o_.rulesFile.generic_string());
        if (!rules_.is_object()) fail("rules: not a JSON object");
        const std::string c = rules_.value("compression", std::string("lz4"));
        auto codec = engine::bundle::codecFromName(c);
        if (!codec) fail("rules: compression must be lz4, zstd or none, not \"" + c + "\"");
        codec_ = *codec;
        level_ = rules_.value("level", 3);
        manifestName_ = rules_.value("manifest", std::string(kDefaultManifest));
        // Only the sections themselves are checked here. The lists inside "dependencies" can be
        // checked only once all bundles are known, which checkCycles() does.
        for (const char* section : {"bundles", "dependencies"})
            if (rules_.contains(section) && !rules_[section].is_object())
                fail(std::string("rules: \"") + section + "\" must map names to names");
    }

    // Bundle name of a folder: the longest folder rule that covers it, else the folder.
    std::string bundleKeyOf(const std::string& folder) const {
        std::string best;
        // A separate flag is needed because the empty string is a valid rule name, so an empty
        // "best" does not tell whether a rule matched.
        bool found = false;
        if (rules_.contains("bundles")) {
            for (auto& [from, to] : rules_["bundles"].items()) {
                // The added slash makes the prefix stop at a folder boundary: a rule for "ui"
                // covers "ui" and "ui/icons" but not "uikit".
                const bool covers = from.empty() || folder == from || folder.rfind(from + "/", 0) == 0;
                if (covers && to.is_string() && (!found || from.size() > best.size())) {
                    best = from;
                    found = true;
                }
            }
        }
        if (found) {
            // The part of the folder below the rule is kept. With "ui" mapped to "hud", the folder
            // "ui/icons" becomes "hud/icons.unity3d", a bundle of its own beside "hud.unity3d".
            const std::string to = rules_["bundles"][best].get<std::string>();
            return keyOf(to + folder.substr(best.size()));
        }
        // An empty key tells collect() that a file at the top of the source folder has no bundle.
        if (folder.empty()) return "";
        return keyOf(folder);
    }

    void collect() {
        std::error_code ec;
        if (!fs::is_directory(o_.sourceDir, ec)) fail(o_.sourceDir.generic_string() + " is not a folder");
        std::vector<std::string> files;
        // Errors go to ec rather than being thrown by the iterator's own steps. A failed step ends
        // the loop, so ec has to be checked after it, or a partial walk would pass for a full one.
        for (auto it = fs::recursive_directory_iterator(o_.sourceDir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string rel = fs::relative(it->path(), o_.sourceDir).generic_string();
            // Must come before the is_regular_file() test, which follows links and would accept a
            // link to a file as the file itself.
            if (it->is_symlink()) fail("refusing symbolic link " + rel);
            if (!it->is_regular_file()) continue;
            if (it->path().filename().string().front() == '.') continue;  // editor and system litter
            files.push_back(rel);
        }
        if (ec) fail("cannot walk " + o_.sourceDir.generic_string() + ": " + ec.message());
        // Directory iteration has no defined order. Sorting makes the order of sources, and so the
        // order in which assets are added to each bundle, the same on each run over the same tree.
        std::sort(files.begin(), files.end());
        // The names of all files in each folder are gathered before any file is classified,
        // because the meaning of a .json file depends on the images beside it.
        std::map<std::string, std::set<std::string>> byFolder;
        for (auto& rel : files) {
            const auto slash = rel.rfind('/');
            // For a file at the top, slash is npos, and npos + 1 wraps to 0, so substr returns the
            // whole name. The classify() call below relies on the same wrap.
            byFolder[slash == std::string::npos ? "" : rel.substr(0, slash)].insert(rel.substr(slash + 1));
        }
        for (auto& rel : files) {
            const auto slash = rel.rfind('/');
            const std::string folder = slash == std::string::npos ? "" : rel.substr(0, slash);
            auto [kind, name] = classify(rel.substr(slash + 1), byFolder[folder]);
            if (kind == Kind::Other) {
                std::fprintf(stderr, "norhaven-pack: skipping %s: not a kind of source the packer knows\n",
                             rel.c_str());
                continue;
            }
            if (kind == Kind::ImageDescription) continue;  // read with its image
            const std::string key = bundleKeyOf(folder);
            if (key.empty())
                fail(rel +
                     " lies at the top of the source folder; put it in a folder or name its bundle in the rules "
                     "(\"bundles\": {\"\": \"name\"})");
            std::string why;
            // The path check reports its reason in "why". The "|" test is separate and leaves
            // "why" empty, which is how the message tells the two cases apart.
            if (!GameWork::ResourceList::IsSafeRelativePath(key, why) || key.find('|') != std::string::npos)
                fail("bundle key \"" + key + "\" cannot be listed: " + (why.empty() ? "it holds \"|\"" : why));
            sources_.push_back({rel, folder, name, kind});
            // Registers the bundle now, so dependency rules can later be tested against the
            // complete set of keys.
            bundle(key);
            sourceKey_[rel] = key;
        }
    }

    // Finds or creates the bundle for a key. The returned reference stays valid while more bundles
    // are added, because std::map does not move its nodes.
    Bundle& bundle(const std::string& key) {
        auto& b = bundles_[key];
        if (!b.writer) {
            b.key = key;
            b.writer = std::make_unique<engine::BundleWriter>(key, codec_, level_);
        }
        return b;
    }

    // Every asset taken from a source goes through here, so a refusal by the writer ends the build
    // with both the source and the bundle named.
    void add(const std::string& key, const engine::AssetKey& asset, std::vector<uint8_t> raw, const std::string& from) {
        std::string error;
        if (!bundle(key).writer->Add(asset, std::move(raw), error)) fail(from + ": " + error + " in " + key);
    }

    ImageInfo readImage(const Source& s) {
        ImageInfo info;
        std::string error;
        auto image = engine::ImageCodec::Decode(readBytes(o_.sourceDir / s.rel), &error);
        if (!image) fail(s.rel + ": " + error);
        info.image = std::move(*image);
        // The description is looked up by the image's asset name in the same folder. It is
        // optional, and without it the empty object stays, so later lookups fall back to their
        // defaults.
        const fs::path description = (o_.sourceDir / s.rel).parent_path() / (s.name + ".json");
        if (fs::exists(description)) {
            info.description = readJson(description, s.rel + " description");
            if (!info.description.is_object()) fail(s.rel + " description: not a JSON object");
        }
        return info;
    }

    // A missing key gives the fallback, but a key that is present with the wrong shape ends the
    // build, so a typing slip in a value is not hidden by a default.
    static engine::Vector2 pair(const json& j, const char* key, engine::Vector2 fallback, const std::string& from) {
        if (!j.contains(key)) return fallback;
        const auto& v = j[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            fail(from + ": \"" + key + "\" must be two numbers");
        return {v[0].get<float>(), v[1].get<float>()};
    }
    static engine::Vector4 four(const json& j, const char* key, const std::string& from) {
        if (!j.contains(key)) return {};
        const auto& v = j[key];
        if (!v.is_array() || v.size() != 4) fail(from + ": \"" + key + "\" must be four numbers");
        for (auto& x : v)
            if (!x.is_number()) fail(from + ": \"" + key + "\" must be four numbers");
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
    }

    // A sprite record from a description (pivot normalised, border in pixels).
    static engine::bundle::SpriteRecord spriteRecord(const json& d, const json& defaults, engine::Rect rect,
                                                     const std::string& from) {
        engine::bundle::SpriteRecord r;
        r.rect = r.textureRect = rect;
        // Looked up in three steps: the sprite's own entry, then the defaults (for a sheet, the
        // image's description), then the centre.
        const auto pivot = pair(d, "pivot", pair(defaults, "pivot", {0.5f, 0.5f}, from), from);
        // The record holds the pivot in pixels of the rect: a 64 by 32 sprite with pivot (0.5, 0)
        // stores (32, 0).
        r.pivot = {rect.width * pivot.x, rect.height * pivot.y};
        r.border = d.contains("border") ? four(d, "border", from) : four(defaults, "border", from);
        const json& ppuFrom = d.contains("pixelsPerUnit") ? d : defaults;
        r.pixelsPerUnit = ppuFrom.value("pixelsPerUnit", 100.0f);
        if (!(r.pixelsPerUnit > 0)) fail(from + ": pixelsPerUnit must be above 0");
        return r;
    }

    // Only the exact values "point" and "repeat" set a flag. Any other string, misspelled ones
    // included, leaves bilinear filtering and clamping in force without an error.
    uint8_t textureFlags(const json& d) const {
        uint8_t flags = 0;
        if (d.value("readable", false)) flags |= engine::bundle::TextureRecord::Readable;
        if (d.value("filter", std::string("bilinear")) == "point") flags |= engine::bundle::TextureRecord::PointFilter;
        if (d.value("wrap", std::string("clamp")) == "repeat") flags |= engine::bundle::TextureRecord::Repeat;
        return flags;
    }

    void addTexture(const std::string& key, const std::string& name, const engine::Image& image, uint8_t flags,
                    const std::string& from) {
        // The record only points at the image's pixels, so the image has to live until
        // encodeTexture() has returned its own bytes. The length is in bytes, hence the factor
        // sizeof(Color32).
        engine::bundle::TextureRecord t{.rawPixels = true,
                                        .flags = flags,
                                        .width = image.width,
                                        .height = image.height,
                                        .data = {reinterpret_cast<const uint8_t*>(image.pixels.data()),
                                                 image.pixels.size() * sizeof(engine::Color32)}};
        add(key, {name, "Texture2D"}, engine::bundle::encodeTexture(t), from);
    }

    // An image takes one of three routes: packed into an atlas, it yields only a sprite; without a
    // "sprites" list, a texture and one sprite covering it, both under the image's name; with the
    // list, a texture and one sprite per entry.
    void buildImage(const Source& s) {
        const std::string& key = sourceKey_[s.rel];
        const ImageInfo info = readImage(s);
        const engine::Rect whole{0, 0, float(info.image.width), float(info.image.height)};
        if (auto it = atlasMember_.find(s.rel); it != atlasMember_.end()) {
            // Packed into an atlas: this bundle only keeps a late-bound sprite.
            auto r = spriteRecord(info.description, json::object(), whole, s.rel);
            // The tag is set and the texture name is not, since the pixels live in the atlas page
            // that buildAtlas() adds to the atlas's own bundle.
            r.atlasTag = it->second;
            add(key, {s.name, "Sprite"}, engine::bundle::encodeSprite(r), s.rel);
            return;
        }
        addTexture(key, s.name, info.image, textureFlags(info.description), s.rel);
        if (!info.description.contains("sprites")) {
            add(key, {s.name, "Sprite"}, engine::bundle::encodeSprite([&] {
                    auto r = spriteRecord(info.description, json::object(), whole, s.rel);
                    r.texture = s.name;
                    return r;
                }()),
                s.rel);
            return;
        }
        const auto& sprites = info.description["sprites"];
        if (!sprites.is_array()) fail(s.rel + " description: \"sprites\" must be a list");
        for (auto& sp : sprites) {
            if (!sp.is_object() || !sp.contains("name") || !sp["name"].is_string())
                fail(s.rel + " description: every sprite needs a name");
            const std::string name = sp["name"].get<std::string>();
            const auto r4 = four(sp, "rect", s.rel + " sprite " + name);
            const engine::Rect rect{r4.x, r4.y, r4.z, r4.w};
            // The rect is x, y, width, height in pixels and may touch the far edges: in a 64 pixel
            // wide image, x 48 with width 16 reaches 64 and passes, while x 49 fails.
            if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.xMax() > info.image.width ||
                rect.yMax() > info.image.height)
                fail(s.rel + " sprite " + name + ": rect must lie inside the image");
            // The image's description serves as the defaults, so pivot, border and pixelsPerUnit
            // can be given once for a whole sheet and overridden per sprite.
            auto r = spriteRecord(sp, info.description, rect, s.rel + " sprite " + name);
            r.texture = s.name;
            add(key, {name, "Sprite"}, engine::bundle::encodeSprite(r), s.rel);
        }
    }

    // Atlases are planned first so that member images know they are packed.
    void planAtlas(const Source& s) {
        const json d = readJson(o_.sourceDir / s.rel, s.rel);
        if (!d.is_object() || !d.contains("sprites") || !d["sprites"].is_array())
            fail(s.rel + ": an atlas lists its \"sprites\" (image paths or folders)");
        const std::string tag = d.value("tag", s.name);
        if (tag.empty()) fail(s.rel + ": empty tag");
        std::vector<std::string> members;
        for (auto& p : d["sprites"]) {
            if (!p.is_string()) fail(s.rel + ": sprite entries are paths");
            const std::string path = p.get<std::string>();
            bool matched = false;
            for (auto& src : sources_) {
                if (src.kind != Kind::Image) continue;
                // An entry matches one image path or the images directly in a folder. Subfolders
                // are not included and need entries of their own.
                if (src.rel == path || src.folder == path) {
                    members.push_back(src.rel);
                    matched = true;
                }
            }
            if (!matched) fail(s.rel + ": \"" + path + "\" names no image of the source folder");
        }
        // An image may be named both by its path and through its folder. Sorting brings the
        // duplicates together so that unique() can drop them, which keeps the image from being
        // packed twice.
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        for (auto& m : members) {
            // emplace() leaves an existing entry alone, so "it" then shows the earlier tag. Only a
            // different tag is a conflict.
            if (auto [it, fresh] = atlasMember_.emplace(m, tag); !fresh && it->second != tag)
                fail(m + " is packed into two atlases (" + it->second + ", " + tag + ")");
        }
        atlases_[s.rel] = {tag, members, d.value("padding", 2), d.value("maxSize", 4096)};
    }

    void buildAtlas(const Source& s) {
        const auto& plan = atlases_.at(s.rel);
        const std::string& key = sourceKey_[s.rel];
        struct Item {
            std::string name;
            ImageInfo info;
            int x = 0, y = 0;
        };
        std::vector<Item> items;
        std::set<std::string> names;
        for (auto& rel : plan.members) {
            // The search cannot miss, because planAtlas() took the members from sources_ and the
            // list does not change afterwards.
            const Source& src = *std::find_if(sources_.begin(), sources_.end(), [&](auto& x) { return x.rel == rel; });
            ImageInfo info = readImage(src);
            if (info.description.contains("sprites")) fail(rel + ": a sprite sheet cannot be packed into an atlas");
            // Sprites in the atlas are keyed by bare asset name, so "a/icon.png" and "b/icon.png"
            // cannot share one atlas.
            if (!names.insert(src.name).second) fail(s.rel + ": two packed images are named " + src.name);
            items.push_back({src.name, std::move(info)});
        }
        // Shelf packing, tallest first (name breaks ties), into the smallest square page that fits.
        std::vector<Item*> order;
        for (auto& i : items) order.push_back(&i);
        std::sort(order.begin(), order.end(), [](Item* a, Item* b) {
            return a->info.image.height != b->info.image.height ? a->info.image.height > b->info.image.height
                                                                : a->name < b->name;
        });
        const int pad = std::max(0, plan.padding);
        int side = 32;
        // Each round restarts the layout on a page twice as wide and high. With maxSize 100 the
        // sides tried are 32 and 64, as 128 is over the limit; a maxSize below 32 fails at once.
        for (;; side *= 2) {
            if (side > plan.maxSize)
                fail(s.rel + ": the sprites do not fit a " + std::to_string(plan.maxSize) + " page");
            int x = 0, y = 0, shelf = 0;
            bool fits = true;
            for (Item* i : order) {
                const int w = i->info.image.width, h = i->info.image.height;
                // A full shelf starts a new one below its tallest image. On a 32 page with padding
                // 2, a 20x20 image goes to (0,0); a 16x10 one would reach 22 + 16 = 38, so it goes
                // to (0,22) and ends exactly at 32; an 8x8 one then fits beside it at (18,22).
                if (x + w > side) {
                    x = 0;
                    y += shelf + pad;
                    shelf = 0;
                }
                // The width is tested again because an image wider than the page does not fit even
                // at the start of a shelf. Padding is not counted against the page edge, only
                // between images.
                if (w > side || y + h > side) {
                    fits = false;
                    break;
                }
                i->x = x;
                i->y = y;
                x += w + pad;
                shelf = std::max(shelf, h);
            }
            if (fits) break;
        }
        // The page starts fully transparent, so padding and unused space stay clear.
        engine::Image page{side, side, std::vector<engine::Color32>(size_t(side) * side, engine::Color32{0, 0, 0, 0})};
        engine::bundle::AtlasRecord atlas{plan.tag, {}};
        for (auto& i : items) {
            // Copies row by row, since page and image differ in width. For an image at (10,4) on a
            // 64 page, its row 2 starts at pixel (4 + 2) * 64 + 10 = 394.
            for (int row = 0; row < i.info.image.height; ++row)
                std::copy_n(i.info.image.pixels.begin() + size_t(row) * i.info.image.width, i.info.image.width,
                            page.pixels.begin() + size_t(i.y + row) * side + i.x);
            const engine::Rect rect{float(i.x), float(i.y), float(i.info.image.width), float(i.info.image.height)};
            auto r = spriteRecord(i.info.description, json::object(), rect, i.name);
            // The page texture is stored under the tag, so the tag links each sprite to its
            // texture as well as to its atlas.
            r.texture = plan.tag;
            r.atlasTag = plan.tag;
            add(key, {i.name, "Sprite"}, engine::bundle::encodeSprite(r), s.rel);
            atlas.sprites.push_back(i.name);
        }
        // Flags 0 mean not readable, bilinear and clamped. The texture settings in the members'
        // own descriptions do not affect the page.
        addTexture(key, plan.tag, page, 0, s.rel);
        add(key, {s.name, "SpriteAtlas"}, engine::bundle::encodeAtlas(atlas), s.rel);
    }

    void buildMaterial(const Source& s) {
        const std::string& key = sourceKey_[s.rel];
        json d = readJson(o_.sourceDir / s.rel, s.rel);
        if (d.is_object() && d.contains("textures") && d["textures"].is_object()) {
            // Each source path is replaced in place by the bundle key and asset name, so the
            // stored material no longer depends on the source layout.
            for (auto& [prop, ref] : d["textures"].items()) {
                if (!ref.is_string()) fail(s.rel + ": texture " + prop + " must name an image by its source path");
                const std::string path = ref.get<std::string>();
                auto it = std::find_if(sources_.begin(), sources_.end(),
                                       [&](auto& x) { return x.rel == path && x.kind == Kind::Image; });
                if (it == sources_.end()) fail(s.rel + ": texture " + prop + " names no image: " + path);
                // A packed image gets no texture asset of its own, so a material pointing at it
                // would have nothing to load.
                if (atlasMember_.count(path)) fail(s.rel + ": texture " + prop + " is packed into an atlas: " + path);
                const std::string& other = sourceKey_[path];
                // A reference within the same bundle is not recorded, as a bundle depending on
                // itself would count as a cycle.
                if (other != key) bundle(key).dependencies.insert(other);
                ref = json{{"bundle", other}, {"name", it->name}};
            }
        }
        std::string error;
        auto m = engine::MaterialDescription::Parse(d.dump(), error);
        if (!m) fail(s.rel + ": " + error);
        const std::string out = m->ToJson();
        add(key, {s.name, "Material"}, {out.begin(), out.end()}, s.rel);
    }

    // Text, shaders and audio are stored byte for byte, the latter two only after a trial parse or
    // decode. Templates and materials are stored as the JSON written back from their parsed form,
    // so the source's own formatting is lost.
    void build(const Source& s) {
        const std::string& key = sourceKey_[s.rel];
        std::string error;
        switch (s.kind) {
            case Kind::Image:
                buildImage(s);
                break;
            case Kind::Atlas:
                buildAtlas(s);
                break;
            case Kind::Material:
                buildMaterial(s);
                break;
            case Kind::Shader: {
                const auto bytes = readBytes(o_.sourceDir / s.rel);
                if (!engine::ShaderDescription::Parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                                      error))
                    fail(s.rel + ": " + error);
                add(key, {s.name, "Shader"}, bytes, s.rel);
                break;
            }
            case Kind::Template: {
                const auto bytes = readBytes(o_.sourceDir / s.rel);
                auto t =
                    engine::ObjectTemplate::Parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error);
                if (!t) fail(s.rel + ": " + error);
                const std::string out = t->data().dump();
                add(key, {s.name, "GameObject"}, {out.begin(), out.end()}, s.rel);
                break;
            }
            case Kind::Audio: {
                auto bytes = readBytes(o_.sourceDir / s.rel);
                // The length tests guard the comparisons: 12 bytes are needed to read "WAVE" at
                // offset 8. The content decides here, so a WAV file named .ogg is still accepted.
                const bool wav = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                                 std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
                const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
                if (!wav && !ogg) fail(s.rel + ": not a WAV or Ogg file");
                // Decoded as the player will, so a clip that cannot play fails here and not on a device.
                if (!engine::AudioClip::Decode(s.name, bytes, &error)) fail(s.rel + ": " + error);
                add(key, {s.name, "AudioClip"}, std::move(bytes), s.rel);
                break;
            }
            case Kind::Text:
                add(key, {s.name, "TextAsset"}, readBytes(o_.sourceDir / s.rel), s.rel);
                break;
            // Image descriptions and unknown kinds are dropped in collect() and do not reach this
            // point.
            default:
                break;
        }
    }

    void checkCycles() {
        if (rules_.contains("dependencies")) {
            for (auto& [from, to] : rules_["dependencies"].items()) {
                // Names in the rules go through keyOf(), so they may be written without the
                // extension and in any case. They must name the final bundle, after any folder
                // rule, and not the source folder.
                const std::string fromKey = keyOf(from);
                if (!bundles_.count(fromKey)) fail("rules: dependencies of " + from + ": no such bundle");
                if (!to.is_array()) fail("rules: dependencies of " + from + " must be a list");
                for (auto& d : to) {
                    if (!d.is_string() || !bundles_.count(keyOf(d.get<std::string>())))
                        fail("rules: " + from + " depends on a bundle that is not built: " + d.dump());
                    // Added to the dependencies found through materials; the set absorbs an edge
                    // given by both.
                    bundles_[fromKey].dependencies.insert(keyOf(d.get<std::string>()));
                }
            }
        }
        std::vector<std::pair<std::string, std::vector<std::string>>> graph;
        for (auto& [key, b] : bundles_) graph.push_back({key, {b.dependencies.begin(), b.dependencies.end()}});
        // This is the manifest that write() stores, so dependencies added after this point would
        // be missing from it.
        manifest_.setBundles(graph);
        for (auto& [key, b] : bundles_) {
            auto cycle = manifest_.FindCycle(key);
            if (cycle.empty()) continue;
            std::string shown;
            for (auto& k : cycle) shown += (shown.empty() ? "" : " -> ") + k;
            fail("bundles depend on each other in a cycle: " + shown);
        }
    }

    static void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // The bytes go to a temporary name first and are then renamed, so a failed write does not
        // leave a half-written file under the final name. The inner block closes the stream before
        // the rename.
        const fs::path tmp = path.string() + ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) fail("cannot write " + path.generic_string());
        }
        fs::rename(tmp, path, ec);
        if (ec) fail("cannot write " + path.generic_string() + ": " + ec.message());
    }

    void write() {
        // Both spellings are checked: a manifest called "ui" clashes with the bundle "ui.unity3d"
        // even though the two file names differ.
        if (bundles_.count(keyOf(manifestName_)) || bundles_.count(manifestName_))
            fail("the manifest name " + manifestName_ + " is also a bundle key");
        for (auto& [key, b] : bundles_) {
            const auto bytes = b.writer->Finish();
            writeFile(o_.outDir / key, bytes);
            std::printf("%s  %zu assets  %zu bytes\n", key.c_str(), b.writer->size(), bytes.size());
        }
        engine::BundleWriter m(manifestName_, codec_, level_);
        std::string error;
        m.Add({engine::AssetBundleManifest::kManifestName, engine::AssetBundleManifest::kAssetType}, manifest_.Encode(),
              error);
        // The manifest is written last, so if writing a bundle fails, a manifest from an earlier
        // build is left as it was.
        writeFile(o_.outDir / manifestName_, m.Finish());
        std::printf("%s  manifest of %zu bundles\n", manifestName_.c_str(), bundles_.size());
    }

    struct AtlasPlan {
        std::string tag;
        std::vector<std::string> members;
        int padding = 2;
        int maxSize = 4096;
    };

    // Held by reference: the options must outlive the builder.
    const BundleOptions& o_;
    // Starts as an empty object, so the lookups for "bundles" and "dependencies" work without a
    // rules file.
    json rules_ = json::object();
    engine::bundle::Codec codec_ = engine::bundle::Codec::Lz4;
    int level_ = 3;
    std::string manifestName_ = kDefaultManifest;
    std::vector<Source> sources_;
    std::map<std::string, std::string> sourceKey_;    // source path -> bundle key
    std::map<std::string, std::string> atlasMember_;  // image path -> atlas tag
    std::map<std::string, AtlasPlan> atlases_;        // atlas source path -> plan
    std::map<std::string, Bundle> bundles_;
    engine::AssetBundleManifest manifest_;
};

}  // namespace

bool buildBundles(const BundleOptions& options) {
    try {
        Builder(options).run();
        return true;
    } catch (const BuildError& e) {
        // The second handler is needed for what the libraries throw, such as the JSON library's
        // type error when "level" in the rules is a string.
        std::fprintf(stderr, "norhaven-pack: %s\n", e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "norhaven-pack: %s\n", e.what());
    }
    return false;
}

// Returns true only if the table, every payload and any manifest inside can be read. A damaged
// entry is reported and the listing goes on, so one run shows all the bad entries.
bool inspectBundle(const fs::path& file) {
    std::vector<uint8_t> bytes;
    try {
        bytes = readBytes(file);
    } catch (const BuildError& e) {
        std::fprintf(stderr, "norhaven-pack: %s\n", e.message.c_str());
        return false;
    }
    std::string error;
    auto table = engine::bundle::readTable(bytes, error);
    if (!table) {
        std::fprintf(stderr, "norhaven-pack: %s is not a bundle: %s\n", file.generic_string().c_str(), error.c_str());
        return false;
    }
    // Names and types are printed with an explicit length, so the output does not rely on a
    // terminating zero.
    std::printf("bundle %.*s  format %u  %zu assets  %zu bytes\n", int(table->bundleName.size()),
                table->bundleName.data(), table->version, table->entries.size(), bytes.size());
    std::printf("%-32s %-20s %-5s %10s %10s\n", "name", "type", "codec", "stored", "raw");
    bool ok = true;
    for (auto& e : table->entries) {
        std::printf("%-32.*s %-20.*s %-5s %10llu %10llu\n", int(e.name.size()), e.name.data(), int(e.type.size()),
                    e.type.data(), engine::bundle::codecName(e.codec), (unsigned long long)e.storedSize,
                    (unsigned long long)e.rawSize);
        std::vector<uint8_t> raw;
        if (!engine::bundle::readPayload(*table, e, raw, error)) {
            std::printf("  ! %s\n", error.c_str());
            ok = false;
            continue;
        }
        // A manifest is recognised by its asset type, not by its file name, and its dependency
        // lists are printed below its row.
        if (e.type == engine::AssetBundleManifest::kAssetType) {
            auto m = engine::AssetBundleManifest::Decode(raw, error);
            if (!m) {
                std::printf("  ! %s\n", error.c_str());
                ok = false;
                continue;
            }
            for (auto& key : m->GetAllAssetBundles()) {
                std::string deps;
                for (auto& d : m->GetDirectDependencies(key)) deps += " " + d;
                std::printf("  %s ->%s\n", key.c_str(), deps.empty() ? " (none)" : deps.c_str());
            }
        }
    }
    return ok;
}

}  // namespace pack
