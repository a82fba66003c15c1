; Installateur Windows de KORVAN Tavelor (NSIS, en français) : installation pour la machine
; dans Program Files (droits d'administrateur demandés une fois), raccourcis du menu Démarrer et
; du bureau, programme de désinstallation inscrit dans la liste des applications, règle entrante
; du pare-feu pour le programme sur les réseaux privés seulement (les téléphones des
; collaborateurs joignent le serveur d'équipe sans que l'utilisateur affronte l'invite du
; pare-feu). La désinstallation retire le programme, ses raccourcis et sa règle, jamais les
; données de l'atelier (%LOCALAPPDATA%\KORVAN) ni ses documents.
;   makensis -DEXE=<korvan-tavelor.exe> -DICONE=<.ico> [-DBANDEAU=<.bmp 164×314>] -DSORTIE=<installateur.exe> korvan-tavelor.nsi
; Installateur 64 bits, comme le programme (et seul lancé par le wine64 des essais).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUIT "KORVAN Tavelor"
!define VERSION "1.0.1"
!define EDITEUR "KORVAN"
!define IDENTIFIANT "com.korvan.tavelor"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIANT}"
!define REGLE_PARE_FEU "KORVAN Tavelor"

!ifndef EXE
  !error "EXE manque : chemin de korvan-tavelor.exe"
!endif
!ifndef ICONE
  !error "ICONE manque : chemin de korvan-tavelor.ico"
!endif
!ifndef SORTIE
  !define SORTIE "KORVAN-Tavelor-${VERSION}-installation.exe"
!endif

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

Name "${PRODUIT}"
OutFile "${SORTIE}"
InstallDir "$PROGRAMFILES64\${PRODUIT}"
RequestExecutionLevel admin
BrandingText "${PRODUIT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUIT}"
VIAddVersionKey /LANG=1036 "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${PRODUIT}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "© ${EDITEUR}"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!ifdef BANDEAU
  !define MUI_WELCOMEFINISHPAGE_BITMAP "${BANDEAU}"
  !define MUI_UNWELCOMEFINISHPAGE_BITMAP "${BANDEAU}"
!endif
!define MUI_WELCOMEPAGE_TEXT "Cet assistant installe ${PRODUIT} ${VERSION} pour tous les utilisateurs de ce poste.$\r$\n$\r$\nLes données de l'atelier restent dans le profil de chaque utilisateur : une mise à jour ou une désinstallation ne les efface jamais.$\r$\n$\r$\nCliquez sur Suivant pour continuer."
!define MUI_FINISHPAGE_TEXT "${PRODUIT} est installé. Ouvrez-le depuis son icône sur le bureau ou dans le menu Démarrer."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUIT} demande une version 64 bits de Windows 10 ou 11."
    Abort
  ${EndIf}
  SetRegView 64
  ; Mise à jour : même dossier que l'installation précédente.
  ReadRegStr $0 HKLM "${CLE_DESINSTALLATION}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "${PRODUIT}" SectionProgramme
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ; Programme en cours d'exécution pendant une mise à jour : Windows refuse de remplacer le
  ; fichier ouvert ; l'assistant propose alors de réessayer après sa fermeture.
  File "/oname=korvan-tavelor.exe" "${EXE}"
  File "/oname=korvan-tavelor.ico" "${ICONE}"
  WriteUninstaller "$INSTDIR\desinstaller.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUIT}.lnk" "$INSTDIR\korvan-tavelor.exe" "" "$INSTDIR\korvan-tavelor.ico" 0 \
    SW_SHOWNORMAL "" "Gestion hors ligne de l'atelier"
  CreateShortCut "$DESKTOP\${PRODUIT}.lnk" "$INSTDIR\korvan-tavelor.exe" "" "$INSTDIR\korvan-tavelor.ico" 0 \
    SW_SHOWNORMAL "" "Gestion hors ligne de l'atelier"

  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayName" "${PRODUIT}"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\korvan-tavelor.exe,0"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoRepair" 1
  ; Taille montrée par la liste des applications (Ko) : celle du dossier installé.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "EstimatedSize" "$0"

  ; Règle entrante pour le programme, réseaux privés seulement ; l'ancienne règle (mise à jour,
  ; autre dossier) est retirée d'abord pour qu'il n'y en ait jamais deux.
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${REGLE_PARE_FEU}"'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${REGLE_PARE_FEU}" dir=in action=allow program="$INSTDIR\korvan-tavelor.exe" enable=yes profile=private protocol=TCP'
  Pop $0
  ${If} $0 != 0
    DetailPrint "Règle du pare-feu non ajoutée (code $0) : Windows demandera l'autorisation au premier démarrage du serveur d'équipe."
  ${EndIf}
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${REGLE_PARE_FEU}"'
  Pop $0
  Delete "$SMPROGRAMS\${PRODUIT}.lnk"
  Delete "$DESKTOP\${PRODUIT}.lnk"
  Delete "$INSTDIR\korvan-tavelor.exe"
  Delete "$INSTDIR\korvan-tavelor.ico"
  Delete "$INSTDIR\desinstaller.exe"
  ; Seulement si le dossier est vide : rien d'autre que le programme n'y est jamais effacé.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${CLE_DESINSTALLATION}"
  ; Données (%LOCALAPPDATA%\KORVAN) et documents (Documents\KORVAN Tavelor) : gardés.
SectionEnd
