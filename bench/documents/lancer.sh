#!/usr/bin/env bash
# Banc des documents A4 : une liste de 1 000 rangées (portrait et paysage) rendue par le cœur
# (cairo + pango) puis par pdfmake (Node, mêmes polices Roboto), l'un après l'autre, chacun dans
# son processus (mémoire de pointe séparée). Affiche un tableau.
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
ici="$racine/bench/documents"
. "$racine/scripts/env-node.sh"
rangees="${1:-1000}"
repetitions="${2:-5}"
construction="${KORVAN_BUILD_BANCS:-$racine/build-bancs}"
cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAN_BANCS=ON -DKORVAN_TESTS=OFF \
  -DKORVAN_FENETRE=OFF -DKORVAN_INTERFACE_EXISTANTE=ON >/dev/null
cmake --build "$construction" --target bench_documents >/dev/null
(cd "$ici" && [ -d node_modules/pdfmake ] || npm install --no-audit --no-fund >/dev/null)
travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
echo "| ${rangees} rangées | moteur | médiane (ms) | pages | octets | mémoire de pointe (Mio) |"
echo "|---|---|---|---|---|---|"
for orientation in portrait landscape; do
  node "$ici/demande-liste.mjs" "$rangees" "$orientation" > "$travail/demande.json"
  for mesure in "$construction/bench/bench_documents" "node $ici/pdfmake.mjs"; do
    $mesure "$travail/demande.json" "$repetitions" |
      node -e 'let t="";process.stdin.on("data",d=>t+=d).on("end",()=>{const r=JSON.parse(t);console.log(`| '"$orientation"' | ${r.moteur} | ${r.ms.toFixed(0)} | ${r.pages} | ${r.octets} | ${r.pointeMio.toFixed(0)} |`)})'
  done
done
