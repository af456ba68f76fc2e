// A vehicle of the city view: a CityMover with direction and turn objects only.
#pragma once

#include "city/CityMover.h"

class CarMoveCtrl : public CityMover {
public:
    static void bindMembers(engine::ClassBinder<CarMoveCtrl>& b);
};
