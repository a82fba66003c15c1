#!/usr/bin/env bash
# Passage court des cibles libFuzzer (intégration continue) : construit avec clang et les
# sanitizers, puis fait tourner chaque cible une minute sur une copie de son corpus.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
cd "$racine"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_requete_wifi
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus_requete_wifi/* "$corpus/"
build-fuzz/fuzz/fuzz_requete_wifi -dict=fuzz/requete_wifi.dict -max_len=8192 \
  -max_total_time="${KORVAN_FUZZ_SECONDES:-60}" -print_final_stats=1 "$corpus" 2>&1 | tail -n 15
