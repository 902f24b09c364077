; The setup program's own texts in its two languages (UTF-8).

!define MONITOR_SHORTCUT_EN "Debug monitor"
!define MONITOR_SHORTCUT_ZH "偵錯監視程式"
!define PRESS_SHORTCUT_EN "Simulated camera - press the snapshot button"
!define PRESS_SHORTCUT_ZH "模擬攝影機 - 按下快照按鈕"
!define PLUG_SHORTCUT_EN "Simulated camera - plug in"
!define PLUG_SHORTCUT_ZH "模擬攝影機 - 插入"
!define UNPLUG_SHORTCUT_EN "Simulated camera - unplug"
!define UNPLUG_SHORTCUT_ZH "模擬攝影機 - 拔除"
!define UNINSTALL_SHORTCUT_EN "Uninstall ${PRODUCT}"
!define UNINSTALL_SHORTCUT_ZH "解除安裝 ${PRODUCT}"

; The tray menu's Traditional Chinese texts are Big5, which Dormak reads through the code page
; for non-Unicode programs. The warning comes up right after the language chooser, before
; language strings follow the choice, so these are plain texts.
!define CODE_PAGE_CAPTION_ZH "${PRODUCT} 安裝"
!define CODE_PAGE_WARNING_ZH \
    "這部電腦的非 Unicode 程式語言不是繁體中文（字碼頁 950），Dormak 的系統匣選單會顯示成亂碼。若要正確顯示，請在「控制台」的「地區」設定中，將「系統管理」頁上的「非 Unicode 程式的語言」改為「中文 (繁體，台灣)」，然後重新啟動電腦。"
!define CODE_PAGE_QUESTION_ZH "仍要以繁體中文安裝嗎？"

LangString TEXT_SECTION_PROGRAMS ${LANG_ENGLISH} "Viewer and tray monitor"
LangString TEXT_SECTION_PROGRAMS ${LANG_TRADCHINESE} "相片檢視程式與系統匣監視程式"
LangString TEXT_SECTION_PROGRAMS_DESCRIPTION ${LANG_ENGLISH} \
    "PHOVU shows every snapshot; Dormak follows the camera from the notification area and starts at logon."
LangString TEXT_SECTION_PROGRAMS_DESCRIPTION ${LANG_TRADCHINESE} \
    "PHOVU 顯示每一張快照；Dormak 在通知區域監看攝影機，並於登入時自動啟動。"
LangString TEXT_SECTION_TOOLS ${LANG_ENGLISH} "Simulated camera and debug monitor"
LangString TEXT_SECTION_TOOLS ${LANG_TRADCHINESE} "模擬攝影機與偵錯監視程式"
LangString TEXT_SECTION_TOOLS_DESCRIPTION ${LANG_ENGLISH} \
    "For trying the software without the camera, and for reading the tray monitor's diagnostic messages."
LangString TEXT_SECTION_TOOLS_DESCRIPTION ${LANG_TRADCHINESE} \
    "不接攝影機也能試用本軟體，並可檢視系統匣監視程式的診斷訊息。"
LangString TEXT_SECTION_ANY_WEBCAM ${LANG_ENGLISH} "Use any webcam"
LangString TEXT_SECTION_ANY_WEBCAM ${LANG_TRADCHINESE} "使用任何網路攝影機"
LangString TEXT_SECTION_ANY_WEBCAM_DESCRIPTION ${LANG_ENGLISH} \
    "Without a Velmora camera, Dormak uses any webcam. Each user can turn this off in its menu."
LangString TEXT_SECTION_ANY_WEBCAM_DESCRIPTION ${LANG_TRADCHINESE} \
    "未連接 Velmora 攝影機時，Dormak 改用任何網路攝影機；每位使用者可在選單中關閉。"
LangString TEXT_SECTION_LIVE_PREVIEW ${LANG_ENGLISH} "Live preview of the Velmora camera"
LangString TEXT_SECTION_LIVE_PREVIEW ${LANG_TRADCHINESE} "Velmora 攝影機即時預覽"
LangString TEXT_SECTION_LIVE_PREVIEW_DESCRIPTION ${LANG_ENGLISH} \
    "Dormak shows the Velmora camera's moving picture before a snapshot, when the camera can stream it."
LangString TEXT_SECTION_LIVE_PREVIEW_DESCRIPTION ${LANG_TRADCHINESE} \
    "當 Velmora 攝影機可以傳送影像串流時，Dormak 會在拍照前顯示即時畫面。"
