// Keeps a city mover (`CarMoveCtrl`, `NpcMoveCtrl`) walking its route: the
// route is given once (cells as "x,y" texts) and walked again each time the
// mover reports the end of it. Also keeps the mover's looks in depth order
// with the buildings (their local Z follows the world height, as the
// buildings' Z does) without touching the mover's own position, which the
// mover steers in 3D. Does not choose routes.
#pragma once

#include <vector>

#include "city/CityMover.h"
#include "engine/core/Component.h"

class CityRoute : public engine::Behaviour {
public:
    std::vector<engine::Vector2> route;
    bool loop = true;

    engine::StringList routeText() const;
    void setRouteText(engine::StringList v);
    int laps() const { return laps_; }

    static void bindMembers(engine::ClassBinder<CityRoute>& b);

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void begin();
    engine::Handle<CityMover> mover_;
    bool again_ = false;
    int laps_ = 0;
};
