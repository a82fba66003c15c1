#!/usr/bin/env bash
# Preuve de l'installateur sous Wine, dans un préfixe neuf propre à l'essai (jamais ~/.wine) :
#   1. installation silencieuse (/S) : fichiers, raccourcis, clé de désinstallation, règle du
#      pare-feu demandée à netsh (netsh du préfixe remplacé par un enregistreur d'essai) ;
#   2. le programme installé, lancé sans argument, avec pour navigateur par défaut un script
#      d'essai qui note l'adresse reçue ; Chromium sans tête l'ouvre (ui/e2e/windows/) ;
#   3. désinstallation silencieuse : programme, raccourcis, clé et règle retirés, données gardées.
# L'utilisateur Windows du préfixe s'appelle « Hélène Dupont » (accent et espace dans le dossier
# du profil, donc dans LOCALAPPDATA et le profil d'Edge). Tout ce qui est propre à un passage
# (préfixe, installateur, navigateur, port voulu) est dans son dossier : deux passages peuvent
# tourner ensemble.
# Demande build-windows/korvan-tavelor.exe (scripts/windows/construire.sh).
# KORVAN_CAPTURES=<dossier> : captures des pages de l'installateur (Xvfb) et de la fenêtre.
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$racine"
wine=/usr/lib/wine/wine64
debut=$SECONDS

essai="$(mktemp -d /tmp/korvan-essai-installateur.XXXXXX)"
export WINEPREFIX="$essai/wine" WINEDEBUG=-all
# Sans le générateur de menus de Wine, les raccourcis installés restent dans le préfixe (sinon
# il en écrit des copies et des icônes dans le $HOME du poste, partagées entre passages).
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
# Wine nomme le profil d'après l'utilisateur Unix : tous les appels à Wine de l'essai le voient.
export USER="Hélène Dupont" LOGNAME="Hélène Dupont"
nettoyer() {
  "${wine%/wine64}/wineserver" -k 2>/dev/null || true
  [ "${KORVAN_GARDER_ESSAI:-0}" = 1 ] || rm -rf "$essai"
}
trap nettoyer EXIT
echec() { echo "ÉCHEC : $*" >&2; exit 1; }

installateur="$(KORVAN_INSTALLATEUR_DANS="$essai/installateur" ./scripts/windows/installateur.sh --sans-construire | tail -n 1)"
echo "=== Installateur construit ($((SECONDS - debut)) s)"

# Préfixe neuf. Sous forte charge, avec d'autres préfixes créés en même temps, wineboot a
# échoué une fois (code 53) : un second essai dans un préfixe vidé, sa sortie gardée pour le dire.
for tentative in 1 2 3; do
  code=0
  "$wine" wineboot -i >"$essai/wineboot.log" 2>&1 || code=$?
  [ "$code" -ne 0 ] || break
  "${wine%/wine64}/wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  [ "$tentative" -lt 3 ] || { cat "$essai/wineboot.log" >&2; echec "wineboot -i : code $code, trois fois"; }
  echo "wineboot -i : code $code, nouvel essai" >&2
done
utilisateur="$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)"
[ "$utilisateur" = "$USER" ] || echec "profil Windows « $utilisateur » au lieu de « $USER »"
c="$WINEPREFIX/drive_c"
dossier_programme="$c/Program Files/KORVAN Tavelor"
donnees="$c/users/$utilisateur/AppData/Local/KORVAN/com.korvan.tavelor"
echo "=== Préfixe Wine neuf, profil « $utilisateur » ($((SECONDS - debut)) s)"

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

