#!/usr/bin/env bash
# Installs the built application into a scratch program folder, as the README's
# run command does, and drives it from outside over AT-SPI: a virtual screen,
# a window manager and a private D-Bus session with the accessibility bus.
# Usage: run-e2e.sh <build folder> <suite.py>
set -euo pipefail
build="$1"
suite="$2"
scratch=$(mktemp -d)
cleanup() {
  [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A home of its own: installing adds a menu entry there, and settings stay there.
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cmake --install "$build" --prefix "$scratch/Nummoteca" >/dev/null

# A display number the server picks itself, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 1400x1050x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$scratch/display" ]] && break
  sleep 0.1
done
display=$(head -n1 "$scratch/display" 2>/dev/null || true)
[[ -n "$display" ]] || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=":$display"

# The system's Python, which has the pyatspi bindings.
# The window manager must be running before the first window maps, or no window
# is ever made active.
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  openbox --startup "touch $3" >/dev/null 2>&1 &
  for _ in $(seq 100); do
    [[ -e "$3" ]] && break
    sleep 0.1
  done
  [[ -e "$3" ]] || { echo "openbox did not start"; exit 1; }
  exec /usr/bin/python3 "$0" "$1" "$2"
' "$suite" "$scratch/Nummoteca" "$scratch/work" "$scratch/openbox-ready"
