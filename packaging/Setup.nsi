; The setup program of the PC camera software: PHOVU.EXE and Dormak.exe side by side in the
; program-files folder, the language file in the system directory, the camera settings, a
; Start-menu folder, the start of Dormak.exe at logon and, on request, the simulated camera
; and the debug monitor. Built by CMake (target "installer"), which defines:
;   OUT_FILE       the setup program to write
;   VERSION        four numbers, as in the programs' version blocks
;   DORMAK_EXE, PHOVU_EXE, SIMCAM_EXE, SIMCAM_DLL, QLTMON_EXE   the built programs
;   SOURCE_DIR     the source tree (language files, icon)
;
; Command line, beside NSIS's own /S (silent) and /D=folder:
;   /LANGUAGE=en|zh-TW   the language of the pages and of the tray menu; without it the
;                        installer asks (or, silent, keeps an earlier choice)
;   /TOOLS               also install the simulated camera and the debug monitor (an
;                        installation that has them keeps them without it)
;   /ANYWEBCAM           let Dormak use any webcam when no Velmora camera is there, for every
;                        user without a choice of their own (kept, as /TOOLS, by a silent
;                        installation over one that has it)
;   /LIVEPREVIEW         let Dormak offer its live preview for the Velmora camera when the camera
;                        streams, for every user without a choice of their own (kept in the same
;                        way)

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include WinMessages.nsh
!include x64.nsh

!define PRODUCT "Velmora PC Camera"
!define PUBLISHER "Velmora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelmoraPCCamera"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The key the tray program shares with the camera driver.
!define SETTINGS_KEY "SOFTWARE\Velmora\KORVID96\Current"
; Where the simulated camera keeps its own state.
!define SIMCAM_KEY "SOFTWARE\Simulated PC Camera"
; The tray program's invisible main dialog, which takes the quit request.
!define TRAY_WINDOW_CLASS "#32770"
!define TRAY_WINDOW_TITLE "Velmora System Tray"
!define COPYDATA_EXIT 4402
; Held by a running tray program for as long as its process lives, window or none.
!define TRAY_MUTEX "Local\Velmora.Dormak.TrayMonitor"
; The exit code when a tray program could not be ended.
!define EXIT_TRAY_STILL_RUNNING 3
; How long a running tray program is given to end, in all.
!define TRAY_STOP_MS 10000
; The exit code when the installation's viewer is open.
!define EXIT_VIEWER_OPEN 4
; Held by the setup program and the uninstaller while they run: one at a time.
!define SETUP_MUTEX "Global\VelmoraPCCameraSetup"
!define EXIT_SETUP_RUNNING 5

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES\Velmora\PC Camera"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
; A program file that cannot be replaced fails the installation; it is never skipped.
AllowSkipFiles off

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

Var RegKind  ; "key" or "value"
Var RegPath
Var RegName
Var RegFound ; 1 when RegName is listed under RegPath
Var TrayWasRunning   ; 1 when a tray program ran as the setup program started changing things
Var TrayStillRunning ; 1 when StopTrayProgram could not end every one

!define MUI_ICON "${SOURCE_DIR}\tray\resources\dormak.ico"
!define MUI_UNICON "${SOURCE_DIR}\tray\resources\dormak.ico"
!define MUI_ABORTWARNING
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Language"
!define MUI_LANGDLL_ALWAYSSHOW
!define MUI_COMPONENTSPAGE_SMALLDESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(TEXT_RUN_TRAY)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartTrayProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_RESERVEFILE_LANGDLL

!include "${SOURCE_DIR}\packaging\Strings.nsh"

; The camera settings live in the 64-bit view on 64-bit Windows, where the tray program reads
; them; the installer's own entries stay in the 32-bit view of a 32-bit program.
!macro SETTINGS_VIEW
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend
!macro OWN_VIEW
  SetRegView 32
!macroend

