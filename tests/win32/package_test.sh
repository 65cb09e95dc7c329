#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Windows release under Wine: the portable zip holds both programs, the README and
# the licence as Windows text; the installer installs silently for the user over an older
# version installed in a folder of the user's choice, into that same folder (files, Start-menu
# shortcut to the program with its icon, the entry among installed programs with its values),
# the installed program opens its window and ends when it is closed, and the uninstaller
# removes the program, its shortcut and its entry and keeps the user's own files. Wine's
# services must be running. Needs makensis, for the older version's installer.
#   package_test.sh ZIP SETUP_EXE
set -euo pipefail
zip=$1
setup=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/lib/background.sh
source "$here/../../scripts/lib/background.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export WINEDEBUG=-all
name=$(basename "$zip" .zip)

listing=$(cmake -E tar tf "$zip")
for file in varkon-status.exe varkon-players.exe README.txt LICENSE.txt; do
  grep -qx "$name/$file" <<<"$listing" || fail "the zip lacks $name/$file"
done
zip_path=$(realpath "$zip")
(cd "$work" && cmake -E tar xf "$zip_path")
stage=$work/$name
# Every line of the texts ends in CR LF, and they say what README.md and LICENSE say.
for text in README LICENSE; do
  file=$stage/$text.txt
  [ "$(grep -c $'\r$' "$file")" -eq "$(wc -l <"$file")" ] || fail "$text.txt has lines without CR LF"
done
tr -d '\r' <"$stage/README.txt" | cmp -s - "$here/../../README.md" || fail "README.txt is not README.md"
tr -d '\r' <"$stage/LICENSE.txt" | cmp -s - "$here/../../LICENSE" || fail "LICENSE.txt is not LICENSE"

# Every Wine program of this test, the installer included, on one private display: Wine's
# desktop process stays on the display the first of them found (or on none).
start_xvfb 1024x768x24 || fail "Xvfb did not start"
openbox >/dev/null 2>&1 &
pids+=("$!")

# Where the user's files go, as Unix paths.
windows_folder() { wine cmd /c echo "%$1%" | tr -d '\r'; }
app_data=$(winepath -u "$(windows_folder APPDATA)")
start_menu="${app_data%/}/Microsoft/Windows/Start Menu/Programs"
desktop=$(winepath -u "$(windows_folder USERPROFILE)\\Desktop")
user_files="${app_data%/}/Varkon status"
default_folder="$(winepath -u "$(windows_folder LOCALAPPDATA)")/Programs/Varkon status"
shortcut="$start_menu/Varkon status.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VarkonStatus'
value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'; }

# An older version, installed where the user chose (NSIS takes /D= unquoted, so a folder without
# blanks), with a friends list of the user's own.
chosen='C:\Games\Varkon'
folder=$(winepath -u "$chosen")
makensis -V1 -INPUTCHARSET UTF8 -DVERSION=0.0.1 -DVERSION_QUAD=0.0.1.0 -DSTAGE="$stage" \
  -DICON="$here/../../src/win32/varkon-status.ico" -DOUTFILE="$work/old-setup.exe" "$here/../../src/win32/varkon-status.nsi"
wine "$work/old-setup.exe" /S "/D=$chosen"
[ "$(value DisplayVersion)" = 0.0.1 ] || fail "the older version's entry says $(value DisplayVersion)"
mkdir -p "$user_files"
echo "Anna" >"$user_files/friends.txt"

# The new version goes where the older one is, and replaces it.
wine "$setup" /S
for file in varkon-status.exe varkon-players.exe README.txt LICENSE.txt uninstall.exe; do
  [ -f "$folder/$file" ] || fail "the installer did not put $file into $folder"
done
[ ! -e "$default_folder" ] || fail "the upgrade installed into $default_folder, not over the older version"
for file in varkon-status.exe varkon-players.exe README.txt LICENSE.txt; do
  cmp -s "$folder/$file" "$stage/$file" || fail "the installed $file is not the release's"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
[ ! -e "$desktop/Varkon status.lnk" ] || fail "a desktop shortcut was made without being chosen"
# The shortcut's target and icon, as the shortcut file writes them: the target's path in 8-bit
# characters, the icon's (the program's own) as the one UTF-16 string that holds the whole path.
strings -a "$shortcut" | grep -qixF "$chosen\varkon-status.exe" || fail "the shortcut does not start the program"
strings -a -e l "$shortcut" | grep -qiF "$chosen\varkon-status.exe" || fail "the shortcut has not the program's icon"

# The entry among installed programs.
expect() { [ "$(value "$1")" = "$2" ] || fail "the entry's $1 is '$(value "$1")', not '$2'"; }
expect DisplayName "Varkon status"
expect DisplayVersion "$varkon_version"
expect Publisher "Varkon status developers"
expect DisplayIcon "$chosen\varkon-status.exe,0"
expect InstallLocation "$chosen"
expect UninstallString "\"$chosen\uninstall.exe\""
expect NoModify 0x1
expect NoRepair 0x1
size=$(($(value EstimatedSize)))
installed=$(du -sk "$folder" | cut -f1)
if [ "$size" -lt $((installed * 9 / 10)) ] || [ "$size" -gt $((installed * 11 / 10)) ]; then
  fail "the entry's EstimatedSize is $size KiB, the folder $installed KiB"
fi

# The installed program opens its window and ends with status 0 when the window is closed.
wine "$folder/varkon-status.exe" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window=""
wait_for 600 find_window || fail "the installed program showed no window: $(cat "$work/program.log")"
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
# Alt+F4 on the window, focused by a click on its status bar; tried again if a first one got lost.
for attempt in 1 2 3; do
  xdotool mousemove --window "$window" 100 390 click 1 2>/dev/null || true
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key alt+F4
  wait_for 50 ended && break
done
ended || fail "the installed program did not end when its window was closed ($attempt tries)"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"

# The uninstaller runs from a copy of itself and returns at once: wait for it to finish. It
# keeps the user's own files.
wine "$folder/uninstall.exe" /S
gone() { [ ! -e "$folder" ] && [ ! -e "$shortcut" ]; }
wait_for 300 gone || fail "the uninstaller left $(find "$folder" "$shortcut" 2>/dev/null | tr '\n' ' ')"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the registry entry"; fi
[ -f "$user_files/friends.txt" ] || fail "the uninstaller removed the user's friends list"
rm -rf "$user_files"
echo "PASS: the zip, the installer over an older version, and the uninstaller"
