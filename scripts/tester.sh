#!/usr/bin/env bash
# Installe les dépendances, construit, puis lance toutes les suites de tests :
# GoogleTest (ctest), Vitest, Playwright (Chromium contre --serve), la fenêtre réelle sous
# Xvfb, et un court passage des cibles de fuzzing (clang, ASan+UBSan).
set -uo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
cd "$racine"
./scripts/installer-dependances.sh || exit 1
. ./scripts/env-node.sh

. ./scripts/etapes.sh

# Chaque chose est construite une fois, pour son usage : la construction normale donne le
# programme et l'interface (bout en bout, fenêtre) ; celle sous AddressSanitizer + UBSan
# (préréglage « asan ») donne les essais C++ et reprend l'interface déjà construite.
# Avertissements traités comme des erreurs ici seulement.
debut=$SECONDS
cmake --preset defaut -DKORVAN_WERROR=ON >/dev/null && cmake --build --preset defaut || exit 1
echo "=== Construction normale : $((SECONDS - debut)) s"

# Suites Windows (exécutable croisé, sous Wine), avec KORVAN_CI_WINDOWS=1 et le cache des
# dépendances présent : en tâche de fond, dans leur propre groupe de processus, en parallèle des
# suites Linux (l'interface qu'elles embarquent vient d'être construite). Journal rendu à la fin.
# Pas encore par défaut : pas assez de passages verts de suite sous la charge de cette machine
# (README, « Version Windows »). Sans cache : sautées (une machine neuve ne le construit pas ici,
# il prend seul plus que le budget).
windows_pid=""
journal_windows="$racine/build-windows/suites-ci.log"
if [ "${KORVAN_CI_WINDOWS:-0}" != 1 ]; then
  scripts/windows/dependances.sh --present &&
    echo "=== Suites Windows : à part (scripts/windows/tester.sh [--ci]) ou KORVAN_CI_WINDOWS=1"
elif scripts/windows/dependances.sh --present; then
  mkdir -p build-windows
  KORVAN_SANS_INSTALLATION=1 setsid -w scripts/windows/tester.sh --ci >"$journal_windows" 2>&1 &
  windows_pid=$!
  trap '[ -z "$windows_pid" ] || kill -- -"$windows_pid" 2>/dev/null' EXIT
  echo "=== Suites Windows lancées en parallèle (journal : build-windows/suites-ci.log)"
else
  echo "=== Suites Windows sautées : pas de cache des dépendances (scripts/windows/dependances.sh)"
fi
debut=$SECONDS
cmake --preset asan -DKORVAN_WERROR=ON >/dev/null && cmake --build --preset asan || exit 1
echo "=== Construction des essais C++ (ASan+UBSan) : $((SECONDS - debut)) s"

etape "Tables générées à jour (casse, codes QR de référence)" bash -c "node outils/generer_minuscules.mjs --verifier && node outils/generer_lettres_sans_accents.mjs --verifier && node outils/generer_vecteurs_qr.mjs --verifier"
etape "Tests C++ (ctest, ASan+UBSan)" ctest --preset asan
etape "Tests de l'interface (Vitest)" bash -c "cd ui && npm run --silent test"
etape "Bout en bout (Playwright + Chromium)" bash -c "cd ui && KORVAN_EXE='$racine/build/korvan-tavelor' npm run --silent e2e"
etape "Fenêtre réelle sous Xvfb" tests/fenetre/essai_fenetre.sh "$racine/build/korvan-tavelor"
if [ -x fuzz/lancer-court.sh ]; then
  etape "Fuzzing court (libFuzzer)" fuzz/lancer-court.sh
fi

suitesWindows() {
  wait "$windows_pid"
  local code=$?
  windows_pid=""
  cat "$journal_windows"
  return "$code"
}
if [ -n "$windows_pid" ]; then
  etape "Suites Windows sous Wine (attente de la tâche de fond)" suitesWindows
fi

echo "Suites: $reussies passed, $echouees failed"
[ "$echouees" -eq 0 ]
