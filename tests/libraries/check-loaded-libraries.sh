#!/usr/bin/env bash
# Two checks on the shared libraries the programs load.
#  1. No two libraries that one program loads define the same function: the
#     dynamic linker binds every call to the first one loaded, and a library
#     that carries its own copy of another's functions then gets the other's
#     (or the other gets its copy), which crashes. Libraries of one Debian
#     package may share names: they are built to be loaded together.
#  2. Every test program loads at least the libraries the application loads.
# Usage: check-loaded-libraries.sh APPLICATION OTHER_PROGRAM... -- TEST_PROGRAM...
set -euo pipefail

programs=()
while (($#)) && [[ $1 != -- ]]; do programs+=("$1"); shift; done
[[ ${1:-} == -- ]] && shift
tests=("$@")
application=${programs[0]}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

loaded() { ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | xargs -r realpath | sort -u; }
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u; }

# The package each library comes from; a library of no package is its own group.
# The package of every library, asked of dpkg at once; with /usr merged dpkg
# may know a library under /lib only. A library of no package is its own group.
declare -A package
find_packages() {
  local line owner path
  while IFS= read -r line; do
    owner=${line%%: *}
    path=${line#*: }
    package[$path]=${owner%%:*}
    package[/usr$path]=${owner%%:*}
  done < <(for lib in "$@"; do echo "$lib"; echo "${lib#/usr}"; done | sort -u | xargs -r dpkg -S 2>/dev/null || true)
}

# Each library's functions (T, and i for indirect ones, with their version
# node when they have one), read once however many programs load it.
for program in "${programs[@]}" "${tests[@]}"; do
  loaded "$program" >"$work/loaded.$(basename "$program")"
done
mapfile -t libraries < <(sort -u "$work"/loaded.*)
find_packages "${libraries[@]}"
declare -A defined
index=0
for lib in "${libraries[@]}"; do
  index=$((index + 1))
  defined[$lib]="$work/defined.$index"
  nm -D --defined-only "$lib" 2>/dev/null |
    awk -v lib="$lib" -v pkg="${package[$lib]:-$lib}" '$2 == "T" || $2 == "i" { print $3, pkg, lib }' \
      >"${defined[$lib]}"
done

failed=0
for program in "${programs[@]}" "${tests[@]}"; do
  clashes=$(while read -r lib; do cat "${defined[$lib]}"; done <"$work/loaded.$(basename "$program")" |
    sort -k1,1 | awk '
      $1 == name && $2 != package { print "  " $1 ": " lib " and " $3 }
      { if ($1 != name) { name = $1; package = $2; lib = $3 } }' | sort -u)
  if [[ -n $clashes ]]; then
    echo "$(basename "$program") loads libraries that define the same functions:"
    echo "$clashes" | head -n 20
    failed=1
  fi
done

needed "$application" >"$work/application"
for program in "${tests[@]}"; do
  missing=$(comm -23 "$work/application" <(needed "$program"))
  if [[ -n $missing ]]; then
    echo "$(basename "$program") does not load what the application loads: $missing"
    failed=1
  fi
done

((failed == 0)) && echo "${#programs[@]} programs and ${#tests[@]} test programs checked"
exit "$failed"
