# shellcheck shell=bash
# Sourced by the benchmark scripts, never run: the options they share, the
# build they time, the 48-photo workload and the wait for a quiet machine.
# The caller runs under `set -euo pipefail` from the repository's top.

# --rounds N, --wait-quiet and, where the caller gave `jobs` a default,
# --jobs N, into rounds, wait_quiet and jobs. `usage` is the line printed for
# anything else.
# shellcheck disable=SC2034  # the variables are the caller's
bench_options() {
  local usage=$1
  shift
  wait_quiet=0
  while (($#)); do
    case "$1" in
      --rounds) rounds=$2; shift ;;
      --jobs) [[ -v jobs ]] || bench_usage "$usage"; jobs=$2; shift ;;
      --wait-quiet) wait_quiet=1 ;;
      *) bench_usage "$usage" ;;
    esac
    shift
  done
}

bench_usage() {
  echo "usage: $1" >&2
  exit 2
}

# What the benchmarks need (script/bootstrap --bench), then the given targets
# and the files laid beside the programs, built into build_dir (absolute from
# here on; STAMPELIER_BUILD_DIR or build). Configured anew each time: a build
# folder made before bench/ existed lacks its targets.
bench_build() {
  script/bootstrap --bench >&2
  build_dir=${STAMPELIER_BUILD_DIR:-build}
  cmake -S . -B "$build_dir" -G Ninja >/dev/null
  cmake --build "$build_dir" --target "$@" stampelier_resources >/dev/null
  build_dir=$(cd "$build_dir" && pwd)
}

# The 48-photo workload into the folder `dir`: the twelve photos of nature/
# of the Debian package mate-backgrounds, four copies each (1.3 to 5
# megapixels), named <photo>_<copy>.jpg.
bench_workload() {
  local dir=$1 i photo
  mkdir -p "$dir"
  for i in 1 2 3 4; do
    for photo in /usr/share/backgrounds/mate/nature/*.jpg; do
      cp "$photo" "$dir/$(basename "$photo" .jpg)_$i.jpg"
    done
  done
}

# With --wait-quiet: waits, up to half an hour, for the load average of the
# last minute to drop below 0.5, so that another build does not double the
# figures.
bench_wait_quiet() {
  ((wait_quiet)) || return 0
  local i load
  for ((i = 0; i < 90; ++i)); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    awk -v l="$load" 'BEGIN { exit !(l < 0.5) }' && return 0
    echo "waiting for a quiet machine: load $load" >&2
    sleep 20
  done
}
