#!/usr/bin/env bash
# The notices file credits every library the two executables link, and the
# check fails, naming the library, when one goes uncredited.
# Usage: check-notices-test.sh <project root> <executable>...
set -uo pipefail
root="$1"
shift
check="$root/tools/notices/check-notices.py"
notices="$root/THIRD-PARTY.md"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

if ! out=$(python3 "$check" "$notices" "$@"); then
  echo "THIRD-PARTY.md leaves libraries uncredited:"; echo "$out"; status=1
fi

# A notices file that names the library only in prose, or only inside a
# licence text, does not credit it.
for library in libzip.so.4 libQt6Charts.so.6; do
  sed "s/\`$library\`/$library/g" "$notices" >"$scratch/THIRD-PARTY.md"
  printf '\n```\n`%s`\n```\n' "$library" >>"$scratch/THIRD-PARTY.md"
  if out=$(python3 "$check" "$scratch/THIRD-PARTY.md" "$@"); then
    echo "FAIL $library uncredited: the check passed"; status=1
  elif [[ "$out" != *"links $library, which"* ]]; then
    echo "FAIL $library uncredited: the report does not name it:"; echo "$out"; status=1
  else
    echo "ok   $library uncredited"
  fi
done
exit $status
