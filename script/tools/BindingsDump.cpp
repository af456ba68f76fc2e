// Build-time tool: writes the reflection registry of the linked layers
// (engine, script, shell) as JSON, the one input of the binding generator
// (bindgen.py). Every class that registers itself with NH_REGISTER_CLASS is
// in it with its members' managed signatures and exposure; nothing else is
// read, so the declaration next to each class is the only source.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/reflect/ClassDB.h"

namespace {

using nlohmann::json;

// An empty name means an object type, and "[]" alone means an array of one; both take the element
// name from the class registry. An array whose class is not registered becomes "Engine.Object[]".
std::string typeName(const engine::ManagedType& t) {
    if (!t.name.empty() && t.name != "[]") return t.name;
    const engine::ClassInfo* info = engine::ClassDB::of(t.objectType);
    return (info ? info->name : "Engine.Object") + (t.name == "[]" ? "[]" : "");
}

const char* exposure(engine::Exposure e) {
    switch (e) {
        case engine::Exposure::Bound:
            return "bind";
        case engine::Exposure::HandWritten:
            return "hand";
        default:
            return "reflect";
    }
}

// Turns one registered class into a JSON object. The order in which keys are set here does not
// matter, since nlohmann's json sorts object keys, but arrays keep the order of the registry
// lists.
json dumpClass(const engine::ClassInfo& c) {
    json out;
    out["name"] = c.name;
    const engine::ClassInfo* base = c.base();
    // A class without a base still gets the key, with a JSON null; construct below follows the
    // same rule.
    out["base"] = base ? json(base->name) : json();
    // Static is deduced, not declared: a class with no base counts as static unless it is
    // Engine.Object, the root of the others.
    out["static"] = !base && c.name != "Engine.Object";
    out["construct"] = c.construct ? json(exposure(c.constructExposure)) : json();
    json fields = json::array();
    for (const engine::FieldInfo* f : c.fieldOrder) {
        // For get and set only the presence of an accessor is written, so a field without a setter
        // shows "set" as false.
        fields.push_back({{"name", f->name},
                          {"type", typeName(f->type)},
                          {"static", f->isStatic},
                          {"get", static_cast<bool>(f->get)},
                          {"set", static_cast<bool>(f->set)},
                          {"exposure", exposure(f->exposure)},
                          {"wireGet", f->wireGet.signature},
                          {"wireSet", f->wireSet.signature},
                          {"summary", f->summary},
                          {"sceneData", f->sceneData},
                          {"sceneText", f->type.sceneText}});
    }
    out["fields"] = fields;
    json methods = json::array();
    for (const engine::MethodInfo* m : c.methodOrder) {
        json params = json::array();
        for (const auto& p : m->params) params.push_back(typeName(p));
        // A method is marked sceneText when its result or at least one parameter is, so one such
        // parameter is enough.
        methods.push_back({{"name", m->name},
                           {"static", m->isStatic},
                           {"result", typeName(m->result)},
                           {"params", params},
                           {"paramNames", m->paramNames},
                           {"summary", m->summary},
                           {"sceneText", m->result.sceneText ||
                                             std::any_of(m->params.begin(), m->params.end(),
                                                         [](const engine::ManagedType& p) { return p.sceneText; })},
                           {"exposure", exposure(m->exposure)},
                           {"wire", m->wire.signature}});
    }
    out["methods"] = methods;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: nh_bindings_dump <out.json>\n";
        return 2;
    }
    json classes = json::array();
    for (const engine::ClassInfo* c : engine::ClassDB::all()) classes.push_back(dumpClass(*c));
    // The whole text is built before the output file is opened for writing, so an exception during
    // the dump leaves the old file as it was. The 1 is the indent width.
    const std::string text = json{{"classes", classes}}.dump(1) + "\n";
    // Unchanged output keeps its time stamp, so nothing downstream rebuilds.
    {
        // The inner scope closes this reader before the same path is opened again and truncated.
        // Binary mode on both streams keeps line ends untranslated, so the comparison is byte for
        // byte.
        std::ifstream old(argv[1], std::ios::binary);
        std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        // Reading through the buffer iterators does not put the stream into a failed state at the
        // end of the file, so old is still true after a normal read and false when the file could
        // not be opened.
        if (old && before == text) return 0;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    return out ? 0 : 1;
}
