// A sprite mapped onto a filled disc or a ring of `segements` segments,
// optionally only `fillPercent` of the full turn, taking pointer hits only
// inside the drawn shape (crossing count against the last mesh's points).
#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "ui/BaseImage.h"

class CircleImage : public BaseImage {
public:
    float fillPercent = 1.0f;
    bool fill = true;
    float thickness = 5.0f;
    int segements = 20;
    std::vector<engine::Vector3> innerVertices;
    std::vector<engine::Vector3> outterVertices;

    void Awake() override;
    void Update() override;
    bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) override;

    static void bindMembers(engine::ClassBinder<CircleImage>& b);

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;
    // Plain fields set by scene data or gameplay code: rebuild when they change.
    void checkChanges() override;

private:
    static int crossings(engine::Vector2 p, const std::vector<engine::Vector3>& polygon);
    void updateTriangles(int steps, bool closed);
    // More steps than any screen shows; beyond it the shape is refused, not built.
    static constexpr double kMaxSteps = 65536;
    float builtFill_ = -1, builtThickness_ = -1;
    bool builtFillMode_ = true;
    int builtSegments_ = -1;
    // (cos, sin) of k segment steps, for the step they were computed for.
    std::vector<engine::Vector2> directions_;
    float directionStep_ = 0;
    std::vector<uint32_t> triangles_;
    int trianglesSteps_ = -1;
    bool trianglesFill_ = false, trianglesClosed_ = false;
};
