#!/usr/bin/env bash
# Installs the desktop part of the build for a scratch program folder into a
# scratch data folder, then
# validates the desktop entry and the metainfo it wrote and checks the icons.
set -euo pipefail
build=$1 desktop_file_validate=$2 appstreamcli=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
id=it.nummoteca.Nummoteca

XDG_DATA_HOME="$scratch/data" cmake --install "$build" --component desktop --prefix "$scratch/Nummoteca program" >/dev/null

entry="$scratch/data/applications/$id.desktop"
"$desktop_file_validate" "$entry"
"$appstreamcli" validate --no-net --explain "$scratch/data/metainfo/$id.metainfo.xml"

# The entry starts the installed program from its folder, whose name has a space.
grep -qxF "Exec=\"$scratch/Nummoteca program/nummoteca\"" "$entry"
grep -qxF "Path=$scratch/Nummoteca program" "$entry"
pictures="$(dirname "$0")/../../resources/pictures"
for size in 48 64 128; do
  cmp "$pictures/app-icon-$size.png" "$scratch/data/icons/hicolor/${size}x${size}/apps/$id.png"
done
cmp "$pictures/app-icon.png" "$scratch/data/icons/hicolor/256x256/apps/$id.png"
echo "desktop entry, metainfo and icons are valid"
