/*
 * Computes one axis's cell and span; without a span, lo stays above hi, so the next lookup
 * computes again.
 */
#include "city/LogicCellCache.h"

LogicCellCache::Axis LogicCellCache::Axis::of(float sum) {
    Axis a;
    a.cell = static_cast<float>(GameFuncs::CellOfSum(sum));
    if (!GameFuncs::CellSpan(sum, a.lo, a.hi)) a.lo = 1, a.hi = 0;
    return a;
}