; Whether RegName is a sub-key (RegKind "key") or a value ("value") of HKLM\RegPath, in the
; current view. Names compare without regard to case, as the registry does.
Function RegNameListed
  Push $0
  Push $1
  StrCpy $RegFound 0
  StrCpy $0 0
  ${Do}
    ClearErrors
    ${If} $RegKind == "key"
      EnumRegKey $1 HKLM "$RegPath" $0
    ${Else}
      EnumRegValue $1 HKLM "$RegPath" $0
    ${EndIf}
    ${If} ${Errors}
    ${OrIf} $1 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $1 == $RegName
      StrCpy $RegFound 1
      ${ExitDo}
    ${EndIf}
    IntOp $0 $0 + 1
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd

; result = 1 when `name` is a sub-key (kind "key") or a value (kind "value") of HKLM\path.
!macro REG_NAME_LISTED kind path name result
  StrCpy $RegKind "${kind}"
  StrCpy $RegPath "${path}"
  StrCpy $RegName "${name}"
  Call RegNameListed
  StrCpy ${result} $RegFound
!macroend

; Asks every running tray program to quit the way its own Exit does (WM_COPYDATA 4402 "EXIT")
; and waits until its process has ended, so that its files can be replaced or removed. The
; end of the process shows as the end of its single-instance mutex, which a process that
; lost its window would still hold. Sets TrayWasRunning when there was one, and
; TrayStillRunning when one still runs after about ten seconds in all.
!macro DEFINE_STOP_TRAY_PROGRAM un
Function ${un}TrayMutexHeld
  Push $0
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${TRAY_MUTEX}") p .r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0) i'
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Exch $0
FunctionEnd

Function ${un}StopTrayProgram
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  StrCpy $TrayStillRunning 0
  Call ${un}TrayMutexHeld
  Pop $0
  ${If} $0 == 1
    StrCpy $TrayWasRunning 1
  ${EndIf}
  ; One that holds its lock has its window a moment later (it may just be starting): the
  ; window is looked for again as long as the lock is there. A window that does not answer, or
  ; a program that does not end, is given the same ten seconds in all, not ten each time.
  System::Call 'kernel32::GetTickCount() i .r6'
  ${Do}
    System::Call 'kernel32::GetTickCount() i .r5'
    IntOp $5 $5 - $6 ; milliseconds since the start
    FindWindow $0 "${TRAY_WINDOW_CLASS}" "${TRAY_WINDOW_TITLE}"
    ${If} $0 != 0
      StrCpy $TrayWasRunning 1
      ${If} $5 >= ${TRAY_STOP_MS}
        StrCpy $TrayStillRunning 1
        ${ExitDo}
      ${EndIf}
      DetailPrint "$(TEXT_STOPPING_TRAY)"
      System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1) i'
      System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2' ; SYNCHRONIZE
      System::Call '*(&m8 "EXIT") p .r3'
      System::Call '*(p ${COPYDATA_EXIT}, i 5, p r3) p .r4'
      System::Call 'user32::SendMessageTimeout(p r0, i ${WM_COPYDATA}, p $HWNDPARENT, p r4, i 2, i 2000, *p .r1) p'
      System::Free $4
      System::Free $3
      ${If} $2 P<> 0
        System::Call 'kernel32::WaitForSingleObject(p r2, i 2000) i'
        System::Call 'kernel32::CloseHandle(p r2) i'
      ${Else}
        Sleep 250
      ${EndIf}
      ${Continue}
    ${EndIf}
    Call ${un}TrayMutexHeld
    Pop $0
    ${If} $0 == 0
      ${ExitDo}
    ${EndIf}
    StrCpy $TrayWasRunning 1
    ${If} $5 >= ${TRAY_STOP_MS}
      StrCpy $TrayStillRunning 1
      ${ExitDo}
    ${EndIf}
    Sleep 250
  ${Loop}
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_STOP_TRAY_PROGRAM ""
!insertmacro DEFINE_STOP_TRAY_PROGRAM "un."

