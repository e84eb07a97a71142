#!/usr/bin/env bash
# debian_packages_test.sh BUILD LIBDIR MODULEDIR: `cpack -G DEB` makes one
# package per part, each holding its own files, its copyright and changelog,
# and declaring what it needs; only the window module's package pulls in
# wxWidgets. With lintian installed, none of what Debian requires of every
# package is missing.
set -euo pipefail
build=$(cd "$1" && pwd) libdir=/usr/$2 moduledir=/usr/$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }

deb() { ls "$scratch"/"$1"_*.deb 2>/dev/null | head -1; }
holds() {  # holds PACKAGE PATTERN: some file of PACKAGE matches
  dpkg-deb -c "$(deb "$1")" | awk '{print $6}' | grep -qE "$2" || fail "$1 holds no $2"
}
depends() { dpkg-deb -f "$(deb "$1")" Depends; }
for p in orvane-libs orvane-dev vexa; do [ -n "$(deb $p)" ] || fail "no package $p"; done
holds orvane-libs "$libdir/libsandral\.so\.[0-9]+$"
holds orvane-dev '/usr/include/sandral\.h$'
holds orvane-dev "$libdir/pkgconfig/sandral\.pc$"
holds orvane-dev "$libdir/cmake/Sandral/SandralConfig\.cmake$"
holds vexa '/usr/bin/vexa$'
packages="orvane-libs orvane-dev vexa"
[ -n "$(deb vexa-window)" ] && packages="$packages vexa-window"
for p in $packages; do
  holds "$p" "/usr/share/doc/$p/copyright$"
  holds "$p" "/usr/share/doc/$p/changelog\.gz$"
done
# What outside packages linking our libraries get from dpkg-shlibdeps.
dpkg-deb -e "$(deb orvane-libs)" "$scratch/libs-control"
grep -qE '^libsandral [0-9]+ orvane-libs \(>= ' "$scratch/libs-control/shlibs" ||
  fail "orvane-libs has no shlibs line for libsandral"
depends orvane-dev | grep -q 'orvane-libs (= ' || fail "orvane-dev does not depend on orvane-libs"
depends vexa | grep -q 'orvane-libs (= ' || fail "vexa does not depend on orvane-libs"
depends vexa | grep -q 'libwx' && fail "vexa depends on wxWidgets: $(depends vexa)"
if [ -n "$(deb vexa-window)" ]; then
  holds vexa-window "$moduledir/libvexa_wx\.so$"
  depends vexa-window | grep -q 'libwxgtk' || fail "vexa-window does not declare wxWidgets"
  depends vexa-window | grep -q 'vexa (= ' || fail "vexa-window does not depend on vexa"
fi
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$scratch"/*.deb >"$scratch/lintian.log" 2>&1 || true
  if grep -E ': (no-copyright-file|no-changelog|debian-changelog-file-missing|no-shlibs|lacks-ldconfig-trigger|shared-library-lacks-version|link-to-shared-library-in-wrong-package|non-dev-pkg-with-shlib-symlink|package-contains-timestamped-gzip|changelog-not-compressed-with-max-compression)' "$scratch/lintian.log"; then
    fail "lintian finds what Debian requires missing"
  fi
fi
echo "packages: $(cd "$scratch" && ls *.deb | tr '\n' ' ')"
