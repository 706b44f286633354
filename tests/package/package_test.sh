#!/usr/bin/env bash
# The Debian package as a clinic receives it: built by CPack from the build tree, its control
# data and contents, a valid desktop entry, versioned libraries that the shlibs file names,
# a change log and copyright statement that agree with the control data, lintian's verdict,
# and the installation tool running from the unpacked files (no path into the build tree)
# to make an installation.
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

contents="$(dpkg-deb -c "$deb" | awk '{print $1 " " $6 " " $7 " " $8}' | sed 's/ *$//')"
for f in "-rwxr-xr-x ./usr/bin/KESTRIN" "-rwxr-xr-x ./usr/bin/kestrin-admin" \
         "-rw-r--r-- ./usr/lib/libKESTRIN_q.so.1.0" "-rw-r--r-- ./usr/lib/libtessutil.so.1.0" \
         "lrwxrwxrwx ./usr/lib/libKESTRIN_q.so.1 -> libKESTRIN_q.so.1.0" \
         "lrwxrwxrwx ./usr/lib/libtessutil.so.1 -> libtessutil.so.1.0" \
         "-rw-r--r-- ./usr/share/applications/kestrin.desktop" \
         "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/kestrin.png" \
         "-rw-r--r-- ./usr/share/doc/kestrin/copyright" \
         "-rw-r--r-- ./usr/share/doc/kestrin/changelog.Debian.gz" \
         "-rw-r--r-- ./usr/share/man/man1/KESTRIN.1.gz" \
         "-rw-r--r-- ./usr/share/man/man1/kestrin-admin.1.gz"; do
  grep -qxF -- "$f" <<<"$contents" || fail "$f not in the package"
done
# The unversioned names are for building against the libraries, which no installation does.
if grep -E '\.so( |$)' <<<"$contents"; then fail "an unversioned library name in the package"; fi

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

# Each library's SONAME carries its major version, and the shlibs file names exactly those
# libraries, tied to this version of the package.
version="$(dpkg-deb -f "$deb" Version)"
control="$work/control"
dpkg-deb -e "$deb" "$control"
expected_shlibs=""
for lib in libKESTRIN_q libtessutil; do
  soname="$(readelf -d "$root/usr/lib/$lib.so.1.0" | sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p')"
  [ "$soname" = "$lib.so.1" ] || fail "$lib's SONAME is '$soname'"
  expected_shlibs+="$lib 1 kestrin (= $version)"$'\n'
done
[ "$(cat "$control/shlibs")" = "${expected_shlibs%$'\n'}" ] || fail "shlibs: $(cat "$control/shlibs")"
grep -qx 'activate-noawait ldconfig' "$control/triggers" || fail "no ldconfig trigger"

# Compressed documentation as Debian's tools make it: no file name or time stamp in the gzip
# header (flags and time all zero), best compression (extra flags 2).
for gz in share/doc/kestrin/changelog.Debian.gz share/man/man1/KESTRIN.1.gz \
          share/man/man1/kestrin-admin.1.gz; do
  header="$(od -An -tx1 -j3 -N6 "$root/usr/$gz" | tr -d ' \n')"
  [ "$header" = 000000000002 ] || fail "$gz's gzip header $header"
done

# The change log's latest entry is this version, signed by the package's maintainer, who has
# a real address; the copyright file is in the machine-readable format.
changelog="$work/changelog"
gzip -dc "$root/usr/share/doc/kestrin/changelog.Debian.gz" >"$changelog"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] || fail "change log's version"
maintainer="$(dpkg-deb -f "$deb" Maintainer)"
[ "$(dpkg-parsechangelog -l "$changelog" -S Maintainer)" = "$maintainer" ] \
  || fail "change log signed by another than $maintainer"
grep -qE '^[^<>]+ <[^@<>]+@[^@<>]+\.[a-z]+>$' <<<"$maintainer" || fail "maintainer $maintainer"
if grep -qi 'localhost' <<<"$maintainer"; then fail "maintainer $maintainer"; fi
head -n 1 "$root/usr/share/doc/kestrin/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "copyright file's format line"

# lintian finds no error. Its warnings are the ones this package accepts: one package holds
# both libraries and the programs rather than one per library, and the change log keeps the
# name changelog.Debian.gz.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh)"
lintian --fail-on none --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log"; fail "lintian did not run"; }
accepted='package-name-doesnt-match-sonames|wrong-name-for-changelog-of-native-package'
if grep -E '^E: ' "$work/lintian.log" ||
   grep -E '^W: ' "$work/lintian.log" | grep -vE "^W: kestrin: ($accepted) "; then
  fail "lintian"
fi

# The unpacked tool, on its own libraries, makes an installation.
export LD_LIBRARY_PATH="$root/usr/lib" XDG_CONFIG_DIRS="$work/settings"
[ "$("$root/usr/bin/kestrin-admin" --version)" = "kestrin-admin 1.0" ] || fail "--version"
if ldd "$root/usr/bin/KESTRIN" | grep -E 'not found|'"$build"; then fail "program's libraries"; fi
mkdir "$work/klinik"
(cd "$work/klinik" && "$root/usr/bin/kestrin-admin" init >/dev/null) || fail "init"
[ "$(stat -c %a "$work/klinik/KESTRIN.mdb")" = 600 ] || fail "database mode"
echo "package: $(basename "$deb"), $(dpkg-deb -c "$deb" | grep -vc '/$') files"
