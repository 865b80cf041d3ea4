#!/usr/bin/env bash
# Builds the Debian package of the program and checks it with lintian:
#   scripts/package.sh
# builds the program optimised in build/release (as scripts/run.sh does) and
# writes build/package/qomi_<version>_<architecture>.deb.
#   scripts/package.sh --build <build folder> --out <folder> --quick
# packages a build that is already made (the tests' own), into that folder;
# --quick leaves the package uncompressed and skips lintian.
# The package installs the program folder /usr/lib/games/qomi (its data, the
# skin, cursors and the hall's pictures, in /usr/share/games/qomi), the command
# /usr/games/qomi and its manual page, the desktop entry, icons and metainfo (packaging/); it
# depends on the libraries its programs link, found by dpkg-shlibdeps, on
# the packages of the local session (scripts/packages/run/local-session.txt)
# and on the skin's fonts (fonts.txt); the libraries the client opens when
# first needed and the desktop's packages (desktop.txt) are recommended. The
# programs are built with Debian's hardening flags (dpkg-buildflags); the
# version grows with every commit (scripts/version.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=""
out="$root/build/package"
quick=0
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --out) out=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [ -z "$build" ]; then
  "$root/scripts/setup.sh" run package
  build="$root/build/release"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
  cmake --build "$build" --parallel "$(nproc)" --target qomi qomi-webview local_game_server
fi

version=$("$root/scripts/version.sh" "$root")
architecture=$(dpkg --print-architecture)
mkdir -p "$out"
stage="$out/qomi_$version"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
doc="$stage/usr/share/doc/qomi"
printf 'qomi (%s) unstable; urgency=medium\n\n  * Built from the project'"'"'s sources.\n\n -- qomi developers <qomi@example.org>  %s\n' \
  "$version" "$(date -R -d "@$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)")" |
  gzip -9n >"$doc/changelog.gz"
gzip -9n "$stage"/usr/share/man/*/*
# lintian wants the installed files' folders without the group's write bit.
chmod -R go-w "$stage"

# The libraries the programs link: dpkg-shlibdeps reads them from a
# package's source folder, which it needs to exist.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: qomi\n\nPackage: qomi\nArchitecture: any\n' >"$work/debian/control"
mapfile -t programs < <(find "$stage/usr" -type f -perm -u+x -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print)
linked=$(cd "$work" && dpkg-shlibdeps -O "${programs[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
# One line of package names, separated by ", ".
joined() { sort -u | paste -sd, | sed 's/,/, /g'; }
names() { sed -e 's/#.*//' -e 's/[[:space:]]//g' "$@" | grep -v '^$' | joined; }
# The local game's interpreter and modules.
needed=$(names "$root/scripts/packages/run/local-session.txt" "$root/scripts/packages/run/fonts.txt")
# The packages of the libraries the client opens by name when first needed,
# and the desktop's fonts, sound font and helpers.
opened=$(grep -rhoE --include=*.cpp '"lib[A-Za-z0-9_.+-]+\.so\.[0-9]+"' "$root/platform" "$root/engine" "$root/net" \
           "$root/shell" | tr -d '"' | sort -u |
         while read -r soname; do dpkg -S "*/$soname" 2>/dev/null | sed -n '1s/:.*//p'; done | joined)
desktop=$(names "$root/scripts/packages/run/desktop.txt")
# A library the programs link already is a dependency.
linked_names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$linked")
opened=$(grep -vxF "$linked_names" <<<"${opened//, /$'\n'}" | joined)

mkdir -p "$stage/DEBIAN"
# Each file's checksum, as dpkg --verify checks them.
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
{
  echo "Package: qomi"
  echo "Version: $version"
  echo "Architecture: $architecture"
  echo "Maintainer: qomi developers <qomi@example.org>"
  echo "Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
  echo "Depends: $linked, $needed"
  echo "Recommends: ${opened:+$opened, }$desktop"
  echo "Section: games"
  echo "Priority: optional"
  echo "Description: two-player mahjong, online or against a bot"
  echo " The desktop client of a two-player online mahjong game, with the local"
  echo " game it plays on this machine against a bot: its game server, hall and"
  echo " web server. The desktop's menu entry and the qomi command start a local"
  echo " game; a game hall starts the client with its command line."
} >"$stage/DEBIAN/control"

package="$out/qomi_${version}_$architecture.deb"
compression=(-Zxz)
[ "$quick" = 0 ] || compression=(-Znone)
dpkg-deb --root-owner-group "${compression[@]}" --build "$stage" "$package" >/dev/null
rm -rf "$stage"
echo "$package"
if [ "$quick" = 0 ]; then
  # Errors fail the command; warnings are printed.
  lintian --fail-on error "$package"
fi
