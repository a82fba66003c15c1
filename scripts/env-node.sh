# À sourcer : place en tête du PATH le Node.js du projet quand scripts/installer-node.sh a dû
# en installer un (système trop ancien). Sans effet sinon.
_korvan_racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -x "$_korvan_racine/.outils/node/bin/node" ]; then
  case ":$PATH:" in
    *":$_korvan_racine/.outils/node/bin:"*) ;;
    *) export PATH="$_korvan_racine/.outils/node/bin:$PATH" ;;
  esac
fi
unset _korvan_racine
