// The project version and the git revision of the build (written at build
// time into the build folder, so a new commit recompiles one file).
#pragma once

namespace cli {
extern const char* const kProjectVersion;
extern const char* const kGitRevision;
}  // namespace cli
