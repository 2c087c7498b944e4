#!/usr/bin/env bash
# Time and peak memory of two heavy cases, side by side with whatever vexlo is given:
#   - a PDF report of a conversation holding one message of LONG_MB megabytes (default 50);
#   - the report screen ("report CONVERSATION" in `vexlo app messages`) of a conversation of N
#     messages (default 1000000), which must hold the count and the request, not the records.
#
#   bench/resources.sh [VEXLO]      (default: this tree's build)
#   N=200000 LONG_MB=10 bench/resources.sh
#
# Goals: the long message under 300 MB peak; the report screen flat in N.
set -euo pipefail
cd "$(dirname "$0")/.."
n="${N:-1000000}"
long="${LONG_MB:-50}"
cmake --build --preset default --target vexlo bench_conversation >/dev/null
vexlo="${1:-build/default/tools/vexlo/vexlo}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
device="$work/phone"

echo "Building a device with a conversation of $n messages and one of a $long MB message..."
"$vexlo" demo --device "$device" >/dev/null
build/default/bench/bench_conversation "$device" "$n" "$long"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# Prints "seconds peak_MB" of one run.
measure() {
  /usr/bin/time -v "$@" >"$work/out" 2>"$work/time.log" || { echo "failed: $*" >&2; tail -3 "$work/time.log" >&2; exit 1; }
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { kb = $2 }
    END { printf "%.1f s, peak %.0f MB\n", s, kb / 1024 }' "$work/time.log"
}

echo "PDF of the $long MB message: $(measure "$vexlo" export Long --device "$device" --format pdf --name long --replace)"
pages=$(pdfinfo "$(head -1 "$work/out")" 2>/dev/null | awk '/^Pages:/ { print $2 }')
echo "  ($pages pages)"
printf 'report Bench\nscreen\n' >"$work/script"
echo "Report screen of $n messages: $(measure "$vexlo" app messages --device "$device" --script "$work/script")"
grep -o 'You have selected [0-9]* records' "$work/out" || true
