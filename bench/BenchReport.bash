# The shell side of bench/BenchReport.h, for bench/*.sh: source it and call
#   bench_row FIGURE OURS BASELINE UNIT [TARGET]
# with BASELINE "-" where there is none and TARGET as in BenchReport.h
# ("none", "ratio <= 1.2", "<= 4.4"). Prints the human line and, when
# NH_BENCH_ROWS names a file, appends the row for the ./dev bench table.
bench_row() {
  local figure="$1" ours="$2" baseline="$3" unit="$4" target="${5:-none}"
  [ "$baseline" = "-" ] && baseline=nan
  awk -v f="$figure" -v o="$ours" -v b="$baseline" -v u="$unit" -v t="$target" '
    function num(v,  a) {
      if (v == "nan") return "-"
      a = v < 0 ? -v : v
      return sprintf(a >= 1000 ? "%.0f" : a >= 100 ? "%.1f" : a >= 1 ? "%.2f" : "%#.3g", v)
    }
    BEGIN {
      line = f ": " num(o) " " u
      if (b != "nan") { line = line ", baseline " num(b) " " u; if (b + 0 != 0) line = line sprintf(", ratio %.2fx", o / b) }
      if (t != "none") line = line "  (target " t ")"
      print line
    }'
  if [ -n "${NH_BENCH_ROWS:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%s\n' "${figure//$'\t'/ }" "$ours" "$baseline" "$unit" "$target" >> "$NH_BENCH_ROWS"
  fi
}
