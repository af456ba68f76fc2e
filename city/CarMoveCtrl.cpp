/*
 * Registers the class on top of CityMover and binds no members itself.
 */
#include "city/CarMoveCtrl.h"

void CarMoveCtrl::bindMembers(engine::ClassBinder<CarMoveCtrl>&) {}

NH_REGISTER_CLASS(CarMoveCtrl, "CarMoveCtrl", CityMover);
