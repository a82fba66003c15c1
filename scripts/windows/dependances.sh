#!/usr/bin/env bash
# Construit, pour Windows x64 (mingw-w64, fils posix), toutes les bibliothèques du programme en
# statique, depuis les paquets source de Debian (correctifs de Debian appliqués : ses correctifs de
# sécurité y sont). Le résultat va dans un cache hors du clone, indexé par le contenu de ce script :
# changer une version ou une option ici reconstruit tout, sinon le cache sert tel quel.
#   scripts/windows/dependances.sh            construit le cache s'il manque
#   scripts/windows/dependances.sh --chemin   affiche le préfixe du cache (sans rien construire)
#   scripts/windows/dependances.sh --present  code 0 si le cache est complet
# KORVAN_CACHE_WINDOWS : racine du cache (défaut /var/cache/korvan-windows).
# KORVAN_JOBS_WINDOWS : compilations en parallèle (défaut : min(cœurs, 6), la machine est partagée).
set -euo pipefail
script="$(readlink -f "$0")"
racine_cache="${KORVAN_CACHE_WINDOWS:-/var/cache/korvan-windows}"
cle="${KORVAN_CLE_WINDOWS:-$(sha256sum "$script" | cut -c1-16)}"  # clé imposée : mise au point seulement
cache="$racine_cache/$cle"
P="$cache/prefixe"
if [ "${1:-}" = "--chemin" ]; then echo "$P"; exit 0; fi
if [ "${1:-}" = "--present" ]; then [ -f "$cache/complet" ]; exit; fi
[ -f "$cache/complet" ] && { echo "Dépendances Windows déjà construites : $P"; exit 0; }

# Versions épinglées (paquets source de bookworm). Une version retirée de l'archive après une mise
# à jour de sécurité est remplacée par celle que l'archive sert, et le journal le dit.
versions=(
  sqlite3=3.40.1-2+deb12u2 brotli=1.0.9-2 openssl=3.0.17-1~deb12u2 zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5 libjpeg-turbo=1:2.1.5-2 libwebp=1.2.4-0.2+deb12u1
  expat=2.5.0-1+deb12u2 pcre2=10.42-1 libffi=3.4.4-1 pixman=0.42.2-1 fribidi=1.0.8-2.1
  freetype=2.12.1+dfsg-5+deb12u4 harfbuzz=6.0.0+dfsg-3 fontconfig=2.14.1-4
  glib2.0=2.74.6-2+deb12u9 cairo=1.16.0-7 pango1.0=1.50.12+ds-1 googletest=1.12.1-0.2
  nlohmann-json3=3.11.2-2
)
jobs="${KORVAN_JOBS_WINDOWS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"

mkdir -p "$racine_cache"
# Un seul constructeur à la fois (tâche de fond de la CI et commande à la main).
exec 9>"$racine_cache/.verrou-$cle"
flock 9
[ -f "$cache/complet" ] && { echo "Dépendances Windows déjà construites : $P"; exit 0; }
# Une construction interrompue reprend à l'étape où elle s'est arrêtée (marques dans etapes/).
T="$cache/travail"
mkdir -p "$P" "$T" "$cache/wine" "$cache/etapes"
journal_temps="$cache/temps.txt"

export WINEPREFIX="$cache/wine" WINEDEBUG=-all
HOTE=x86_64-w64-mingw32
unset AR CC CXX LD RANLIB CFLAGS CXXFLAGS LDFLAGS PKG_CONFIG_PATH
export PKG_CONFIG_LIBDIR="$P/lib/pkgconfig:$P/share/pkgconfig"
# pkg-config en mode statique pour tous les systèmes de construction.
mkdir -p "$T/outils"
cat > "$T/outils/pkg-config-statique" <<PKG
#!/bin/sh
PKG_CONFIG_LIBDIR="$PKG_CONFIG_LIBDIR" exec pkg-config --static "\$@"
PKG
chmod +x "$T/outils/pkg-config-statique"
export PKG_CONFIG="$T/outils/pkg-config-statique"

cat > "$T/croisement.meson" <<MESON
[binaries]
c = '$HOTE-gcc-posix'
cpp = '$HOTE-g++-posix'
ar = '$HOTE-ar'
strip = '$HOTE-strip'
windres = '$HOTE-windres'
pkgconfig = '$PKG_CONFIG'
exe_wrapper = '/usr/lib/wine/wine64'

