; The Trazo installer for 64-bit Windows, built by scripts/windows.sh with NSIS:
;   makensis -DVERSION=1.0.0 -DFILES=<folder of the zip's files> -DICON=<trazo.ico>
;            -DOUTFILE=<setup.exe> installer.nsi
; It installs into Program Files\Trazo, adds a Start menu entry with the game's icon and an entry
; under Apps & features, and its uninstaller removes exactly what it installed.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "x64.nsh"

Name "Trazo"
Caption "Trazo ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Trazo"
InstallDirRegKey HKLM "Software\Trazo" "InstallDir"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Trazo"
VIAddVersionKey /LANG=1033 "FileDescription" "Trazo ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Free software under the GNU General Public License, version 3 or later"

LicenseData "${FILES}\LICENSE.txt"
Page license
Page directory SkipWhenInstalled
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trazo"

; One Trazo at a time: an installed one (its uninstaller still there) is installed over in its own
; folder, whatever folder was asked for (/D=, the folder page), so that the uninstaller removes
; every installed file.
Var Installed
Function .onInit
  SetRegView 64
  StrCpy $Installed ""
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $0 "" done
  IfFileExists "$0\Uninstall.exe" 0 done
  StrCpy $INSTDIR $0
  StrCpy $Installed 1
done:
FunctionEnd

Function SkipWhenInstalled
  StrCmp $Installed "" +2
  Abort
FunctionEnd

Section "Trazo"
  SetRegView 64
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${FILES}\trazo.exe"
  File "${FILES}\trazo-verify.exe"
  File "${FILES}\ONLY.ONE"
  File "${FILES}\DATA.ONE"
  File "${FILES}\AUDIO.ONE"
  File "${FILES}\VIDEO.ONE"
  File "${FILES}\README.txt"
  File "${FILES}\LICENSE.txt"
  StrCmp $Installed "" +2
  DetailPrint "Trazo is installed in $INSTDIR already: installed over it there."
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; Started from the Start menu in its own folder, which takes no files: screen dumps go to the
  ; player's own Pictures folder (the program says so once), never to a folder all users share.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Trazo.lnk" "$INSTDIR\trazo.exe" "" "$INSTDIR\trazo.exe" 0
  WriteRegStr HKLM "Software\Trazo" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Trazo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Trazo developers"
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\trazo.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\Trazo.lnk"
  Delete "$INSTDIR\trazo.exe"
  Delete "$INSTDIR\trazo-verify.exe"
  Delete "$INSTDIR\ONLY.ONE"
  Delete "$INSTDIR\DATA.ONE"
  Delete "$INSTDIR\AUDIO.ONE"
  Delete "$INSTDIR\VIDEO.ONE"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: whatever the player put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Trazo"
SectionEnd
