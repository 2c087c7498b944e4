#!/usr/bin/env bash
# Compares reading a 1,000,000-message conversation into records with SQLite's own shell running
# the same statement to /dev/null on the same file, in one run. Goal: a ratio under 1.5.
#
#   bench/message_store_compare.sh [path/to/message_store_bench]
set -euo pipefail
bench="${1:-build/h-msg/message_store_bench}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$bench" --benchmark_format=csv --benchmark_repetitions=1 >"$out" 2>/dev/null
records_ms=$(awk -F, '/BM_AllMessagesForConversation/ {print $3; exit}' "$out")
shell_ms=$(awk -F, '/BM_SqliteShellSameQuery/ {print $3; exit}' "$out")
ratio=$(awk -v a="$records_ms" -v b="$shell_ms" 'BEGIN {printf "%.2f", a / b}')
echo "records: ${records_ms} ms   sqlite3 shell: ${shell_ms} ms   ratio: ${ratio} (goal < 1.5)"
awk -v r="$ratio" 'BEGIN {exit !(r < 1.5)}'
