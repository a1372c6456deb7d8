; The Windows installer: a per-user install (no administrator rights) of quorel.exe and the WebView2
; loader into %LOCALAPPDATA%\Programs\Quorel, a Start-menu shortcut and an uninstall entry under
; HKCU. scripts/package runs makensis with these defines:
;   VERSION       the application version (x.y.z), the one in the executable's version resource
;   APP_DIR       the folder holding quorel.exe and WebView2Loader.dll
;   ICON          the application icon (.ico)
;   OUT_FILE      the installer to write
;   SIGN_COMMAND  optional: a command that signs the file named after it in place; when given, the
;                 uninstaller is signed before it is packed into the installer
; Both the installer and the uninstaller take /S (silent). The uninstaller keeps the user's profile
; folder (%LOCALAPPDATA%\Quorel: sign-in and web-view data) unless the user ticks its removal, or
; passes /REMOVEPROFILE to a silent uninstall.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT "Quorel"
!define PUBLISHER "Quorel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorel"
; The Evergreen WebView2 Runtime's client key; its "pv" value is the installed version.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\Quorel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!ifdef SIGN_COMMAND
!uninstfinalize '${SIGN_COMMAND} "%1" uninstaller' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\quorel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_UNCOMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; --- install ---------------------------------------------------------------------------------

Function .onInit
    SetShellVarContext current
FunctionEnd

; Tells the user where to get the WebView2 Runtime when none is installed, per machine (the 64-bit
; system's 32-bit registry view, or the 32-bit system's only one) or for this user. The application
; cannot open its window without it; the installation itself goes on. Silent: no dialog.
Function CheckWebView2Runtime
    StrCpy $1 ""
    ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
    ${If} $0 != ""
    ${AndIf} $0 != "0.0.0.0"
        StrCpy $1 $0
    ${EndIf}
    ReadRegStr $0 HKLM "SOFTWARE\${WEBVIEW2_CLIENT}" "pv"
    ${If} $0 != ""
    ${AndIf} $0 != "0.0.0.0"
        StrCpy $1 $0
    ${EndIf}
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
    ${If} $0 != ""
    ${AndIf} $0 != "0.0.0.0"
        StrCpy $1 $0
    ${EndIf}
    ${If} $1 != ""
        DetailPrint "Microsoft Edge WebView2 Runtime $1 found."
        Return
    ${EndIf}
    DetailPrint "The Microsoft Edge WebView2 Runtime is not installed; get it from ${WEBVIEW2_DOWNLOAD}"
    MessageBox MB_YESNO|MB_ICONINFORMATION "${PRODUCT} needs the Microsoft Edge WebView2 Runtime, which is not installed on this computer. Get the Evergreen WebView2 Runtime from ${WEBVIEW2_DOWNLOAD} and install it before you start ${PRODUCT}.$\r$\n$\r$\nOpen that page now?" /SD IDNO IDNO done
        ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
    done:
FunctionEnd

Section "${PRODUCT}" SectionApp
    SectionIn RO
    SetOutPath "$INSTDIR"
    ; A running Quorel keeps its executable open: say so instead of failing half-way through.
    retry:
    ${If} ${FileExists} "$INSTDIR\quorel.exe"
        ClearErrors
        FileOpen $0 "$INSTDIR\quorel.exe" a
        ${If} ${Errors}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY retry
            DetailPrint "${PRODUCT} is running; nothing was changed."
            SetErrorLevel 2
            Abort
        ${EndIf}
        FileClose $0
    ${EndIf}
    File "${APP_DIR}/quorel.exe"
    File "${APP_DIR}/WebView2Loader.dll"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\quorel.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorel.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

    Call CheckWebView2Runtime
SectionEnd

; --- uninstall -------------------------------------------------------------------------------

Section "un.${PRODUCT}" SectionUninstall
    SectionIn RO
    ; A running Quorel keeps its executable open: stop before anything is removed, so the
    ; uninstall can simply be run again once it is closed.
    ClearErrors
    Delete "$INSTDIR\quorel.exe"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} is running. Close it, then uninstall again." /SD IDOK
        DetailPrint "${PRODUCT} is running; nothing was removed."
        SetErrorLevel 2
        Abort
    ${EndIf}
    ; Only the files this installer put there: the folder may have been chosen by the user, so it
    ; is never removed with its contents.
    Delete "$INSTDIR\WebView2Loader.dll"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Also remove my ${PRODUCT} data (sign-in and settings)" SectionRemoveProfile
    RMDir /r "$LOCALAPPDATA\${PRODUCT}"
SectionEnd

Function un.onInit
    SetShellVarContext current
    ; A silent uninstall removes the profile only when asked to on its command line.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVEPROFILE" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SectionRemoveProfile}
    ${EndIf}
FunctionEnd
