#!/usr/bin/env bash
# Construit korvan-tavelor.exe (Windows x64) et ses essais, de façon croisée sur Debian :
#   1. chaîne mingw-w64 (fils posix) et Wine, depuis Debian ;
#   2. bibliothèques depuis les paquets source de Debian, dans le cache (dependances.sh) ;
#   3. le programme avec cmake/windows-mingw64.cmake, dans build-windows/.
# Une seconde exécution, cache présent, ne construit que le programme.
# KORVAN_SANS_INSTALLATION=1 : poste déjà équipé (pas d'apt-get ni de npm ci).
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$racine"

# Chaîne croisée, Wine et outils de construction des dépendances : nommés avec les autres
# paquets du projet.
./scripts/installer-dependances.sh

debut=$SECONDS
./scripts/windows/dependances.sh
prefixe="$(./scripts/windows/dependances.sh --chemin)"
echo "=== Dépendances Windows : $((SECONDS - debut)) s"

# Préfixe Wine propre à la construction (jamais ~/.wine) : ctest y découvre les essais. Sans
# winemenubuilder : un préfixe neuf n'écrit rien dans le $HOME du poste (menus, types MIME).
export WINEPREFIX="$racine/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
# Préfixe neuf initialisé une fois, seul : sinon les découvertes d'essais en parallèle le créent
# toutes à la fois et Wine en rate une (« failed to open rundll32.exe », c0000135, vu en CI).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "Préfixe Wine non initialisé : $WINEPREFIX" >&2; exit 1; }
fi
debut=$SECONDS
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/windows-mingw64.cmake" \
  -DKORVAN_PREFIXE_WINDOWS="$prefixe" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAN_TESTS=ON \
  -DKORVAN_INTERFACE_EXISTANTE=ON -DKORVAN_WERROR="${KORVAN_WERROR:-OFF}" "$@" >/dev/null
cmake --build build-windows -j"${KORVAN_JOBS_WINDOWS:-4}"
echo "=== Programme Windows : $((SECONDS - debut)) s"
