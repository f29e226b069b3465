#!/usr/bin/env bash
# The setup wizard end to end under Wine and Xvfb: a look at every page in
# Czech, an install through all four pages, the installed files, registry
# values, service, shortcuts and uninstall entry, the installed client started
# the way the Run entry starts it, and the uninstall from the setup folder.
# Screenshots of every page go to build/e2e/setup/.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=${KESTROVA_DIST:-$root/dist}
shots=$root/build/e2e/setup
prefix=$root/build/wine/e2e-setup
helpers=$root/tests/e2e/setup_helpers.py
key=$(sed -n 's/^KESTROVA_PROTOCOL_KEY:STRING=//p' "$root/build/windows/CMakeCache.txt" 2>/dev/null)
key=${key:-WPS8K2N5}

for f in setup.exe setup.enu setup.csy kestrova.exe kestrova.enu kestrova.csy kestrovafw.exe; do
  [ -f "$dist/$f" ] || { echo "setup e2e: $dist/$f is missing" >&2; exit 1; }
done
rm -rf "$prefix" "$shots"
mkdir -p "$shots"
export KESTROVA_SCREEN=1024x768x24
# No menu entries of the host for the shortcuts the install makes.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

exec "$root/tools/wine-env" --prefix "$prefix" bash -s -- "$dist" "$shots" "$helpers" "$key" <<'SCRIPT'
set -u
dist=$1 shots=$2 helpers=$3 key=$4
drive=$WINEPREFIX/drive_c
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# A registry value as text; empty when missing.
regvalue() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    python3 -c 'import re,sys
for line in sys.stdin:
    m = re.match(r"^\s+(.*?)\s{4}(REG_\w+)\s{4}(.*)$", line)
    if m and m.group(1).lower() == sys.argv[1].lower():
        print(m.group(3)); break' "$2"
}
regkeyexists() { wine reg query "$1" >/dev/null 2>&1; }

