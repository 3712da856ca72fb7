#!/usr/bin/env bash
# Start-up of the real wallet under Xvfb, side by side with a minimal Qt window in the same
# run: time from process start to the first painted frame of the main window, for the
# creation screen (fresh profile, no wallets) and the login screen (one wallet file), each
# against bench_janela_minima; and peak memory (VmHWM) one second after that frame. Median of
# 5 rounds; each round runs the three programs one after another, on fresh profiles.
# The frame is taken from Qt's own painting log, timestamped from process start.
# Usage: bench/inicio_janela.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
case $build in /*) ;; *) build="$(pwd)/$build" ;; esac
carteira="$build/cliente/desktop/vobrix-wallet"
minima="$build/bench/bench_janela_minima"
for p in "$carteira" "$minima"; do [ -x "$p" ] || { echo "build $p first" >&2; exit 1; }; done

tmp=$(mktemp -d)
n=$((200 + $$ % 500))
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 1 50); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

# medir <nome> <perfil> <programa>: prints "seconds kB"
medir() {
  local perfil=$1 programa=$2 log="$1/log"
  (cd "$perfil" && DISPLAY=":$n" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$perfil" \
     QT_LOGGING_RULES='qt.widgets.painting=true' QT_MESSAGE_PATTERN='%{time process} %{message}' \
     exec "$programa" 2>"$log") &
  local pid=$!
  for _ in $(seq 1 200); do
    grep -q 'Painting and flushing dirty top level' "$log" && break
    sleep 0.05
  done
  sleep 1
  local kb
  kb=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$(grep -m1 'Painting and flushing dirty top level' "$log" | awk '{print $1}') $kb"
}

declare -A tempo memoria
for i in 1 2 3 4 5; do
  for caso in minima criacao login; do
    perfil="$tmp/$caso$i"
    mkdir -p "$perfil"
    programa=$carteira
    case $caso in
      minima) programa=$minima ;;
      login) : >"$perfil/carteira_0279be.dat" ;;  # only its name is read before the password
    esac
    read -r t kb < <(medir "$perfil" "$programa")
    tempo[$caso]+="$t "
    memoria[$caso]+="$kb "
    echo "round $i, $caso: first frame at ${t}s, peak ${kb} kB"
  done
done

mediana() { printf '%s\n' $1 | sort -g | sed -n 3p; }
m=$(mediana "${tempo[minima]}")
for caso in minima criacao login; do
  t=$(mediana "${tempo[$caso]}")
  k=$(mediana "${memoria[$caso]}")
  awk -v c="$caso" -v t="$t" -v m="$m" -v k="$k" \
    'BEGIN {printf "median %-8s first frame %4.0f ms (%.2fx the minimal window), peak memory %.1f MB\n", c, t * 1000, t / m, k / 1024}'
done
