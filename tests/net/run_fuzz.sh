#!/usr/bin/env bash
# Runs a fuzz target (built by CMake) for a bounded time on a scratch
# copy of the corpus in the repository.
# usage: run_fuzz.sh FUZZ_BINARY CORPUS_DIR WORK_DIR [SECONDS [LSAN_SUPPRESSIONS]]
set -euo pipefail
bin="$1"; seed="$2"; work="$3"; seconds="${4:-60}"
# Leaks inside a system library that the target cannot mend are named there.
if [ -n "${5:-}" ]; then export LSAN_OPTIONS="suppressions=$5:print_suppressions=0"; fi
corpus="$work/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
cp "$seed"/* "$corpus"/
# New inputs go to the scratch corpus; the repository copy stays small.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$corpus"
