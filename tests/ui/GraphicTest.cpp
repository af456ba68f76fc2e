/*
 * Tests how UI graphics become a canvas draw list: the vertex helper that collects triangles, the
 * rebuild of a graphic's mesh, and the canvas build that joins meshes into batches. A change to a
 * component is read back after the next canvas build, which is why most steps are followed by one.
 * Positions in a graphic's mesh are relative to its own pivot, while clip rectangles are measured
 * from the screen corner. The last test uses the canvas as its own reference, comparing a build
 * after one change with a forced full one.
 */
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/MeshModifier.h"
#include "engine/ui/RectMask2D.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

namespace {

TEST(VertexHelperTest, BuildsReadsWritesAndStreamsVertices) {
    VertexHelper vh;
    vh.AddVert({0, 0, 0}, {255, 0, 0, 255}, {0, 0});
    vh.AddVert({0, 1, 0}, {0, 255, 0, 255}, {0, 1});
    vh.AddVert({1, 1, 0}, {0, 0, 255, 255}, {1, 1});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(0, 1, 3);  // names a missing vertex: refused
    EXPECT_EQ(vh.currentVertCount(), 3);
    EXPECT_EQ(vh.currentIndexCount(), 3);
    UIVertex v;
    vh.PopulateUIVertex(v, 2);
    EXPECT_EQ(v.uv0, (Vector2{1, 1}));
    v.color = {9, 9, 9, 9};
    vh.SetUIVertex(v, 2);
    vh.SetUIVertex(v, 7);  // out of range: ignored
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), 3u);
    EXPECT_EQ(stream[2].color, (Color32{9, 9, 9, 9}));
    // v still holds the third vertex at 1, 1, 0, so a zero position afterwards shows that a bad
    // index overwrites it with defaults instead of leaving it alone.
    vh.PopulateUIVertex(v, -1);
    EXPECT_EQ(v.position, (Vector3{}));
    vh.Clear();
    EXPECT_EQ(vh.currentVertCount(), 0);
}

TEST(VertexHelperTest, TrianglesInBulkAreCheckedOneByOne) {
    VertexHelper vh;
    // The new vertices are filled in through the returned pointer; the uv written to the third
    // comes out in the moved mesh further down.
    UIVertex* v = vh.appendVertices(3);
    v[2].uv0 = {1, 1};
    EXPECT_EQ(vh.currentVertCount(), 3);
    vh.AddTriangles({0, 1, 2, 2, 1, 0});
    EXPECT_EQ(vh.currentIndexCount(), 6);
    // Eight indices make two triples and two left over. Only the first triple is taken, so the
    // count goes from 6 to 9.
    vh.AddTriangles({0, 1, 2, 0, 1, 3, 2, 1});  // the second names a missing vertex, the last is no triangle
    EXPECT_EQ(vh.currentIndexCount(), 9);
    UIMesh mesh;
    // Seven vertices stand in the mesh beforehand, so a size of 3 afterwards shows that moveInto
    // replaces the contents instead of appending to them.
    mesh.vertices.resize(7);
    vh.moveInto(mesh);
    EXPECT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.vertices[2].uv0, (Vector2{1, 1}));
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 0, 0, 1, 2}));
    EXPECT_EQ(vh.currentVertCount(), 0);
    EXPECT_EQ(vh.currentIndexCount(), 0);
}

// Counts its calls and paints the first vertex, so the order after the fill shows.
class PaintFirst : public BaseMeshModifier {
public:
    int calls = 0;
    void ModifyMesh(VertexHelper& vh) override {
        ++calls;
        UIVertex v;
        vh.PopulateUIVertex(v, 0);
        v.color = {1, 2, 3, 4};
        vh.SetUIVertex(v, 0);
    }
};

class GraphicTest : public uitest::UiTest {};

