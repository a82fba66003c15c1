#!/usr/bin/env bash
# Preuve de l'installateur sous Wine, dans un préfixe neuf propre à l'essai (jamais ~/.wine) :
#   1. installation silencieuse (/S) : fichiers, raccourcis, clé de désinstallation, règle du
#      pare-feu demandée à netsh (netsh du préfixe remplacé par un enregistreur d'essai) ;
#   2. le programme installé, lancé sans argument, avec pour navigateur par défaut un script
#      d'essai qui note l'adresse reçue ; Chromium sans tête l'ouvre (ui/e2e/windows/) ;
#   3. désinstallation silencieuse : programme, raccourcis, clé et règle retirés, données gardées.
# Demande build-windows/korvan-tavelor.exe (scripts/windows/construire.sh).
# KORVAN_CAPTURES=<dossier> : captures des pages de l'installateur (Xvfb) et de la fenêtre.
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$racine"
wine=/usr/lib/wine/wine64

installateur="$(./scripts/windows/installateur.sh --sans-construire | tail -n 1)"
essai="$(mktemp -d /tmp/korvan-essai-installateur.XXXXXX)"
export WINEPREFIX="$essai/wine" WINEDEBUG=-all
nettoyer() {
  "${wine%/wine64}/wineserver" -k 2>/dev/null || true
  [ "${KORVAN_GARDER_ESSAI:-0}" = 1 ] || rm -rf "$essai"
}
trap nettoyer EXIT
echec() { echo "ÉCHEC : $*" >&2; exit 1; }

"$wine" wineboot -i >/dev/null 2>&1
utilisateur="$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)"
c="$WINEPREFIX/drive_c"
dossier_programme="$c/Program Files/KORVAN Tavelor"
donnees="$c/users/$utilisateur/AppData/Local/KORVAN/com.korvan.tavelor"

# Navigateur par défaut du préfixe : un script qui note l'adresse (winebrowser l'appelle).
cat > "$essai/navigateur.sh" <<NAV
#!/bin/sh
printf '%s\n' "\$1" >> "$essai/adresses.txt"
NAV
chmod +x "$essai/navigateur.sh"
"$wine" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$essai/navigateur.sh" /f >/dev/null 2>&1

# netsh d'essai : note ses arguments (le pare-feu de Wine n'existe pas).
cat > "$essai/netsh.c" <<'NETSH'
#include <stdio.h>
#include <windows.h>
int main(void) {
  FILE* f = _wfopen(L"C:\\netsh-appels.txt", L"a");
  if (!f) return 1;
  fprintf(f, "%ls\n", GetCommandLineW());
  fclose(f);
  return 0;
}
NETSH
x86_64-w64-mingw32-gcc -O2 -o "$essai/netsh.exe" "$essai/netsh.c"
cp "$essai/netsh.exe" "$c/windows/system32/netsh.exe"
# Sans cela Wine lance son netsh intégré, quel que soit le fichier.
"$wine" reg add 'HKCU\Software\Wine\DllOverrides' /v netsh.exe /d native /f >/dev/null 2>&1

# 1. Installation silencieuse.
"$wine" "$installateur" /S
"${wine%/wine64}/wineserver" -w
for f in korvan-tavelor.exe korvan-tavelor.ico desinstaller.exe; do
  [ -f "$dossier_programme/$f" ] || echec "fichier installé absent : $f"
done
cmp -s "$dossier_programme/korvan-tavelor.exe" build-windows/installateur/korvan-tavelor.exe || echec "programme installé différent"
[ -f "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/KORVAN Tavelor.lnk" ] || echec "raccourci du menu Démarrer absent"
[ -f "$c/users/Public/Desktop/KORVAN Tavelor.lnk" ] || echec "raccourci du bureau absent"
cle='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.korvan.tavelor'
inscription="$("$wine" reg query "$cle" 2>/dev/null | tr -d '\r')"
for attendu in "DisplayName    REG_SZ    KORVAN Tavelor" "DisplayVersion    REG_SZ    1.0.1" "Publisher    REG_SZ    KORVAN" \
  'UninstallString    REG_SZ    "C:\Program Files\KORVAN Tavelor\desinstaller.exe"'; do
  grep -qF "$attendu" <<<"$inscription" || echec "clé de désinstallation : « $attendu » absent"
done
appels="$(tr -d '\r' < "$c/netsh-appels.txt")"
grep -qF 'advfirewall firewall add rule name="KORVAN Tavelor" dir=in action=allow program="C:\Program Files\KORVAN Tavelor\korvan-tavelor.exe" enable=yes profile=private protocol=TCP' <<<"$appels" ||
  echec "règle du pare-feu non demandée : $appels"
echo "=== Installation : fichiers, raccourcis, clé de désinstallation, règle du pare-feu (réseaux privés)"

# 2. Le programme installé, piloté par Chromium.
. ./scripts/env-node.sh
(cd ui && KORVAN_ESSAI_PREFIXE="$WINEPREFIX" KORVAN_ESSAI_ADRESSES="$essai/adresses.txt" \
  KORVAN_ESSAI_PROGRAMME='C:\Program Files\KORVAN Tavelor\korvan-tavelor.exe' \
  KORVAN_ESSAI_BASE="$donnees/korvan_com_korvan_tavelor.sqlite3" \
  npx vitest run -c vitest.wine.config.ts) || echec "parcours de l'application installée"
"${wine%/wine64}/wineserver" -w

# 3. Désinstallation silencieuse : les données restent.
: > "$c/netsh-appels.txt"
"$wine" "$dossier_programme/desinstaller.exe" /S
"${wine%/wine64}/wineserver" -w
[ ! -e "$dossier_programme" ] || echec "dossier du programme encore là : $(ls "$dossier_programme")"
[ ! -e "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/KORVAN Tavelor.lnk" ] || echec "raccourci du menu encore là"
[ ! -e "$c/users/Public/Desktop/KORVAN Tavelor.lnk" ] || echec "raccourci du bureau encore là"
if "$wine" reg query "$cle" >/dev/null 2>&1; then echec "clé de désinstallation encore là"; fi
grep -qF 'advfirewall firewall delete rule name="KORVAN Tavelor"' <(tr -d '\r' < "$c/netsh-appels.txt") ||
  echec "règle du pare-feu non retirée"
[ -f "$donnees/korvan_com_korvan_tavelor.sqlite3" ] || echec "données de l'atelier effacées"
[ "$(sqlite3 "$donnees/korvan_com_korvan_tavelor.sqlite3" 'PRAGMA integrity_check;')" = ok ] || echec "base abîmée"
echo "=== Désinstallation : programme, raccourcis, clé et règle retirés ; données gardées"
echo "Essai de l'installateur sous Wine : réussi"
