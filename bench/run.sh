#!/usr/bin/env bash
# Runs each workload in Kro, Lua 5.4 and Python 3, checks that all three
# print the same, and prints the ratios.
#   bash bench/run.sh [runs]         median wall seconds and peak memory
#   bash bench/run.sh --instructions instructions under callgrind, smaller
#                                    sizes, net of start-up (stable on a
#                                    busy machine; needs valgrind)
# BENCH_RUNNER, when set, names an external timing command that is given
# "-n RUNS -- COMMAND..." and whose report is shown instead of plain timing.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=wall
if [ "${1:-}" = --instructions ]; then mode=instructions; shift; fi
runs=${1:-5}
build=build-bench

# name, size for wall time (Lua near one second), size under callgrind
workloads=(
  "fib 36 22"
  "loop 50000000 300000"
  "sieve 100 1"
  "strings 3500000 30000"
  "sort 1000000 10000"
  "matrix 330 40"
  "structs 4000000 20000"
  "calls 15000000 60000"
  "nbody 300000 3000"
  "text 25000 250"
  "random 3500000 35000"
  "trees 14 8"
  "kernels 540 60"
  "records 400000 4000"
)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$build" -j2 --target zintu2 >/dev/null
kro="$build/zintu2"

if ! command -v lua5.4 >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  ($SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q lua5.4) \
    >/dev/null 2>&1 || echo "lua5.4 could not be installed; Lua columns are skipped"
fi
have_lua=0
command -v lua5.4 >/dev/null && have_lua=1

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

# Peak resident memory in MB of one run, when GNU time is there.
peak_mb() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.1f", $1/1024}'
  else
    echo -
  fi
}

# Instructions of one run under callgrind.
instructions() {
  local out
  out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null)
  echo "$out" | awk '/Collected :/ {print $4}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "-") printf "%.2f", a / b; else print "-" }'; }

check_same() {
  local name=$1 size=$2 want
  want=$("$kro" "bench/$name.kro" "$size")
  [ "$(python3 "bench/$name.py" "$size")" = "$want" ] || { echo "$name: Python prints differently"; exit 1; }
  if [ $have_lua = 1 ]; then
    [ "$(lua5.4 "bench/$name.lua" "$size")" = "$want" ] || { echo "$name: Lua prints differently"; exit 1; }
  fi
}

if [ $mode = instructions ]; then
  command -v valgrind >/dev/null || { echo "valgrind is needed for --instructions"; exit 1; }
  # The interpreter itself, not a launcher script in front of it.
  py=$(python3 -c 'import sys; print(sys.executable)')
  base_k=$(instructions "$kro" bench/empty.kro)
  base_p=$(instructions "$py" bench/empty.py)
  base_l=0
  [ $have_lua = 1 ] && base_l=$(instructions lua5.4 bench/empty.lua)
  printf '%-8s %14s %14s %14s %8s %8s\n' bench kro lua python kro/lua kro/py
  logsum=0; count=0
  for w in "${workloads[@]}"; do
    set -- $w
    name=$1 size=$3
    check_same "$name" "$size"
    ik=$(( $(instructions "$kro" "bench/$name.kro" "$size") - base_k ))
    ip=$(( $(instructions "$py" "bench/$name.py" "$size") - base_p ))
    il=-
    [ $have_lua = 1 ] && il=$(( $(instructions lua5.4 "bench/$name.lua" "$size") - base_l ))
    rl=$(ratio "$ik" "$il")
    printf '%-8s %14s %14s %14s %8s %8s\n' "$name" "$ik" "$il" "$ip" "$rl" "$(ratio "$ik" "$ip")"
    if [ "$rl" != - ]; then
      logsum=$(awk -v s="$logsum" -v r="$rl" 'BEGIN {print s + log(r)}'); count=$((count + 1))
    fi
  done
  [ $count -gt 0 ] && awk -v s="$logsum" -v n="$count" 'BEGIN {printf "geometric mean kro/lua: %.2f\n", exp(s / n)}'
  exit 0
fi

printf '%-8s %8s %8s %8s %8s %8s %9s %9s\n' bench kro lua python kro/lua kro/py "kro MB" "lua MB"
for w in "${workloads[@]}"; do
  set -- $w
  name=$1 size=$2
  check_same "$name" "$size"
  if [ -n "${BENCH_RUNNER:-}" ]; then
    echo "== $name"
    $BENCH_RUNNER -n "$runs" -- "$kro" "bench/$name.kro" "$size"
    [ $have_lua = 1 ] && $BENCH_RUNNER -n "$runs" -- lua5.4 "bench/$name.lua" "$size"
    $BENCH_RUNNER -n "$runs" -- python3 "bench/$name.py" "$size"
    continue
  fi
  tk=$(median_time "$kro" "bench/$name.kro" "$size")
  tp=$(median_time python3 "bench/$name.py" "$size")
  tl=- ml=-
  if [ $have_lua = 1 ]; then
    tl=$(median_time lua5.4 "bench/$name.lua" "$size")
    ml=$(peak_mb lua5.4 "bench/$name.lua" "$size")
  fi
  mk=$(peak_mb "$kro" "bench/$name.kro" "$size")
  printf '%-8s %8s %8s %8s %8s %8s %9s %9s\n' "$name" "$tk" "$tl" "$tp" \
    "$(ratio "$tk" "$tl")" "$(ratio "$tk" "$tp")" "$mk" "$ml"
done