[properties]
pkg_config_libdir = '$PKG_CONFIG_LIBDIR'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
MESON

cat > "$T/chaine.cmake" <<CMAKE
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $HOTE-gcc-posix)
set(CMAKE_CXX_COMPILER $HOTE-g++-posix)
set(CMAKE_RC_COMPILER $HOTE-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$HOTE $P)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
CMAKE

# Sources : une liste d'apt privée (deb-src de l'archive principale déjà configurée sur le poste),
# sans toucher à la configuration du système.
A="$T/apt"
mkdir -p "$A/sources.d" "$A/lists/partial" "$A/cache/archives/partial"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk 'BEGIN{RS="";ORS="\n\n"} /Suites:[^\n]*bookworm( |\n|$)/ && !/security/ {sub(/Types: deb\n/,"Types: deb-src\n"); sub(/Types: deb$/,"Types: deb-src"); print}' "$f"
done > "$A/sources.d/korvan-src.sources"
[ -f /etc/apt/sources.list ] && grep -E '^deb .* bookworm( |-updates ).*main' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$A/sources.d/korvan-src.list" || true
aptopt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$A/sources.d"
        -o "Dir::State::Lists=$A/lists" -o "Dir::Cache=$A/cache" -o APT::Sandbox::User=root)
apt-get "${aptopt[@]}" -q update >"$T/apt-update.log" 2>&1 || { cat "$T/apt-update.log"; exit 1; }

chrono() { # chrono NOM commande... : lance et note le temps
  local nom="$1"; shift; local d=$SECONDS
  [ -f "$cache/etapes/$nom" ] && return 0
  echo "--- $nom"
  # En tâche asynchrone : « set -e » y reste actif (il serait ignoré sous un « if »).
  ( "$@" ) >"$T/$nom.log" 2>&1 &
  if ! wait $!; then
    echo "ÉCHEC de $nom (journal : $T/$nom.log)" >&2; tail -40 "$T/$nom.log" >&2; exit 1
  fi
  echo "$nom $((SECONDS - d)) s" | tee -a "$journal_temps"
  touch "$cache/etapes/$nom"
}

# apt-get vérifie chaque fichier reçu contre l'index des sources. L'archive sert la .dsc et
# l'archive d'origine de pixman mais plus son diff (404) : l'origine seule suffit alors.
source_debian() {
  apt-get "${aptopt[@]}" -q source "$1" && return 0
  ls ./*.dsc ./*.orig.tar.* >/dev/null 2>&1 || return 1
  ! ls ./*.debian.tar.* ./*.diff.gz >/dev/null 2>&1 || return 1
  echo "Diff Debian absent de l'archive pour $1 : archive d'origine seule."
}
recuperer() {
  rm -rf "$T/src" "$cache/versions.txt"; mkdir -p "$T/src"; cd "$T/src"
  for v in "${versions[@]}"; do
    local nom="${v%%=*}"
    mkdir -p "$nom"; cd "$nom"
    if ! source_debian "$v"; then
      echo "Version épinglée absente de l'archive : $v ; version servie par bookworm prise à la place."
      rm -rf ./*; source_debian "$nom/bookworm"
    fi
    # Sans diff Debian (pixman), seule l'archive d'origine descend : la déballer.
    if ! find . -mindepth 1 -maxdepth 1 -type d | grep -q .; then tar xf ./*.orig.tar.*; fi
    echo "$(ls *.dsc)" >> "$cache/versions.txt"
    cd ..
  done
}
src() { find "$T/src/$1" -mindepth 1 -maxdepth 1 -type d | head -1; }

cmake_dep() { # cmake_dep NOM [options...] ; NOM/sous-dossier si le CMakeLists.txt y est
  local s; s="$(src "${1%%/*}")"; [ "$1" != "${1%%/*}" ] && s="$s/${1#*/}"; shift
  cmake -S "$s" -B "$s/_b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$T/chaine.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$P" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@"
  cmake --build "$s/_b" -j"$jobs"
  cmake --install "$s/_b"
}
meson_dep() { # meson_dep NOM [options...]
  local s; s="$(src "$1")"; shift
  rm -rf "$s/_b"
  meson setup "$s/_b" "$s" --cross-file "$T/croisement.meson" --prefix "$P" --libdir lib \
    --buildtype release --default-library static --wrap-mode nodownload "$@"
  ninja -C "$s/_b" -j"$jobs"
  ninja -C "$s/_b" install
}

