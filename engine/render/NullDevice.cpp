/*
 * Program creation reports a compile failure with id 0 and a fixed log, and leaves the uniform
 * list untouched.
 */
#include "engine/render/NullDevice.h"

namespace engine {

RenderDevice::ProgramError NullDevice::createProgram(const std::string&, const std::string&, uint32_t& id,
                                                     std::vector<ProgramUniform>&, std::string& log) {
    id = 0;
    log = "no GL context";
    return ProgramError::Compile;
}

}  // namespace engine
