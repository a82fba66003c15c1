#!/usr/bin/env bash
# Installateur Windows : build-windows/KORVAN-Tavelor-1.0.1-installation.exe, par makensis
# (paquet nsis de Debian) depuis paquet/windows/korvan-tavelor.nsi. Construit d'abord le
# programme (scripts/windows/construire.sh) sauf avec --sans-construire.
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$racine"
if [ "${1:-}" != "--sans-construire" ]; then ./scripts/windows/construire.sh; fi
exe="$racine/build-windows/korvan-tavelor.exe"
ico="$racine/build-windows/windows/korvan-tavelor.ico"
for f in "$exe" "$ico"; do
  [ -f "$f" ] || { echo "Absent : $f (scripts/windows/construire.sh)" >&2; exit 1; }
done
version="$(sed -n 's/^project(korvan_tavelor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
sortie="$racine/build-windows/KORVAN-Tavelor-$version-installation.exe"
makensis -V2 -INPUTCHARSET UTF8 -DEXE="$exe" -DICONE="$ico" -DSORTIE="$sortie" paquet/windows/korvan-tavelor.nsi
echo "$sortie"
