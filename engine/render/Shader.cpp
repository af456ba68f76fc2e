/*
 * Parses shader text into passes, blend states and keywords, and keeps the results in a
 * process-wide table by name. Built-in sources are only queued by AddEmbeddedSource; the next Find
 * parses and registers them before it looks up its name. Compilation is lazy: program() asks the
 * renderer the first time a pass and keyword mask are used and caches the outcome on the shader.
 * Property names get integer ids from a separate table with its own mutex.
 */
#include "engine/render/Shader.h"

#include "engine/reflect/ClassDB.h"

#include <map>
#include <mutex>
#include <cstring>
#include <sstream>

#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

std::map<std::string, ShaderPtr>& registry() {
    static std::map<std::string, ShaderPtr> r;
    return r;
}

// Both containers grow together under the mutex: names[id] is the inverse of ids[name], so ids run
// from 0 without gaps and are never reused.
struct PropertyIds {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
PropertyIds& propertyIds() {
    static PropertyIds p;
    return p;
}

// Matching is case-sensitive. An empty word, as from a missing factor, is refused like an unknown
// one, and out then keeps its value.
bool parseFactor(const std::string& word, BlendFactor& out) {
    static const std::pair<const char*, BlendFactor> table[] = {
        {"Zero", BlendFactor::Zero},         {"One", BlendFactor::One},
        {"SrcColor", BlendFactor::SrcColor}, {"OneMinusSrcColor", BlendFactor::OneMinusSrcColor},
        {"SrcAlpha", BlendFactor::SrcAlpha}, {"OneMinusSrcAlpha", BlendFactor::OneMinusSrcAlpha},
        {"DstColor", BlendFactor::DstColor}, {"OneMinusDstColor", BlendFactor::OneMinusDstColor},
        {"DstAlpha", BlendFactor::DstAlpha}, {"OneMinusDstAlpha", BlendFactor::OneMinusDstAlpha},
    };
    for (auto& [name, f] : table)
        if (word == name) {
            out = f;
            return true;
        }
    return false;
}

// Carriage return counts as blank, so sources with CRLF line ends parse alike. For "  One\r", b is
// 2 and e is 4, which gives the 3 characters of "One".
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::shared_ptr<Shader> Shader::Parse(std::string_view source, std::string* error) {
    auto fail = [&](int line, const std::string& why) -> ShaderPtr {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return nullptr;
    };
    auto shader = std::make_shared<Shader>();
    enum class Section { None, Common, Vertex, Fragment } section = Section::None;
    std::istringstream in{std::string(source)};
    std::string raw;
    int lineNo = 0;
    bool named = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(raw);
        // The word must be followed by a blank or the end of the line. GLSL's own directives, such
        // as #version or #ifdef, match none of the words and fall through to the stage text.
        auto directive = [&](const char* word) {
            const size_t n = std::strlen(word);
            return line.size() > n && line[0] == '#' && line.compare(1, n, word) == 0 &&
                   (line.size() == n + 1 || line[n + 1] == ' ' || line[n + 1] == '\t');
        };
        auto rest = [&](const char* word) { return trim(line.substr(std::strlen(word) + 1)); };
        if (directive("shader")) {
            std::string name = rest("shader");
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
            if (name.empty()) return fail(lineNo, "#shader needs a name");
            shader->setName(name);
            named = true;
        } else if (directive("queue")) {
            try {
                shader->renderQueue_ = std::stoi(rest("queue"));
            } catch (...) {
                return fail(lineNo, "#queue needs a number");
            }
        } else if (directive("keywords")) {
            std::istringstream words(rest("keywords"));
            std::string w;
            while (words >> w) shader->keywords_.push_back(w);
            // The mask passed to program() is a uint32_t with a bit per keyword, hence the limit.
            // The count adds up over several #keywords lines.
            if (shader->keywords_.size() > 32) return fail(lineNo, "at most 32 keywords");
        } else if (directive("common")) {
            section = Section::Common;
        } else if (directive("pass")) {
            shader->passes_.push_back({});
            shader->passes_.back().name = rest("pass");
            // Closes the previous pass's stage, so GLSL placed between #pass and the next #vertex
            // or #fragment is refused rather than added to a stage.
            section = Section::None;
        } else if (directive("blend")) {
            if (shader->passes_.empty()) return fail(lineNo, "#blend outside a pass");
            BlendState& b = shader->passes_.back().blend;
            std::string factors = rest("blend");
            if (factors == "off" || factors == "Off") {
                b = {};
                continue;
            }
            // For "SrcAlpha OneMinusSrcAlpha, One OneMinusSrcAlpha" the part before the comma sets
            // the colour factors and the part after it the alpha ones. Without a comma alpha stays
            // empty and the colour factors serve for both.
            std::string colour = factors, alpha;
            if (auto comma = factors.find(','); comma != std::string::npos) {
                colour = trim(factors.substr(0, comma));
                alpha = trim(factors.substr(comma + 1));
            }
            std::istringstream c(colour), a(alpha);
            std::string s1, d1, s2, d2;
            c >> s1 >> d1;
            if (!parseFactor(s1, b.src) || !parseFactor(d1, b.dst)) return fail(lineNo, "unknown blend factor");
            if (alpha.empty()) {
                b.srcAlpha = b.src;
                b.dstAlpha = b.dst;
            } else {
                a >> s2 >> d2;
                if (!parseFactor(s2, b.srcAlpha) || !parseFactor(d2, b.dstAlpha))
                    return fail(lineNo, "unknown blend factor");
            }
            b.enabled = true;
        } else if (directive("vertex") || directive("fragment")) {
            if (shader->passes_.empty()) return fail(lineNo, "stage outside a pass");
            section = directive("vertex") ? Section::Vertex : Section::Fragment;
        } else {
            std::string* target = nullptr;
            switch (section) {
                case Section::Common:
                    target = &shader->common_;
                    break;
                case Section::Vertex:
                    // A pass exists here, because the stage directives that select this section
                    // are refused before the first #pass.
                    target = &shader->passes_.back().vertex;
                    break;
                case Section::Fragment:
                    target = &shader->passes_.back().fragment;
                    break;
                case Section::None:
                    if (!line.empty() && line.rfind("//", 0) != 0)
                        return fail(lineNo, "GLSL outside #common, #vertex or #fragment");
                    break;
            }
            if (target) {
                // #line keeps compiler messages pointing at the source file's lines.
                if (target->empty()) *target += "#line " + std::to_string(lineNo) + "\n";
                *target += raw + "\n";
            }
        }
    }
    if (!named) return fail(lineNo, "no #shader name");
    if (shader->passes_.empty()) return fail(lineNo, "no #pass");
    for (auto& p : shader->passes_)
        if (p.vertex.empty() || p.fragment.empty()) return fail(lineNo, "a pass lacks its #vertex or #fragment");
    return shader;
}