; Two at once would each write a part of the installation (the language of one, the files of
; the other): the second one says so and ends. The mutex goes with the process.
!macro ONE_SETUP_AT_A_TIME
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${SETUP_MUTEX}") p .r1 ?e'
  Pop $0
  ${If} $0 == 183 ; ERROR_ALREADY_EXISTS
    MessageBox MB_ICONSTOP "$(TEXT_SETUP_RUNNING)" /SD IDOK
    SetErrorLevel ${EXIT_SETUP_RUNNING}
    Quit
  ${EndIf}
!macroend

; Pushes 1 when the installation's viewer runs: the file of a running program cannot be
; opened for writing.
!macro DEFINE_VIEWER_OPEN un
Function ${un}ViewerOpen
  Push $0
  Push $1
  StrCpy $0 0
  ${If} ${FileExists} "$INSTDIR\PHOVU.EXE"
    ClearErrors
    FileOpen $1 "$INSTDIR\PHOVU.EXE" a
    ${If} ${Errors}
      StrCpy $0 1
    ${Else}
      FileClose $1
    ${EndIf}
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro DEFINE_VIEWER_OPEN ""
!insertmacro DEFINE_VIEWER_OPEN "un."

; An open viewer may show the only copy of a picture (the snapshot file is deleted once
; shown), so it is never closed for the user: the user closes it and retries, or the setup
; program (or the uninstaller) stops before changing anything; silently it stops at once.
!macro REQUIRE_VIEWER_CLOSED un
  ${Do}
    Call ${un}ViewerOpen
    Pop $0
    ${If} $0 == 0
      ${ExitDo}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(TEXT_VIEWER_OPEN)" /SD IDCANCEL IDRETRY`
      SetErrorLevel ${EXIT_VIEWER_OPEN}
      Abort
    ${EndIf}
  ${Loop}
!macroend

; Stops the tray programs, or the whole setup (or uninstallation) before it changes anything
; more when one cannot be ended: a program left running keeps its files and the user's icon
; in an unknown state.
!macro STOP_TRAY_PROGRAM_OR_FAIL un
  Call ${un}StopTrayProgram
  ${If} $TrayStillRunning == 1
    MessageBox MB_ICONSTOP "$(TEXT_TRAY_STILL_RUNNING)" /SD IDOK
    SetErrorLevel ${EXIT_TRAY_STILL_RUNNING}
    Abort
  ${EndIf}
!macroend


; Every entry the Start-menu folder may hold, under the names of both languages, so that an
; installation in one language also takes away what one in the other language made.
!macro REMOVE_SHORTCUT_IN_BOTH_LANGUAGES english chinese
  Delete "$SMPROGRAMS\${PRODUCT}\${english}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${chinese}.lnk"
!macroend
!macro REMOVE_START_MENU_ENTRIES
  SetShellVarContext all
  !insertmacro REMOVE_SHORTCUT_IN_BOTH_LANGUAGES "${MONITOR_SHORTCUT_EN}" "${MONITOR_SHORTCUT_ZH}"
  !insertmacro REMOVE_SHORTCUT_IN_BOTH_LANGUAGES "${PRESS_SHORTCUT_EN}" "${PRESS_SHORTCUT_ZH}"
  !insertmacro REMOVE_SHORTCUT_IN_BOTH_LANGUAGES "${PLUG_SHORTCUT_EN}" "${PLUG_SHORTCUT_ZH}"
  !insertmacro REMOVE_SHORTCUT_IN_BOTH_LANGUAGES "${UNPLUG_SHORTCUT_EN}" "${UNPLUG_SHORTCUT_ZH}"
  !insertmacro REMOVE_SHORTCUT_IN_BOTH_LANGUAGES "${UNINSTALL_SHORTCUT_EN}" "${UNINSTALL_SHORTCUT_ZH}"
  Delete "$SMPROGRAMS\${PRODUCT}\Dormak.lnk"
  ; The viewer opens with each snapshot and ends at once without one: an entry of its own
  ; would do nothing. Earlier versions made one.
  Delete "$SMPROGRAMS\${PRODUCT}\PHOVU.lnk"
