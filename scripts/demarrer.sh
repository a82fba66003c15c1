#!/usr/bin/env bash
# Installe les dépendances, construit l'application et la lance.
# Les options sont passées au programme (par exemple --serve --port 8080 --data-dir DOSSIER).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
cd "$racine"
./scripts/installer-dependances.sh
. ./scripts/env-node.sh
cmake --preset defaut -DKORVAN_WERROR=OFF
cmake --build --preset defaut
exec ./build/korvan-tavelor "$@"