TEST_F(GraphicTest, RebuildsOnlyWhenDirtyAndRunsEnabledModifiersAfterTheFill) {
    Canvas* canvas = makeCanvas();
    GameObject* go = child(canvas->gameObject(), "G", {100, 50});
    auto* g = go->AddComponent<Graphic>();
    auto* mod = go->AddComponent<PaintFirst>();
    canvas->build();
    EXPECT_EQ(g->rebuildCount(), 1u);
    EXPECT_EQ(mod->calls, 1);
    ASSERT_EQ(g->mesh().vertices.size(), 4u);
    EXPECT_EQ(g->mesh().vertices[0].color, (Color32{1, 2, 3, 4}));
    // The rectangle is 100 by 50 around a centred pivot, so its first corner lies at minus half of
    // each.
    EXPECT_EQ(g->mesh().vertices[0].position, (Vector3{-50, -25, 0}));
    canvas->build();
    canvas->build();
    EXPECT_EQ(g->rebuildCount(), 1u);
    g->setColor(Color::white());  // unchanged: stays clean
    canvas->build();
    EXPECT_EQ(g->rebuildCount(), 1u);
    g->setColor({1, 0, 0, 1});
    canvas->build();
    EXPECT_EQ(g->rebuildCount(), 2u);
    EXPECT_EQ(canvas->lastRebuildCount(), 1);
    mod->setEnabled(false);  // disabling a modifier asks for a rebuild without it
    canvas->build();
    // Two calls in all: the first build and the rebuild for red. The build after disabling must
    // not add a third, and the first vertex shows plain red.
    EXPECT_EQ(mod->calls, 2);
    EXPECT_EQ(g->mesh().vertices[0].color, (Color32{255, 0, 0, 255}));
    mod->gameObject()->SetActive(false);
    canvas->build();  // an inactive object draws nothing
    EXPECT_TRUE(canvas->drawList().indices.empty());
}

TEST_F(GraphicTest, MaterialTexturesAndNoCanvas) {
    GameObject* loose = GameObject::Create("Loose");
    auto* g = loose->AddComponent<UIImage>();
    EXPECT_EQ(g->canvas(), nullptr);
    EXPECT_FLOAT_EQ(g->pixelsPerUnit(), 1.0f);  // no canvas: a reference of 100
    EXPECT_EQ(g->mainTexture(), Texture::whiteTexture());
    auto tex = std::make_shared<Texture>(4, 4);
    g->setTextureOverride(tex);
    EXPECT_EQ(g->mainTexture(), tex);
    EXPECT_TRUE(g->Rebuild());  // draws its rectangle even off canvas
    EXPECT_EQ(g->mesh().indices.size(), 6u);
}

TEST_F(GraphicTest, ImageFillPreserveAspectAndNativeSize) {
    Canvas* canvas = makeCanvas();
    canvas->referencePixelsPerUnit = 100;
    auto tex = std::make_shared<Texture>(200, 100);
    auto sprite = Sprite::Create(tex, {0, 0, 200, 100});
    GameObject* go = child(canvas->gameObject(), "I", {100, 100});
    auto* img = go->AddComponent<UIImage>();
    img->setSprite(sprite);
    // The 200 by 100 sprite is scaled by 0.5 to fit the width of 100, which makes it 50 high: the
    // corners land at y -25 and 25 instead of -50 and 50.
    img->setPreserveAspect(true);
    canvas->build();
    auto& v = img->mesh().vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position, (Vector3{-50, -25, 0}));
    EXPECT_EQ(v[2].position, (Vector3{50, 25, 0}));

    img->setPreserveAspect(false);
    img->setType(UIImage::Type::Filled);
    // From the left, 0.4 of a width of 100 is 40, so the right edge moves to -50 + 40 = -10 and
    // its u to 0.4. From the right, the left edge moves to 50 - 40 = 10 and its u to 1 - 0.4 =
    // 0.6.
    img->setFillAmount(0.4f);
    canvas->build();
    EXPECT_NEAR(img->mesh().vertices[2].position.x, -10, 1e-4);
    EXPECT_NEAR(img->mesh().vertices[2].uv0.x, 0.4f, 1e-4);
    img->setFillOrigin(UIImage::OriginHorizontal::Right);
    canvas->build();
    EXPECT_NEAR(img->mesh().vertices[0].position.x, 10, 1e-4);
    EXPECT_NEAR(img->mesh().vertices[0].uv0.x, 0.6f, 1e-4);
    img->setFillAmount(-3);  // clamped: nothing drawn
    canvas->build();
    EXPECT_TRUE(img->mesh().vertices.empty());
    img->setFillAmount(7);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);

    auto small = Sprite::Create(tex, {0, 0, 64, 32});
    img->setSprite(small);
    img->SetNativeSize();
    auto* rt = go->GetComponent<RectTransform>();
    EXPECT_EQ(rt->rect().size(), (Vector2{64, 32}));
    EXPECT_EQ(rt->anchorMax(), rt->anchorMin());
}

