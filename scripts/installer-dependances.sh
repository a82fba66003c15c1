#!/usr/bin/env bash
# Installe tout ce qu'il faut pour construire, lancer et tester KORVAN Tavelor sur une Debian 12
# neuve : paquets Debian, puis paquets npm de l'interface (versions du fichier de verrouillage).
# KORVAN_SANS_INSTALLATION=1 saute cette étape (poste déjà équipé).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${KORVAN_SANS_INSTALLATION:-0}" = "1" ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "Droits administrateur nécessaires pour installer les paquets (lancez en root ou installez sudo)." >&2
    exit 1
  fi
else
  SUDO=""
fi

paquets=(
  # construction
  build-essential cmake ninja-build pkg-config git ca-certificates
  # bibliothèques du programme
  libwebkit2gtk-4.1-dev libgtk-3-dev libsqlite3-dev libssl-dev libbrotli-dev nlohmann-json3-dev
  libcairo2-dev libpango1.0-dev
  # tests : GoogleTest, sanitizers et fuzzing (clang), navigateur, fenêtre sous Xvfb
  libgtest-dev libgmock-dev clang libclang-rt-14-dev
  chromium xvfb xauth xdotool x11-utils imagemagick poppler-utils sqlite3
  # mesures (bench/)
  wrk nginx
)
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${paquets[@]}"

# Node.js 20 ou plus est requis par Vite ; celui de Debian 12 ne suffit pas s'il faut l'installer.
if ! command -v node >/dev/null 2>&1; then
  $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
majeur="$(node -p 'process.versions.node.split(".")[0]')"
if [ "$majeur" -lt 20 ]; then
  echo "Node.js $majeur trouvé : la construction de l'interface demande Node.js 20 ou plus." >&2
  exit 1
fi

cd "$racine/ui"
npm ci --no-audit --no-fund
