#!/usr/bin/env bash
# Runs each benchmark in Kro, Lua 5.4 and Python 3, checks that all three
# print the same, and prints the median wall time of each and the ratios.
# Usage: bash bench/run.sh [runs]   (default 5 runs per program)
# BENCH_RUNNER, when set, names an external timing command that is given
# "-n RUNS -- COMMAND..." and whose report is shown instead of plain timing.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=build-bench

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$build" -j2 --target zintu2 >/dev/null
kro="$build/zintu2"

if ! command -v lua5.4 >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  ($SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q lua5.4) \
    >/dev/null 2>&1 || echo "lua5.4 could not be installed; Lua columns are skipped"
fi

# Median wall seconds of `runs` runs of the command (output discarded).
median_time() {
  local times=() start end
  for ((r = 0; r < runs; r++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]/1000}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

printf '%-6s %10s %10s %10s %10s %10s\n' bench kro lua python kro/lua kro/py
for name in fib loop; do
  want=$("$kro" "bench/$name.kro")
  [ "$(python3 "bench/$name.py")" = "$want" ] || { echo "$name: Python prints differently"; exit 1; }
  have_lua=0
  if command -v lua5.4 >/dev/null; then
    [ "$(lua5.4 "bench/$name.lua")" = "$want" ] || { echo "$name: Lua prints differently"; exit 1; }
    have_lua=1
  fi
  if [ -n "${BENCH_RUNNER:-}" ]; then
    echo "== $name"
    $BENCH_RUNNER -n "$runs" -- "$kro" "bench/$name.kro"
    [ $have_lua = 1 ] && $BENCH_RUNNER -n "$runs" -- lua5.4 "bench/$name.lua"
    $BENCH_RUNNER -n "$runs" -- python3 "bench/$name.py"
    continue
  fi
  tk=$(median_time "$kro" "bench/$name.kro")
  tp=$(median_time python3 "bench/$name.py")
  tl=-
  [ $have_lua = 1 ] && tl=$(median_time lua5.4 "bench/$name.lua")
  printf '%-6s %10s %10s %10s %10s %10s\n' "$name" "$tk" "$tl" "$tp" \
    "$( [ "$tl" = - ] && echo - || ratio "$tk" "$tl")" "$(ratio "$tk" "$tp")"
done
