#!/bin/sh
# L'exécutable Windows lancé sous Wine, pour les parcours de bout en bout (KORVAN_EXE=ce script).
# WINEPREFIX : celui de la construction (build-windows/wine) sauf s'il est déjà posé.
racine="$(cd "$(dirname "$0")/../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$racine/build-windows/wine}" WINEDEBUG=-all
exec /usr/lib/wine/wine64 "$racine/build-windows/korvan-tavelor.exe" "$@"
