#!/bin/sh
# Suppression groupée, avant et après dans la même exécution : le même banc
# (bench_suppression.cpp, interface publique du magasin seule) construit contre une révision de
# référence et contre cet arbre, lancés en alternance, sur le disque puis en mémoire.
#   bench/store/lancer-suppression.sh [révision de référence] [fiches] [tours]
# Référence par défaut : 89d1d36, la dernière où chaque fiche partait par son propre DELETE.
set -eu
racine=$(cd "$(dirname "$0")/../.." && pwd)
reference=${1:-89d1d36}
fiches=${2:-50000}
tours=${3:-3}
travail=$(mktemp -d "${TMPDIR:-/tmp}/korvan-banc-suppression-XXXXXX")
trap 'rm -rf "$travail"' EXIT
mkdir "$travail/reference"
git -C "$racine" archive "$reference" | tar -x -C "$travail/reference"
cp "$racine/bench/store/bench_suppression.cpp" "$racine/bench/store/outils_banc.h" "$travail/reference/bench/store/"
if ! grep -q bench_store_suppression "$travail/reference/bench/store/CMakeLists.txt"; then
  cat >>"$travail/reference/bench/store/CMakeLists.txt" <<'FIN'
add_executable(bench_store_suppression bench_suppression.cpp)
target_link_libraries(bench_store_suppression PRIVATE korvan_store korvan_options)
set_target_properties(bench_store_suppression PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
FIN
fi
construire() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAN_TESTS=OFF -DKORVAN_BANCS=ON \
    -DKORVAN_FENETRE=OFF -DKORVAN_INTERFACE_EXISTANTE=ON >/dev/null
  cmake --build "$2" --target bench_store_suppression -j2 >/dev/null
}
construire "$travail/reference" "$travail/construction-reference"
construire "$racine" "$travail/construction-arbre"
mesurer() {
  i=1
  while [ "$i" -le "$tours" ]; do
    printf 'référence %s : ' "$reference"
    "$travail/construction-reference/bench/bench_store_suppression" "$fiches" 1
    printf 'cet arbre      : '
    "$travail/construction-arbre/bench/bench_store_suppression" "$fiches" 1
    i=$((i + 1))
  done
}
echo "=== Sur le disque ($(df -P "${TMPDIR:-/tmp}" | awk 'NR==2 {print $1}')) ==="
mesurer
if [ -d /dev/shm ]; then
  echo "=== En mémoire (/dev/shm) ==="
  TMPDIR=/dev/shm mesurer
fi
