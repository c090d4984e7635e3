; The Windows setup program, made by scripts/windows --installer with:
;   makensis -DVERSION=… -DOUTFILE=… -DICON=… -DFILES=… -DUNFILES=… -DSIZE_KB=… calvetra.nsi
; FILES and UNFILES list the files of build-windows/Calvetra (File and Delete lines), so the
; uninstaller removes what the setup wrote and nothing else.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Calvetra"
!define DESCRIPTION "الطلاب والحضور والأقساط والتقارير لمعهد تعليمي"
; A path inside Arabic would be reordered around its backslashes, so it stands on a line of its own.
!define DATA_KEPT_TEXT "بيانات المعهد وإعدادات البرنامج تبقى كما هي، فإلغاء التثبيت لا يمسّها. مجلد البيانات في المستندات:"
!define DATA_FOLDER "Documents\Calvetra"
!define DATA_KEPT "${DATA_KEPT_TEXT}$\r$\n${DATA_FOLDER}"

Name "Calvetra"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Calvetra"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Calvetra ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1025 "ProductName" "Calvetra"
VIAddVersionKey /LANG=1025 "FileDescription" "تثبيت Calvetra"
VIAddVersionKey /LANG=1025 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1025 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1025 "LegalCopyright" "MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "سيُزال برنامج Calvetra من هذا الحاسوب.$\r$\n${DATA_KEPT}"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "أُزيل Calvetra من هذا الحاسوب.$\r$\n$\r$\n${DATA_KEPT}"
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "Arabic"

Function .onInit
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Calvetra"
    ; An older version is removed first by its own uninstaller, so no file of it stays behind; the
    ; institute's data and the settings are the user's and stay where they are.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        DetailPrint "إزالة النسخة السابقة"
        ExecWait '"$0\uninstall.exe" /S _?=$0'
        Delete "$0\uninstall.exe"
        RMDir "$0"
    ${EndIf}

    !include "${FILES}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\Calvetra"
    CreateShortcut "$SMPROGRAMS\Calvetra\Calvetra.lnk" "$INSTDIR\calvetra.exe" "" "$INSTDIR\calvetra.ico" 0 \
        SW_SHOWNORMAL "" "${DESCRIPTION}"
    CreateShortcut "$DESKTOP\Calvetra.lnk" "$INSTDIR\calvetra.exe" "" "$INSTDIR\calvetra.ico" 0 \
        SW_SHOWNORMAL "" "${DESCRIPTION}"
    ; A command prompt in the user's Documents with calvetra-admin on its PATH.
    CreateShortcut "$SMPROGRAMS\Calvetra\calvetra-admin.lnk" "$SYSDIR\cmd.exe" \
        '/s /k "cd /d %USERPROFILE%\Documents& set PATH=$INSTDIR;%PATH%& calvetra-admin --help"' \
        "$INSTDIR\calvetra.ico" 0 SW_SHOWNORMAL "" "موجّه أوامر للنسخ الاحتياطي والفحص والتصدير بأداة calvetra-admin"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Calvetra"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Calvetra"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Comments" "${DESCRIPTION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\calvetra.ico"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the setup wrote: Documents\Calvetra, the settings in the registry under the user's key
; and anything else in the folder are left alone.
Section "Uninstall"
    Delete "$SMPROGRAMS\Calvetra\Calvetra.lnk"
    Delete "$SMPROGRAMS\Calvetra\calvetra-admin.lnk"
    RMDir "$SMPROGRAMS\Calvetra"
    Delete "$DESKTOP\Calvetra.lnk"
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DetailPrint "${DATA_KEPT_TEXT}"
    DetailPrint "${DATA_FOLDER}"
SectionEnd
