// The header of one received packet, kept with its event for the gameplay code.
#pragma once

#include <cstdint>

namespace GameWork {

struct Packet {
    uint8_t hlen = 0;  // header length, 8 on the wire
    uint8_t tos = 0;
    int16_t tlen = 0;  // total packet length
    int32_t seq = 0;
};

}  // namespace GameWork
