#!/usr/bin/env bash
# Builds the libFuzzer targets with the "clang" preset, writes their seed
# corpora, and runs every target (or those named) for a given time each.
#
#   tools/fuzz.sh [-t SECONDS] [-j JOBS] [-P TARGETS] [-b BUILD_JOBS] [-k] [-n] [-l] [TARGET...]
#
#   -t  seconds per target (libFuzzer -max_total_time), default 60
#   -j  libFuzzer processes per target (-jobs and -workers), default 1
#   -P  targets run at once, default 1
#   -b  parallel compile jobs, default 3
#   -k  keep going after a finding (libFuzzer's fork mode with -j processes,
#       ignoring crashes, running out of memory and time-outs)
#   -n  no configure/build/seeds: run what is built
#   -l  list the targets and stop
#
# A target is named as its source without "fuzz_" (json, pack, ...). Under
# build/clang: seeds in fuzz-seeds/<target>/, the growing corpus in
# fuzz-corpus/<target>/, findings in fuzz-artifacts/<target>/, logs in
# fuzz-logs/<target>/, and one line per run in fuzz-logs/summary.txt. The
# exit status is 1 when a run left a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BUILD="$ROOT/build/clang"

SECONDS_EACH=60
JOBS=1
PARALLEL=1
BUILD_JOBS=3
NO_BUILD=0
LIST=0
KEEP_GOING=0
while getopts "t:j:P:b:knlh" opt; do
  case "$opt" in
    t) SECONDS_EACH="$OPTARG" ;;
    j) JOBS="$OPTARG" ;;
    P) PARALLEL="$OPTARG" ;;
    b) BUILD_JOBS="$OPTARG" ;;
    k) KEEP_GOING=1 ;;
    n) NO_BUILD=1 ;;
    l) LIST=1 ;;
    *) sed -n '2,24p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

ALL_TARGETS=()
for src in "$ROOT"/tests/fuzz/fuzz_*.cpp; do
  name="$(basename "$src" .cpp)"
  name="${name#fuzz_}"
  case "$name" in harness | seeds) continue ;; esac
  ALL_TARGETS+=("$name")
done
if [ "$LIST" = 1 ]; then
  printf '%s\n' "${ALL_TARGETS[@]}"
  exit 0
fi

TARGETS=()
if [ $# -eq 0 ]; then
  TARGETS=("${ALL_TARGETS[@]}")
else
  for t in "$@"; do
    t="${t#fuzz_}"
    if [ ! -f "$ROOT/tests/fuzz/fuzz_$t.cpp" ]; then
      echo "Unknown fuzz target: $t (tools/fuzz.sh -l lists them)" >&2
      exit 2
    fi
    TARGETS+=("$t")
  done
fi

if [ "$NO_BUILD" = 0 ]; then
  cmake --preset clang >/dev/null
  cmake --build --preset clang -j "$BUILD_JOBS" --target fuzzers
  rm -rf "$BUILD/fuzz-seeds"
  "$BUILD/tests/fuzz/fuzz_seeds" "$BUILD/fuzz-seeds"
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

run_target() {
  local t="$1"
  local corpus="$BUILD/fuzz-corpus/$t" artifacts="$BUILD/fuzz-artifacts/$t" logs="$BUILD/fuzz-logs/$t"
  mkdir -p "$corpus" "$artifacts" "$logs" "$BUILD/fuzz-seeds/$t"
  local log="$logs/run-$(date +%Y%m%d-%H%M%S).log"
  local status=0
  local parallel=()
  if [ "$KEEP_GOING" = 1 ]; then
    parallel=(-fork="$JOBS" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
  elif [ "$JOBS" -gt 1 ]; then
    parallel=(-jobs="$JOBS" -workers="$JOBS")
  fi
  # The corpus folder comes first: libFuzzer adds new inputs there only.
  (cd "$logs" && "$BUILD/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=25 \
    "${parallel[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" "$BUILD/fuzz-seeds/$t" >"$log" 2>&1) || status=$?
  # With -jobs the processes log to fuzz-N.log beside the run's own log.
  local logs_now=("$log")
  for f in "$logs"/fuzz-*.log; do
    [ -e "$f" ] && logs_now+=("$f")
  done
  local execs cov findings
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "${logs_now[@]}" | awk '{s += $1} END {print s + 0}')
  if [ "$execs" = 0 ]; then
    # Fork mode reports running totals as "#N: cov: ...".
    execs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
    execs="${execs:-0}"
  fi
  cov=$(grep -ho 'cov: [0-9]*' "${logs_now[@]}" | awk '{print $2}' | sort -n | tail -1 || true)
  findings=$(find "$artifacts" -type f | wc -l)
  printf '%s target=%s seconds=%s jobs=%s execs=%s cov=%s findings=%s status=%s log=%s\n' \
    "$(date +%FT%T)" "$t" "$SECONDS_EACH" "$JOBS" "$execs" "${cov:-?}" "$findings" "$status" "$log" | tee -a "$BUILD/fuzz-logs/summary.txt"
  # Keep the per-job logs of this run beside its log.
  for f in "${logs_now[@]:1}"; do
    mv "$f" "$log.$(basename "$f")"
  done
  [ "$findings" = 0 ]
}

mkdir -p "$BUILD/fuzz-logs"
failed=0
running=0
for t in "${TARGETS[@]}"; do
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
