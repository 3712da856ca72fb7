#!/usr/bin/env bash
# Builds the Debian package from this build tree into a temporary directory, unpacks it as
# dpkg would and checks what a user gets: exactly the expected files, working stripped binaries,
# a Depends line that names the package of every library the binaries load, and a launcher entry
# and software-centre description that their own validators accept.
# Usage: pacote_test.sh <cpack> <build-dir> <version> [lintian]
# With "lintian" last it also runs lintian on the package and fails on any error.
set -euo pipefail

cpack=$1 build=$2 versao=$3 lintian=${4:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

falhas=0
falhar() { echo "FALHA: $*" >&2; falhas=$((falhas + 1)); }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/saida" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; echo "FALHA: cpack" >&2; exit 1; }
deb="$tmp/saida/vobrix-wallet_${versao}_amd64.deb"
[ -f "$deb" ] || { ls "$tmp/saida" >&2; echo "FALHA: $deb not made" >&2; exit 1; }

campo() { dpkg-deb -f "$deb" "$1"; }
[ "$(campo Package)" = vobrix-wallet ] || falhar "Package: $(campo Package)"
[ "$(campo Version)" = "$versao" ] || falhar "Version: $(campo Version)"
[ "$(campo Architecture)" = amd64 ] || falhar "Architecture: $(campo Architecture)"
for c in Maintainer Section Priority Description; do
  [ -n "$(campo "$c")" ] || falhar "no $c field"
done

raiz="$tmp/raiz"
dpkg-deb -x "$deb" "$raiz"
esperado='usr/bin/vobrix-devnode
usr/bin/vobrix-wallet
usr/share/applications/io.vobrix.wallet.desktop
usr/share/doc/vobrix-wallet/changelog.gz
usr/share/doc/vobrix-wallet/copyright
usr/share/icons/hicolor/scalable/apps/io.vobrix.wallet.svg
usr/share/man/man1/vobrix-devnode.1.gz
usr/share/man/man1/vobrix-wallet.1.gz
usr/share/metainfo/io.vobrix.wallet.metainfo.xml'
obtido=$(cd "$raiz" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$obtido" = "$esperado" ] || falhar "files differ from the expected tree:
$(diff <(echo "$esperado") <(echo "$obtido") || true)"
# Directories 0755, data files 0644, programs 0755, all owned by root.
ruins=$(dpkg-deb -c "$deb" | awk '
  $2 != "root/root" { print; next }
  $1 ~ /^d/ && $1 != "drwxr-xr-x" { print; next }
  $1 ~ /^-/ && $6 ~ /usr\/bin\// && $1 != "-rwxr-xr-x" { print; next }
  $1 ~ /^-/ && $6 !~ /usr\/bin\// && $1 != "-rw-r--r--" { print }')
[ -z "$ruins" ] || falhar "owners or modes:
$ruins"

# Each library a program asks for comes from a package named in Depends.
depende=$(campo Depends | tr ',' '\n' | sed 's/[(|].*//; s/^ *//; s/ *$//')
for programa in vobrix-wallet vobrix-devnode; do
  bin="$raiz/usr/bin/$programa"
  [ -x "$bin" ] || { falhar "$programa is not executable"; continue; }
  if readelf -S "$bin" | grep -q -e '\.debug_info' -e '\.symtab'; then falhar "$programa is not stripped"; fi
  for lib in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    caminho=$(ldd "$bin" | awk -v l="$lib" '$1 == l { print $3 }')
    [ -n "$caminho" ] || { falhar "$programa: $lib not found"; continue; }
    dono=$( (dpkg -S "$caminho" 2>/dev/null || dpkg -S "$(readlink -f "$caminho")") | head -1 | cut -d: -f1)
    grep -qx -- "$dono" <<<"$depende" || falhar "$programa needs $lib from $dono, which Depends does not name"
  done
done
# The stripped program still runs.
"$raiz/usr/bin/vobrix-devnode" --help | grep -q '^uso: vobrix-devnode' || falhar "vobrix-devnode --help"
grep -qx 'Exec=vobrix-wallet' "$raiz/usr/share/applications/io.vobrix.wallet.desktop" ||
  falhar "the launcher does not run vobrix-wallet"

# What desktops and software centres read, through their own validators, which must have nothing
# to say: a hint such as a missing main category already puts the entry in a catch-all menu.
# validate-tree also checks the metainfo against the tree (its launchable must be a desktop file
# installed beside it); offline, so the screenshots' addresses are not fetched.
if ! desktop-file-validate "$raiz/usr/share/applications/io.vobrix.wallet.desktop" >"$tmp/desktop.log" 2>&1 ||
  [ -s "$tmp/desktop.log" ]; then
  falhar "desktop-file-validate:
$(cat "$tmp/desktop.log")"
fi
appstreamcli validate-tree --no-net --strict "$raiz" >"$tmp/appstream.log" 2>&1 ||
  falhar "appstreamcli validate-tree:
$(cat "$tmp/appstream.log")"

if [ "$lintian" = lintian ]; then
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 ||
    falhar "lintian:
$(cat "$tmp/lintian.log")"
  cat "$tmp/lintian.log"
fi

[ "$falhas" -eq 0 ] || { echo "$falhas checks failed" >&2; exit 1; }
echo "package $(basename "$deb") checked"
