#!/bin/sh
# L'exécutable Windows lancé sous Wine, pour les parcours de bout en bout (KORVAN_EXE=ce script).
# WINEPREFIX : celui de la construction (build-windows/wine) sauf s'il est déjà posé.
racine="$(cd "$(dirname "$0")/../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$racine/build-windows/wine}" WINEDEBUG=-all
# Wine remplace USERPROFILE et LOCALAPPDATA au démarrage de tout processus (par le profil du
# préfixe) : ceux que donne le parcours passent sous les variables du programme, lues avant,
# en chemins Windows (le lecteur Z: du préfixe est la racine du système).
enWindows() { printf 'Z:%s' "$1" | tr / '\\'; }
case "${USERPROFILE:-}" in
  /*) [ -n "${KORVAN_DOCUMENTS_DIR:-}" ] || export KORVAN_DOCUMENTS_DIR="$(enWindows "$USERPROFILE/Documents")" ;;
esac
case "${LOCALAPPDATA:-}" in
  /*) [ -n "${KORVAN_LOCAL_DATA_DIR:-}" ] || export KORVAN_LOCAL_DATA_DIR="$(enWindows "$LOCALAPPDATA")" ;;
esac
exec /usr/lib/wine/wine64 "$racine/build-windows/korvan-tavelor.exe" "$@"
