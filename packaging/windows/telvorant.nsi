; The Windows installer of Telvorant: the program into Program Files, a Start
; menu entry, an uninstaller that takes all of it away again; the licence is
; shown before anything is installed. scripts/package-windows passes VERSION,
; STAGE (the folder holding telvorant.exe and LICENSE.txt) and OUTFILE.
; A 64-bit installer: the program is 64-bit, and so is the Wine that tests it.
Target amd64-unicode
!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Telvorant"

Name "Telvorant ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Telvorant"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Telvorant"
  SetOutPath "$INSTDIR"
  File "${STAGE}\telvorant.exe"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\Telvorant"
  CreateShortcut "$SMPROGRAMS\Telvorant\Telvorant.lnk" "$INSTDIR\telvorant.exe"
  CreateShortcut "$SMPROGRAMS\Telvorant\Uninstall Telvorant.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Telvorant"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Telvorant"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The user's profiles and logs are theirs: the registry key and the event
; log stay.
Section "Uninstall"
  Delete "$INSTDIR\telvorant.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Telvorant\Telvorant.lnk"
  Delete "$SMPROGRAMS\Telvorant\Uninstall Telvorant.lnk"
  RMDir "$SMPROGRAMS\Telvorant"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