!macroend

; Unplugs and unregisters the simulated camera and removes the optional programs, when an
; installation put them there.
!macro REMOVE_TOOLS
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "Tools"
  ${If} $0 == 1
    nsExec::ExecToLog '"$INSTDIR\Tools\simcam.exe" unplug'
    Pop $0
    nsExec::ExecToLog '"$INSTDIR\Tools\simcam.exe" unregister'
    Pop $0
    Delete "$INSTDIR\Tools\simcam.exe"
    Delete /REBOOTOK "$INSTDIR\Tools\simcam_filter.dll"
    Delete "$INSTDIR\Tools\qltmon.exe"
    RMDir "$INSTDIR\Tools"
    DeleteRegKey HKLM "${SIMCAM_KEY}"
    Delete "$WINDIR\simcam-requests.log"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "Tools"
  ${EndIf}
!macroend

; Takes away a machine-wide default of Dormak's (a DWORD in the settings key), when an
; installation wrote it.
!macro REMOVE_MACHINE_DEFAULT name
  !insertmacro OWN_VIEW
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "${name}"
  ${If} $0 == 1
    !insertmacro SETTINGS_VIEW
    DeleteRegValue HKLM "${SETTINGS_KEY}" "${name}"
    !insertmacro OWN_VIEW
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "${name}"
  ${EndIf}
!macroend

; Takes away the machine-wide "any webcam" default, when an installation wrote it.
!macro REMOVE_ANY_WEBCAM_DEFAULT
  !insertmacro REMOVE_MACHINE_DEFAULT "AnyWebcam"
!macroend

; The same for the default of the live preview.
!macro REMOVE_LIVE_PREVIEW_DEFAULT
  !insertmacro REMOVE_MACHINE_DEFAULT "LivePreview"
!macroend

; result = 1 when the chosen language is Traditional Chinese and the code page for
; non-Unicode programs cannot show its Big5 tray menu.
!macro CODE_PAGE_MISMATCH result
  StrCpy ${result} 0
  ${If} $LANGUAGE == ${LANG_TRADCHINESE}
    System::Call 'kernel32::GetACP() i .s'
    Pop ${result}
    ${If} ${result} == 950
      StrCpy ${result} 0
    ${Else}
      StrCpy ${result} 1
    ${EndIf}
  ${EndIf}
!macroend

Function StartTrayProgram
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\Dormak.exe"'
FunctionEnd

; Creates the values the tray program reads, keeping every value already there; what it
; creates (keys and values) is noted so that the uninstaller removes exactly that.
Function WriteCameraSettings
  !insertmacro SETTINGS_VIEW
  !insertmacro REG_NAME_LISTED key "SOFTWARE" "Velmora" $R0
  !insertmacro REG_NAME_LISTED key "SOFTWARE\Velmora" "KORVID96" $R1
  !insertmacro REG_NAME_LISTED key "SOFTWARE\Velmora\KORVID96" "Current" $R2
  !insertmacro REG_NAME_LISTED value "${SETTINGS_KEY}" "Dormak" $R3
  !insertmacro REG_NAME_LISTED value "${SETTINGS_KEY}" "debug" $R4
  !insertmacro REG_NAME_LISTED value "${SETTINGS_KEY}" "QuickLaunch" $R5

  ClearErrors
  ${If} $R3 == 0
    WriteRegDWORD HKLM "${SETTINGS_KEY}" "Dormak" 1
  ${EndIf}
  ${If} $R4 == 0
    WriteRegDWORD HKLM "${SETTINGS_KEY}" "debug" 0
  ${EndIf}
  ${If} $R5 == 0
    WriteRegStr HKLM "${SETTINGS_KEY}" "QuickLaunch" ""
  ${EndIf}
  ${If} ${Errors}
    !insertmacro OWN_VIEW
    MessageBox MB_ICONSTOP "$(TEXT_SETTINGS_FAILED)" /SD IDOK
    Abort
  ${EndIf}
  !insertmacro OWN_VIEW

  ${If} $R0 == 0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedKeyVelmora" 1
  ${EndIf}
  ${If} $R1 == 0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedKeyKORVID96" 1
  ${EndIf}
  ${If} $R2 == 0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedKeyCurrent" 1
  ${EndIf}
  ${If} $R3 == 0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedDormak" 1
  ${EndIf}
  ${If} $R4 == 0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "Addeddebug" 1
  ${EndIf}
  ${If} $R5 == 0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedQuickLaunch" 1
  ${EndIf}
