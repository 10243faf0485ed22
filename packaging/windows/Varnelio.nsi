; Varnelio's Windows setup: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\Varnelio, a Start menu entry, and an entry in the installed programs
; (its uninstaller under HKEY_CURRENT_USER). It carries both builds and installs the 64-bit one on
; 64-bit Windows, the 32-bit one elsewhere. /S installs, and uninstalls, without a question.
;
; scripts/windows/installer.sh builds it (make windows-installer), giving these:
;   makensis -DVERSION=0.1.0 -DBUILD64=<folder> -DBUILD32=<folder> -DICON=<varnelio.ico>
;            -DLICENSE=<LICENSE> -DOUTFILE=<Varnelio-0.1.0-setup.exe> Varnelio.nsi
; each build folder holding varnelio.exe and varnelio-batch.exe.

Unicode true
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "x64.nsh"

!define NAME "Varnelio"
!define PUBLISHER "QUINTRA"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"

Name "${NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1036 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1036 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${NAME}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "Copyright (c) 2026 Les auteurs de Varnelio, licence MIT"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\varnelio.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "Varnelio"
    SetOutPath "$INSTDIR"
    ${If} ${RunningX64}
        File "${BUILD64}/varnelio.exe"
        File "${BUILD64}/varnelio-batch.exe"
    ${Else}
        File "${BUILD32}/varnelio.exe"
        File "${BUILD32}/varnelio-batch.exe"
    ${EndIf}
    File "/oname=LICENSE.txt" "${LICENSE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\varnelio.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\varnelio.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize 0 $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; What the program and its installer put on the machine goes; the folder the user last opened
; photos from (HKEY_CURRENT_USER\Software\QUINTRA\Varnelio) stays for a later install.
Section "Uninstall"
    Delete "$INSTDIR\varnelio.exe"
    Delete "$INSTDIR\varnelio-batch.exe"
    Delete "$INSTDIR\LICENSE.txt"
    ; The preview the window writes beside itself, or in the user's local data when it cannot.
    Delete "$INSTDIR\temp.jpg"
    Delete "$LOCALAPPDATA\${NAME}\temp.jpg"
    RMDir "$LOCALAPPDATA\${NAME}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    ; The shortcut the program writes into the Send To menu at every start.
    Delete "$SENDTO\${NAME}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
