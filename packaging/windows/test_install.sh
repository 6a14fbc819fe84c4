#!/usr/bin/env bash
# The installer under Wine, in a copy of the build's prefix: a silent
# install (its default folder, then a folder with spaces and Japanese in
# its name), its files, its Start-menu shortcut and its entry in the list
# of installed programs; then a silent uninstall that removes all of them
# and this runner's start at login, and leaves the data folder with the
# settings files alone.
# Usage: test_install.sh SETUP.exe BUILD_DIR se-read-back.exe VERSION
set -uo pipefail
setup=$1 build=$(realpath "$2") read_back=$3 version=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/se-installer.XXXXXX")
export WINEPREFIX=$work/wine LOCPATH=$build/locale WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
cp -a "$build/wine" "$WINEPREFIX"
# One Wine server for the whole test: each start of a program is then
# quicker, and `wine` waits for the program it starts.
LC_ALL=ja_JP.UTF-8 wineserver -p
w() { LC_ALL=ja_JP.UTF-8 wine "$@" 2>/dev/null | tr -d '\r'; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [[ "$2" == "$3" ]] || fail "$1: expected [$3], got [$2]"; }
unix_path() { LC_ALL=ja_JP.UTF-8 winepath -u "$1" 2>/dev/null; }

display="プログラム自動実行 設定登録"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\schedule-editor'
run_key='Software\Microsoft\Windows\CurrentVersion\Run'
{ read -r local_app; read -r app_data; } < <(w cmd /c 'echo %LOCALAPPDATA%& echo %APPDATA%')
data_win="$local_app\\schedule-editor"
data=$(unix_path "$data_win")
shortcut_win="$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\$display.lnk"
shortcut=$(unix_path "$shortcut_win")
[[ -n $local_app && -n $data && -n $shortcut ]] || { echo "FAIL: no user folders in the prefix"; exit 1; }
# What the installer leaves to be read back: the shortcut and the entry.
read_back_all() {
  w "$read_back" shortcut "$shortcut_win" reg "$uninstall_key" DisplayName reg "$uninstall_key" DisplayVersion \
    reg "$uninstall_key" InstallLocation reg "$uninstall_key" UninstallString reg "$uninstall_key" DisplayIcon \
    reg "$run_key" vornakx
}

# One install and uninstall. $1: the folder given to the installer ("" for
# its default); $2: "new" or "existing" data folder; $3: the folder of the
# runner that the start at login names ("" for this installation's).
check() {
  local dir_win=$1 existing=$2 run_dir=$3 line dir said
  # /D= must stand last and unquoted, spaces and all: cmd passes the line as
  # written, and its start /wait waits for the installer, a windowed program.
  line="start \"\" /wait \"$(LC_ALL=ja_JP.UTF-8 winepath -w "$setup")\" /S"
  [[ -n $dir_win ]] && line+=" /D=$dir_win" || dir_win="$local_app\\Programs\\schedule-editor"
  dir=$(unix_path "$dir_win")
  echo "--- install into $dir_win ($existing data folder)"
  rm -rf "$data"
  [[ $existing == existing ]] && mkdir -p "$data" && printf 'earlier\r\n' >"$data/hozondt5.dat"
  w cmd /c "$line"

  for f in schedule-editor.exe vornakx.exe uninstall.exe Quillmar.hlp; do
    [[ -f $dir/$f ]] || fail "$f is not installed in $dir_win"
  done
  cmp -s "$dir/schedule-editor.exe" "$build/schedule-editor.exe" || fail "schedule-editor.exe differs from the build's"
  cmp -s "$dir/vornakx.exe" "$build/vornakx.exe" || fail "vornakx.exe differs from the build's"
  [[ -d $data ]] || fail "the data folder $data_win was not made"
  said=$(w "$dir_win\\vornakx.exe" --version | head -n 1)
  expect_eq "the installed runner's --version" "$said" "vornakx $version"

  local -a got
  mapfile -t got < <(read_back_all)
  expect_eq "shortcut target" "${got[0]-}" "$dir_win\\schedule-editor.exe"
  expect_eq "shortcut working folder" "${got[2]-}" "$data_win"
  expect_eq "DisplayName" "${got[3]-}" "$display"
  expect_eq "DisplayVersion" "${got[4]-}" "$version"
  expect_eq "InstallLocation" "${got[5]-}" "$dir_win"
  expect_eq "UninstallString" "${got[6]-}" "\"$dir_win\\uninstall.exe\""
  expect_eq "DisplayIcon" "${got[7]-}" "$dir_win\\schedule-editor.exe,0"

  # The user's work: settings files, and a runner registered to start at login.
  printf 'saved\r\n' >"$data/hozondt1.dat"
  printf 'registered\r\n' >"$data/kidodata.dat"
  local run_line="\"${run_dir:-$dir_win}\\vornakx.exe\" --dir \"$data_win\""
  w reg add "HKCU\\$run_key" /v vornakx /d "$run_line" /f >/dev/null

  echo "--- uninstall from $dir_win"
  w "$dir_win\\uninstall.exe" /S
  # The uninstaller runs on from a copy of itself: wait until it is done.
  for ((i = 0; i < 600; i++)); do
    [[ -e $dir ]] || break
    sleep 0.1
  done
  [[ ! -e $dir ]] || fail "the program folder $dir_win is still there: $(ls -A "$dir" | tr '\n' ' ')"
  [[ ! -e $shortcut ]] || fail "the shortcut is still there"
  mapfile -t got < <(read_back_all)
  expect_eq "the uninstall entry after uninstall" "${got[3]-}" "-"
  # Only this installation's runner is taken out of the start at login.
  expect_eq "the start at login after uninstall" "${got[8]-}" "$([[ -n $run_dir ]] && echo "$run_line" || echo -)"
  w reg delete "HKCU\\$run_key" /v vornakx /f >/dev/null
  expect_eq "hozondt1.dat after uninstall" "$(cat "$data/hozondt1.dat" 2>&1)" $'saved\r'
  expect_eq "kidodata.dat after uninstall" "$(cat "$data/kidodata.dat" 2>&1)" $'registered\r'
  [[ $existing == existing ]] &&
    expect_eq "hozondt5.dat after install and uninstall" "$(cat "$data/hozondt5.dat" 2>&1)" $'earlier\r'
}

check "" new ""
check "C:\\アプリ 2\\schedule-editor" existing "D:\\other"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "the installer installs, registers and uninstalls as it should"