FunctionEnd

Section "$(TEXT_SECTION_PROGRAMS)" SecPrograms
  SectionIn RO
  !insertmacro REQUIRE_VIEWER_CLOSED ""
  !insertmacro STOP_TRAY_PROGRAM_OR_FAIL ""

  SetOutPath "$INSTDIR"
  File "/oname=PHOVU.EXE" "${PHOVU_EXE}"
  File "/oname=Dormak.exe" "${DORMAK_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The tray menu's texts, in the language chosen for the installation. A language file that
  ; was there before (and is not one of an earlier installation) is kept aside and put back
  ; by the uninstaller.
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedLanguageFile"
  ${If} $0 != 1
    ${If} ${FileExists} "$SYSDIR\KVID96.ini"
      ${IfNot} ${FileExists} "$INSTDIR\Original\KVID96.ini"
        CreateDirectory "$INSTDIR\Original"
        CopyFiles /SILENT "$SYSDIR\KVID96.ini" "$INSTDIR\Original"
      ${EndIf}
    ${Else}
      WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedLanguageFile" 1
    ${EndIf}
  ${EndIf}
  SetOutPath "$SYSDIR"
  ${If} $LANGUAGE == ${LANG_TRADCHINESE}
    File "/oname=KVID96.ini" "${SOURCE_DIR}\tray\resources\chinese-traditional\KVID96.ini"
    !insertmacro CODE_PAGE_MISMATCH $0
    ${If} $0 == 1
      DetailPrint "${CODE_PAGE_WARNING_ZH}"
    ${EndIf}
  ${Else}
    File "/oname=KVID96.ini" "${SOURCE_DIR}\tray\resources\english\KVID96.ini"
  ${EndIf}

  Call WriteCameraSettings

  WriteRegStr HKLM "${RUN_KEY}" "Dormak" '"$INSTDIR\Dormak.exe"'

  !insertmacro REMOVE_START_MENU_ENTRIES
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\Dormak.lnk" "$INSTDIR\Dormak.exe" "" \
      "$INSTDIR\Dormak.exe" 0 SW_SHOWNORMAL "" "$(TEXT_TRAY_DESCRIPTION)"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\$(TEXT_UNINSTALL_SHORTCUT).lnk" \
      "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "Language" $LANGUAGE
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\Dormak.exe",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(TEXT_SECTION_TOOLS)" SecTools
  SetOutPath "$INSTDIR\Tools"
  File "/oname=simcam.exe" "${SIMCAM_EXE}"
  File "/oname=simcam_filter.dll" "${SIMCAM_DLL}"
  File "/oname=qltmon.exe" "${QLTMON_EXE}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "Tools" 1

  ; The simulated camera is listed among the video devices and plugged in.
  nsExec::ExecToLog '"$INSTDIR\Tools\simcam.exe" register'
  Pop $0
  ${If} $0 == 0
    nsExec::ExecToLog '"$INSTDIR\Tools\simcam.exe" plug'
    Pop $0
  ${EndIf}
  ${If} $0 != 0
    MessageBox MB_ICONEXCLAMATION "$(TEXT_SIMCAM_FAILED)" /SD IDOK
  ${EndIf}

  SetShellVarContext all
  SetOutPath "$INSTDIR\Tools"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\$(TEXT_MONITOR_SHORTCUT).lnk" \
      "$INSTDIR\Tools\qltmon.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\$(TEXT_PRESS_SHORTCUT).lnk" \
      "$INSTDIR\Tools\simcam.exe" "press" "$INSTDIR\Dormak.exe" 0 SW_SHOWMINIMIZED
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\$(TEXT_PLUG_SHORTCUT).lnk" \
      "$INSTDIR\Tools\simcam.exe" "plug" "$INSTDIR\Dormak.exe" 0 SW_SHOWMINIMIZED
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\$(TEXT_UNPLUG_SHORTCUT).lnk" \
      "$INSTDIR\Tools\simcam.exe" "unplug" "$INSTDIR\Dormak.exe" 0 SW_SHOWMINIMIZED
