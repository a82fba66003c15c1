#!/usr/bin/env bash
# Passage court des cibles libFuzzer (intégration continue) : construit avec clang et les
# sanitizers, puis fait tourner chaque cible une minute sur une copie de son corpus, grandes
# graines comprises (entrées jusqu'à la taille que le serveur accepte : 4 Mio de corps).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
cd "$racine"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_requete_wifi
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus_requete_wifi/* "$corpus/"
fuzz/graines_grandes.sh "$corpus"
# -max_len : 4 Mio de corps, plus la tête et l'octet de réglage. -entropic=0 : sur cette cible,
# le mode entropique de libFuzzer 14 passait 70 % du temps à tenir ses fréquences.
build-fuzz/fuzz/fuzz_requete_wifi -dict=fuzz/requete_wifi.dict -max_len=4198400 -rss_limit_mb=4096 -entropic=0 \
  -max_total_time="${KORVAN_FUZZ_SECONDES:-60}" -print_final_stats=1 "$corpus" 2>&1 | tail -n 15
