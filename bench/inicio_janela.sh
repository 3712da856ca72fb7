#!/usr/bin/env bash
# Start-up of the real wallet under Xvfb, side by side with a minimal Qt window in the same
# rounds: the time from process start to the first XDamage event on its top-level window after
# that window is mapped (bench_primeira_pintura, a separate X client, starts each program and
# watches the server), for the minimal window (bench_janela_minima), the creation screen (a fresh
# profile, no wallet) and the login screen (one wallet file on disk); also the time to the map
# and the peak memory (VmHWM) one second after the first paint. Between them, to tell the costs
# apart, the minimal window linked with the wallet's libraries (bench_janela_aparencia
# --so-bibliotecas) and with the wallet's look on top (bench_janela_aparencia). Each round runs
# them one after another on fresh profiles; the table gives medians and the ratio to the minimal
# window.
# Usage: bench/inicio_janela.sh [build-dir [rounds]]      (default: build, 11 rounds)
# Run it on a quiet machine; beside other builds, under their lock:
#   flock /tmp/vobrix-build.lock bench/inicio_janela.sh build
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rodadas=${2:-11}
case $build in /*) ;; *) build="$(pwd)/$build" ;; esac
carteira="$build/cliente/desktop/vobrix-wallet"
minima="$build/bench/bench_janela_minima"
aparencia="$build/bench/bench_janela_aparencia"
vigia="$build/bench/bench_primeira_pintura"
for p in "$carteira" "$minima" "$aparencia" "$vigia"; do [ -x "$p" ] || { echo "build $p first" >&2; exit 1; }; done

tmp=$(mktemp -d)
n=$((200 + $$ % 500))
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 1 50); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
mkdir -m 700 "$tmp/runtime"

casos=(minima bibliotecas aparencia criacao login)
declare -A nome=([minima]="minimal Qt window" [bibliotecas]="  + the wallet's libraries"
                 [aparencia]="  + the wallet's look" [criacao]="creation screen (no wallet)"
                 [login]="login screen (a wallet on disk)")
declare -A mapa pintura memoria
for i in $(seq 1 "$rodadas"); do
  for caso in "${casos[@]}"; do
    perfil="$tmp/$caso$i"
    mkdir -p "$perfil"
    programa=("$carteira")
    case $caso in
      minima) programa=("$minima") ;;
      bibliotecas) programa=("$aparencia" --so-bibliotecas) ;;
      aparencia) programa=("$aparencia") ;;
      login)  # only its name is read before the password is typed
        mkdir -p "$perfil/moeda_wallet"
        : >"$perfil/moeda_wallet/carteira_0279be.dat" ;;
    esac
    read -r m p kb < <(cd "$perfil" && DISPLAY=":$n" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$perfil" XDG_RUNTIME_DIR="$tmp/runtime" \
                         "$vigia" 1000 "${programa[@]}")
    mapa[$caso]+="$m "
    pintura[$caso]+="$p "
    memoria[$caso]+="$kb "
    echo "round $i, $caso: mapped at $m ms, first paint at $p ms, peak $kb kB" >&2
  done
done

mediana() { printf '%s\n' $1 | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
base=$(mediana "${pintura[minima]}")
printf '\n%-32s %8s %12s %11s %12s\n' "median of $rodadas rounds" "mapped" "first paint" "vs minimal" "peak memory"
for caso in "${casos[@]}"; do
  awk -v c="${nome[$caso]}" -v m="$(mediana "${mapa[$caso]}")" -v p="$(mediana "${pintura[$caso]}")" -v b="$base" \
      -v k="$(mediana "${memoria[$caso]}")" \
      'BEGIN {printf "%-32s %5.1f ms %9.1f ms %10.2fx %9.1f MB\n", c, m, p, p / b, k / 1024}'
done