SectionEnd

; Writes a machine-wide default of Dormak's, 1, into the settings key and remembers that this
; installation wrote it. A value found there that no installation wrote is the
; administrator's, and stays.
!macro WRITE_MACHINE_DEFAULT name
  !insertmacro OWN_VIEW
  ReadRegDWORD $R1 HKLM "${UNINSTALL_KEY}" "${name}"
  !insertmacro SETTINGS_VIEW
  !insertmacro REG_NAME_LISTED value "${SETTINGS_KEY}" "${name}" $R0
  ${If} $R0 == 0
  ${OrIf} $R1 == 1
    ClearErrors
    WriteRegDWORD HKLM "${SETTINGS_KEY}" "${name}" 1
    !insertmacro OWN_VIEW
    ${If} ${Errors}
      MessageBox MB_ICONSTOP "$(TEXT_SETTINGS_FAILED)" /SD IDOK
      Abort
    ${EndIf}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "${name}" 1
  ${EndIf}
  !insertmacro OWN_VIEW
!macroend

; The default Dormak takes for every user who has not chosen for themselves: any webcam that
; Windows lists may be used when no Velmora camera is there (each user can turn it off in the
; tray menu). A value found there that no installation wrote is the administrator's, and stays.
Section /o "$(TEXT_SECTION_ANY_WEBCAM)" SecAnyWebcam
  !insertmacro WRITE_MACHINE_DEFAULT "AnyWebcam"
SectionEnd

; The default for every user who has not chosen for themselves: Dormak offers its live preview
; window for the Velmora camera when the camera's filter streams. Written and kept as the
; default of any webcam is.
Section /o "$(TEXT_SECTION_LIVE_PREVIEW)" SecLivePreview
  !insertmacro WRITE_MACHINE_DEFAULT "LivePreview"
SectionEnd

; The optional components that an earlier installation brought and that were unticked now go
; as the uninstaller would take them; the tools' Start-menu entries are gone already.
Section "-RemoveUntickedTools"
  ${IfNot} ${SectionIsSelected} ${SecTools}
    !insertmacro REMOVE_TOOLS
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecAnyWebcam}
    !insertmacro REMOVE_ANY_WEBCAM_DEFAULT
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecLivePreview}
    !insertmacro REMOVE_LIVE_PREVIEW_DEFAULT
  ${EndIf}
SectionEnd

; A silent installation (an upgrade) that had to close the tray program starts it again: the
; finish page, which would offer it, is not shown.
Function .onInstSuccess
  ${If} ${Silent}
  ${AndIf} $TrayWasRunning == 1
    Call StartTrayProgram
  ${EndIf}
FunctionEnd