# Edge d'essai : note ses arguments tels que CommandLineToArgvW les découpe (UTF-8, une ligne
# par lancement, arguments séparés par des tabulations). Posé à sa place habituelle mais pas
# inscrit : le parcours l'inscrit dans App Paths après les lancements « sans Edge ».
cat > "$essai/msedge.c" <<'EDGE'
#include <windows.h>
#include <shellapi.h>
int main(void) {
  int n = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!args) return 1;
  HANDLE f = CreateFileW(L"C:\\edge-appels.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (f == INVALID_HANDLE_VALUE) return 1;
  for (int i = 1; i < n; ++i) {
    char utf8[8192];
    int m = WideCharToMultiByte(CP_UTF8, 0, args[i], -1, utf8, sizeof utf8, NULL, NULL);
    if (m <= 0) return 1;
    utf8[m - 1] = i + 1 < n ? '\t' : '\n';
    DWORD ecrits = 0;
    WriteFile(f, utf8, (DWORD)m, &ecrits, NULL);
  }
  CloseHandle(f);
  return 0;
}
EDGE
x86_64-w64-mingw32-gcc -O2 -o "$essai/msedge.exe" "$essai/msedge.c" -lshell32
mkdir -p "$c/Program Files (x86)/Microsoft/Edge/Application"
cp "$essai/msedge.exe" "$c/Program Files (x86)/Microsoft/Edge/Application/msedge.exe"

# Détails d'un exécutable comme l'explorateur les montre (Propriétés > Détails) : les textes
# de sa ressource de version, puis le nombre d'icônes qu'il porte.
cat > "$essai/details.c" <<'DETAILS'
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
static void ecrire(const wchar_t* w) {
  char utf8[4096];
  int m = WideCharToMultiByte(CP_UTF8, 0, w, -1, utf8, sizeof utf8, NULL, NULL);
  if (m > 0) fwrite(utf8, 1, (size_t)(m - 1), stdout);
}
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  DWORD inutile = 0, taille = GetFileVersionInfoSizeW(argv[1], &inutile);
  static BYTE bloc[1 << 16];
  if (taille == 0 || taille > sizeof bloc || !GetFileVersionInfoW(argv[1], 0, taille, bloc)) return 1;
  const wchar_t* noms[] = {L"ProductName", L"CompanyName", L"FileVersion", L"ProductVersion", L"FileDescription"};
  for (int i = 0; i < 5; ++i) {
    wchar_t chemin[128];
    wchar_t* valeur = NULL;
    UINT n = 0;
    swprintf(chemin, 128, L"\\StringFileInfo\\040C04B0\\%ls", noms[i]);
    ecrire(noms[i]);
    fputs("=", stdout);
    if (VerQueryValueW(bloc, chemin, (void**)&valeur, &n) && valeur) ecrire(valeur);
    fputs("\n", stdout);
  }
  printf("Icones=%u\n", ExtractIconExW(argv[1], -1, NULL, NULL, 0));
  return 0;
}
DETAILS
x86_64-w64-mingw32-gcc -O2 -municode -o "$essai/details.exe" "$essai/details.c" -lversion -lshell32

# 1. Installation silencieuse.
"$wine" "$installateur" /S
"${wine%/wine64}/wineserver" -w
for f in korvan-tavelor.exe korvan-tavelor.ico desinstaller.exe; do
  [ -f "$dossier_programme/$f" ] || echec "fichier installé absent : $f"
done
cmp -s "$dossier_programme/korvan-tavelor.exe" "$essai/installateur/korvan-tavelor.exe" || echec "programme installé différent"
details="$("$wine" "$essai/details.exe" 'C:\Program Files\KORVAN Tavelor\korvan-tavelor.exe' | tr -d '\r')" ||
  echec "ressource de version illisible"
for attendu in "ProductName=KORVAN Tavelor" "CompanyName=KORVAN" "FileVersion=1.0.1" "ProductVersion=1.0.1" \
  "FileDescription=KORVAN Tavelor — Application hors ligne Windows"; do
  grep -qxF "$attendu" <<<"$details" || echec "détails du programme : « $attendu » absent de : $details"
