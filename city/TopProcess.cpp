/*
 * Turns lists of child paths from scene data into handles to images, once for icons and once for
 * values, through one shared routine. Position in the list is what ties an image to its bar, so
 * both directions keep one entry per item even when an image is missing.
 */
#include "city/TopProcess.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

namespace {
engine::StringList namesOf(const std::vector<engine::Handle<engine::UIImage>>& list) {
    engine::StringList out;
    for (const auto& i : list) out.push_back(i ? i->gameObject()->name() : std::string());
    return out;
}
// Replaces the whole list. A path that finds no image is logged and still stored as null: with the
// second of three paths missing, the third image stays at index 2 and its bar is unaffected.
void resolve(engine::Transform* root, const engine::StringList& paths,
             std::vector<engine::Handle<engine::UIImage>>& out) {
    out.clear();
    for (const auto& p : paths) {
        engine::Transform* t = root->Find(p);
        engine::UIImage* img = t ? t->gameObject()->GetComponent<engine::UIImage>() : nullptr;
        if (!img) engine::Log::error("TopProcess: no image at \"" + p + "\"");
        out.push_back(img);
    }
}
}  // namespace

// Scene data names the images by their child paths.
engine::StringList TopProcess::iconNames() const { return namesOf(icons); }
void TopProcess::setIconNames(engine::StringList v) { resolve(transform(), v, icons); }
engine::StringList TopProcess::valueNames() const { return namesOf(values); }
void TopProcess::setValueNames(engine::StringList v) { resolve(transform(), v, values); }

void TopProcess::bindMembers(engine::ClassBinder<TopProcess>& b) {
    b.property("icons", &TopProcess::iconNames, &TopProcess::setIconNames)
        .doc("The resource icons by child path; bar i uses icon i.")
        .property("values", &TopProcess::valueNames, &TopProcess::setValueNames)
        .doc("The value images by child path, filled horizontally; bar i uses value i.");
}

NH_REGISTER_CLASS(TopProcess, "TopProcess", engine::Behaviour);
