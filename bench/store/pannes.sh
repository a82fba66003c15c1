#!/bin/sh
# Résistance aux pannes à grande échelle (jamais en CI) : rejoue les essais SIGKILL du magasin
# avec beaucoup plus de morts que ctest, puis résume morts, échecs et durée.
#   bench/store/pannes.sh [dossier de construction] [morts de l'écrivain] [morts en installation]
set -eu
racine=$(cd "$(dirname "$0")/../.." && pwd)
construction=${1:-$racine/build-bancs}
morts=${2:-1000}
installations=${3:-200}
cmake -S "$racine" -B "$construction" -G Ninja -DKORVAN_FENETRE=OFF -DKORVAN_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$construction" --target store_tests >/dev/null
journal=$(mktemp)
debut=$(date +%s)
statut=0
KORVAN_TOURS_CRASH=$morts KORVAN_TOURS_INSTALLATION=$installations \
  "$construction/tests/store_tests" --gtest_filter='ResistanceAuxPannes.*' >"$journal" 2>&1 || statut=$?
fin=$(date +%s)
echec=$(grep -c 'Failure$' "$journal" || true)
echo "morts de l'écrivain : $morts ; morts en installation : $installations"
echo "assertions en échec : $echec ; statut : $statut ; durée : $((fin - debut)) s"
grep -E '^\[ +(OK|FAILED) +\]' "$journal" || true
[ "$statut" -eq 0 ] || { echo "journal complet : $journal"; exit 1; }
rm -f "$journal"
