; Kasto's installer: the folder dist/windows/Kasto as it is, a start-menu entry and an uninstaller.
; Built by scripts/windows.sh: makensis -DVERSION=… -DQUELLE=<dist/windows/Kasto> -DAUSGABE=<exe>
; A 64-bit installer, as Kasto is a 64-bit program (and wine64 runs it without a 32-bit wine).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

Name "Kasto ${VERSION}"
OutFile "${AUSGABE}"
InstallDir "$PROGRAMFILES64\Kasto"
InstallDirRegKey HKLM "Software\Kasto" "Ordner"
RequestExecutionLevel admin
BrandingText "Kasto ${VERSION}"

!define MUI_ICON "${QUELLE}\kasto.ico"
!define MUI_UNICON "${QUELLE}\kasto.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\kasto.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

!define UNINST "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kasto"

Section "Kasto"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${QUELLE}\*.*"
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"
  CreateShortCut "$SMPROGRAMS\Kasto.lnk" "$INSTDIR\kasto.exe"
  WriteRegStr HKLM "Software\Kasto" "Ordner" "$INSTDIR"
  WriteRegStr HKLM "${UNINST}" "DisplayName" "Kasto"
  WriteRegStr HKLM "${UNINST}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST}" "DisplayIcon" "$INSTDIR\kasto.exe"
  WriteRegStr HKLM "${UNINST}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKLM "${UNINST}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKLM "${UNINST}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Kasto.lnk"
  ; Only what the installer put there: the list comes from the same folder at build time.
  !include "${DATEILISTE}"
  Delete "$INSTDIR\Deinstallieren.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST}"
  DeleteRegKey HKLM "Software\Kasto"
SectionEnd
