#!/usr/bin/env bash
# The soak paced in real time: bench_soak with --steady for ten minutes
# (18,000 steps of 1/30 s), the same rows as the fast soak.
set -euo pipefail
BUILD="${NH_BUILD_DIR:-build}"
NH_SOAK_STEADY=1 exec "$BUILD/bin/bench_soak"
