; Installer of KORVAL Santelia Pro for Windows: per user (no administrator rights), in the
; user's own programs folder, with a Start-menu entry and an entry in "Apps & features".
; Built by installateur/construire.sh (makensis -DVERSION=... -DPROGRAMME=... -DICONE=... -DSORTIE=...).
; The uninstaller removes the program and its entries only: the clinic's data (the window's
; browser profile and the LAN host's state under %LOCALAPPDATA%\KORVAL, the files saved in
; Documents) stays, so that a reinstall finds everything.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define NOM "KORVAL Santelia Pro"
!define EDITEUR "KORVAL"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVAL Santelia Pro"
!define EXE "korval-santelia.exe"

!include "MUI2.nsh"

Name "${NOM}"
OutFile "${SORTIE}"
InstallDir "$LOCALAPPDATA\Programs\${NOM}"
InstallDirRegKey HKCU "${CLE_DESINSTALLATION}" "InstallLocation"
BrandingText "${NOM} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1036 "ProductName" "${NOM}"
VIAddVersionKey /LANG=1036 "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${NOM}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "${EDITEUR}"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Ouvrir ${NOM} maintenant"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Section "Programme" SecProgramme
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=${EXE}" "${PROGRAMME}"
  File "/oname=korval.ico" "${ICONE}"
  WriteUninstaller "$INSTDIR\desinstaller.exe"

  CreateShortCut "$SMPROGRAMS\${NOM}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\korval.ico" 0

  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayName" "${NOM}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\korval.ico"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoRepair" 1
  ; In KB, as "Apps & features" shows it.
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "EstimatedSize" ${TAILLE_KO}
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; Only what the installer put here: never %LOCALAPPDATA%\KORVAL nor the Documents folder.
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\korval.ico"
  Delete "$INSTDIR\desinstaller.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NOM}.lnk"
  DeleteRegKey HKCU "${CLE_DESINSTALLATION}"
SectionEnd
