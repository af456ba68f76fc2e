// How the engine mixes sound: headless through a loopback device at a fixed
// rate (deterministic, the default), through the machine's output device, or
// not at all.
#pragma once

#include <string>

namespace engine {

enum class AudioMode { Headless, Device, Off };

struct AudioOptions {
    AudioMode mode = AudioMode::Headless;
    std::string outFile;     // headless: the mix as 16-bit stereo WAV ("" = none)
    int sampleRate = 48000;  // headless mix rate
};

}  // namespace engine