void Shader::Register(std::shared_ptr<Shader> shader) {
    if (!shader) return;
    registry()[shader->name()] = std::move(shader);
}

bool Shader::RegisterSource(std::string_view source, std::string* error) {
    std::string why;
    auto shader = Parse(source, &why);
    if (!shader) {
        Log::error("Shader source refused: " + why);
        if (error) *error = why;
        return false;
    }
    Register(std::move(shader));
    return true;
}

namespace {
// A function-local static, so the list exists whichever static initialiser calls AddEmbeddedSource
// first.
std::vector<std::pair<const char*, const char*>>& pendingEmbedded() {
    static std::vector<std::pair<const char*, const char*>> p;
    return p;
}
}  // namespace

void Shader::AddEmbeddedSource(const char* file, const char* source) { pendingEmbedded().emplace_back(file, source); }

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    if (auto& pending = pendingEmbedded(); !pending.empty()) {
        // The list is emptied before parsing, so a refused source is logged once, does not stop
        // the others and is not tried again on later calls.
        const auto sources = std::move(pending);
        pending.clear();
        for (auto& [file, text] : sources) {
            std::string why;
            if (auto s = Parse(text, &why)) Register(std::move(s));
            else Log::error(std::string("Built-in shader ") + file + " refused: " + why);
        }
    }
    auto& r = registry();
    auto it = r.find(name);
    // A destroyed shader stays in the table but is not handed out; registering its name again
    // replaces it.
    if (it == r.end() || it->second->isDestroyed()) return nullptr;
    return it->second;
}

int Shader::PropertyToID(const std::string& name) {
    auto& p = propertyIds();
    std::lock_guard lock(p.mutex);
    // The candidate id is the next index in names, and try_emplace ignores it when the name is
    // known. The first name gets 0, the second 1, and asking for the first again returns 0.
    auto [it, added] = p.ids.try_emplace(name, int(p.names.size()));
    if (added) p.names.push_back(name);
    return it->second;
}

const std::string& Shader::PropertyName(int id) {
    auto& p = propertyIds();
    std::lock_guard lock(p.mutex);
    static const std::string none;
    return id >= 0 && size_t(id) < p.names.size() ? p.names[size_t(id)] : none;
}

int Shader::keywordIndex(std::string_view keyword) const {
    for (size_t i = 0; i < keywords_.size(); ++i)
        if (keywords_[i] == keyword) return int(i);
    return -1;
}

GpuProgram& Shader::program(int pass, uint32_t keywordMask) const {
    // The pass fills the high 32 bits and the mask the low ones: pass 1 with mask 5 gives
    // 0x100000005.
    const uint64_t key = uint64_t(uint32_t(pass)) << 32 | keywordMask;
    auto [it, added] = programs_.try_emplace(key);
    // The entry stays in the map whatever the result, so a failed compile is not repeated on each
    // call. The returned reference survives later insertions, as unordered_map does not move its
    // elements, but not the clear() in onDestroy.
    if (added) Renderer::instance().compile(*this, pass, keywordMask, it->second);
    return it->second;
}

bool Shader::isSupported() const {
    if (isDestroyed() || !Renderer::instance().available()) return false;
    // Mask 0 is the variant without keywords. Passes not yet compiled with it are compiled here,
    // up to the first that failed.
    for (int p = 0; p < passCount(); ++p)
        if (program(p, 0).failed) return false;
    return true;
}

Shader::~Shader() {
    if (releasePrograms) releasePrograms(*this);
}

void Shader::onDestroy() {
    // The hook must run before clear(), while programs_ still holds the program ids. The
    // destructor's later call then finds an empty map.
    if (releasePrograms) releasePrograms(*this);
    programs_.clear();
}

NH_REGISTER_CLASS(Shader, "Engine.Shader", Asset);

}  // namespace engine
