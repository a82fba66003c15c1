#!/bin/sh
# Construit bench_store puis compare le magasin natif à IndexedDB (Chromium sans tête), deux fois :
# sur le disque (chaque écriture durable attend le disque) puis, si /dev/shm existe, en mémoire
# (fdatasync sans effet : coût logiciel seul des deux piles).
#   bench/store/lancer.sh [dossier de construction] [fiches] [entrées du journal] [tranches]
set -eu
racine=$(cd "$(dirname "$0")/../.." && pwd)
construction=${1:-$racine/build-store}
cmake -S "$racine" -B "$construction" -G Ninja -DKORVAN_FENETRE=OFF -DKORVAN_BANCS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$construction" --target bench_store -j2 >/dev/null
comparer() {
  node "$racine/bench/store/comparer.mjs" "$construction/bench/bench_store" "${2:-10000}" "${3:-100000}" "${4:-10}"
}
echo "=== Sur le disque ($(df -P "${TMPDIR:-/tmp}" | awk 'NR==2 {print $1}')) ==="
comparer "$@"
if [ -d /dev/shm ]; then
  echo "=== En mémoire (/dev/shm) ==="
  TMPDIR=/dev/shm comparer "$@"
fi
