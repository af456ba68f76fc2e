// The general utilities of Util: conversions, random numbers, names and
// scene-graph lookups, clean-up, Base64, the public-address white list,
// pointer and ray-cast queries, screen capture and image merging, device and
// rendering operations. Engine calls only (renderer, event system, physics,
// web loader, platform facade) and the script runtime's collector; main
// thread only. The bindings of these members are at the end of the file.
#include "util/Util.h"

#include <arpa/inet.h>
#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <typeinfo>

#include "engine/assets/ImageCodec.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Base64.h"
#include "engine/codec/Utf8.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "script/ScriptRuntime.h"
#include "util/AppConst.h"
#include "util/ListText.h"

namespace GameWork {

namespace {

// One generator serves both Random overloads and SetRandomSeed. With its fixed seed every run
// draws the same sequence until SetRandomSeed replaces the state.
std::mt19937& randomSource() {
    static std::mt19937 source(20200711u);
    return source;
}

// The number in a text as the standard parsers take it: surrounding white
// space and one leading '+' allowed; none for a blank text.
std::optional<std::string_view> numberText(std::string_view s) {
    // Once first is found, a last non-blank character exists too, so the second search cannot
    // fail. For " 42\n" first is 1 and the last is 2, which leaves the two characters "42".
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    s = s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
    // std::from_chars accepts a leading '-' but no '+', so the plus is dropped here. A second sign
    // is refused at this point, since "+-5" would otherwise go on as a valid "-5"; a lone "+" is
    // refused as well.
    if (s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    }
    return s;
}

// Banker's rounding to an integer of the target range, as the standard
// conversions do; none when the value does not fit or does not parse.
template <class I>
std::optional<I> toInteger(const engine::Variant& o) {
    // An empty variant counts as a successful 0, so convertOrZero logs nothing for it.
    if (std::holds_alternative<std::monostate>(o)) return I{0};
    if (const bool* b = std::get_if<bool>(&o)) return I(*b ? 1 : 0);
    if (const int64_t* i = std::get_if<int64_t>(&o)) {
        // Matters for the 32-bit form: 2147483648 yields none instead of wrapping to a negative
        // number.
        if (*i < std::numeric_limits<I>::min() || *i > std::numeric_limits<I>::max()) return std::nullopt;
        return static_cast<I>(*i);
    }
    if (const double* d = std::get_if<double>(&o)) {
        // NaN compares false with both bounds below and would reach the cast, where its conversion
        // to an integer is undefined.
        if (!std::isfinite(*d)) return std::nullopt;
        // Rounding comes before the range check: 2.5 becomes 2 and 3.5 becomes 4, while
        // 2147483647.5 becomes 2147483648 and no longer fits 32 bits.
        const double r = std::nearbyint(*d);  // default rounding mode: ties to even
        // The upper limit is written as minus the minimum, 2^31 or 2^63, because a double holds
        // that exactly. The 64-bit maximum would round up to 2^63 as a double, and a test against
        // it with > would let 2^63 through to an undefined cast.
        if (r < static_cast<double>(std::numeric_limits<I>::min()) ||
            r >= -static_cast<double>(std::numeric_limits<I>::min()))
            return std::nullopt;
        return static_cast<I>(r);
    }
    if (const std::string* s = std::get_if<std::string>(&o)) {
        const auto text = numberText(*s);
        if (!text) return std::nullopt;
        I value{};
        // Parsing is decimal and independent of the locale. The end pointer must reach the end of
        // the text, so "12abc" and "1.5" yield none, and so does a number too large for I.
        auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (ec != std::errc() || ptr != text->data() + text->size()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// Makes the value readable for the error logs of the conversions; text is cut to 64 bytes so that
// a huge argument cannot flood the log.
std::string describeValue(const engine::Variant& o) {
    if (const std::string* s = std::get_if<std::string>(&o)) return "\"" + s->substr(0, 64) + "\"";
    if (const int64_t* i = std::get_if<int64_t>(&o)) return std::to_string(*i);
    if (const double* d = std::get_if<double>(&o)) {
        char buf[32];
        // Seventeen significant digits tell any two doubles apart, and the longest such output,
        // about 24 characters, fits the buffer.
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    return "a value of another kind";
}

// Turns a failed conversion into a logged 0. The caller cannot tell that 0 from a converted one;
// only the log, which names the calling member through what, shows the difference.
template <class I>
I convertOrZero(const engine::Variant& o, const char* what) {
    if (auto v = toInteger<I>(o)) return *v;
    engine::Log::error(std::string("Util.") + what + ": " + describeValue(o) + " is not an integer in range; using 0");
    return 0;
}

}  // namespace

int32_t Util::Int(const engine::Variant& o) { return convertOrZero<int32_t>(o, "Int"); }

int64_t Util::Long(const engine::Variant& o) { return convertOrZero<int64_t>(o, "Long"); }

// Gathers every accepted kind into one double first, so that the rounding at the end is the same
// for numbers, booleans and text.
float Util::Float(const engine::Variant& o) {
    double value = 0;
    if (const double* d = std::get_if<double>(&o)) value = *d;
    else if (const int64_t* i = std::get_if<int64_t>(&o)) value = static_cast<double>(*i);
    else if (const bool* b = std::get_if<bool>(&o)) value = *b ? 1 : 0;
    else if (const std::string* s = std::get_if<std::string>(&o)) {
        // Shares the trimming and sign rules of the integer conversions, but the parse below also
        // takes fractions and exponents: "1e3" gives 1000.
        const auto text = numberText(*s);
        bool parsed = false;
        if (text) {
            const char* end = text->data() + text->size();
            auto [ptr, ec] = std::from_chars(text->data(), end, value);
            parsed = ec == std::errc() && ptr == end;
        }
        // Covers blank text, trailing characters and numbers outside the range of a double alike.
        if (!parsed) {
            engine::Log::error("Util.Float: " + describeValue(o) + " is not a number; using 0");
            return 0;
        }
    } else if (!std::holds_alternative<std::monostate>(o)) {
        // An empty variant does not come here: it keeps the initial 0 and passes on without a log
        // entry.
        engine::Log::error("Util.Float: " + describeValue(o) + " is not a number; using 0");
        return 0;
    }
    // The value is narrowed to float before it is scaled, so the rounding works on what a float
    // can hold. Ties go to the even hundredth: 0.125 gives 12.5, then 12, then 0.12, while 0.375
    // gives 37.5, then 38, then 0.38.
    const double single = static_cast<float>(value);
    return static_cast<float>(std::nearbyint(single * 100.0) / 100.0);
}

// max itself is never returned: Random(0, 3) yields 0, 1 or 2. An empty or reversed range returns
// min without drawing, which leaves the sequence where it was. Past that test max is above min, so
// max - 1 cannot overflow.
int Util::Random(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(randomSource());
}

float Util::Random(float min, float max) {
    if (max <= min) return min;
    // Closed range: a uniform pick over the representable steps, both ends included.
    const double t = static_cast<double>(randomSource()()) / std::mt19937::max();
    // The arithmetic is done in double because the width of a float range may not fit a float:
    // from -3e38 to 3e38 it is 6e38. A draw of 0 gives min and the generator's largest value gives
    // max.
    return static_cast<float>(min + (static_cast<double>(max) - min) * t);
}

// Restarts the shared sequence for both Random overloads; the same seed followed by the same calls
// in the same order repeats the results.
void Util::SetRandomSeed(uint32_t seed) { randomSource().seed(seed); }

// "a_12_345" gives "345". A trailing underscore gives an empty string, because substr accepts a
// start equal to the length.
std::string Util::Uid(const std::string& uid) {
    const size_t at = uid.rfind('_');
    return at == std::string::npos ? uid : uid.substr(at + 1);
}

// Only steps from the object to its transform; the search and its handling of missing nodes are in
// the transform overload.
engine::GameObject* Util::Child(engine::GameObject* go, const std::string& subnode) {
    return go ? Child(go->transform(), subnode) : nullptr;
}

// TsFind returns null both for a missing or destroyed start and for a path that leads nowhere, so
// one test covers all of these.
engine::GameObject* Util::Child(engine::Transform* go, const std::string& subnode) {
    engine::Transform* found = TsFind(go, subnode);
    return found ? found->gameObject() : nullptr;
}

engine::GameObject* Util::Peer(engine::GameObject* go, const std::string& subnode) {
    return go ? Peer(go->transform(), subnode) : nullptr;
}

// Searches from the parent, so the path is relative to it and go itself can be the result. The
// test comes first because parent() must not be called on a null pointer; a null parent is then
// handled by TsFind.
engine::GameObject* Util::Peer(engine::Transform* go, const std::string& subnode) {
    if (IsNull(go)) return nullptr;
    return Child(go->parent(), subnode);
}

// The common end of the Child and Peer lookups, and the place where a null or destroyed start
// becomes a null result rather than a call on it.
engine::Transform* Util::TsFind(engine::Transform* ts, const std::string& str) {
    if (IsNull(ts)) return nullptr;
    return ts->Find(str);
}

// A destroyed object can still have a non-null pointer, so both states are tested. The null test
// has to stay first, as it guards the call after it.
bool Util::IsNull(const engine::Object* obj) { return obj == nullptr || obj->isDestroyed(); }

// Compares the exact run-time class, so the name of a base class does not match. The name is
// compared without its namespace, which means that equally named classes of different namespaces
// are not told apart.
bool Util::IsType(const engine::Object* obj, const std::string& type) {
    if (obj == nullptr) return false;
    std::string name;
    if (const engine::ClassInfo* info = engine::ClassDB::of(typeid(*obj))) {
        name = info->name;
        // "GameWork.Util" becomes "Util". For a name without a dot rfind returns npos, and npos +
        // 1 wraps to 0, so the whole name is kept.
        name = name.substr(name.rfind('.') + 1);
    } else {
        // Not in the registry (scene objects, assets): the C++ class name.
        int status = 0;
        // The demangler allocates its result with malloc, which makes it this function's to
        // release with free. The text is copied into name before that, and free accepts the null
        // pointer of a failed call.
        char* demangled = abi::__cxa_demangle(typeid(*obj).name(), nullptr, nullptr, &status);
        name = status == 0 && demangled ? demangled : typeid(*obj).name();
        std::free(demangled);
        // "engine::GameObject" becomes "GameObject", so both branches compare simple names.
        if (const size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    }
    return name == type;
}

// Replaces rather than adds: the components of the class go away first, then a new one is
// attached. An unknown class name or a dead object returns null before anything has been
// destroyed. The loop must stay ahead of the add, or the new component would be destroyed with the
// old ones.
engine::Component* Util::AddByName(engine::GameObject* go, const std::string& className) {
    const engine::ClassInfo* wanted = engine::ClassDB::find(className);
    if (IsNull(go) || !wanted) return nullptr;
    for (engine::Component* c : go->components()) {
        const engine::ClassInfo* info = engine::ClassDB::of(typeid(*c));
        // isA also matches classes derived from the wanted one, so those components are replaced
        // too. Components that are not in the registry are left alone.
        if (info && info->isA(wanted)) engine::Engine::current().destroy(c, 0);
    }
    return go->AddComponentByName(className);
}

void Util::ClearChild(engine::GameObject* go) {
    if (IsNull(go)) return;
    engine::Transform* t = go->transform();
    // Counting down keeps the remaining indices valid even if a destroyed child leaves the list at
    // once.
    for (int i = t->childCount() - 1; i >= 0; --i) engine::Engine::current().destroy(t->GetChild(i)->gameObject(), 0);
}

std::string Util::Base64Encode(const std::string& str) { return engine::base64Encode(str); }

// Works in two stages: Base64 to raw bytes, then a repair of ill-formed UTF-8, so bytes that are
// not text come back as replacement characters instead of failing the call.
std::string Util::Base64Decode(const std::string& str) {
    if (auto decoded = engine::base64Decode(str)) return engine::utf8ReplaceIllFormed(*decoded);
    // The message says that the data could not be parsed. The caller receives only an empty
    // string.
    engine::Log::error("数据解析错误");
    return "";
}

namespace {

bool isIpAddress(const std::string& s) {
    // inet_pton reads up to the first NUL: "203.0.113.7\0junk" is no address.
    if (s.find('\0') != std::string::npos) return false;
    // Sixteen bytes hold an IPv6 address, the larger of the two forms; the parsed bytes are not
    // used.
    unsigned char buf[16];
    // inet_pton returns 1 only for a well-formed address, 0 for other text and -1 for an
    // unsupported family, hence the comparison with 1.
    return inet_pton(AF_INET, s.c_str(), buf) == 1 || inet_pton(AF_INET6, s.c_str(), buf) == 1;
}

// Requests that outlived their time-out: aborted, kept here until their
// transfer has stopped, so dropping them never waits on the frame.
std::vector<std::shared_ptr<engine::WebRequest>>& abandonedRequests() {
    // The list shares ownership of the requests that GetIP gave up on. Each later GetIP call
    // removes those that have finished.
    static std::vector<std::shared_ptr<engine::WebRequest>> requests;
    return requests;
}

// Depth first, with an object's own texts before those of its children. The indices that __TextAt
// takes refer to this order. The starting object is not tested for being active, only its
// descendants are.
void collectTexts(engine::GameObject* go, std::vector<engine::Text*>& out) {
    for (engine::Text* t : go->GetComponents<engine::Text>()) out.push_back(t);
    engine::Transform* tr = go->transform();
    for (int i = 0; i < tr->childCount(); ++i) {
        engine::GameObject* child = tr->GetChild(i)->gameObject();
        // An inactive child is skipped together with everything below it.
        if (child->activeInHierarchy()) collectTexts(child, out);
    }
}

// Walks the hierarchy as collectTexts does. The result may hold null entries, and the same
// material several times when renderers share it, so the caller has to test each pointer. The
// pointers own nothing; the renderers keep the materials.
void collectSharedMaterials(engine::GameObject* go, std::vector<engine::Material*>& out) {
    for (engine::Component* c : go->components()) {
        if (auto* r = dynamic_cast<engine::SpriteRenderer*>(c)) out.push_back(r->sharedMaterial().get());
        else if (auto* m = dynamic_cast<engine::MeshRenderer*>(c)) out.push_back(m->sharedMaterial().get());
        else if (auto* p = dynamic_cast<engine::ParticleEmitter*>(c)) out.push_back(p->sharedMaterial().get());
    }
    engine::Transform* tr = go->transform();
    for (int i = 0; i < tr->childCount(); ++i) {
        engine::GameObject* child = tr->GetChild(i)->gameObject();
        if (child->activeInHierarchy()) collectSharedMaterials(child, out);
    }
}

// Schemes that name content of this device or run code in the opener rather
// than opening another application or a page.
bool refusedScheme(const std::string& scheme) {
    // Entries are lower case and have no colon, and the comparison is exact, so the caller must
    // pass the scheme already in lower case.
    static const char* const refused[] = {"file", "content", "javascript", "vbscript", "data", "intent", "jar", "blob"};
    return std::any_of(std::begin(refused), std::end(refused), [&](const char* r) { return scheme == r; });
}

}  // namespace

// Builds a new list on each call; it is empty for a null or destroyed object. The texts still
// belong to the scene.
std::vector<engine::Text*> Util::GetTexts(engine::GameObject* go) {
    std::vector<engine::Text*> out;
    if (!IsNull(go)) collectTexts(go, out);
    return out;
}

// The script collection runs first, so the pass over the render targets, and the count it logs,
// reflect the state after script garbage is gone.
void Util::ClearMemory() {
    script::ScriptRuntime::collectGarbage();
    const size_t freed = engine::RenderTexture::FreeUnusedTemporaries();
    engine::Log::info("Util.ClearMemory: " + std::to_string(freed) + " idle render targets freed");
}

// Blocks the calling thread until the service answers or the time-out passes. Each failure is
// logged and returns an empty string, so callers need to test for that; a non-empty result has
// passed isIpAddress.
std::string Util::GetIP() {
    std::string base = AppConst::IpEchoServerAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // rfind with position 0 can match only at the start, which makes this a prefix test. It is
    // case-sensitive.
    if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) {
        engine::Log::error("GetIP: the IP-echo address is not an http(s) address: \"" + base.substr(0, 80) + "\"");
        return "";
    }
    auto& abandoned = abandonedRequests();
    // Finished requests are dropped here, before a new one starts, so the list does not keep
    // growing over repeated time-outs.
    std::erase_if(abandoned, [](const auto& r) { return r->isDone(); });
    // An address is a few dozen bytes; anything much longer is not one.
    auto request = engine::WebRequest::Get(base + "/dyndns/getip", 256);
    // The steady clock is not affected by changes to the system time, so the wait can be neither
    // stretched nor cut short by them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIpEchoTimeoutMs);
    while (!request->isDone()) {
        // Reached only while the request is unfinished, so an answer seen at the last poll still
        // counts even when the deadline has passed.
        if (std::chrono::steady_clock::now() >= deadline) {
            // Aborted first, then moved into the list. The move empties request, so nothing may
            // use it after this; the function returns at once.
            request->Abort();
            abandoned.push_back(std::move(request));
            engine::Log::error("GetIP: the IP-echo service did not answer within " + std::to_string(kIpEchoTimeoutMs) +
                               " ms");
            return "";
        }
        // The pause keeps the wait from using a whole core; an answer is noticed about 2 ms late
        // at worst, apart from scheduling delays.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The error is checked before the text is read, so the body of a failed request is never taken
    // for an address.
    if (const std::string error = request->error(); !error.empty()) {
        engine::Log::error("GetIP: " + error);
        return "";
    }
    // Trimmed because inet_pton accepts no surrounding white space, so a final newline would make
    // a good answer fail the check.
    const std::string ip = ListText::Trim(request->text());
    if (!isIpAddress(ip)) {
        // Logs the size of the answer, not its content.
        engine::Log::error("GetIP: the IP-echo service answered " + std::to_string(request->bytes().size()) +
                           " bytes that are not an address");
        return "";
    }
    engine::Log::info("GetIP: " + ip);
    return ip;
}

bool Util::CheckIPWhiteList(const std::string& str) {
    // The tests short-circuit from left to right, and GetIP, which may block, runs only after all
    // three have let the call through.
    if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer || AppConst::AppState == 1 ||
        CheckNetWork() != 2)
        return false;
    const std::string ip = ListText::Trim(GetIP());
    // In "a:b,c" the pieces are "a" and "b,c", and the entries compared are "b" and "c". Text
    // without a colon gives one piece and so false; anything after a second colon is not read.
    const std::vector<std::string> pieces = ListText::Split(str, ':');
    if (pieces.size() < 2) return false;
    // The comparison is textual, so an entry has to be spelled exactly as the service reports the
    // address, apart from surrounding white space.
    for (const std::string& entry : ListText::Split(pieces[1], ',')) {
        const std::string listed = ListText::Trim(entry);
        // Logged once per entry: this device's public address, then the listed one it is compared
        // with.
        engine::Log::info("本机外网IP:" + ip);
        engine::Log::info("白名单IP:" + listed);
        // A failed GetIP leaves ip empty, and a trailing comma in the list produces an empty
        // entry. Without the emptiness test these two would match and the device would count as
        // listed.
        if (!ip.empty() && ip == listed) {
            engine::Log::info("白名单用户");
            return true;
        }
    }
    return false;
}

// Has two paths: outside Android and iOS the event system is asked about its default pointer, on
// phones about the first touch only.
bool Util::ClickOnUI() {
    const std::string platform = AppConst::Platform();
    engine::EventSystem& events = engine::EventSystem::current();
    if (platform != "Android" && platform != "IOS") return events.IsPointerOverGameObject();
    // Must come before GetTouch(0), which needs at least one touch.
    if (engine::Input::touchCount() == 0) return false;
    const engine::Touch touch = engine::Input::GetTouch(0);
    // A finger that rests, lifts or is cancelled gives false, even when it is over an element.
    if (touch.phase != engine::TouchPhase::Began && touch.phase != engine::TouchPhase::Moved) return false;
    // The finger's id is passed because pointers on a touch screen are told apart by finger; the
    // form without an argument is the one used for the desktop pointer.
    return events.IsPointerOverGameObject(touch.fingerId);
}

// flag tells whether hit was filled by the cast. Readers test it first, as the two ray-cast
// bindings below do.
HitInfo Util::GetRaycastHit(const engine::Ray& ray, float distance, int layerMask) {
    HitInfo info;
    info.flag = engine::Physics::Raycast(ray, info.hit, distance, layerMask);
    return info;
}

std::shared_ptr<engine::Texture> Util::CaptureScreen() {
    // The camera is remembered between calls and looked up by name only when the remembered one
    // tests empty, for example on the first capture.
    if (!camera) {
        engine::GameObject* go = engine::GameObject::Find("MainCamera");
        camera = go ? go->GetComponent<engine::Camera>() : nullptr;
    }
    engine::Camera* cam = camera.get();
    if (!cam) {
        engine::Log::error("CaptureScreen: no camera on an object named \"MainCamera\"");
        return nullptr;
    }
    const int w = engine::Screen::width(), h = engine::Screen::height();
    auto target = std::make_shared<engine::RenderTexture>(w, h, 0);
    // The camera's own target comes back afterwards (none for the main camera).
    engine::RenderTexturePtr previous = cam->targetTexture;
    // The order matters. The camera draws into the temporary target, the pixels are read back
    // while that target still exists, the camera gets its former target again, and only then is
    // the temporary one destroyed. Destroying it earlier would leave the camera pointing at a dead
    // target.
    cam->targetTexture = target;
    cam->Render();
    std::shared_ptr<engine::Texture> image =
        engine::Renderer::instance().ReadTexture(target.get(), engine::PixelFormat::RGB24);
    cam->targetTexture = previous;
    target->Destroy();
    // A failed read is reported after the camera has been restored, so both outcomes leave it in
    // the same state. The caller gets null.
    if (!image) engine::Log::error("CaptureScreen: the view could not be read (rendering is off)");
    return image;
}

// Encodes the view without changing its size; a failed capture gives empty bytes.
engine::Bytes Util::Screenshot() {
    const auto image = CaptureScreen();
    if (!image) return {};
    return engine::ImageCodec::EncodePng(image->width(), image->height(), image->raw());
}

// Merges through the texture2Ds list. The sprite's texture goes in first and the view second, and
// MergeImage stacks in list order, so swapping them would swap their places in the picture.
engine::Bytes Util::Screenshot(engine::Sprite* sprite) {
    // The return after a failed capture leaves the sprite's texture in the list, so each call
    // starts by emptying it; otherwise the next picture would contain that texture as well.
    texture2Ds.clear();
    if (IsNull(sprite) || !sprite->texture) {
        engine::Log::error("Screenshot: no sprite texture to put under the view");
        return {};
    }
    texture2Ds.push_back(sprite->texture);
    auto view = CaptureScreen();
    if (!view) return {};
    texture2Ds.push_back(std::move(view));
    engine::Bytes bytes = MergeImage(texture2Ds);
    texture2Ds.clear();  // the images are not kept past the call
    return bytes;
}

// Works in two passes: the first measures and validates, the second copies. Images of 100x50 and
// 80x30 give a 100x80 result with the second placed at y = 50. A failure at any image returns
// empty bytes, never a partial picture.
engine::Bytes Util::MergeImage(const std::vector<std::shared_ptr<engine::Texture>>& tex) {
    if (tex.empty()) return {};
    // Summed in 64 bits, so that a long list of images cannot overflow the height before it is
    // compared with the limits.
    int64_t width = 0, height = 0;
    for (const auto& t : tex) {
        if (!t) {
            engine::Log::error("MergeImage: an image of the list is missing");
            return {};
        }
        width = std::max<int64_t>(width, t->width());
        height += t->height();
    }
    engine::Log::info(std::to_string(width) + ":" + std::to_string(height));
    // Checked before the merged texture is allocated. The side limits are tested first, so the
    // product is computed only from bounded numbers, and the casts to int below rely on this check
    // too.
    if (width > engine::ImageCodec::kMaxSide || height > engine::ImageCodec::kMaxSide ||
        uint64_t(width) * uint64_t(height) > engine::ImageCodec::kMaxPixels) {
        engine::Log::error("MergeImage: " + std::to_string(width) + "x" + std::to_string(height) + " is too large");
        return {};
    }
    // Starts transparent black: what a narrower image leaves uncovered.
    engine::Texture merged(static_cast<int>(width), static_cast<int>(height));
    // The running offset: each image begins where the one before it ended.
    int y = 0;
    for (const auto& t : tex) {
        std::vector<engine::Color32> pixels;
        try {
            // Pixels that cannot be read are signalled by an exception; it is turned into a log
            // entry and an empty result here, so it does not reach the caller.
            pixels = t->GetPixels();
        } catch (const engine::AssetError& e) {
            engine::Log::error(std::string("MergeImage: ") + e.what());
            return {};
        }
        merged.SetPixels(0, y, t->width(), t->height(), pixels);
        y += t->height();
    }
    // Called once, after the last image has been copied and before the raw pixels are encoded.
    merged.Apply();
    engine::Bytes jpeg = engine::ImageCodec::EncodeJpeg(merged.width(), merged.height(), merged.raw(), 75);
    engine::Log::info(std::to_string(jpeg.size()));
    return jpeg;
}

std::string Util::GetUserId() {
    const auto& args = engine::Application::commandLineArgs();
    // args[0] is the program name, so at least two entries are needed before args[1] may be read.
    return args.size() > 1 ? args[1] : "";
}

void Util::OnVibrate() { engine::Handheld::Vibrate(); }

// Passes url on only after every check has succeeded: length, characters, form of the scheme, then
// the list of refused schemes. A refusal is logged and gives the caller no result.
void Util::OpenOtherApp(const std::string& url) {
    auto refuse = [&](const std::string& why) {
        // Control characters are shown escaped: a refused URL cannot forge log lines.
        std::string shown;
        // Looks at no more than 80 bytes. They are read as unsigned so that bytes from 0x80 upward
        // stay positive and are shown unchanged.
        for (unsigned char c : url.substr(0, 80)) {
            if (c >= 0x20 && c != 0x7f) {
                shown += char(c);
                continue;
            }
            static const char digits[] = "0123456789abcdef";
            // Splits the byte into two hexadecimal digits: a line feed, 0x0a, has the high half 0
            // and the low half 10 and is shown as \x0a.
            shown += {'\\', 'x', digits[c >> 4], digits[c & 15]};
        }
        engine::Log::error("OpenOtherApp: refused (" + why + "): \"" + shown + "\"");
    };
    if (url.empty() || url.size() > 2048) return refuse("empty or longer than 2048 bytes");
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return refuse("white space or a control character");
    const size_t colon = url.find(':');
    // Everything before the first colon; without a colon it is empty, which schemeForm turns into
    // a refusal.
    const std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    // The standard form of a URL scheme: a letter, then letters, digits, '+', '-' or '.'. The
    // casts to unsigned char are needed because the character tests are undefined for negative
    // values.
    const bool schemeForm = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0])) &&
                            std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
                                return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                            });
    // A text such as "tel:" is refused because nothing follows the colon. When there is no colon
    // schemeForm is already false, so the second test is not evaluated with npos.
    if (!schemeForm || colon + 1 == url.size()) return refuse("not an absolute URL");
    // Schemes are case-insensitive, so "FILE" has to match "file". Only this copy is lowered; the
    // URL is opened as it was given.
    std::string lower = scheme;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (refusedScheme(lower)) return refuse("scheme \"" + lower + "\" opens no application or page");
    engine::Application::OpenURL(url);
}

