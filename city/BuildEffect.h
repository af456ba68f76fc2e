// A construction site's worker or crane: moves its object back and forth
// between two local points, pausing at each end, and shows one child look
// per phase (1 moving back, 2 moving out, 3 pausing).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

class BuildEffect : public engine::Behaviour {
public:
    int state = 0;
    float buildTime = 1.0f;
    float moveSpeed = 1.0f;
    int begState = 3;
    engine::Vector3 begPos;
    engine::Vector3 endPos;
    engine::Handle<engine::GameObject> state1;
    engine::Handle<engine::GameObject> state2;
    engine::Handle<engine::GameObject> state3;

    std::string begPosText() const;
    void setBegPosText(std::string v);
    std::string endPosText() const;
    void setEndPosText(std::string v);

    static void bindMembers(engine::ClassBinder<BuildEffect>& b);

protected:
    void Start() override;
    void Update() override;

private:
    float time = 0;
    engine::Vector3 target;
};
