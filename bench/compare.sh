#!/usr/bin/env bash
# Times `vexlo export` of a conversation of N messages (bench_conversation: 70 % short texts,
# 20 % one or two sentences, 5 % long texts of 3 to 40 sentences, 5 % attachments) to Text, CSV
# and PDF, side by side in one run with SQLite's own shell running the same message query and
# writing its CSV to a file, as the export writes its report. Each command runs RUNS times
# (default 3); the median run's wall time, CPU time and peak memory are printed, with messages
# per second and the ratio to the shell's time. The machine's load is printed with each size: a
# busy machine stretches wall times, CPU times less so.
#
#   bench/compare.sh [N...]        (default 200000 1000000)
#
# Goals: Text and CSV within 1.2 times the shell's time; peak memory flat in N; PDF at least
# 20,000 messages per second at 200,000 messages, peak at most 150 MiB at 1,000,000.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200000 1000000)
runs="${RUNS:-3}"

cmake --preset default >/dev/null
cmake --build --preset default --target vexlo bench_conversation >/dev/null
vexlo=build/default/tools/vexlo/vexlo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

guid='iMessage;+;chatbench'
query="SELECT message_guid, text, date, is_from_me, id, cache_has_attachments, filename, attributedBody, MESSAGE_ROWID from (SELECT * FROM ((SELECT m.ROWID as MESSAGE_ROWID, m.guid as message_guid, m.text, m.date, m.handle_id, m.is_from_me, m.cache_has_attachments, m.attributedBody FROM message m WHERE ROWID in (SELECT message_id FROM chat_message_join WHERE chat_id in (select ROWID FROM chat WHERE guid='$guid')) ORDER BY m.date DESC) LEFT JOIN handle h on handle_id=h.ROWID) LEFT JOIN message_attachment_join mj on MESSAGE_ROWID=mj.message_id) LEFT JOIN attachment a on a.ROWID=attachment_id  ORDER BY date DESC, MESSAGE_ROWID DESC, attachment_id ASC"

# Runs a command RUNS times under /usr/bin/time -v, its standard output to a file; prints the
# median "seconds cpu_seconds peak_kB".
measure() {
  local log="$work/time.log" results="$work/results"
  : >"$results"
  for _ in $(seq "$runs"); do
    /usr/bin/time -v "$@" >"$work/out" 2>"$log" || { echo "failed: $*" >&2; tail -3 "$log" >&2; exit 1; }
    awk -F': ' '
      /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
      /User time/ || /System time/ { cpu += $2 }
      /Maximum resident set size/ { kb = $2 }
      END { printf "%.3f %.2f %d\n", s, cpu, kb }' "$log" >>"$results"
  done
  sort -n "$results" | sed -n "$(((runs + 1) / 2))p"
}

for n in "${sizes[@]}"; do
  device="$work/phone-$n"
  echo "Building a device with a conversation of $n messages..."
  "$vexlo" demo --device "$device" >/dev/null
  build/default/bench/bench_conversation "$device" "$n"
  echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
  read -r shell_s shell_cpu shell_kb < <(measure sh -c 'exec sqlite3 -readonly -csv "$1" "$2" >"$3"' sh \
    "$device/var/mobile/Library/SMS/sms.db" "$query" "$work/shell.csv")
  printf "%-14s %9s %9s %9s %12s %9s\n" "N = $n" "seconds" "cpu s" "peak MB" "messages/s" "ratio"
  printf "%-14s %9.2f %9.2f %9.1f %12.0f %9s\n" "sqlite3 shell" "$shell_s" "$shell_cpu" \
    "$(echo "$shell_kb / 1024" | bc -l)" "$(echo "$n / $shell_s" | bc -l)" "1.00"
  for format in text csv pdf; do
    read -r s cpu kb < <(measure "$vexlo" export Bench --device "$device" --format "$format" --name "bench-$format" --replace)
    printf "%-14s %9.2f %9.2f %9.1f %12.0f %9.2f\n" "export $format" "$s" "$cpu" \
      "$(echo "$kb / 1024" | bc -l)" "$(echo "$n / $s" | bc -l)" "$(echo "$s / $shell_s" | bc -l)"
  done
  echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
  rm -rf "$device"
done
