#!/usr/bin/env bash
# Suites contre l'exécutable Windows, sous wine64 : essai de l'installateur (préfixe neuf), essais
# C++ (ctest, CMAKE_CROSSCOMPILING_EMULATOR) et parcours de bout en bout (Playwright + Chromium de
# Debian) contre « korvan-tavelor.exe --serve » lancé sous Wine. Construit d'abord
# (scripts/windows/construire.sh). Préfixe Wine : build-windows/wine, jamais ~/.wine.
#   scripts/windows/tester.sh         tout (tous les parcours)
#   scripts/windows/tester.sh --ci    parcours de la CI seulement (liste plus bas, et pourquoi)
# KORVAN_PARCOURS_WINDOWS="a.e2e.ts b.e2e.ts" : ces parcours-là seulement.
set -uo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$racine"

# En CI, la construction normale a déjà donné l'interface (ui/dist) que l'exécutable embarque.
# Ces parcours passent par chaque couture de la plate-forme (fichiers et chemins du profil, PDF,
# copies, sauvegardes, verrou de la base, sockets du serveur d'équipe et du réseau local,
# sessions gardées) ; les autres ne font qu'ajouter des écrans servis par le même code.
parcours_ci=(
  demarrage documents-atelier module-documents module-csv parametres copies-securite
  sauvegarde-interop synchronisation-deux-postes ecrans-confiance collaborateur reseau-local
  session-partagee verrouillage
)
parcours=()
# En CI, exécutables sans symboles de débogage (-s à l'édition des liens seulement : les objets
# restent ceux de ccache) : 1,3 Go d'essais en moins dans chaque clone. Variable du type de
# construction : celle de base porte -static de la chaîne croisée.
liens=(-DCMAKE_EXE_LINKER_FLAGS_RELWITHDEBINFO=)
[ "${1:-}" = "--ci" ] && liens=(-DCMAKE_EXE_LINKER_FLAGS_RELWITHDEBINFO=-s)
if [ -n "${KORVAN_PARCOURS_WINDOWS:-}" ]; then
  read -r -a parcours <<<"$KORVAN_PARCOURS_WINDOWS"
elif [ "${1:-}" = "--ci" ]; then
  for p in "${parcours_ci[@]}"; do parcours+=("e2e/$p.e2e.ts"); done
fi

. ./scripts/etapes.sh
etape "Construction Windows (croisée)" ./scripts/windows/construire.sh "${liens[@]}"
if [ "$echouees" -ne 0 ]; then
  echo "Suites Windows: $reussies passed, $echouees failed (rien d'essayé sans construction)"
  exit 1
fi
export WINEPREFIX="$racine/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
. ./scripts/env-node.sh

etape "Installateur et application installée sous Wine" ./scripts/windows/essai_installateur.sh
etape "Tests C++ sous Wine (exécutables Windows)" \
  ctest --test-dir build-windows -j"${KORVAN_JOBS_WINDOWS:-4}" --timeout 600 --output-on-failure
etape "Bout en bout contre korvan-tavelor.exe sous Wine" \
  bash -c 'cd ui && KORVAN_EXE="$1" npm run --silent e2e -- "${@:2}"' _ "$racine/scripts/windows/korvan-wine.sh" "${parcours[@]}"
# Le serveur de Wine du préfixe s'arrête avec les suites.
/usr/lib/wine/wineserver -k 2>/dev/null || true

echo "Suites Windows: $reussies passed, $echouees failed"
[ "$echouees" -eq 0 ]
