#!/usr/bin/env bash
# The layer check passes on the tree as it stands and fails, naming the fault,
# on copies of it with one fault each. Usage: check-layers-test.sh <project root>
set -uo pipefail
root="$1"
check="$root/tools/layers/check-layers.py"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

if ! out=$(python3 "$check" "$root"); then
  echo "the tree as it stands fails the check:"; echo "$out"; status=1
fi

# fault name | file to change | line appended | words the report must contain
cases=(
  "include from above|src/storage/TScheda.cpp|#include \"shell/WindowFlow.h\"|src/storage/TScheda.cpp: includes \"shell/WindowFlow.h\", but storage does not link shell"
  "include of a layer not linked|src/collection/frmStatistiche.cpp|#include \"editor/frmCartoline.h\"|but collection does not link editor"
  "bare include|src/ui/PictureBox.cpp|#include \"TArchivio.h\"|src/ui/PictureBox.cpp: \"TArchivio.h\" names no layer"
  "link upwards|src/storage/CMakeLists.txt|target_link_libraries(storage PUBLIC ui)|src/storage/CMakeLists.txt: links ui, which is not below storage"
  "link sideways|src/media/CMakeLists.txt|target_link_libraries(media PUBLIC reports)|links reports, which is not below media"
  "widgets below the windows|src/reportcore/CMakeLists.txt|target_link_libraries(reportcore PUBLIC Qt6::Widgets)|links Qt6::Widgets, but reportcore is widget-free"
  "missing header|src/editor/EnterRing.cpp|#include \"storage/NoSuchFile.h\"|\"storage/NoSuchFile.h\" does not exist"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name file line expected <<<"$row"
  copy="$scratch/$RANDOM"
  mkdir -p "$copy"
  cp -r "$root/src" "$copy/src"
  printf '\n%s\n' "$line" >>"$copy/$file"
  if out=$(python3 "$check" "$copy"); then
    echo "FAIL $name: the check passed"; status=1
  elif [[ "$out" != *"$expected"* ]]; then
    echo "FAIL $name: expected \"$expected\", got:"; echo "$out"; status=1
  else
    echo "ok   $name"
  fi
done
exit $status
