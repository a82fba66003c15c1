#!/usr/bin/env bash
# Suites contre l'exécutable Windows, sous wine64 : essais C++ (ctest, CMAKE_CROSSCOMPILING_EMULATOR)
# puis parcours de bout en bout (Playwright + Chromium de Debian) contre
# « korvan-tavelor.exe --serve » lancé sous Wine. Construit d'abord (scripts/windows/construire.sh).
# Préfixe Wine : build-windows/wine, jamais ~/.wine.
set -uo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$racine"
./scripts/windows/construire.sh || exit 1
export WINEPREFIX="$racine/build-windows/wine" WINEDEBUG=-all
. ./scripts/env-node.sh

. ./scripts/etapes.sh

etape "Tests C++ sous Wine (exécutables Windows)" \
  ctest --test-dir build-windows -j"${KORVAN_JOBS_WINDOWS:-4}" --timeout 600 --output-on-failure
etape "Bout en bout contre korvan-tavelor.exe sous Wine" \
  bash -c "cd ui && KORVAN_EXE='$racine/scripts/windows/korvan-wine.sh' npm run --silent e2e"
# Le serveur de Wine du préfixe s'arrête avec les suites.
/usr/lib/wine/wineserver -k 2>/dev/null || true

echo "Suites Windows: $reussies passed, $echouees failed"
[ "$echouees" -eq 0 ]