zlib_() {
  cd "$(src zlib)"
  CHOST=$HOTE CC=$HOTE-gcc-posix AR=$HOTE-ar RANLIB=$HOTE-ranlib ./configure --static --prefix="$P"
  make -j"$jobs" libz.a
  make install
}
sqlite_() {
  # L'amalgame sqlite3.c se génère avec les outils natifs (tclsh), puis se compile pour Windows.
  cd "$(src sqlite3)"
  mkdir -p _natif && cd _natif && ../configure >/dev/null && make sqlite3.c
  local o=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS
           -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_COLUMN_METADATA
           -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_SECURE_DELETE
           -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_MAX_VARIABLE_NUMBER=250000)
  $HOTE-gcc-posix "${o[@]}" -c sqlite3.c -o sqlite3.o
  mkdir -p "$P/include" "$P/lib/pkgconfig"
  $HOTE-ar rcs "$P/lib/libsqlite3.a" sqlite3.o
  install -m644 sqlite3.h sqlite3ext.h "$P/include/"
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: SQLite\nDescription: SQLite\nVersion: 3.40.1\nLibs: -L${libdir} -lsqlite3\nCflags: -I${includedir}\n' "$P" > "$P/lib/pkgconfig/sqlite3.pc"
}
brotli_() {
  cmake_dep brotli -DBROTLI_DISABLE_TESTS=ON
  # Bibliothèques statiques nommées « -static » : les noms attendus par les .pc aussi.
  # Les bibliothèques d'importation des DLL partent : l'éditeur de liens prendrait sinon les DLL.
  for b in common dec enc; do cp "$P/lib/libbrotli$b-static.a" "$P/lib/libbrotli$b.a"; done
  rm -f "$P"/lib/libbrotli*.dll.a "$P"/bin/libbrotli*.dll
}
openssl_() {
  cd "$(src openssl)"
  ./Configure mingw64 no-shared no-tests --cross-compile-prefix=$HOTE- \
    --prefix="$P" --libdir=lib CC=gcc-posix CXX=g++-posix
  make -j"$jobs" build_sw
  make install_sw
}
glib_() {
  # Sans bibliothèque de traduction (interface sans messages de glib) : un petit remplaçant local,
  # pour que meson n'aille pas en chercher une sur le réseau.
  local s; s="$(src glib2.0)"
  mkdir -p "$s/subprojects/proxy-libintl"
  rm -f "$s/subprojects/proxy-libintl.wrap"
  cat > "$s/subprojects/proxy-libintl/libintl.h" <<'H'
#pragma once
#include <locale.h>
#ifndef LC_MESSAGES
#define LC_MESSAGES 1729
#endif
#define gettext(m) ((char *) (m))
#define dgettext(d, m) ((char *) (m))
#define dcgettext(d, m, c) ((char *) (m))
#define ngettext(a, b, n) ((char *) ((n) == 1 ? (a) : (b)))
#define dngettext(d, a, b, n) ((char *) ((n) == 1 ? (a) : (b)))
#define dcngettext(d, a, b, n, c) ((char *) ((n) == 1 ? (a) : (b)))
#define textdomain(d) ((char *) (d))
#define bindtextdomain(d, r) ((char *) (r))
#define bind_textdomain_codeset(d, c) ((char *) (c))
H
  cat > "$s/subprojects/proxy-libintl/meson.build" <<'M'
project('proxy-libintl', 'c')
intl_dep = declare_dependency(include_directories: include_directories('.'))
meson.override_dependency('intl', intl_dep)
M
  meson_dep glib2.0 -Dnls=disabled -Dtests=false -Dinstalled_tests=false -Dlibmount=disabled \
    -Dselinux=disabled -Dxattr=false -Dman=false -Dgtk_doc=false -Dsysprof=disabled \
    -Dc_args=-Wno-error=format-nonliteral
  cp "$s/subprojects/proxy-libintl/libintl.h" "$P/include/"
}
cairo_() {
  cd "$(src cairo)"
  # Les correctifs de Debian touchent aussi configure.ac et des Makefile.am (outils de mesure,
  # mode mainteneur) ; sans autotools 1.15, on garde les fichiers générés de l'archive : seule la
  # bibliothèque (src/) est construite, avec les correctifs de ses sources C.
  touch aclocal.m4; sleep 1
  touch configure; find . -name Makefile.in -o -name config.h.in | xargs touch
  ./configure --host=$HOTE --prefix="$P" --enable-static --disable-shared --enable-pdf --enable-png \
    --enable-ft --enable-fc --disable-xlib --disable-xcb --disable-xlib-xrender --disable-ps \
    --disable-svg --disable-script --disable-interpreter --disable-trace --disable-gobject \
    --disable-full-testing --disable-gtk-doc CC=$HOTE-gcc-posix CPPFLAGS="-I$P/include" LDFLAGS="-L$P/lib"
  make -j"$jobs" -C src
  make -C src install
  make install-pkgconfigDATA || true
  # Les .pc de cairo oublient les bibliothèques système de ses surfaces Windows.
  for pc in "$P"/lib/pkgconfig/cairo*.pc; do
    sed -i 's/^Libs.private:\(.*\)$/Libs.private:\1 -lgdi32 -lmsimg32 -lssp/' "$pc"
    grep -q '^Libs.private:' "$pc" || echo 'Libs.private: -lgdi32 -lmsimg32 -lssp' >> "$pc"
  done
}

