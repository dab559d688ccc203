#!/usr/bin/env bash
# Merges 2, 10 and 50 small documents through a script (applescript-run) and through
# direct UNO calls (word-direct-merge), best of RUNS (3) runs each, and prints both
# times and their ratio. Both include the office's start and end. Both read the same
# copies of the documents; one untimed run of each warms the caches first, and the
# timed runs alternate between the two paths, so that load from elsewhere on the
# machine falls on both alike.
# Then merges 1, 2, 4 and 8 copies of a large document made for the purpose (150+
# pages, 15 sections, 21 tables) through a script, best of RUNS runs each after one
# untimed run, and prints the seconds per copy.
set -euo pipefail
BIN="${BUILD_DIR:-build}/bin"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CORPUS="${CORPUS:-$(cd "$(dirname "$0")/.." && pwd)/tests/data/corpus}"
SMALL=(doc_sample_2p.doc docx_minimal.docx dotx_tiny.dotx doc_lists.doc docx_numbering.docx)

now() { date +%s.%N; }

RUNS="${RUNS:-3}"

seconds() {  # command... -> wall-clock seconds it took
  local t0 t1
  t0=$(now); "$@" >/dev/null; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }

# Copies the documents into a folder, as n documents: name (i % count) of the list.
copies() {  # folder n document...
  local dir=$1 n=$2; shift 2
  local list=("$@") i src
  mkdir -p "$dir"
  docs=()
  for ((i = 0; i < n; i++)); do
    src=${list[$((i % ${#list[@]}))]}
    cp "$src" "$dir/$i-$(basename "$src")"
    docs+=("$dir/$i-$(basename "$src")")
  done
}

# The merge's own script for the documents in docs, saving to the given path.
write_script() {  # script output
  {
    printf 'tell application "Microsoft Word"\ractivate\rset newPath to "%s"\rset newDoc to create new document' "$2"
    for d in "${docs[@]}"; do
      printf '\rset myPath to "%s"\ropen myPath\rset myDoc to document "%s"\rtell myDoc\rselect myDoc\rend tell' "$d" "$(basename "$d")"
      printf '\rcopy object selection\rclose myDoc saving no\rtell newDoc\ractivate\rend tell\rpaste object selection'
    done
    printf '\rsave as newDoc file name newPath\rset newDoc to active document\rclose newDoc\rset newDoc to create new document'
    printf '\rtell newDoc\rselect newDoc\rend tell\rcopy object selection\rquit saving no\rend tell'
  } > "$1"
}

printf '%-6s %10s %10s %8s\n' docs script_s direct_s ratio
for n in 2 10 50; do
  small=()
  for s in "${SMALL[@]}"; do small+=("$CORPUS/$s"); done
  copies "$WORK/in$n" "$n" "${small[@]}"
  script="$WORK/merge$n.applescript"
  write_script "$script" "$WORK/script$n.doc"
  script_run=("$BIN/applescript-run" "$script")
  direct_run=("$BIN/word-direct-merge" "$WORK/direct$n.doc" "${docs[@]}")
  "${script_run[@]}" >/dev/null
  "${direct_run[@]}" >/dev/null
  s=999999 d=999999
  for ((r = 0; r < RUNS; r++)); do
    s=$(min "$s" "$(seconds "${script_run[@]}")")
    d=$(min "$d" "$(seconds "${direct_run[@]}")")
  done
  s=$(printf '%.3f' "$s") d=$(printf '%.3f' "$d")
  printf '%-6s %10s %10s %8.3f\n' "$n" "$s" "$d" "$(awk -v s="$s" -v d="$d" 'BEGIN { print s / d }')"
done
echo "targets: ratio <= 1.15; 50 documents < 3 s (script path, office start included)"

echo
pages=$("$BIN/word-large-fixture" "$WORK/large.docx")
echo "large document: $pages pages, 15 sections, 21 tables"
printf '%-6s %10s %12s\n' copies script_s per_copy_s
for n in 1 2 4 8; do
  copies "$WORK/large$n" "$n" "$WORK/large.docx"
  write_script "$WORK/large$n.applescript" "$WORK/large$n.docx"
  run=("$BIN/applescript-run" "$WORK/large$n.applescript")
  if [ "$n" = 1 ]; then "${run[@]}" >/dev/null; fi
  s=999999
  for ((r = 0; r < RUNS; r++)); do s=$(min "$s" "$(seconds "${run[@]}")"); done
  per=$(awk -v s="$s" -v n="$n" 'BEGIN { printf "%.3f", s / n }')
  [ "$n" = 1 ] && first=$per
  printf '%-6s %10.3f %12s\n' "$n" "$s" "$per"
done
echo "per copy at 8 copies / per copy at 1 copy: $(awk -v a="$per" -v b="$first" 'BEGIN { printf "%.3f", a / b }')"
echo "targets: 150+ pages; 8 copies merge; per copy at 8 copies <= 1.25 x per copy at 1 copy (office start included)"
