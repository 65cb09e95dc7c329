# SPDX-License-Identifier: MIT
# The per-user installer of the Windows program, in Russian (English as the second choice):
# the licence, a folder of the user's choice (the user's local programs folder by default, no
# administrator rights), a Start-menu shortcut and, if chosen, a desktop one, the entry among
# installed programs, and at the end a check box that starts the program. Installing over an
# installed version replaces it in the same folder. The uninstaller removes the program's files,
# shortcuts and entry, and the user's own files (the friends list in %APPDATA%) only when asked.
#   makensis -DVERSION=<project version> -DVERSION_QUAD=<a.b.c.d> -DSTAGE=<folder with the files>
#            -DICON=<varkon-status.ico> -DOUTFILE=<setup.exe> varkon-status.nsi
# A 64-bit installer for the 64-bit program, so that it runs wherever the program does.
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh

!define PRODUCT "Varkon status"
!define PUBLISHER "Varkon status developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VarkonStatus"
!define PROGRAM "varkon-status.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
# An installed version is replaced where it is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}, MIT"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
# The language chosen at installation is the uninstaller's too.
!define MUI_LANGDLL_REGISTRY_ROOT HKCU
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "InstallerLanguage"
!define MUI_LANGDLL_ALLLANGUAGES
!define MUI_LANGDLL_WINDOWTITLE "Язык установки / Installer language"
!define MUI_LANGDLL_INFO "Выберите язык установки.$\r$\nPlease select the installer's language."

!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!define MUI_FINISHPAGE_RUN_TEXT "$(RunProgram)"

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

LangString RunProgram ${LANG_RUSSIAN} "Запустить ${PRODUCT}"
LangString RunProgram ${LANG_ENGLISH} "Run ${PRODUCT}"
LangString ProgramSection ${LANG_RUSSIAN} "${PRODUCT}"
LangString ProgramSection ${LANG_ENGLISH} "${PRODUCT}"
LangString DesktopSection ${LANG_RUSSIAN} "Ярлык на рабочем столе"
LangString DesktopSection ${LANG_ENGLISH} "Desktop shortcut"
LangString UserFilesSection ${LANG_RUSSIAN} "Список друзей"
LangString UserFilesSection ${LANG_ENGLISH} "The friends list"
LangString ProgramUninstallSection ${LANG_RUSSIAN} "${PRODUCT}"
LangString ProgramUninstallSection ${LANG_ENGLISH} "${PRODUCT}"

LangString ProgramDescription ${LANG_RUSSIAN} "Программа, ярлык в меню «Пуск» и запись в списке установленных программ"
LangString ProgramDescription ${LANG_ENGLISH} "The program, its Start menu shortcut and its entry among installed programs"
LangString DesktopDescription ${LANG_RUSSIAN} "Ярлык программы на рабочем столе"
LangString DesktopDescription ${LANG_ENGLISH} "The program's shortcut on the desktop"
LangString UserFilesDescription ${LANG_RUSSIAN} "Файлы в %APPDATA%\${PRODUCT}; без этого они остаются для следующей установки"
LangString UserFilesDescription ${LANG_ENGLISH} "The files in %APPDATA%\${PRODUCT}; left alone they stay for the next installation"

Function .onInit
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Function un.onInit
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Section "$(ProgramSection)" ProgramFiles
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\${PROGRAM}"
  File "${STAGE}\varkon-players.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  # What earlier versions installed under other names.
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  # The size of the folder in KiB, as the list of installed programs shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "$(DesktopSection)" DesktopShortcut
  SetShellVarContext current
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0
SectionEnd

Section "un.$(ProgramUninstallSection)" UninstallProgram
  SectionIn RO
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\varkon-players.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

# The user's own files stay unless the user picks this.
Section /o "un.$(UserFilesSection)" UninstallUserFiles
  SetShellVarContext current
  RMDir /r "$APPDATA\${PRODUCT}"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${ProgramFiles} "$(ProgramDescription)"
  !insertmacro MUI_DESCRIPTION_TEXT ${DesktopShortcut} "$(DesktopDescription)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UninstallProgram} "$(ProgramDescription)"
  !insertmacro MUI_DESCRIPTION_TEXT ${UninstallUserFiles} "$(UserFilesDescription)"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
