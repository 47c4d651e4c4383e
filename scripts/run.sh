#!/usr/bin/env bash
# Installs what is missing, builds, installs into the program folder (and the
# desktop menu entry) and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
program_folder="${NUMMOTECA_HOME:-$HOME/Nummoteca}"
# The application alone (no tests, no benchmarks), on every core.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUMMOTECA_BUILD_TESTS=OFF
cmake --build build --parallel "$(nproc)"
cmake --install build --prefix "$program_folder"
exec "$program_folder/nummoteca"