LangString TEXT_RUN_TRAY ${LANG_ENGLISH} "Start Dormak now"
LangString TEXT_RUN_TRAY ${LANG_TRADCHINESE} "立即啟動 Dormak"
LangString TEXT_TRAY_DESCRIPTION ${LANG_ENGLISH} "Follows the PC camera from the notification area"
LangString TEXT_TRAY_DESCRIPTION ${LANG_TRADCHINESE} "在通知區域監看 PC 攝影機"
LangString TEXT_STOPPING_TRAY ${LANG_ENGLISH} "Closing Dormak..."
LangString TEXT_STOPPING_TRAY ${LANG_TRADCHINESE} "正在關閉 Dormak..."
LangString TEXT_VIEWER_OPEN ${LANG_ENGLISH} "PHOVU is open. The picture it shows may exist nowhere else: save it if you want to keep it, close PHOVU, then choose Retry. Cancel changes nothing."
LangString TEXT_VIEWER_OPEN ${LANG_TRADCHINESE} "PHOVU 正在執行。它顯示的圖片可能沒有其他副本：如需保留請先儲存，關閉 PHOVU 後再按「重試」。按「取消」則不做任何變更。"
LangString TEXT_SETUP_RUNNING ${LANG_ENGLISH} "Another setup or uninstallation of ${PRODUCT} is running. Wait until it has ended, then try again."
LangString TEXT_SETUP_RUNNING ${LANG_TRADCHINESE} "另一個 ${PRODUCT} 的安裝或解除安裝程式正在執行。請等它結束後再試一次。"
LangString TEXT_TRAY_STILL_RUNNING ${LANG_ENGLISH} "Dormak is still running and could not be closed. Nothing more was changed. Close Dormak, then try again."
LangString TEXT_TRAY_STILL_RUNNING ${LANG_TRADCHINESE} "Dormak 仍在執行，無法關閉。未再變更任何項目。請先關閉 Dormak，然後再試一次。"
LangString TEXT_NEED_ADMIN ${LANG_ENGLISH} \
    "Setup needs administrator rights: it writes to the program files folder, the system folder and the machine's settings."
LangString TEXT_NEED_ADMIN ${LANG_TRADCHINESE} \
    "安裝程式需要系統管理員權限：它會寫入程式集資料夾、系統資料夾與電腦的設定。"
LangString TEXT_SETTINGS_FAILED ${LANG_ENGLISH} "The camera settings could not be written to the registry."
LangString TEXT_SETTINGS_FAILED ${LANG_TRADCHINESE} "無法將攝影機設定寫入登錄。"
LangString TEXT_SIMCAM_FAILED ${LANG_ENGLISH} "The simulated camera could not be installed."
LangString TEXT_SIMCAM_FAILED ${LANG_TRADCHINESE} "無法安裝模擬攝影機。"

LangString TEXT_MONITOR_SHORTCUT ${LANG_ENGLISH} "${MONITOR_SHORTCUT_EN}"
LangString TEXT_MONITOR_SHORTCUT ${LANG_TRADCHINESE} "${MONITOR_SHORTCUT_ZH}"
LangString TEXT_PRESS_SHORTCUT ${LANG_ENGLISH} "${PRESS_SHORTCUT_EN}"
LangString TEXT_PRESS_SHORTCUT ${LANG_TRADCHINESE} "${PRESS_SHORTCUT_ZH}"
LangString TEXT_PLUG_SHORTCUT ${LANG_ENGLISH} "${PLUG_SHORTCUT_EN}"
LangString TEXT_PLUG_SHORTCUT ${LANG_TRADCHINESE} "${PLUG_SHORTCUT_ZH}"
LangString TEXT_UNPLUG_SHORTCUT ${LANG_ENGLISH} "${UNPLUG_SHORTCUT_EN}"
LangString TEXT_UNPLUG_SHORTCUT ${LANG_TRADCHINESE} "${UNPLUG_SHORTCUT_ZH}"
LangString TEXT_UNINSTALL_SHORTCUT ${LANG_ENGLISH} "${UNINSTALL_SHORTCUT_EN}"
LangString TEXT_UNINSTALL_SHORTCUT ${LANG_TRADCHINESE} "${UNINSTALL_SHORTCUT_ZH}"
