#!/usr/bin/env bash
# Builds the fuzzing target with clang, runs it for SECONDS (default 120) from
# the golden scripts, and turns each finding into a minimised script
# tests/scripts/fuzz/KIND_HASH.kro. Exits 1 when something was found.
#   tests/fuzz/run.sh [SECONDS]      (nice -n 10 on a shared machine)
# ZINTU_FUZZ_BUILD (build directory, default build-fuzz) keeps the corpus,
# so later runs start from what earlier ones learnt.
set -euo pipefail

# All in one function, read whole before it runs, so that editing this file
# during a long run does not change the running script.
main() {
    seconds=${1:-120}
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    build=${ZINTU_FUZZ_BUILD:-$root/build-fuzz}
    mkdir -p "$build" && build=$(cd "$build" && pwd)
    jobs=${ZINTU_FUZZ_BUILD_JOBS:-2}

    cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
          -DZINTU_FUZZ=ON >/dev/null
    cmake --build "$build" -j"$jobs" --target fuzz_kro fuzz_dictionary >/dev/null

    fuzzer=$build/tests/fuzz/fuzz_kro
    work=$build/fuzz-run
    corpus=$work/corpus          # grows across runs
    seeds=$work/seeds
    artifacts=$work/artifacts
    scratch=$(mktemp -d /tmp/zintu2-fuzz-XXXXXX)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$corpus" "$seeds" "$artifacts" "$artifacts/seen"

    # The golden scripts, renamed so that equal names in two folders both stay.
    (cd "$root/tests/scripts" && find . -name '*.kro' | while read -r f; do
        cp "$f" "$seeds/$(echo "${f#./}" | tr / _)"
    done)

    export ZINTU_FUZZ_SCRATCH=$scratch
    # The symbolizer is the one program the sandbox lets the run start.
    symbolizer=$(command -v llvm-symbolizer || true)
    [ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$(readlink -f "$symbolizer")
    # A request the allocator cannot meet returns null, which the interpreter
    # reports as its own out-of-memory error.
    export ASAN_OPTIONS=allocator_may_return_null=1:detect_stack_use_after_return=0
    common=(-timeout=20 -rss_limit_mb=2560 -malloc_limit_mb=2048 -max_len=4096)

    executions=0
    deadline=$(( $(date +%s) + seconds ))
    found=0
    while :; do
        left=$(( deadline - $(date +%s) ))
        [ "$left" -le 0 ] && break
        log=$work/last.log
        status=0
        "$fuzzer" "${common[@]}" -dict="$build/kro.dict" -close_fd_mask=3 -print_final_stats=1 \
            -max_total_time="$left" -artifact_prefix="$artifacts/" "$corpus" "$seeds" \
            >"$log" 2>&1 || status=$?
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        if [ -z "$runs" ]; then   # a finding ends the run before the stats
            runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
        fi
        executions=$(( executions + ${runs:-0} ))
        [ "$status" -eq 0 ] && break
        # 72 is libFuzzer's status for a run stopped by Ctrl+C or SIGTERM.
        [ "$status" -eq 72 ] && break
        for artifact in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* \
                        "$artifacts"/oom-* "$artifacts"/slow-unit-*; do
            [ -e "$artifact" ] || continue
            kind=$(basename "$artifact" | cut -d- -f1)
            hash=$(basename "$artifact" | rev | cut -d- -f1 | rev | cut -c1-8)
            minimal=$artifacts/seen/$kind-$hash.min
            "$fuzzer" "${common[@]}" -minimize_crash=1 -max_total_time=60 \
                -exact_artifact_path="$minimal" "$artifact" >"$work/minimise.log" 2>&1 || true
            [ -s "$minimal" ] || cp "$artifact" "$minimal"
            mkdir -p "$root/tests/scripts/fuzz"
            script=$root/tests/scripts/fuzz/${kind}_$hash.kro
            {
                echo "// Fuzzing finding ($kind): $( (grep -m1 '^fuzz_kro:' "$log" || grep -m1 '^SUMMARY' "$log") | cut -c1-120)"
                echo "// Write the expected outcome here once it is fixed."
                cat "$minimal"
                echo
            } >"$script"
            cp "$log" "$artifacts/seen/$kind-$hash.log"
            mv "$artifact" "$artifacts/seen/"
            echo "finding: $script (report: $artifacts/seen/$kind-$hash.log)"
            found=1
        done
        # A finding whose artifact was not written (an exit of the target) ends
        # the session instead of repeating itself.
        grep -q "Test unit written" "$log" || { cat "$log" | tail -20; found=1; break; }
    done

    elapsed=$(( seconds - (deadline - $(date +%s)) ))
    [ "$elapsed" -gt 0 ] || elapsed=1
    echo "executions: $executions in ${elapsed}s ($(( executions / elapsed )) per second)"
    exit $found
}

main "$@"
