#!/usr/bin/env bash
# The merge's benchmarks (make bench; bench/run.sh SECTION... runs only those). RUNS
# (3) timed runs of each, best taken.
#
# floor:  The merge against the engine's floor. For each set of documents: the merge
#         through its own script (applescript-run, the office's start and end
#         included), and the floor measured in the same run: one office process with a
#         private profile whose first start is done, loading the same documents and
#         writing each as text (soffice --convert-to txt of all of them at once). The
#         two runs alternate, so that load from elsewhere on the machine falls on both
#         alike. Printed: both times, their ratio, and the time of each command of the
#         best merge, summed over the merge. Sets: 30 real documents of the test corpus
#         (.doc/.dot/.docx/.dotx mixed); 50, 100 and 200 small documents (a
#         numbered-list .docx and a .doc alternating), with what each document's own
#         commands cost at each count; one large document made for the purpose (150+
#         pages, 15 sections, 21 tables).
# direct: The script against direct UNO calls (word-direct-merge) for 2, 10 and 50
#         small documents.
# copies: 1, 2, 4 and 8 copies of the large document, seconds per copy.
# idle:   What the office spends while a session has nothing for it (word-idle-cpu).
# huge:   Documents of 50,000, 100,000 and 200,000 one-letter paragraphs (written by
#         word-paragraphs), each merged alone and after a small document against the
#         floor (RUNS_HUGE runs, 1 by default), and each step's time per 1,000
#         paragraphs.
# busy:   The 30 corpus documents against the floor while every CPU this benchmark may
#         use runs a busy loop.
# spread: Twenty merges started at once, and how many of their offices shared each CPU.
set -euo pipefail
BIN="${BUILD_DIR:-build}/bin"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CORPUS="${CORPUS:-$(cd "$(dirname "$0")/.." && pwd)/tests/data/corpus}"
PROGRAM="${LIBREOFFICE_PROGRAM:-/usr/lib/libreoffice/program}"
SMALL=(doc_sample_2p.doc docx_minimal.docx dotx_tiny.dotx doc_lists.doc docx_numbering.docx)

now() { date +%s.%N; }

