#!/usr/bin/env bash
# Essai de la vraie fenêtre sous Xvfb : l'exécutable démarre, une fenêtre « KORVAN Tavelor »
# de 1200 × 800 apparaît, sa page se charge et le cœur répond (écran de démarrage), une
# capture d'écran n'est pas vide, puis la fenêtre se ferme proprement (code 0).
set -uo pipefail
exe="${1:?chemin de l exécutable}"
travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT

xvfb-run -a -s "-screen 0 1400x900x24" bash -s "$exe" "$travail" <<'INTERNE'
set -uo pipefail
exe="$1"; travail="$2"
export HOME="$travail/maison" LOCALAPPDATA= USERPROFILE=
mkdir -p "$HOME"
"$exe" --auto-test --data-dir "$travail/donnees" >"$travail/sortie.txt" 2>"$travail/erreurs.txt" &
pid=$!
echec() { echo "ÉCHEC : $1"; echo "--- sortie"; cat "$travail/sortie.txt"; echo "--- erreurs"; tail -20 "$travail/erreurs.txt"; kill "$pid" 2>/dev/null; exit 1; }

fenetre=""
for _ in $(seq 1 150); do
  fenetre="$(xdotool search --name '^KORVAN Tavelor$' 2>/dev/null | head -1)"
  [ -n "$fenetre" ] && break
  sleep 0.2
done
[ -n "$fenetre" ] || echec "aucune fenêtre titrée « KORVAN Tavelor »"
geometrie="$(xdotool getwindowgeometry "$fenetre" | awk '/Geometry/ {print $2}')"
[ "$geometrie" = "1200x800" ] || echec "taille de fenêtre $geometrie au lieu de 1200x800"

for _ in $(seq 1 150); do
  grep -q '^AUTOTEST' "$travail/sortie.txt" && break
  sleep 0.2
done
grep -q '^AUTOTEST OK' "$travail/sortie.txt" || echec "le premier écran n'est pas apparu"
# Base neuve : le cœur répond qu'il n'y a aucun compte, d'où l'écran de création du Propriétaire.
grep -q 'ecran-creation-proprietaire' "$travail/sortie.txt" || echec "écran de création du Propriétaire attendu"

import -window "$fenetre" "$travail/capture.png" || echec "capture impossible"
ecart="$(convert "$travail/capture.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
awk -v e="$ecart" 'BEGIN { exit !(e > 0.03) }' || echec "capture uniforme (écart $ecart)"
[ -n "${KORVAN_CAPTURE:-}" ] && cp "$travail/capture.png" "$KORVAN_CAPTURE"

for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && echec "la fenêtre ne s'est pas fermée"
wait "$pid"; code=$?
[ "$code" -eq 0 ] || echec "code de sortie $code"
echo "Fenêtre : $geometrie, $(cat "$travail/sortie.txt")"
INTERNE
