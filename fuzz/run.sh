#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for the
# given number of seconds (default 60), starting from the seed corpus in
# fuzz/corpus/<target>. What a run learns is kept in build-fuzz/corpus/<target>;
# an input that breaks a check is written to build-fuzz/findings/ and ends the
# script with an error. Usage: bash fuzz/run.sh [seconds per target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fuzz_cardrecord fuzz_archive fuzz_summaryscan fuzz_passwordfile fuzz_valuetext fuzz_csvimport)
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMMOTECA_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzz_targets
mkdir -p build-fuzz/findings

status=0
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  log="build-fuzz/findings/$target.log"
  if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="build-fuzz/findings/$target-" \
       "build-fuzz/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "$target: FINDING, see $log"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "$target: $runs executions in ${seconds} s"
done
exit $status