// Accepts a material or a scene object and does nothing for null or another kind, since both casts
// then give null. For a scene object the materials come from it and its active descendants.
void Util::ResetShader(engine::Object* obj) {
    std::vector<engine::Material*> materials;
    if (auto* m = dynamic_cast<engine::Material*>(obj); m && !m->isDestroyed()) materials.push_back(m);
    else if (auto* go = dynamic_cast<engine::GameObject*>(obj); !IsNull(go)) collectSharedMaterials(go, materials);
    for (engine::Material* m : materials) {
        // Needed because the collected list may contain null entries, and a material without a
        // shader has no name to look up.
        if (!m || m->isDestroyed() || !m->shader()) continue;
        // If no shader of that name is found, the material keeps the one it has. Because the
        // materials are shared, each renderer that uses one sees the change.
        if (engine::ShaderPtr found = engine::Shader::Find(m->shader()->name())) m->setShader(found);
    }
}

void Util::SetMaterialTexture(engine::Material* m, const std::string& name, engine::Texture* texure) {
    if (IsNull(m)) return;
    // The material takes a shared pointer, so ownership is recovered from the raw one. lock()
    // gives null when no shared pointer owns the texture.
    engine::TexturePtr shared = texure && !texure->isDestroyed() ? texure->weak_from_this().lock() : nullptr;
    // Tells the two null cases apart: a null argument goes on and sets an empty texture, while a
    // destroyed or unshared one is an error and leaves the material unchanged.
    if (texure && !shared) {
        engine::Log::error("SetMaterialTexture: the texture for \"" + name + "\" is not a shared asset");
        return;
    }
    m->SetTexture(name, shared);
}

