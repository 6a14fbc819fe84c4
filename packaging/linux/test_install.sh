#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR with prefix /usr and checks the
# installed tree: exactly the expected files; programs, help, desktop entry,
# icons, metainfo and manual pages in order; the launcher's data folder; the
# installed runner's autostart entry pointing at the installed runner.
# Usage: test_install.sh CMAKE BUILD_DIR SOURCE_DIR APP_ID VERSION
#                        DESKTOP_FILE_VALIDATE APPSTREAMCLI
set -uo pipefail
cmake=$1 build=$2 src=$3 app_id=$4 version=$5 validate_desktop=$6 appstreamcli=$7

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
umask 022
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {  # check "what" command...: the command must succeed
  local what=$1
  shift
  "$@" >"$tmp/out" 2>&1 || { cat "$tmp/out" >&2; fail "$what"; }
}

root=$tmp/root
usr=$root/usr
pkglib=$usr/libexec/schedule-editor
if ! DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

# --- exactly these files and links, nothing else (no tests, no probes) ---
expected=(
  usr/bin/schedule-editor
  usr/bin/vornakx
  usr/libexec/schedule-editor/schedule-editor
  usr/libexec/schedule-editor/vornakx
  usr/libexec/schedule-editor/vornakx-qt.so
  usr/libexec/schedule-editor/Quillmar.hlp
  usr/share/schedule-editor/Quillmar.hlp
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  usr/share/icons/hicolor/scalable/apps/schedule-editor.svg
  usr/share/man/man1/schedule-editor.1.gz
  usr/share/man/man1/vornakx.1.gz
  usr/share/doc/schedule-editor/copyright
  usr/share/doc/schedule-editor/changelog.gz
)
sizes=(16 22 24 32 48 64 128 256)
for s in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/schedule-editor.png"); done
if ! diff <(printf '%s\n' "${expected[@]}" | sort) \
          <(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$tmp/diff"; then
  cat "$tmp/diff" >&2
  fail "installed files differ from the expected list (< missing, > unexpected)"
fi
bad_dirs=$(cd "$root" && find . -type d ! -perm 755)
[[ -z "$bad_dirs" ]] || fail "directories not 755: $bad_dirs"

# --- programs ---
is_elf() { [[ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" == '177ELF' ]]; }
for p in schedule-editor vornakx; do
  [[ -f "$pkglib/$p" && -x "$pkglib/$p" ]] && is_elf "$pkglib/$p" || fail "$pkglib/$p is not an executable ELF file"
done
is_elf "$pkglib/vornakx-qt.so" || fail "vornakx-qt.so is not an ELF file"
[[ "$(stat -c %a "$pkglib/vornakx-qt.so")" == 644 ]] || fail "vornakx-qt.so is not mode 644"
# Links are relative, so that they hold in the package and in any DESTDIR.
check_link() {  # check_link LINK TARGET
  local link=$1 target=$2
  if [[ ! -L "$link" ]]; then fail "$link is not a link"; return; fi
  [[ "$(readlink "$link")" != /* ]] || fail "$link points at an absolute path"
  [[ "$(readlink -f "$link")" == "$(readlink -f "$target")" ]] || fail "$link does not lead to $target"
}
check_link "$usr/bin/vornakx" "$pkglib/vornakx"
check_link "$pkglib/Quillmar.hlp" "$usr/share/schedule-editor/Quillmar.hlp"
check "help document differs from docs/Quillmar.hlp" cmp "$src/docs/Quillmar.hlp" "$usr/share/schedule-editor/Quillmar.hlp"
launcher=$usr/bin/schedule-editor
[[ -x "$launcher" && "$(head -n 1 "$launcher")" == '#!/bin/sh' ]] || fail "launcher is not an executable sh script"
check "launcher has a syntax error" sh -n "$launcher"
# Every other file is plain data.
while IFS= read -r f; do
  case "$f" in
    ./usr/bin/schedule-editor | ./usr/libexec/schedule-editor/schedule-editor | ./usr/libexec/schedule-editor/vornakx) ;;
    *) fail "$f is mode $(stat -c %a "$root/$f"), not 644" ;;
  esac
done < <(cd "$root" && find . -type f ! -perm 644)
# Nothing generated keeps a placeholder of its template.
placeholders=$(cd "$root" && grep -rlE '@[A-Z_]+@' usr/share usr/bin/schedule-editor)
[[ -z "$placeholders" ]] || fail "unreplaced @NAME@ in: $placeholders"

# --- desktop entry ---
desktop=$usr/share/applications/$app_id.desktop
check "desktop-file-validate $desktop" "$validate_desktop" "$desktop"
key() { sed -n "s/^$2=//p" "$1"; }
[[ -n "$(key "$desktop" Name)" && -n "$(key "$desktop" 'Name\[ja\]')" ]] || fail "desktop entry lacks Name or Name[ja]"
[[ -n "$(key "$desktop" Comment)" && -n "$(key "$desktop" 'Comment\[ja\]')" ]] || fail "desktop entry lacks Comment or Comment[ja]"
exec_cmd=$(key "$desktop" Exec)
[[ -x "$usr/bin/${exec_cmd%% *}" ]] || fail "desktop entry's Exec ($exec_cmd) is not an installed program"
icon=$(key "$desktop" Icon)
[[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "desktop entry's Icon ($icon) is not installed"

# --- icons: real PNGs of the size their folder names ---
for s in "${sizes[@]}"; do
  png=$usr/share/icons/hicolor/${s}x${s}/apps/schedule-editor.png
  read -r -a head < <(od -An -tu1 -N24 "$png" 2>/dev/null | tr '\n' ' ')
  if [[ "${head[*]:0:8}" != "137 80 78 71 13 10 26 10" ]]; then
    fail "$png is not a PNG file"
    continue
  fi
  w=$(( (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19] ))
  h=$(( (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23] ))
  [[ "$w" == "$s" && "$h" == "$s" ]] || fail "$png is ${w}x${h}"
done

# --- AppStream metainfo ---
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
check "appstreamcli validate $metainfo" "$appstreamcli" validate --no-net "$metainfo"
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "metainfo does not launch the installed desktop entry"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no default screenshot"

# --- manual pages and documents ---
for page in schedule-editor vornakx; do
  gz=$usr/share/man/man1/$page.1.gz
  check "$gz is not gzip" gzip -t "$gz"
  first=$(gzip -dc "$gz" | head -n 1)
  [[ "$first" == ".TH ${page^^} 1 \""*"\" \"schedule-editor $version\" \"User Commands\"" ]] ||
    fail "$page.1 starts with: $first"
  gzip -dc "$gz" | grep -q '^\.SH NAME' || fail "$page.1 has no NAME section"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$usr/share/doc/schedule-editor/copyright" ||
  fail "copyright is not in the machine-readable format"
[[ "$(gzip -dc "$usr/share/doc/schedule-editor/changelog.gz" | head -n 1)" == "schedule-editor ($version) "* ]] ||
  fail "changelog does not start with version $version"

# --- the launcher: data folder, made when missing, entered, program started ---
# The installed launcher beside a probe in place of the program, which
# records its directory and its arguments.
fake=$tmp/fake
mkdir -p "$fake/usr/bin" "$fake/usr/libexec/schedule-editor"
cp "$launcher" "$fake/usr/bin/schedule-editor"
cat >"$fake/usr/libexec/schedule-editor/schedule-editor" <<'PROBE'
#!/bin/sh
{ pwd; echo "args=$#"; } >"$PROBE_OUT"
PROBE
chmod 755 "$fake/usr/libexec/schedule-editor/schedule-editor"
mkdir -p "$tmp/links" && ln -s "$fake/usr/bin/schedule-editor" "$tmp/links/se"
run_launcher() {  # run_launcher LAUNCHER ENV...: the probe's record in $tmp/probe, status in $status
  local launcher=$1
  shift
  rm -f "$tmp/probe"
  (cd "$tmp" && env -i PATH=/usr/bin:/bin PROBE_OUT="$tmp/probe" "$@" "$launcher" ${launcher_args[@]+"${launcher_args[@]}"} \
     >"$tmp/launcher.out" 2>&1)
  status=$?
}
home=$tmp/home
mkdir -p "$home"
# case | launcher | environment (;-separated) | expected folder
cases=(
  "default|$fake/usr/bin/schedule-editor|HOME=$home|$home/.local/share/schedule-editor"
  "XDG_DATA_HOME|$fake/usr/bin/schedule-editor|HOME=$home;XDG_DATA_HOME=$tmp/x d g|$tmp/x d g/schedule-editor"
  "relative XDG_DATA_HOME|$fake/usr/bin/schedule-editor|HOME=$home;XDG_DATA_HOME=rel|$home/.local/share/schedule-editor"
  "empty XDG_DATA_HOME|$fake/usr/bin/schedule-editor|HOME=$home;XDG_DATA_HOME=|$home/.local/share/schedule-editor"
  "through a link|$tmp/links/se|HOME=$home|$home/.local/share/schedule-editor"
)
launcher_args=()
for c in "${cases[@]}"; do
  IFS='|' read -r name which envs want <<<"$c"
  IFS=';' read -r -a env_args <<<"$envs"
  run_launcher "$which" "${env_args[@]}"
  if [[ $status -ne 0 || ! -f "$tmp/probe" ]]; then
    cat "$tmp/launcher.out" >&2
    fail "launcher ($name): program not started (status $status)"
    continue
  fi
  [[ "$(head -n 1 "$tmp/probe")" == "$want" ]] || fail "launcher ($name): started in $(head -n 1 "$tmp/probe"), not $want"
  [[ "$(sed -n 2p "$tmp/probe")" == "args=0" ]] || fail "launcher ($name): program got arguments"
done
# An existing folder and its settings files are left as they are.
data=$home/.local/share/schedule-editor
printf 'saved\r\n' >"$data/hozondt1.dat"
run_launcher "$fake/usr/bin/schedule-editor" HOME="$home"
[[ $status -eq 0 && "$(cat "$data/hozondt1.dat")" == $'saved\r' ]] || fail "launcher changed an existing settings file"
# Where the folder cannot be made, the program does not start.
printf 'x' >"$tmp/blocked"
run_launcher "$fake/usr/bin/schedule-editor" HOME="$home" XDG_DATA_HOME="$tmp/blocked"
[[ $status -ne 0 && ! -f "$tmp/probe" ]] || fail "launcher started the program without its data folder"
# The launcher's own options start nothing; anything else is refused.
launcher_args=(--version)
run_launcher "$fake/usr/bin/schedule-editor" HOME="$home"
[[ $status -eq 0 && ! -f "$tmp/probe" && "$(cat "$tmp/launcher.out")" == "schedule-editor $version" ]] ||
  fail "launcher --version: status $status, output $(cat "$tmp/launcher.out")"
launcher_args=(--help)
run_launcher "$fake/usr/bin/schedule-editor" HOME="$home"
[[ $status -eq 0 && ! -f "$tmp/probe" ]] && grep -q 'Usage: schedule-editor' "$tmp/launcher.out" || fail "launcher --help"
launcher_args=(settings.dat)
run_launcher "$fake/usr/bin/schedule-editor" HOME="$home"
[[ $status -eq 2 && ! -f "$tmp/probe" ]] || fail "launcher accepted an argument (status $status)"
launcher_args=()

# --- the installed runner: its version, and its autostart entry ---
[[ "$(env -i PATH=/usr/bin:/bin "$usr/bin/vornakx" --version)" == "vornakx $version" ]] ||
  fail "installed vornakx --version does not print $version"
(cd "$data" && env -i PATH=/usr/bin:/bin HOME="$home" "$usr/bin/vornakx" --install-autostart >"$tmp/autostart.out" 2>&1) ||
  { cat "$tmp/autostart.out" >&2; fail "vornakx --install-autostart"; }
entry=$home/.config/autostart/vornakx.desktop
if [[ -f "$entry" ]]; then
  [[ "$(key "$entry" Exec)" == "\"$pkglib/vornakx\"" ]] ||
    fail "autostart Exec is $(key "$entry" Exec), not the installed runner $pkglib/vornakx"
  [[ "$(key "$entry" Path)" == "$data" ]] || fail "autostart Path is $(key "$entry" Path), not $data"
  check "desktop-file-validate $entry" "$validate_desktop" "$entry"
else
  fail "no autostart entry at $entry"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree under $root is complete"