done
[ "$(sed -n 's/^Icones=//p' <<<"$details")" -ge 1 ] || echec "programme sans icône"
[ -f "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/KORVAN Tavelor.lnk" ] || echec "raccourci du menu Démarrer absent"
[ -f "$c/users/Public/Desktop/KORVAN Tavelor.lnk" ] || echec "raccourci du bureau absent"
cle='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.korvan.tavelor'
inscription="$("$wine" reg query "$cle" 2>/dev/null | tr -d '\r')"
for attendu in "DisplayName    REG_SZ    KORVAN Tavelor" "DisplayVersion    REG_SZ    1.0.1" "Publisher    REG_SZ    KORVAN" \
  'UninstallString    REG_SZ    "C:\Program Files\KORVAN Tavelor\desinstaller.exe"'; do
  grep -qF "$attendu" <<<"$inscription" || echec "clé de désinstallation : « $attendu » absent"
done
# Taille annoncée (Ko) : celle des fichiers installés, à l'arrondi près.
taille_ko="$(grep -oP 'EstimatedSize    REG_DWORD    \K0x[0-9a-f]+' <<<"$inscription")" || echec "clé de désinstallation : EstimatedSize absent"
reelle_ko=$(( $(du -sb "$dossier_programme" | cut -f1) / 1024 ))
[ $(( taille_ko )) -ge $(( reelle_ko - 8 )) ] && [ $(( taille_ko )) -le $(( reelle_ko + 8 )) ] ||
  echec "taille annoncée $(( taille_ko )) Ko, installée $reelle_ko Ko"
appels="$(tr -d '\r' < "$c/netsh-appels.txt")"
grep -qF 'advfirewall firewall add rule name="KORVAN Tavelor" dir=in action=allow program="C:\Program Files\KORVAN Tavelor\korvan-tavelor.exe" enable=yes profile=private protocol=TCP' <<<"$appels" ||
  echec "règle du pare-feu non demandée : $appels"
echo "=== Installation : fichiers, raccourcis, clé de désinstallation, règle du pare-feu (réseaux privés) ($((SECONDS - debut)) s)"

# 2. Le programme installé, piloté par Chromium.
. ./scripts/env-node.sh
(cd ui && KORVAN_ESSAI_PREFIXE="$WINEPREFIX" KORVAN_ESSAI_ADRESSES="$essai/adresses.txt" \
  KORVAN_ESSAI_PROGRAMME='C:\Program Files\KORVAN Tavelor\korvan-tavelor.exe' \
  KORVAN_ESSAI_BASE="$donnees/korvan_com_korvan_tavelor.sqlite3" KORVAN_ESSAI_DONNEES="$donnees" \
  npx vitest run -c vitest.wine.config.ts) || echec "parcours de l'application installée"
"${wine%/wine64}/wineserver" -w
echo "=== Application installée ($((SECONDS - debut)) s)"

# Mise à jour : la même version réinstallée par-dessus (dossier repris de la clé de
# désinstallation), règle du pare-feu retirée puis remise (jamais deux), données gardées.
: > "$c/netsh-appels.txt"
empreinte="$(sha256sum "$donnees/korvan_com_korvan_tavelor.sqlite3" | cut -d' ' -f1)"
"$wine" "$installateur" /S
"${wine%/wine64}/wineserver" -w
cmp -s "$dossier_programme/korvan-tavelor.exe" "$essai/installateur/korvan-tavelor.exe" || echec "mise à jour : programme installé différent"
[ "$(grep -c 'advfirewall firewall' <(tr -d '\r' < "$c/netsh-appels.txt"))" = 2 ] &&
  grep -q 'delete rule' <(head -n 1 "$c/netsh-appels.txt") && grep -q 'add rule' <(sed -n 2p "$c/netsh-appels.txt") ||
  echec "mise à jour : règle du pare-feu non remplacée : $(cat "$c/netsh-appels.txt")"
[ "$(sha256sum "$donnees/korvan_com_korvan_tavelor.sqlite3" | cut -d' ' -f1)" = "$empreinte" ] || echec "mise à jour : base modifiée"
echo "=== Mise à jour par-dessus : programme remplacé, règle remplacée, données intactes ($((SECONDS - debut)) s)"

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
echo "Essai de l'installateur sous Wine : réussi ($((SECONDS - debut)) s)"
