#!/usr/bin/env bash
# Passage court des cibles libFuzzer (intégration continue) : construit avec clang et les
# sanitizers, puis fait tourner chaque cible une minute sur une copie de son corpus, grandes
# graines comprises (entrées jusqu'à la taille que le serveur accepte : 4 Mio de corps).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
cd "$racine"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_requete_wifi fuzz_demande_document fuzz_paquet_sync
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus_requete_wifi/* "$corpus/"
fuzz/graines_grandes.sh "$corpus"
# -max_len : 4 Mio de corps, plus la tête et l'octet de réglage. -entropic=0 : sur cette cible,
# le mode entropique de libFuzzer 14 passait 70 % du temps à tenir ses fréquences.
build-fuzz/fuzz/fuzz_requete_wifi -dict=fuzz/requete_wifi.dict -max_len=4198400 -rss_limit_mb=4096 -entropic=0 \
  -max_total_time="${KORVAN_FUZZ_SECONDES:-60}" -print_final_stats=1 "$corpus" 2>&1 | tail -n 15

# Demandes de document A4 : lecture puis mise en page par pango (lente : quelques dizaines
# d'exécutions par seconde sous les sanitizers). Les caches de fontconfig et de pango sont
# écartés des fuites (core/documents/essai_lsan.cpp).
corpus_doc="$(mktemp -d)"
trap 'rm -rf "$corpus" "$corpus_doc"' EXIT
cp fuzz/corpus_demande_document/* "$corpus_doc/"
build-fuzz/fuzz/fuzz_demande_document -dict=fuzz/demande_document.dict -max_len=65536 \
  -rss_limit_mb=4096 -max_total_time="${KORVAN_FUZZ_SECONDES:-60}" -print_final_stats=1 "$corpus_doc" 2>&1 | tail -n 15

# Paquet de synchronisation : lecture bornée puis fusion avec une table fixe (sans base).
corpus_sync="$(mktemp -d)"
trap 'rm -rf "$corpus" "$corpus_doc" "$corpus_sync"' EXIT
cp fuzz/corpus_paquet_sync/* "$corpus_sync/"
build-fuzz/fuzz/fuzz_paquet_sync -dict=fuzz/paquet_sync.dict -max_len=1048576 -rss_limit_mb=4096 \
  -max_total_time="${KORVAN_FUZZ_SECONDES:-60}" -print_final_stats=1 "$corpus_sync" 2>&1 | tail -n 15
