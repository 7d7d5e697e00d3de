#!/usr/bin/env bash
# The readers of outside files (.xlsx, .xls, Access) under AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang:
#
#   tests/fuzz/sanitized.sh [BUILD_FOLDER]      (build-sanitize at the top by default)
#
# configures and builds the folder with VELMORA_SANITIZE, runs the window-less tests of
# the importer and the records layer, every input that once broke a reader through its
# fuzzing harness, and fuzzes each harness for a while (VELMORA_FUZZ_SECONDS, 60 by
# default) from seeds the tests' own writers make. New inputs the fuzzing finds and
# what it crashed on go to BUILD_FOLDER/fuzz-run/, never into the tree. Any sanitizer
# report, crash, hang or failed test fails the script, naming the test or the input.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build-sanitize}
build=$(mkdir -p "$build" && cd "$build" && pwd)
seconds=${VELMORA_FUZZ_SECONDS:-60}
run=$build/fuzz-run
readers=(xlsx xls access)
failures=()

step_started=$SECONDS
step() { echo; echo "== $* =="; step_started=$SECONDS; }
took() { echo "-- took $((SECONDS - step_started)) s"; }
failed() { failures+=("$1"); echo "FAILED: $1" >&2; }

command -v clang++ >/dev/null || { echo "clang++ is missing (bash build.sh test installs it)" >&2; exit 2; }

# The tests that need no window: workbooks, the import (file register only), Access
# files and the records layer's text rules and row streams.
tests=(tst_workbook tst_xls_check tst_import tst_access_files tst_date_text tst_sql_text tst_dialect
       tst_file_values tst_order_keys tst_row_streams)
# The readers' helper programs, which the tests run as child processes.
helpers=(velmora-xls-reader velmora-jet-reader)

step "configure $build (clang, VELMORA_SANITIZE)"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" >"$build/configure.log" 2>&1 ||
  { tail -30 "$build/configure.log"; echo "configuring $build failed" >&2; exit 1; }
took

step "build the tests, the helpers, the harnesses and their inputs"
known=$(cmake --build "$build" --target help 2>/dev/null)
targets=()
for t in "${tests[@]}" "${helpers[@]}" fuzz_xlsx fuzz_xls fuzz_access fuzz_corpus; do
  if grep -qw -- "$t" <<<"$known"; then targets+=("$t"); else echo "note: no target $t in this tree, skipped"; fi
done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >"$build/build.log" 2>&1 ||
  { grep -E -A5 'error|Error' "$build/build.log" | head -60; echo "building $build failed" >&2; exit 1; }
took

rm -rf "$run"
mkdir -p "$run/tmp" "$run/reports"
export TMPDIR=$run/tmp
# Leaks fail too; lsan.supp would name, by library, what a library loses on its own.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$here/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
command -v llvm-symbolizer >/dev/null || export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14

step "tests under the sanitizers"
present=()
for t in "${tests[@]}"; do [[ " ${targets[*]} " == *" $t "* ]] && present+=("$t"); done
pattern="^($(IFS='|'; echo "${present[*]}"))(_dates_.*)?\$"
# Reports go to files too, so one from a helper child, which a test sees only as a
# damaged file, is not lost.
( export ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$run/reports/report" UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$run/reports/report"
  cd "$build" && ctest -R "$pattern" --output-on-failure -j"$(nproc)" --timeout 600 ) >"$run/tests.log" 2>&1 ||
  failed "tests: $(grep -E '^\s+[0-9]+ - ' "$run/tests.log" | sed -E 's/^\s+[0-9]+ - //' | tr '\n' ' ')(see $run/tests.log)"
grep -E 'tests passed|tests failed' "$run/tests.log"
for report in "$run"/reports/*; do
  [ -e "$report" ] || continue
  failed "a sanitizer report during the tests: $report"
  head -40 "$report"
done
took

# A harness run on one input; its verdict and the lines of its report that matter.
report_of() {
  grep -E 'ERROR: |SUMMARY: |runtime error|fuzz harness:|==[0-9]+==|^ +#[0-9]+ ' "$1" | head -40
}

step "inputs that once broke a reader"
for r in "${readers[@]}"; do
  for input in "$here/regressions/$r"/* "$build/tests/fuzz/inputs/regressions/$r"/*; do
    [ -f "$input" ] && [[ "$input" != *.md ]] || continue
    log=$run/regression-$r-$(basename "$input").log
    if "$build/tests/fuzz/fuzz_$r" -rss_limit_mb=2560 -timeout=60 "$input" >"$log" 2>&1; then
      echo "ok   $r  $input"
    else
      failed "the $r reader on $input (log $log)"
      report_of "$log"
    fi
  done
done
took

for r in "${readers[@]}"; do
  step "fuzz the $r reader for $seconds s"
  mkdir -p "$run/found/$r" "$run/crashes"
  log=$run/fuzz-$r.log
  if "$build/tests/fuzz/fuzz_$r" "$run/found/$r" "$build/tests/fuzz/inputs/corpus/$r" \
       -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
       -artifact_prefix="$run/crashes/$r-" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log"
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1
  else
    input=$(grep -oE "Test unit written to [^ ]+" "$log" | tail -1 | sed 's/Test unit written to //')
    # A seed that breaks the reader is named as such.
    for seed in "$build/tests/fuzz/inputs/corpus/$r"/*; do
      [ -n "$input" ] && cmp -s "$seed" "$input" && input="$input, the seed $seed" && break
    done
    failed "fuzzing the $r reader: ${input:-no input saved} (log $log)"
    report_of "$log"
  fi
  took
done

echo
echo "sanitized.sh: $SECONDS s in all"
if [ ${#failures[@]} -gt 0 ]; then
  echo "sanitized.sh: ${#failures[@]} failure(s):" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "sanitized.sh: no sanitizer report, crash or failed test"