Function .onInit
  ${GetParameters} $R0

  UserInfo::GetAccountType
  Pop $R1
  ${If} $R1 != "admin"
    MessageBox MB_ICONSTOP "$(TEXT_NEED_ADMIN)" /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}

  ; The folder given as /D="C:\Some Dir", quoted as paths with spaces are everywhere else: the
  ; installer takes only an unquoted /D= itself and would install elsewhere without a word.
  ; The installer cuts its own copy of the command line at /D=: the system's copy has it whole.
  System::Call 'kernel32::GetCommandLine() t .R1'
  ClearErrors
  ${GetOptions} $R1 "/D=" $R1
  ${IfNot} ${Errors}
    StrCpy $R3 $R1 1
    ${If} $R3 == '"'
      StrCpy $R1 $R1 "" 1
    ${EndIf}
    StrCpy $R3 $R1 1 -1
    ${If} $R3 == '"'
      StrCpy $R1 $R1 -1
    ${EndIf}
    ${If} $R1 != ""
      StrCpy $INSTDIR $R1
    ${EndIf}
  ${EndIf}

  ; R2 = 1 while the user is still to choose the language.
  StrCpy $R2 0
  ClearErrors
  ${GetOptions} $R0 "/LANGUAGE=" $R1
  ${If} ${Errors}
    StrCpy $R2 1
  ${ElseIf} $R1 == "en"
  ${OrIf} $R1 == "1033"
    StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${ElseIf} $R1 == "zh-TW"
  ${OrIf} $R1 == "1028"
    StrCpy $LANGUAGE ${LANG_TRADCHINESE}
  ${Else}
    MessageBox MB_ICONSTOP "Unknown language $\"$R1$\": use /LANGUAGE=en or /LANGUAGE=zh-TW." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; Traditional Chinese on a system that cannot show its tray menu: the user is told, and
  ; either goes on or chooses again. A silent installation goes on.
  ${Do}
    ${If} $R2 == 1
      !insertmacro MUI_LANGDLL_DISPLAY
    ${EndIf}
    !insertmacro CODE_PAGE_MISMATCH $R3
    ${If} $R3 == 0
    ${OrIf} ${Silent}
      ${ExitDo}
    ${EndIf}
    StrCpy $R3 "${CODE_PAGE_WARNING_ZH}$\n$\n${CODE_PAGE_QUESTION_ZH}"
    StrCpy $R4 "${CODE_PAGE_CAPTION_ZH}"
    System::Call 'user32::MessageBoxW(p 0, w R3, w R4, i 0x34) i .R3' ; MB_YESNO | MB_ICONEXCLAMATION
    ${If} $R3 == 6 ; IDYES
      ${ExitDo}
    ${EndIf}
    StrCpy $R2 1
  ${Loop}
  !insertmacro ONE_SETUP_AT_A_TIME

  ; The optional component comes ticked when asked for or when the earlier installation has
  ; it: a silent update without /TOOLS keeps it, and only unticking it on the page removes it.
  ClearErrors
  ${GetOptions} $R0 "/TOOLS" $R1
  ; The option itself, not one that only starts with it (/TOOLSX).
  ${IfNot} ${Errors}
  ${AndIf} $R1 == ""
    !insertmacro SelectSection ${SecTools}
  ${EndIf}
  ReadRegDWORD $R1 HKLM "${UNINSTALL_KEY}" "Tools"
  ${If} $R1 == 1
    !insertmacro SelectSection ${SecTools}
  ${EndIf}
  ; The same for the default of any webcam.
  ClearErrors
  ${GetOptions} $R0 "/ANYWEBCAM" $R1
  ${IfNot} ${Errors}
  ${AndIf} $R1 == ""
    !insertmacro SelectSection ${SecAnyWebcam}
  ${EndIf}
  ReadRegDWORD $R1 HKLM "${UNINSTALL_KEY}" "AnyWebcam"
  ${If} $R1 == 1
    !insertmacro SelectSection ${SecAnyWebcam}
  ${EndIf}
  ; And for the default of the live preview.
  ClearErrors
  ${GetOptions} $R0 "/LIVEPREVIEW" $R1
  ${IfNot} ${Errors}
  ${AndIf} $R1 == ""
    !insertmacro SelectSection ${SecLivePreview}
  ${EndIf}
  ReadRegDWORD $R1 HKLM "${UNINSTALL_KEY}" "LivePreview"
  ${If} $R1 == 1
    !insertmacro SelectSection ${SecLivePreview}
  ${EndIf}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPrograms} "$(TEXT_SECTION_PROGRAMS_DESCRIPTION)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecTools} "$(TEXT_SECTION_TOOLS_DESCRIPTION)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAnyWebcam} "$(TEXT_SECTION_ANY_WEBCAM_DESCRIPTION)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecLivePreview} "$(TEXT_SECTION_LIVE_PREVIEW_DESCRIPTION)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  !insertmacro MUI_UNGETLANGUAGE
  !insertmacro ONE_SETUP_AT_A_TIME
