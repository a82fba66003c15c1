#!/usr/bin/env bash
# Captures des pages de l'installateur et du programme de désinstallation dessinées par Wine
# sous Xvfb (préfixe neuf, jeté ensuite) : accueil, dossier, fin, confirmation et fin de la
# désinstallation, dans le dossier donné (défaut build-windows/captures-installateur).
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$racine"
sortie="$(realpath -m "${1:-build-windows/captures-installateur}")"
mkdir -p "$sortie"
installateur="$(./scripts/windows/installateur.sh --sans-construire | tail -n 1)"
essai="$(mktemp -d /tmp/korvan-captures-installateur.XXXXXX)"
export WINEPREFIX="$essai/wine" WINEDEBUG=-all
# Raccourcis dans le préfixe seulement (pas de copies dans le $HOME du poste).
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$essai"' EXIT
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
# Le serveur de Wine lancé sans affichage doit finir : sinon les fenêtres n'ont pas de pilote.
/usr/lib/wine/wineserver -w

cat > "$essai/pages.sh" <<SCRIPT
#!/bin/sh
# Attendre la fenêtre (titre donné), la laisser se dessiner, capturer (fond noir rogné).
fenetre() { i=0; until xdotool search --name "\$1" >/dev/null 2>&1; do i=\$((i + 1)); [ \$i -gt 240 ] && exit 1; sleep 0.5; done; }
page() { sleep "\$1"; import -window root "$essai/brut.png" && convert "$essai/brut.png" -trim +repage "$sortie/\$2.png"; }
/usr/lib/wine/wine64 "$installateur" &
fenetre "Installation de KORVAN Tavelor"
page 4 1-accueil; xdotool key Return
page 4 2-dossier; xdotool key Return
# Fin de la copie : la page de fin remplace celle de l'installation.
page 15 3-fin; xdotool key Return
sleep 3; /usr/lib/wine/wineserver -w
/usr/lib/wine/wine64 "C:\\\\Program Files\\\\KORVAN Tavelor\\\\desinstaller.exe" &
fenetre "Désinstallation de KORVAN Tavelor"
page 4 4-desinstallation-confirmation; xdotool key Return
page 8 5-desinstallation-fin; xdotool key Return
sleep 2
SCRIPT
chmod +x "$essai/pages.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$essai/pages.sh" >/dev/null 2>&1
ls "$sortie"