TEST_F(GraphicTest, GroupsMultiplyAlphaAndMasksClip) {
    Canvas* canvas = makeCanvas();
    GameObject* outer = child(canvas->gameObject(), "Outer", {400, 400});
    auto* g1 = outer->AddComponent<CanvasGroup>();
    g1->alpha = 0.5f;
    GameObject* inner = child(outer, "Inner", {100, 100});
    auto* g2 = inner->AddComponent<CanvasGroup>();
    g2->alpha = 0.5f;
    auto* img = inner->AddComponent<UIImage>();
    img->setColor({1, 1, 1, 1});
    canvas->build();
    ASSERT_EQ(canvas->drawList().vertices.size(), 4u);
    // 0.5 * 0.5 * 255 is 63.75, rounded to 64. Ignoring the parent group leaves 0.5 * 255 = 127.5,
    // which gives the 128 below.
    EXPECT_EQ(canvas->drawList().vertices[0].color.a, 64);
    g2->ignoreParentGroups = true;
    canvas->build();
    EXPECT_EQ(canvas->drawList().vertices[0].color.a, 128);
    g2->alpha = -0.2f;  // a fade that overshoots reads as transparent, not as wrapped or negative
    canvas->build();
    EXPECT_TRUE(canvas->drawList().vertices.empty());
    EXPECT_FLOAT_EQ(CanvasGroup::effectiveAlpha(inner), 0);
    // Made visible again, since a fully faded graphic adds no vertices and the clip checks below
    // need a batch to read.
    g2->alpha = 1;

    outer->AddComponent<RectMask2D>();
    // The mask shrinks to 50 by 50 around the screen centre 360, 640, so the clip starts at 360 -
    // 25 = 335 and 640 - 25 = 615. The image, 100 by 100, is larger than that.
    outer->GetComponent<RectTransform>()->setSizeDelta({50, 50});
    canvas->build();
    ASSERT_EQ(canvas->drawList().batches.size(), 1u);
    const UIDrawBatch& b = canvas->drawList().batches[0];
    EXPECT_TRUE(b.clipped);
    EXPECT_EQ(b.clipRect, (Rect{335, 615, 50, 50}));
    img->maskable = false;
    canvas->build();
    EXPECT_FALSE(canvas->drawList().batches[0].clipped);
}

TEST_F(GraphicTest, DrawListBatchesByTextureInHierarchyOrder) {
    Canvas* canvas = makeCanvas();
    auto tex = std::make_shared<Texture>(2, 2);
    for (int i = 0; i < 4; ++i) {
        auto* img = child(canvas->gameObject(), "I" + std::to_string(i), {10, 10})->AddComponent<UIImage>();
        // A quad has 6 indices. The first two images share the white texture and the last two
        // share tex, though through separate sprites, so both batches hold 12 indices and the
        // second starts at 12.
        if (i >= 2) img->setSprite(Sprite::Create(tex, {0, 0, 2, 2}));
    }
    const UIDrawList& list = canvas->build();
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].texture, Texture::whiteTexture());
    EXPECT_EQ(list.batches[0].indexCount, 12u);
    EXPECT_EQ(list.batches[1].texture, tex);
    EXPECT_EQ(list.batches[1].firstIndex, 12u);
}

