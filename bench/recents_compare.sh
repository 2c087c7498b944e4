#!/usr/bin/env bash
# Time and peak memory until the Phone app shows its first screen (Recents) on a device whose call
# history holds N calls, for one or more builds of the vexlo command side by side (say, the one
# before a change and the one after it). Each command runs three times; the median run's wall
# time, CPU time and peak memory are printed.
#
#   bench/recents_compare.sh [N] [VEXLO...]   (default 2000000 and build/default's vexlo)
#
# Goal: the first screen costs what its page costs, not what the history holds.
set -euo pipefail
cd "$(dirname "$0")/.."
n="${1:-2000000}"
shift || true
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build/default/tools/vexlo/vexlo)

cmake --build --preset default --target vexlo bench_call_history >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
device="$work/phone"

echo "Building a device with a call history of $n calls..."
build/default/tools/vexlo/vexlo demo --device "$device" >/dev/null
build/default/bench/bench_call_history "$device" "$n"

runs=3
measure() {
  local log="$work/time.log" results="$work/results"
  : >"$results"
  for _ in $(seq "$runs"); do
    printf 'screen\n' | /usr/bin/time -v "$@" >"$work/screen.txt" 2>"$log" ||
      { echo "failed: $*" >&2; tail -3 "$log" >&2; exit 1; }
    awk -F': ' '
      /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
      /User time/ || /System time/ { cpu += $2 }
      /Maximum resident set size/ { kb = $2 }
      END { printf "%.3f %.2f %d\n", s, cpu, kb }' "$log" >>"$results"
  done
  sort -n "$results" | sed -n "$(((runs + 1) / 2))p"
}

printf "%-60s %9s %9s %9s\n" "first Recents screen, $n calls" "seconds" "cpu s" "peak MB"
for vexlo in "${builds[@]}"; do
  read -r s cpu kb < <(measure "$vexlo" app phone --device "$device")
  printf "%-60s %9.2f %9.2f %9.1f\n" "$vexlo" "$s" "$cpu" "$(echo "$kb / 1024" | bc -l)"
done
