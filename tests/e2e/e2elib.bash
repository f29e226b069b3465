# Shared steps of the end-to-end scripts (sourced, not run by tools/test).
# The scripts run the programs from dist/ inside a Wine prefix of their own,
# on Xvfb, and look at them with kestrova_probe, xdotool and screenshots.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
probeexe=$root/build/windows/tests/kestrova_probe.exe
fakefilter=$root/build/windows/tests/servicerun/fwpuclnt.dll

# Re-runs the calling script inside tools/wine-env with its own prefix and
# display: e2e_enter <name> "$@".
e2e_enter() {
  local name=$1; shift
  if [ -z "${KESTROVA_E2E_INNER:-}" ]; then
    for f in "$root/dist/kestrova.exe" "$probeexe"; do
      [ -f "$f" ] || { echo "e2e: $f is missing (build the windows preset and install dist/ first)" >&2; exit 1; }
    done
    out=$root/build/e2e/$name
    rm -rf "$out/shots"; mkdir -p "$out/shots"
    export KESTROVA_E2E_INNER=1 KESTROVA_E2E_OUT=$out
    exec env -u DISPLAY "$root/tools/wine-env" --prefix "$out/prefix" bash "$0" "$@"
  fi
  out=$KESTROVA_E2E_OUT
  app="$WINEPREFIX/drive_c/Kestrova"
  appwin='C:\Kestrova'
}

failures=0
pass() { echo "ok   - $*"; }
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  echo "screenshots: $out/shots"
  [ "$failures" -eq 0 ] && echo "e2e: all checks passed" || echo "e2e: $failures checks failed"
  [ "$failures" -eq 0 ]
}

# Installs the programs from dist/ into C:\Kestrova (with the fake filter DLL
# when asked) and sets the parent's password.
e2e_install() {  # e2e_install <password> [withfilter]
  rm -rf "$app"; mkdir -p "$app"
  cp "$root"/dist/* "$app"/
  if [ "${2:-}" = withfilter ] && [ -f "$fakefilter" ]; then cp "$fakefilter" "$app"/; fi
  local verifier
  verifier=$(python3 -c 'import base64,hashlib,os,sys
salt = os.urandom(16)
digest = hashlib.pbkdf2_hmac("sha256", sys.argv[1].encode("utf-8"), salt, 600000)
print("$pbkdf2-sha256$i=600000$%s$%s" % (base64.b64encode(salt).decode(), base64.b64encode(digest).decode()))' "$1")
  # A known start: no choice of an earlier run (Limit, FireWall, language).
  wine reg delete 'HKCU\Software\Brennic\Kestrova' /f >/dev/null 2>&1
  wine reg delete 'HKCU\Software\Brennic\Locales' /f >/dev/null 2>&1
  wine reg delete 'HKLM\Software\Brennic\Locales' /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Brennic\Kestrova' /v Password /t REG_SZ /d "$verifier" /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Brennic\Kestrova' /v Install /t REG_SZ /d "$appwin\\kestrova.exe" /f >/dev/null 2>&1
}

# The DPI Wine gives its programs; takes effect for programs started after
# the next wineserver start.
e2e_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

# The machine-wide language of the client ("" removes it).
e2e_language() {
  if [ -n "$1" ]; then
    wine reg add 'HKLM\Software\Brennic\Locales' /v "$appwin\\kestrova.exe" /t REG_SZ /d "$1" /f >/dev/null 2>&1
  else
    wine reg delete 'HKLM\Software\Brennic\Locales' /v "$appwin\\kestrova.exe" /f >/dev/null 2>&1
    wine reg delete 'HKCU\Software\Brennic\Locales' /v "$appwin\\kestrova.exe" /f >/dev/null 2>&1
  fi
  true
}

probe() { wine "$probeexe" "$@" 2>/dev/null | tr -d '\r'; }

# Waits until the probe's listing matches an extended regular expression.
waitfor() {  # waitfor <regex> [seconds]
  local limit=$(( ${2:-10} * 5 ))
  for _ in $(seq "$limit"); do
    probe list | grep -Eq -- "$1" && return 0
    sleep 0.2
  done
  return 1
}
waitgone() {
  local limit=$(( ${2:-10} * 5 ))
  for _ in $(seq "$limit"); do
    probe list | grep -Eq -- "$1" || return 0
    sleep 0.2
  done
  return 1
}
shows() { probe list | grep -Eq -- "$1"; }

# The centre of the first window or control whose line matches, in screen pixels.
centreof() {
  probe list | grep -E -- "$1" | head -n1 | sed -E 's/.*rect=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+).*/\1 \2 \3 \4/' |
    awk '{ printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2 }'
}
clickat() {  # clickat <regex>
  local xy; xy=$(centreof "$1")
  [ -n "$xy" ] || return 1
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
}

shot() { import -window root "$out/shots/$1.png"; }

e2e_startclient() {  # e2e_startclient [args...]
  (cd "$app" && wine "$appwin\\kestrova.exe" "$@" >/dev/null 2>&1 &)
  waitfor '^Tfkestrova visible=1' 20
}
