#!/bin/sh
# Copies the Tabler outline icons the windows use into resources/icons/.
# Usage: tools/pictures/copy-icons.sh <folder of an installed @tabler/icons package>
# (e.g. after "npm install @tabler/icons" in a scratch folder, outside the repo).
set -eu
package=${1:?give the folder of the @tabler/icons package}
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../resources/icons"
mkdir -p "$out"

# QSvgRenderer has no currentColor context, so the stroke gets a fixed colour.
slate='#1f3b57'

grep -v '^#' "$here/icons.txt" | while read -r name tabler; do
  [ -n "$name" ] || continue
  sed "s/currentColor/$slate/g" "$package/icons/outline/$tabler.svg" > "$out/$name.svg"
done
cp "$package/LICENSE" "$out/LICENSE"
version=$(sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' "$package/package.json")
echo "Outline icons from the npm package @tabler/icons $version (MIT, see LICENSE); the mapping of names is in tools/pictures/icons.txt." > "$out/README.md"
