#!/usr/bin/env bash
# Installs what is missing, builds, installs into the program folder and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
program_folder="${NUMMOTECA_HOME:-$HOME/Nummoteca}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
cmake --install build --prefix "$program_folder"
exec "$program_folder/nummoteca"