# Waits for a top-level window whose name matches; prints its id.
waitwindow() {  # name [seconds]
  local name=$1 id
  for _ in $(seq $(( ${2:-20} * 5 ))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
waitgone() {
  for _ in $(seq 150); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.2
  done
  return 1
}

# Clicks at a point of the wizard's client area (96-dpi design coordinates).
# Without a window manager Wine draws the frame itself: the client area sits
# centred horizontally and at the bottom of the X window.
window=
click() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local cx=$(( (WIDTH - 424) / 2 )) cy
  cy=$(( HEIGHT - 320 - cx ))
  xdotool mousemove --window "$window" $((cx + $1)) $((cy + $2)) click 1
  sleep 0.8
}
shot() {
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shots/$1.png"
}
next() { click 295 299; }
back() { click 222 299; }
finish() { click 379 299; }
exitbutton() { click 44 299; }
answer() {  # caption, key [seconds]
  local box
  box=$(waitwindow "^$1\$" "${3:-20}") || { fail "no \"$1\" message box"; return 1; }
  sleep 0.5
  import -window root "$shots/box-$(date +%s%N).png"
  # A click on its caption gives the box the keyboard.
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove --window "$box" $((WIDTH / 2)) 8 click 1
  sleep 0.3
  xdotool key "$2"
  sleep 0.8
}

startsetup() {  # folder
  (cd "$1" && wine setup.exe) &
  setuppid=$!
  window=$(waitwindow "Kestrova setup") || { fail "the wizard did not open"; return 1; }
  sleep 1
}

# 1. Every page in Czech, then Exit with its question.
startsetup "$dist" || exit 1
shot en-1-language
click 100 153                  # rbczech
next
shot cs-2-select
next
shot cs-3-license
click 24 230                   # rbagree
next
shot cs-4-password
back
shot cs-3-license-again
# The message boxes follow the language module: "Potvrzení" is "Confirm".
exitbutton
answer 'Potvrzen.*' n          # No: the wizard stays
check "No keeps the wizard" kill -0 "$setuppid"
exitbutton
answer 'Potvrzen.*' Return     # Yes
check "Yes ends the setup" waitgone "$setuppid"

# 2. The install in English.
startsetup "$dist" || exit 1
next
shot en-2-select
next
shot en-3-license
click 24 230
next
shot en-4-password
click 290 57; xdotool type --delay 30 " Secret 1 "
click 290 85; xdotool type --delay 30 " Secret 1 "
click 32 164                   # rbusers
click 220 188; xdotool type --delay 30 "  $(whoami) , ,"
shot en-4-password-filled
finish
answer Confirm n 180           # no restart now; the install takes a while
check "the setup ends after the install" waitgone "$setuppid"

k='HKLM\Software\Brennic\Kestrova'
check "Install value" [ "$(regvalue "$k" Install)" = 'C:\Kestrova\kestrova.exe' ]
check "stored Password verifies the typed password" python3 "$helpers" verify " Secret 1 " "$(regvalue "$k" Password)"
check "stored Password refuses another" bash -c '! python3 "$0" verify "Secret 1" "$1"' "$helpers" "$(regvalue "$k" Password)"
users=$(python3 "$helpers" unscramble "$key" "$(regvalue "$k" Users)")
check "Users holds the trimmed list ($users)" [ "$users" = "$(whoami)" ]
check "Run value" [ "$(regvalue 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' Kestrova)" = '"C:\Kestrova\kestrova.exe" /autorun' ]
check "client language recorded" [ "$(regvalue 'HKLM\Software\Brennic\Locales' 'C:\Kestrova\kestrova.exe')" = enu ]
for f in kestrova.exe kestrova.enu kestrova.csy kestrovafw.exe kestrova.log; do
  check "installed $f" [ -f "$drive/Kestrova/$f" ]
done
check "usage log empty" [ ! -s "$drive/Kestrova/kestrova.log" ]
for f in setup.exe setup.enu setup.csy; do
  check "setup copy $f" [ -f "$drive/windows/Kestrova/$f" ]
done
check "service registered" regkeyexists 'HKLM\System\CurrentControlSet\Services\skestrova'
check "start-menu shortcut" [ -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Kestrova.lnk" ]
check "desktop shortcut" [ -f "$drive/users/Public/Desktop/Kestrova.lnk" ]
u='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova'
check "uninstall DisplayName" [ "$(regvalue "$u" DisplayName)" = Kestrova ]
check "uninstall DisplayIcon" [ "$(regvalue "$u" DisplayIcon)" = 'C:\Kestrova\kestrova.exe' ]
check "uninstall DisplayVersion" [ -n "$(regvalue "$u" DisplayVersion)" ]
uninstallstring=$(regvalue "$u" UninstallString)
check "uninstall UninstallString" [ "${uninstallstring,,}" = '"c:\windows\kestrova\setup.exe"' ]
check "uninstall Publisher" [ -n "$(regvalue "$u" Publisher)" ]

# 3. The installed client as the Run entry starts it: Wine's user is an
# administrator, so the automatic start ends silently; a start by hand shows
# the refusal.
(cd "$drive/Kestrova" && wine 'C:\Kestrova\kestrova.exe' /autorun) &
clientpid=$!
check "autorun start of an administrator ends silently" waitgone "$clientpid"
check "no lock window after it" bash -c '! xdotool search --onlyvisible --name "Kestrova\$" >/dev/null 2>&1'
(cd "$drive/Kestrova" && wine 'C:\Kestrova\kestrova.exe') &
clientpid=$!
if box=$(waitwindow '^Kestrova$'); then
  sleep 0.5
  import -window root "$shots/client-refusal.png"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove --window "$box" $((WIDTH / 2)) 8 click 1
  sleep 0.3
  xdotool key Return
  echo "ok: start by hand refused for an administrator"
else
  fail "no refusal for an administrator"
fi
waitgone "$clientpid" || kill "$clientpid" 2>/dev/null

# 4. The uninstall from the setup folder, with a settings file that stays.
printf 'Shutdown=disable\r\n' >"$drive/Kestrova/kestrova.ini"
startsetup "$drive/windows/Kestrova" || exit 1
next
shot en-5-uninstall-select
finish
answer Information Return 120
check "the setup ends after the uninstall" waitgone "$setuppid"

check "Run value gone" [ -z "$(regvalue 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' Kestrova)" ]
check "product key gone" bash -c "! wine reg query '$k' >/dev/null 2>&1"
check "vendor key stays" regkeyexists 'HKLM\Software\Brennic'
check "service gone" bash -c "! wine reg query 'HKLM\System\CurrentControlSet\Services\skestrova' >/dev/null 2>&1"
check "shortcuts gone" bash -c "[ ! -e '$drive/ProgramData/Microsoft/Windows/Start Menu/Kestrova.lnk' ] && [ ! -e '$drive/users/Public/Desktop/Kestrova.lnk' ]"
for f in kestrova.exe kestrova.enu kestrova.csy kestrovafw.exe kestrova.log; do
  check "removed $f" [ ! -e "$drive/Kestrova/$f" ]
done
check "settings file and folder stay" [ -f "$drive/Kestrova/kestrova.ini" ]
check "uninstall entry gone" bash -c "! wine reg query '$u' >/dev/null 2>&1"
pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null | tr -d '\r')
for f in 'Kestrova\setup.exe' 'Kestrova\setup.enu' 'Kestrova\setup.csy'; do
  check "deletion of $f scheduled" grep -qiF "$f" <<<"$pending"
done

echo "setup e2e: $failures failure(s); screenshots in $shots"
[ "$failures" -eq 0 ]
SCRIPT
