// Byte-order conversions for the gameplay code's own serialisation. The
// shell itself does not use them.
#pragma once

#include <cstdint>

namespace GameWork {

class Converter {
public:
    // v with its bytes reversed on a little-endian machine, else unchanged.
    static uint16_t GetBigEndian(uint16_t v);
    static int32_t GetBigEndian(int32_t v);
    static uint32_t GetBigEndian(uint32_t v);
    static int64_t GetBigEndian(int64_t v);
    static double GetBigEndian(double v);
    // Reverses the float's bit pattern, like the 64-bit form. Converting
    // through an integer would drop the fraction and is undefined for large
    // values.
    static float GetBigEndian(float v);

    // v with its bytes reversed on a big-endian machine, else unchanged.
    static int32_t GetLittleEndian(int32_t v);
    static uint32_t GetLittleEndian(uint32_t v);
    static uint16_t GetLittleEndian(uint16_t v);
    static double GetLittleEndian(double v);
};

}  // namespace GameWork
