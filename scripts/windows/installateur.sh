#!/usr/bin/env bash
# Installateur Windows : build-windows/KORVAN-Tavelor-1.0.1-installation.exe, par makensis
# (paquet nsis de Debian) depuis paquet/windows/korvan-tavelor.nsi. Construit d'abord le
# programme (scripts/windows/construire.sh) sauf avec --sans-construire. Le programme installé est
# build-windows/installateur/korvan-tavelor.exe (sans informations de débogage).
# KORVAN_INSTALLATEUR_DANS=<dossier> : programme strippé et installateur écrits là (un essai
# à lui, sans gêner une autre construction du même arbre).
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$racine"
if [ "${1:-}" != "--sans-construire" ]; then ./scripts/windows/construire.sh; fi
exe="$racine/build-windows/korvan-tavelor.exe"
ico="$racine/build-windows/windows/korvan-tavelor.ico"
for f in "$exe" "$ico"; do
  [ -f "$f" ] || { echo "Absent : $f (scripts/windows/construire.sh)" >&2; exit 1; }
done
# Sans les informations de débogage (≈ 160 Mo → quelques dizaines) : c'est ce fichier qui est installé.
dossier="${KORVAN_INSTALLATEUR_DANS:-$racine/build-windows/installateur}"
mkdir -p "$dossier"
installe="$dossier/korvan-tavelor.exe"
x86_64-w64-mingw32-strip -o "$installe" "$exe"
version="$(sed -n 's/^project(korvan_tavelor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
sortie="${KORVAN_INSTALLATEUR_DANS:-$racine/build-windows}/KORVAN-Tavelor-$version-installation.exe"
makensis -V2 -INPUTCHARSET UTF8 -DEXE="$installe" -DICONE="$ico" -DSORTIE="$sortie" paquet/windows/korvan-tavelor.nsi
echo "$sortie"
