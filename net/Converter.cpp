/*
 * Converts numbers to and from a fixed byte order. Two templates do the work, and on a given host
 * just one of them reverses; the overloads only select the type. The same call serves writing and
 * reading, since a second reversal undoes the first.
 */
#include "net/Converter.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>

namespace GameWork {

namespace {
template <class T>
T reversed(T v) {
    // Working on a byte copy lets integers and floating-point values share one path: 0x01020304
    // becomes 0x04030201.
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof b);
    std::reverse(std::begin(b), std::end(b));
    std::memcpy(&v, b, sizeof b);
    return v;
}
constexpr bool kLittle = std::endian::native == std::endian::little;

template <class T>
T big(T v) {
    return kLittle ? reversed(v) : v;
}
template <class T>
T little(T v) {
    return kLittle ? v : reversed(v);
}
}  // namespace

uint16_t Converter::GetBigEndian(uint16_t v) { return big(v); }
int32_t Converter::GetBigEndian(int32_t v) { return big(v); }
uint32_t Converter::GetBigEndian(uint32_t v) { return big(v); }
int64_t Converter::GetBigEndian(int64_t v) { return big(v); }
double Converter::GetBigEndian(double v) { return big(v); }
float Converter::GetBigEndian(float v) { return big(v); }

int32_t Converter::GetLittleEndian(int32_t v) { return little(v); }
uint32_t Converter::GetLittleEndian(uint32_t v) { return little(v); }
uint16_t Converter::GetLittleEndian(uint16_t v) { return little(v); }
double Converter::GetLittleEndian(double v) { return little(v); }

}  // namespace GameWork
