#!/usr/bin/env bash
# The Debian package as a clinic receives it: built by CPack from the build tree, its control
# data and contents, a valid desktop entry, and the installation tool running from the
# unpacked files (no path into the build tree) to make an installation.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/kestrin_*.deb)"
[ "$(basename "$deb")" = "kestrin_1.0_$(dpkg --print-architecture).deb" ] || fail "file name $deb"

depends="$(dpkg-deb -f "$deb" Depends)"
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins libodbc2 \
         unixodbc libsqliteodbc odbc-postgresql libsodium23 fonts-liberation2 qt6-translations-l10n; do
  grep -qw -- "$p" <<<"$depends" || fail "dependency $p missing from: $depends"
done

contents="$(dpkg-deb -c "$deb" | awk '{print $1 " " $6}')"
for f in "-rwxr-xr-x ./usr/bin/KESTRIN" "-rwxr-xr-x ./usr/bin/kestrin-admin" \
         "-rw-r--r-- ./usr/lib/libKESTRIN_q.so" "-rw-r--r-- ./usr/lib/libtessutil.so" \
         "-rw-r--r-- ./usr/share/applications/kestrin.desktop" \
         "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/kestrin.png"; do
  grep -qxF -- "$f" <<<"$contents" || fail "$f not in the package"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/kestrin.desktop"
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx 'Exec=KESTRIN' "$desktop" || fail "desktop entry does not start KESTRIN"
grep -qx 'Icon=kestrin' "$desktop" || fail "desktop entry does not name the icon"
grep -qx 'Comment=Administrer, scor og rapportér den kliniske personlighedstest KESTRIN' "$desktop" \
  || fail "desktop entry's Danish comment"
for b in KESTRIN kestrin-admin; do
  if readelf -d "$root/usr/bin/$b" | grep -qE 'RPATH|RUNPATH'; then fail "$b keeps a library path"; fi
done

# The unpacked tool, on its own libraries, makes an installation.
export LD_LIBRARY_PATH="$root/usr/lib" XDG_CONFIG_DIRS="$work/settings"
[ "$("$root/usr/bin/kestrin-admin" --version)" = "kestrin-admin 1.0" ] || fail "--version"
if ldd "$root/usr/bin/KESTRIN" | grep -E 'not found|'"$build"; then fail "program's libraries"; fi
mkdir "$work/klinik"
(cd "$work/klinik" && "$root/usr/bin/kestrin-admin" init >/dev/null) || fail "init"
[ "$(stat -c %a "$work/klinik/KESTRIN.mdb")" = 600 ] || fail "database mode"
echo "package: $(basename "$deb"), $(dpkg-deb -c "$deb" | grep -vc '/$') files"
