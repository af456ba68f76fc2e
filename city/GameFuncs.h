// Logic cells of the city grid and their place on the isometric 2:1 lattice
// of the world plane, and the packing of a cell into one id. Everything is
// single precision and the city sources are built without fused
// multiply-add or fast-math, so every machine agrees on which cell a point
// falls in.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/reflect/ClassDB.h"

class GameFuncs {
public:
    static constexpr int nodeSize = 48;

    static engine::Vector3 GetU3DPos(float x, float y);
    static engine::Vector3 GetU3DPos(engine::Vector2 pos) { return GetU3DPos(pos.x, pos.y); }
    // Truncates toward zero: a logic coordinate between -1 and 0 gives 0.
    static engine::Vector2 GetLogicPos(engine::Vector3 world);
    // GetLogicPos in steps, for a point that keeps its cell while it moves
    // (LogicCellCache): the two lattice sums of a world point, the cell
    // coordinate of one sum, and the sums lo..hi that give the same one
    // (false far off the grid, where no span is kept).
    static engine::Vector2 LogicSums(engine::Vector3 world) {
        const float X = world.x, Y = world.y;
        return {(X - (Y + Y)) - kStep, (X + (Y + Y)) - kStep};
    }
    static int CellOfSum(float sum);
    static bool CellSpan(float sum, float& lo, float& hi);
    static int GetID(int x, int y);
    static engine::Vector2 GetPos(int id);

    // Float to int the way the lattice needs it, without undefined
    // behaviour for points far off the grid (saturates; NaN gives 0).
    static int TruncToInt(float v);
    static int RoundHalfEvenToInt(float v);

    static void bindMembers(engine::ClassBinder<GameFuncs>& b);

private:
    static constexpr float kStep = 1.3f;  // world X of one logic step along either axis
};