FunctionEnd

; Deletes HKLM\path when the installer created it and it holds nothing any more.
!macro REMOVE_KEY_IF_ADDED_AND_EMPTY flag path
  !insertmacro OWN_VIEW
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "${flag}"
  !insertmacro SETTINGS_VIEW
  ${If} $0 == 1
    ; The error flag says the key is missing; for values it also marks the end of the list.
    ClearErrors
    EnumRegKey $1 HKLM "${path}" 0
    ${IfNot} ${Errors}
      EnumRegValue $2 HKLM "${path}" 0
      ${If} $1 == ""
      ${AndIf} $2 == ""
        DeleteRegKey HKLM "${path}"
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend

!macro REMOVE_VALUE_IF_ADDED flag name
  !insertmacro OWN_VIEW
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "${flag}"
  !insertmacro SETTINGS_VIEW
  ${If} $0 == 1
    DeleteRegValue HKLM "${SETTINGS_KEY}" "${name}"
  ${EndIf}
!macroend

Section "Uninstall"
  !insertmacro REQUIRE_VIEWER_CLOSED "un."
  !insertmacro STOP_TRAY_PROGRAM_OR_FAIL "un."
  SetShellVarContext all

  !insertmacro REMOVE_TOOLS
  !insertmacro REMOVE_START_MENU_ENTRIES
  RMDir "$SMPROGRAMS\${PRODUCT}"

  ; The logon entry, unless it was since pointed elsewhere.
  ReadRegStr $0 HKLM "${RUN_KEY}" "Dormak"
  ${If} $0 == '"$INSTDIR\Dormak.exe"'
    DeleteRegValue HKLM "${RUN_KEY}" "Dormak"
  ${EndIf}

  ${If} ${FileExists} "$INSTDIR\Original\KVID96.ini"
    Delete "$SYSDIR\KVID96.ini"
    Rename "$INSTDIR\Original\KVID96.ini" "$SYSDIR\KVID96.ini"
    RMDir "$INSTDIR\Original"
  ${Else}
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedLanguageFile"
    ${If} $0 == 1
      Delete "$SYSDIR\KVID96.ini"
    ${EndIf}
  ${EndIf}

  ; The settings the installer created; CameraStatus belongs to the driver and stays, as
  ; does every value the installer found.
  !insertmacro REMOVE_VALUE_IF_ADDED "AddedDormak" "Dormak"
  !insertmacro REMOVE_VALUE_IF_ADDED "Addeddebug" "debug"
  !insertmacro REMOVE_VALUE_IF_ADDED "AddedQuickLaunch" "QuickLaunch"
  !insertmacro REMOVE_ANY_WEBCAM_DEFAULT
  !insertmacro REMOVE_LIVE_PREVIEW_DEFAULT
  !insertmacro REMOVE_KEY_IF_ADDED_AND_EMPTY "AddedKeyCurrent" "SOFTWARE\Velmora\KORVID96\Current"
  !insertmacro REMOVE_KEY_IF_ADDED_AND_EMPTY "AddedKeyKORVID96" "SOFTWARE\Velmora\KORVID96"
  !insertmacro REMOVE_KEY_IF_ADDED_AND_EMPTY "AddedKeyVelmora" "SOFTWARE\Velmora"
  !insertmacro OWN_VIEW

  ; A tray program started while the uninstallation ran would keep its file.
  !insertmacro STOP_TRAY_PROGRAM_OR_FAIL "un."
  Delete /REBOOTOK "$INSTDIR\Dormak.exe"
  Delete /REBOOTOK "$INSTDIR\PHOVU.EXE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${GetParent} "$INSTDIR" $0
  ${If} $0 == "$PROGRAMFILES\Velmora"
    RMDir "$0"
  ${EndIf}

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