// The canvas leaves in place what an unchanged graphic put into the last
// draw list; after any change the list must read as if built from nothing.
TEST_F(GraphicTest, DrawListAfterAChangeEqualsOneBuiltAfresh) {
    struct Row {
        const char* change;
        std::function<void(GameObject* parent, std::vector<UIImage*>& images)> apply;
    };
    const Row rows[] = {
        {"colour",
         [](GameObject*, auto& im) {
             im[1]->setColor({1, 0, 0, 1});
         }},
        {"tint",
         [](GameObject*, auto& im) {
             im[1]->setTint({0.5f, 0.5f, 0.5f, 1});
         }},
        {"group alpha", [](GameObject* p, auto&) { p->GetComponent<CanvasGroup>()->alpha = 0.25f; }},
        {"moved",
         [](GameObject*, auto& im) {
             im[1]->rectTransform()->setAnchoredPosition({7, 3});
         }},
        {"turned", [](GameObject*, auto& im) { im[2]->transform()->setLocalRotation(Quaternion::euler(0, 0, 30)); }},
        {"parent moved",
         [](GameObject* p, auto&) {
             // None of the images is touched here; the canvas must notice that they moved through
             // their parent.
             p->GetComponent<RectTransform>()->setAnchoredPosition({-5, 0});
         }},
        {"first gone", [](GameObject*, auto& im) { DestroyImmediate(im[0]->gameObject()); }},
        {"first hidden", [](GameObject*, auto& im) { im[0]->gameObject()->SetActive(false); }},
        {"first empty",
         [](GameObject*, auto& im) {
             // The image stays in the hierarchy but yields no vertices, so what the later images
             // drew moves forward by 4 vertices and 6 indices.
             im[0]->setType(UIImage::Type::Filled);
             im[0]->setFillAmount(0);
         }},
        {"replaced",
         [](GameObject* p, auto& im) {
             // One quad goes and another comes, so the list keeps its 12 vertices and 18 indices,
             // and only the contents can give the change away.
             DestroyImmediate(im[1]->gameObject());
             auto* go = GameObject::Create("New");
             go->transform()->SetParent(p->transform(), false);
             rectTransformOf(go)->setSizeDelta({20, 20});
             go->AddComponent<UIImage>()->setColor({0, 0, 1, 1});
         }},
    };
    for (const Row& r : rows) {
        Canvas* canvas = makeCanvas();
        GameObject* parent = child(canvas->gameObject(), "Group", {300, 300});
        parent->AddComponent<CanvasGroup>();
        std::vector<UIImage*> images;
        for (int i = 0; i < 3; ++i)
            images.push_back(child(parent, "I" + std::to_string(i), {20, 20}, {30.0f * i, 0})->AddComponent<UIImage>());
        canvas->build();
        const std::vector<UIVertex> before = canvas->build().vertices;  // the second build leaves everything in place
        // Some rows destroy an image, so the pointers in images must not be used after this call.
        r.apply(parent, images);
        // Held by value, so that the forced rebuild below cannot alter the list it is compared
        // with.
        const UIDrawList afterChange = canvas->build();
        for (const CanvasEntry& e : canvas->entries()) e.graphic->SetAllDirty();
        const UIDrawList fresh = canvas->build();
        EXPECT_EQ(afterChange.vertices.size(), fresh.vertices.size()) << r.change;
        EXPECT_EQ(afterChange.indices, fresh.indices) << r.change;
        EXPECT_EQ(afterChange.vertices, fresh.vertices) << r.change;
        // Guards the row itself: if the change had no visible effect, the comparisons above would
        // pass even for a canvas that ignores changes.
        EXPECT_FALSE(afterChange.vertices == before) << r.change << ": the change was not drawn";
        DestroyImmediate(canvas->gameObject());
    }
}

}  // namespace