d0=$SECONDS
chrono recuperer recuperer
chrono zlib zlib_
chrono sqlite sqlite_
chrono brotli brotli_
chrono openssl openssl_
chrono nlohmann-json cmake_dep nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON
chrono googletest cmake_dep googletest -DCMAKE_CXX_STANDARD=20 -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
chrono libpng cmake_dep libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF
chrono libjpeg-turbo cmake_dep libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_SIMD=0 -DWITH_TURBOJPEG=OFF
chrono libwebp cmake_dep libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
  -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
expat_() {
  # Un correctif de sécurité de Debian teste « XML_DTD == 1 » : l'en-tête de configuration de
  # CMake définit la macro sans valeur (celui d'autotools, suivi par Debian, lui donne 1).
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/; s/^#cmakedefine XML_NS$/#cmakedefine XML_NS 1/' \
    "$(src expat)/expat/expat_config.h.cmake"
  cmake_dep expat/expat "$@"
}
chrono expat expat_ -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF
chrono pcre2 cmake_dep pcre2 -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF
libffi_() {
  cd "$(src libffi)"
  ./configure --host=$HOTE --prefix="$P" --disable-shared --enable-static --disable-docs CC=$HOTE-gcc-posix
  make -j"$jobs"
  make install
  # Le .pc de Debian (multiarch) ne dit pas où est la bibliothèque.
  sed -i 's|^Libs: -lffi|Libs: -L${libdir} -lffi|' "$P/lib/pkgconfig/libffi.pc"
}
chrono libffi libffi_
chrono pixman meson_dep pixman -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled
chrono fribidi meson_dep fribidi -Ddocs=false
chrono freetype meson_dep freetype -Dharfbuzz=disabled -Dbrotli=disabled -Dpng=enabled -Dzlib=system -Dtests=disabled
chrono harfbuzz meson_dep harfbuzz -Dglib=disabled -Dcairo=disabled -Dicu=disabled -Dgobject=disabled \
  -Dfreetype=enabled -Dtests=disabled -Ddocs=disabled -Dintrospection=disabled -Dbenchmark=disabled
chrono fontconfig meson_dep fontconfig -Dcache-build=disabled -Dtools=disabled -Ddoc=disabled \
  -Dtests=disabled -Dnls=disabled
chrono glib glib_
chrono cairo cairo_
chrono pango meson_dep pango1.0 -Dfontconfig=enabled -Dcairo=enabled -Dxft=disabled -Dlibthai=disabled \
  -Dintrospection=disabled -Dgtk_doc=false -Dinstall-tests=false -Dfreetype=enabled -Dsysprof=disabled
echo "total $((SECONDS - d0)) s (-j$jobs)" | tee -a "$journal_temps"
cp "$journal_temps" "$cache/versions.txt" "$P/" 2>/dev/null || true
rm -rf "$T"
touch "$cache/complet"
echo "Dépendances Windows construites : $P"