RUNS="${RUNS:-3}"
if [ $# -gt 0 ]; then SECTIONS=("$@"); else SECTIONS=(floor direct copies idle huge busy spread); fi
want() { [[ " ${SECTIONS[*]} " == *" $1 "* ]]; }

seconds() {  # command... -> wall-clock seconds it took
  local t0 t1
  t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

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

# The floor's office: a profile of its own, its first start (and the restart that
# asks for) done before anything is timed.
FLOOR_PROFILE="file://$WORK/floor-profile"
floor() {  # outdir document...
  local out=$1; shift
  rm -rf "$out"
  "$PROGRAM/soffice" "-env:UserInstallation=$FLOOR_PROFILE" --headless --convert-to txt:Text --outdir "$out" "$@"
}

# The set in docs, merged and floored RUNS times each, alternating.
# Sets merge_s, floor_s and times (the best merge's command times).
measure() {  # name [warm]
  local name=$1 r s f
  write_script "$WORK/$name.applescript" "$WORK/$name-merged.docx"
  if [ "${2:-}" = warm ]; then  # one untimed run of each first
    "$BIN/applescript-run" "$WORK/$name.applescript" >/dev/null
    floor "$WORK/$name-floor" "${docs[@]}" >/dev/null 2>&1
  fi
  merge_s=999999 floor_s=999999
  for ((r = 0; r < RUNS; r++)); do
    rm -f "$WORK/times"
    s=$(FOLIARY_WORD_TIMES="$WORK/times" seconds "$BIN/applescript-run" "$WORK/$name.applescript")
    [ -s "$WORK/$name-merged.docx" ] || { echo "the merge of $name wrote nothing" >&2; exit 1; }
    if awk -v a="$s" -v b="$merge_s" 'BEGIN { exit !(a < b) }'; then merge_s=$s; cp "$WORK/times" "$WORK/$name.times"; fi
    f=$(seconds floor "$WORK/$name-floor" "${docs[@]}")
    # Every document written: a floor that failed early would flatter the merge.
    [ "$(find "$WORK/$name-floor" -name '*.txt' | wc -l)" = "${#docs[@]}" ] || { echo "the floor of $name failed" >&2; exit 1; }
    floor_s=$(min "$floor_s" "$f")
  done
  times="$WORK/$name.times"
}

# The best merge's command times, in the order a merge gives them.
breakdown() {  # times file
  local what
  for what in activate "create new document" open select "copy object selection" close \
              "paste object selection" "paste: prepare" "paste: styles" "paste: page styles" "paste: select" \
              "paste: copy" "paste: close" "paste: insert" "paste: changes and lists" \
              "insert page" "toggle portrait" "save as" "save as: layout" "save as: store" quit; do
    awk -F'\t' -v w="$what" '$1 == w { printf "    %-24s %5d x %8.3f s\n", w, $2, $3 }' "$1"
  done
}

row() {  # set docs
  printf '%-8s %6s %9.3f %9.3f %7.3f\n' "$1" "$2" "$merge_s" "$floor_s" "$(div "$merge_s" "$floor_s")"
}

normal=()
while IFS=$'\t' read -r name _ _ _ _ _ _ role; do
  [ "$role" = normal ] && normal+=("$CORPUS/$name")
done < "$CORPUS/MANIFEST.tsv"

floor "$WORK/warm" "$CORPUS/docx_minimal.docx" >/dev/null 2>&1 || true
floor "$WORK/warm" "$CORPUS/docx_minimal.docx" >/dev/null 2>&1

# The large document, made once, when a section needs it.
pages=
large_fixture() {
  [ -n "$pages" ] || pages=$("$BIN/word-large-fixture" "$WORK/large.docx")
}

if want floor; then
echo "The merge against the engine's floor (best of $RUNS, alternating; office start and end included)"
printf '%-8s %6s %9s %9s %7s\n' set docs merge_s floor_s ratio
copies "$WORK/mixed" 30 "${normal[@]}"
measure mixed warm
row mixed 30
breakdown "$times"

# A document's own cost: its commands' time (not the office's start, the new document
# or the save), per document.
per_document() {  # times file, documents
  awk -F'\t' -v n="$2" '$1 ~ /^(open|select|copy object selection|close|paste object selection)$/ { s += $3 }
                        END { printf "%.1f", s * 1000 / n }' "$1"
}
declare -A per
for n in 50 100 200; do
  copies "$WORK/small$n" "$n" "$CORPUS/docx_numbering.docx" "$CORPUS/doc_lists.doc"
  measure "small$n"
  per[$n]=$(per_document "$times" "$n")
  row small "$n"
  [ "$n" = 200 ] && breakdown "$times"
done
echo "a small document's own commands: ${per[50]} ms each of 50, ${per[100]} ms each of 100," \
     "${per[200]} ms each of 200 (200 / 50: $(div "${per[200]}" "${per[50]}"))"

large_fixture
copies "$WORK/large1" 1 "$WORK/large.docx"
measure large
row large 1
breakdown "$times"
echo "large: $pages pages, 15 sections, 21 tables"
echo "goals: ratio <= 1.3 (mixed, small), <= 1.5 (large); a document costs as much at 200 as at 50"
fi

if want direct; then
echo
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
  printf '%-6s %10s %10s %8.3f\n' "$n" "$s" "$d" "$(div "$s" "$d")"
done
echo "targets: ratio <= 1.15; 50 documents < 3 s (script path, office start included)"

fi

if want copies; then
large_fixture
echo
echo "large document: $pages pages, 15 sections, 21 tables"
printf '%-6s %10s %12s\n' copies script_s per_copy_s
for n in 1 2 4 8; do
  copies "$WORK/large$n" "$n" "$WORK/large.docx"
  write_script "$WORK/large$n.applescript" "$WORK/large$n.docx"
  run=("$BIN/applescript-run" "$WORK/large$n.applescript")
  if [ "$n" = 1 ]; then "${run[@]}" >/dev/null; fi
  s=999999
  for ((r = 0; r < RUNS; r++)); do s=$(min "$s" "$(seconds "${run[@]}")"); done
  per=$(div "$s" "$n")
  [ "$n" = 1 ] && first=$per
  printf '%-6s %10.3f %12s\n' "$n" "$s" "$per"
done
echo "per copy at 8 copies / per copy at 1 copy: $(div "$per" "$first")"
echo "targets: 150+ pages; 8 copies merge; per copy at 8 copies <= 1.25 x per copy at 1 copy (office start included)"
fi

if want idle; then
  echo
  echo "The office between commands (a document of 20,000 paragraphs, controllers locked)"
  "$BIN/word-idle-cpu"
  echo "goal: next to nothing: no layout in the background"
fi

# Each step's time per 1,000 paragraphs in the best merge.
per_thousand() {  # times file, paragraphs, command
  awk -F'\t' -v n="$2" -v w="$3" '$1 == w { s += $3 } END { printf "%.1f", s * 1000000 / n }' "$1"
}

if want huge; then
  echo
  echo "Huge documents (best of ${RUNS_HUGE:-1}; the steps in ms per 1,000 paragraphs)"
  printf '%-8s %7s %9s %9s %7s %8s %8s %8s %8s\n' set paras merge_s floor_s ratio open paste layout store
  saved_runs=$RUNS
  RUNS=${RUNS_HUGE:-1}
  for n in 50000 100000 200000; do
    "$BIN/word-paragraphs" "$WORK/huge$n.docx" "$n"
    copies "$WORK/huge$n" 1 "$WORK/huge$n.docx"
    for set in huge after; do
      # after: the same document merged after a small one, so that it is pasted into
      # the result instead of becoming it.
      if [ "$set" = after ]; then docs=("$CORPUS/docx_minimal.docx" "$WORK/huge$n.docx"); fi
      measure "$set$n"
      printf '%-8s %7s %9.3f %9.3f %7.3f %8s %8s %8s %8s\n' "$set" "$n" "$merge_s" "$floor_s" "$(div "$merge_s" "$floor_s")" \
        "$(per_thousand "$times" "$n" open)" "$(per_thousand "$times" "$n" "paste object selection")" \
        "$(per_thousand "$times" "$n" "save as: layout")" "$(per_thousand "$times" "$n" "save as: store")"
    done
  done
  RUNS=$saved_runs
  echo "goal: each step costs as much per paragraph at 200,000 as at 50,000"
fi

if want busy; then
  echo
  cpus=$(nproc)
  echo "A busy machine: $cpus busy loops, one for each CPU (best of $RUNS, alternating)"
  printf '%-8s %6s %9s %9s %7s\n' set docs merge_s floor_s ratio
  [ -d "$WORK/mixed" ] || copies "$WORK/mixed" 30 "${normal[@]}"
  docs=("$WORK"/mixed/*)
  loops=()
  trap 'kill "${loops[@]}" 2>/dev/null || true; rm -rf "$WORK"' EXIT
  for ((i = 0; i < cpus; i++)); do
    (while :; do :; done) &
    loops+=($!)
  done
  measure busy
  kill "${loops[@]}"
  wait "${loops[@]}" 2>/dev/null || true
  loops=()
  row busy 30
  echo "goal: ratio <= 1: on a busy machine a merge is no slower than the office's own conversion"
fi

if want spread; then
  echo
  echo "Twenty merges started at once (40 corpus documents each): offices on each CPU"
  copies "$WORK/spread" 40 "${normal[@]}"
  for ((i = 0; i < 20; i++)); do write_script "$WORK/spread$i.applescript" "$WORK/spread$i.docx"; done
  runners=()
  for ((i = 0; i < 20; i++)); do
    "$BIN/applescript-run" "$WORK/spread$i.applescript" >/dev/null 2>&1 &
    runners+=($!)
  done
  declare -A ours cpu_of
  for r in "${runners[@]}"; do ours[$r]=1; done
  running() { local r; for r in "${runners[@]}"; do kill -0 "$r" 2>/dev/null && return 0; done; return 1; }
  while running; do
    for office in $(pgrep -x soffice.bin || true); do
      parent=$(awk '{ print $4 }' "/proc/$office/stat" 2>/dev/null || true)
      cpu=$(awk '/^Cpus_allowed_list:/ { print $2 }' "/proc/$office/status" 2>/dev/null || true)
      [ -n "$parent" ] && [ -n "${ours[$parent]:-}" ] && [[ "$cpu" =~ ^[0-9]+$ ]] && cpu_of[$office]=$cpu
    done
    sleep 0.05
  done
  wait "${runners[@]}" || true
  written=0
  for ((i = 0; i < 20; i++)); do [ -s "$WORK/spread$i.docx" ] && written=$((written + 1)); done
  printf '%s\n' "${cpu_of[@]}" | sort -n | uniq -c | awk '{ printf "  CPU %s: %d offices\n", $2, $1 }'
  echo "$(printf '%s\n' "${cpu_of[@]}" | sort -n | uniq -c | sort -rn | awk 'NR == 1 { print $1 }') at most on one CPU;" \
       "${#cpu_of[@]} of the 20 offices seen, $(nproc) CPUs; $written of the 20 merges wrote their file"
  echo "goal: at most ceil(20 / CPUs) offices on one CPU"
fi
