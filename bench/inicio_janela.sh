#!/usr/bin/env bash
# Start-up of the real wallet under Xvfb: time from process start to the first painted frame
# of the main window, and peak memory (VmHWM) one second later. Median of 5 runs, each on a
# fresh profile (no wallets, no preferences: the first-run screen).
# The frame is taken from Qt's own painting log, timestamped from process start.
# Usage: bench/inicio_janela.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
carteira="$(pwd)/$build/cliente/desktop/vobrix-wallet"
[ -x "$carteira" ] || { echo "build $carteira first" >&2; exit 1; }

tmp=$(mktemp -d)
n=$((200 + $$ % 500))
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 1 50); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

tempos=()
memorias=()
for i in 1 2 3 4 5; do
  perfil="$tmp/perfil$i"
  mkdir -p "$perfil"
  log="$tmp/log$i"
  (cd "$perfil" && DISPLAY=":$n" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$perfil" \
     QT_LOGGING_RULES='qt.widgets.painting=true' QT_MESSAGE_PATTERN='%{time process} %{message}' \
     exec "$carteira" 2>"$log") &
  pid=$!
  for _ in $(seq 1 200); do
    grep -q 'Painting and flushing dirty top level' "$log" && break
    sleep 0.05
  done
  sleep 1
  memorias+=("$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  t=$(grep -m1 'Painting and flushing dirty top level' "$log" | awk '{print $1}')
  tempos+=("$t")
  echo "run $i: first frame at ${t}s, peak ${memorias[-1]} kB"
done

mediana() { printf '%s\n' "$@" | sort -g | sed -n 3p; }
echo "median: first frame $(awk -v s="$(mediana "${tempos[@]}")" 'BEGIN {printf "%.0f ms", s * 1000}')," \
     "peak memory $(awk -v k="$(mediana "${memorias[@]}")" 'BEGIN {printf "%.1f MB", k / 1024}')"
