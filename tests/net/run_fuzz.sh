#!/usr/bin/env bash
# Builds the framer fuzz target with clang (libFuzzer, ASan, UBSan) and runs it
# for a bounded time on a scratch copy of the corpus in the repository.
# usage: run_fuzz.sh SOURCE_DIR WORK_DIR [SECONDS]
set -euo pipefail
src="$1"; work="$2"; seconds="${3:-60}"
mkdir -p "$work"
bin="$work/framer_fuzz"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$src" -o "$bin" \
  "$src/tests/net/fuzz/FramerFuzz.cpp" "$src/net/PacketFramer.cpp" "$src/net/ReceiveBuffer.cpp" \
  "$src/net/ErrorText.cpp" "$src/engine/platform/Log.cpp"
corpus="$work/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
cp "$src"/tests/net/fuzz_corpus/* "$corpus"/
# New inputs go to the scratch corpus; the repository copy stays small.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$corpus"
