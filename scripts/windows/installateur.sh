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
# Bandeau des pages d'accueil et de fin (164 × 314, BMP 24 bits comme l'attend l'assistant) :
# le logo et le nom sur le bleu du produit, au lieu de l'image générique de l'assistant.
bandeau="$dossier/bandeau.bmp"
polices=/usr/share/fonts/truetype/dejavu
rsvg-convert -w 112 -h 112 -o "$dossier/logo-112.png" ui/ressources/logo-tavelor.svg
convert -size 164x314 gradient:'#2A55B8'-'#12295E' "$dossier/logo-112.png" -gravity north -geometry +0+56 -composite \
  -fill white -font "$polices/DejaVuSans-Bold.ttf" -pointsize 17 -annotate +0+190 'KORVAN' \
  -fill '#E3B872' -font "$polices/DejaVuSans.ttf" -pointsize 15 -annotate +0+214 'Tavelor' \
  -type TrueColor "BMP3:$bandeau"
version="$(sed -n 's/^project(korvan_tavelor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
sortie="${KORVAN_INSTALLATEUR_DANS:-$racine/build-windows}/KORVAN-Tavelor-$version-installation.exe"
makensis -V2 -INPUTCHARSET UTF8 -DEXE="$installe" -DICONE="$ico" -DBANDEAU="$bandeau" -DSORTIE="$sortie" paquet/windows/korvan-tavelor.nsi
echo "$sortie"