void Util::UpdateDropDownItem(engine::Dropdown* dropdown, const engine::StringList& showNames) {
    if (IsNull(dropdown)) return;
    dropdown->options.clear();
    for (const std::string& name : showNames) dropdown->options.push_back({name, nullptr});
    // The caption object may be absent, in which case only the options change. An empty list
    // clears the caption, which also avoids calling front() on it.
    if (engine::Text* caption = dropdown->captionText.get()) caption->text = showNames.empty() ? "" : showNames.front();
}

namespace {
// The bindings of the members above; the file and log members bind theirs in
// UtilFiles.cpp, into the same managed class.
struct UtilGeneralBinding {
    // Registers the general members under their script names. The leading + on the lambdas turns
    // them into plain function pointers, which is possible only because they capture nothing.
    static void bindMembers(engine::ClassBinder<UtilGeneralBinding>& b) {
        // Conversions take a value of any kind.
        b.staticMethod(
             "Int", +[](const engine::Variant& o) { return Util::Int(o); })
            .args("o")
            .doc("o as a 32-bit integer: text parsed as a decimal integer, fractions rounded half to even, null 0.")
            .bind();
        b.staticMethod(
             "Long", +[](const engine::Variant& o) { return Util::Long(o); })
            .args("o")
            .doc("o as a 64-bit integer, converted as Int converts.")
            .bind();
        b.staticMethod(
             "Float", +[](const engine::Variant& o) { return Util::Float(o); })
            .args("o")
            .doc("o as a float rounded to 2 decimal places (half to even); text parsed as Int parses it.")
            .bind();
        // By name (found first), Random picks the integer form when both bounds are integers.
        b.staticVariantMethod("Random", 2, [](std::span<const engine::Variant> a) -> engine::Variant {
             // Both bounds must be held as integers: (1, 3) yields 1 or 2, whereas (1, 2.5) takes
             // the float path below and can return 2.5 itself.
             if (std::holds_alternative<int64_t>(a[0]) && std::holds_alternative<int64_t>(a[1]))
                 return int64_t(Util::Random(static_cast<int>(std::get<int64_t>(a[0])),
                                             static_cast<int>(std::get<int64_t>(a[1]))));
             auto lo = engine::fromVariant<float>(a[0]), hi = engine::fromVariant<float>(a[1]);
             // A bound that cannot be read as a float is logged, and the script receives an empty
             // value instead of a number.
             if (!lo || !hi) {
                 engine::Log::error("Util.Random: the bounds are not numbers");
                 return {};
             }
             return double(Util::Random(*lo, *hi));
         }).doc("By name: a random integer in [min, max) when both bounds are integers, else a float in [min, max].");
        // Random is overloaded, so its address alone is ambiguous; the cast picks the integer
        // form, and the next binding picks the float one.
        b.staticMethod("Random", static_cast<int (*)(int, int)>(&Util::Random))
            .args("min", "max")
            .doc("A uniformly random integer with min <= result < max.")
            .bind();
        b.staticMethod("Random", static_cast<float (*)(float, float)>(&Util::Random))
            .args("min", "max")
            .doc("A uniformly random float with min <= result <= max.")
            .bind();
        b.staticMethod("Uid", &Util::Uid)
            .args("uid")
            .doc("The part of uid after its last underscore; all of uid without one.");
        using Find = engine::GameObject* (*)(engine::GameObject*, const std::string&);
        using FindFrom = engine::GameObject* (*)(engine::Transform*, const std::string&);
        b.staticMethod("Child", static_cast<Find>(&Util::Child))
            .args("go", "subnode")
            .doc("The object at the name or slash path subnode below go, or null.")
            .bind();
        b.staticMethod("Child", static_cast<FindFrom>(&Util::Child))
            .args("go", "subnode")
            .doc("The object at the name or slash path subnode below the transform go, or null.")
            .bind();
        b.staticMethod("Peer", static_cast<Find>(&Util::Peer))
            .args("go", "subnode")
            .doc("The object at the name or slash path subnode below go's parent, or null.")
            .bind();
        b.staticMethod("Peer", static_cast<FindFrom>(&Util::Peer))
            .args("go", "subnode")
            .doc("The object at the name or slash path subnode below the parent of the transform go, or null.")
            .bind();
        // Generic lookups and plain-object tests: util/managed/Util.cs.
        const engine::ManagedType T{"T"}, object{"object"}, string{"string"}, boolean{"bool"};
        const engine::ManagedType gameObject{"", typeid(engine::GameObject)}, transform{"", typeid(engine::Transform)},
            component{"", typeid(engine::Component)};
        // declared gives a signature without a native function, as a template argument chosen in
        // C# cannot be bound to a single C++ function.
        b.declared("Get", true, T, {gameObject, string})
            .args("go", "subnode")
            .doc("The first T component of the object at the path subnode below go, or null.");
        b.declared("Get", true, T, {transform, string})
            .args("go", "subnode")
            .doc("The first T component of the object at the path subnode below the transform go, or null.");
        b.declared("Get", true, T, {component, string})
            .args("go", "subnode")
            .doc("The first T component of the object at the path subnode below the object of go, or null.");
        b.declared("Add", true, T, {gameObject})
            .args("go")
            .doc("Destroys every T component of go (at the end of the frame) and adds a new one; null for a null go.");
        b.declared("Add", true, T, {transform}).args("go").doc("Add on the object of the transform go.");
        // Shell classes for Add<T>.
        b.staticMethod(
             "__Add",
             +[](engine::GameObject* go, const std::string& className) -> engine::Component* {
                 // Takes the class by name and leaves the replacement of existing components to
                 // AddByName, which is the behaviour documented for Add.
                 return Util::AddByName(go, className);
             })
            .args("go", "className")
            .bind();
        b.staticMethod("TsFind", &Util::TsFind)
            .args("ts", "str")
            .doc("The transform at the name or path str below ts, or null.");
        // This form takes engine objects; the declared one further down has the same name but
        // accepts any managed object.
        b.staticMethod(
             "IsNull", +[](engine::Object* o) { return Util::IsNull(o); })
            .args("obj")
            .doc("Whether obj is null or destroyed.");
        b.staticMethod(
             "IsType", +[](engine::Object* o, const std::string& type) { return Util::IsType(o, type); })
            .args("obj", "type")
            .doc("Whether obj is present and its class's simple name is type.");
        b.declared("IsNull", true, boolean, {object})
            .args("obj")
            .doc("Whether obj is null or a destroyed engine object.");
        b.declared("IsType", true, boolean, {object, string})
            .args("obj", "type")
            .doc("Whether obj is present and its run-time type's simple name is type.");
        b.staticMethod("ClearChild", &Util::ClearChild).args("go").doc("Destroys every child of go, last first.");
        b.staticMethod("ClearMemory", &Util::ClearMemory)
            .doc("A full garbage collection, then unused assets are freed.");
        b.staticMethod("CheckIPWhiteList", &Util::CheckIPWhiteList)
            .args("str")
            .doc("Whether this device's public address is on the list after the first ':' of str.");
        b.staticMethod("ClickOnUI", &Util::ClickOnUI).doc("Whether the pointer is over an interface element.");
        // Null text is refused on the managed side (util/managed/Util.cs), which calls these by name.
        b.staticMethod("Base64Encode", &Util::Base64Encode)
            .args("str")
            .doc("The Base64 form of the UTF-8 bytes of str; \"\" (logged) for null.")
            .handWritten();
        b.staticMethod("Base64Decode", &Util::Base64Decode)
            .args("str")
            .doc(
                "The UTF-8 text of the Base64 str (white space skipped, U+FFFD for bytes that are not UTF-8); \"\" "
                "(logged) when str is null or not Base64.")
            .handWritten();
        b.staticMethod("Screenshot", static_cast<engine::Bytes (*)()>(&Util::Screenshot))
            .doc("The capture camera's view as PNG bytes.");
        b.staticMethod("Screenshot", static_cast<engine::Bytes (*)(engine::Sprite*)>(&Util::Screenshot))
            .args("sprite")
            .doc("The sprite's whole texture with the current view stacked above it, as JPEG bytes.");
        b.staticMethod("GetUserId", &Util::GetUserId)
            .doc("The first command-line argument after the program name, or \"\".");
        b.staticMethod("OnVibrate", &Util::OnVibrate).doc("One vibration of the device.");
        b.staticMethod("OpenOtherApp", &Util::OpenOtherApp).args("url").doc("Asks the platform to open url.");
        b.staticMethod("ResetShader", &Util::ResetShader)
            .args("obj")
            .doc("Re-attaches the shaders of a material or of an object's renderers by name.");
        b.staticMethod("SetMaterialTexture", &Util::SetMaterialTexture)
            .args("m", "name", "texure")
            .doc("Sets the texture property name of material m.");
        b.staticMethod("UpdateDropDownItem", &Util::UpdateDropDownItem)
            .args("dropdown", "showNames")
            .doc("Replaces the options of a drop-down with showNames; the caption shows the first.");

        // Pieces of GetTexts and GetRaycastHit for their C# halves (util/managed/Util.cs).
        b.staticMethod(
             "__TextAt",
             +[](engine::GameObject* go, int index) -> engine::Text* {
                 // Collects the whole list again for each index, so a change in the hierarchy
                 // between two calls can shift what an index means. An index outside the list
                 // gives null.
                 const std::vector<engine::Text*> texts = Util::GetTexts(go);
                 return index >= 0 && index < static_cast<int>(texts.size()) ? texts[size_t(index)] : nullptr;
             })
            .args("go", "index");
        b.staticMethod(
             "__RaycastHit",
             +[](float ox, float oy, float oz, float dx, float dy, float dz, float distance, int layerMask) {
                 const HitInfo info = Util::GetRaycastHit(rayOf(ox, oy, oz, dx, dy, dz), distance, layerMask);
                 // A miss is the single string "0". A hit is "1" followed by seven numbers: three
                 // for the point, three for the normal and the distance, in the order the loop
                 // names them.
                 engine::StringList parts{info.flag ? "1" : "0"};
                 if (!info.flag) return parts;
                 const engine::RaycastHit& h = info.hit;
                 for (float v : {h.point.x, h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z, h.distance}) {
                     char buf[32];
                     // Nine significant digits are enough to recover the exact float when the text
                     // is parsed again.
                     std::snprintf(buf, sizeof buf, "%.9g", v);
                     parts.push_back(buf);
                 }
                 return parts;
             })
            .args("ox", "oy", "oz", "dx", "dy", "dz", "distance", "layerMask");
        b.staticMethod(
             "__RaycastCollider",
             +[](float ox, float oy, float oz, float dx, float dy, float dz, float distance,
                 int layerMask) -> engine::Collider* {
                 // Casts the same ray a second time, because a collider is an object and cannot
                 // travel in the string list of __RaycastHit.
                 const HitInfo info = Util::GetRaycastHit(rayOf(ox, oy, oz, dx, dy, dz), distance, layerMask);
                 return info.flag ? info.hit.collider : nullptr;
             })
            .args("ox", "oy", "oz", "dx", "dy", "dz", "distance", "layerMask");
    }
    // Groups six plain numbers into a ray, origin first and direction second; the direction is
    // passed on without being normalised.
    static engine::Ray rayOf(float ox, float oy, float oz, float dx, float dy, float dz) {
        engine::Ray ray{{ox, oy, oz}, {dx, dy, dz}};
        return ray;
    }
};
}  // namespace

// Attaches the bindings to the managed name GameWork.Util; the struct itself only carries them and
// holds no data.
NH_REGISTER_CLASS(UtilGeneralBinding, "GameWork.Util", void);

}  // namespace GameWork
