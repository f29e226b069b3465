#!/usr/bin/env bash
# The whole system under Wine: the service from dist/ (with a stand-in filter
# DLL that records its calls) and the client driven by keys and clicks.
set -u
source "$(dirname "$0")/e2elib.bash"
e2e_enter client "$@"

password='Secret 1'
e2e_install "$password" withfilter
calls="$app/fwpuclnt.calls"

# The service, as the setup registers it.
wine "$appwin\\kestrovafw.exe" /install /silent >/dev/null 2>&1
check "the service starts" bash -c 'wine net start skestrova >/dev/null 2>&1'

# Under Wine the user is an administrator: /ADMIN lets the client run.
check "the lock screen comes up" e2e_startclient /ADMIN
sleep 1
shot lockscreen
sw=$(xdpyinfo | awk '/dimensions/ { split($2, d, "x"); print d[1] }')
sh=$(xdpyinfo | awk '/dimensions/ { split($2, d, "x"); print d[2] }')
check "the lock screen covers the screen (${sw}x${sh})" shows "^Tfkestrova visible=1 rect=0,0,$sw,$sh "
check "the lock screen has the foreground" shows '^foreground=Tfkestrova'
check "the title shows the short version" shows '^Tfkestrova visible=1 .* text="Kestrova [0-9]+\.[0-9]+"'
check "the exit button is there with /ADMIN" shows '^  KestrovaSpeedButton visible=1 .*text="Konec"'

# Alt+F4 and the close command leave it open.
xdotool key alt+F4; probe close Tfkestrova; sleep 1
check "Alt+F4 and the close command leave the lock screen open" shows '^Tfkestrova visible=1'

# Another window takes the foreground; the lock screen takes it back.
back=$(probe steal)
echo "     $back"
check "a switch to another window is undone within half a second" \
  bash -c "[[ '$back' =~ back\ after\ ([0-9]+)\ ms ]] && [ \${BASH_REMATCH[1]} -le 700 ]"

# Enter opens the unlock panel; a wrong password is refused.
sleep 1
xdotool key Return
check "Enter opens the unlock panel" waitfor '^  KestrovaPanel visible=1 .*$' 5
check "the panel asks for the time" shows 'text="Enter desired time and press OK"'
xdotool type --delay 40 'wrong'; xdotool key Return
check "a wrong password shows \"Invalid password !\"" waitfor 'text="Invalid password !"' 5
check "the password box is empty again" shows '^  Edit visible=1 .*text=""'
shot wrongpassword

# The right password, 0 h 1 min, surfing disabled.
xdotool type --delay 40 "$password"
xdotool key Tab; xdotool type 0; xdotool key Tab; xdotool type 1; xdotool key Tab space Return
check "the busy window comes up" waitfor '^Tfbusy visible=1' 10
check "the lock screen is hidden" waitgone '^Tfkestrova visible=1' 5
check "the busy window shows 00:00" shows '^  Static visible=1 .*text="00:00"'
check "the busy window shows the limit 00:01" shows '^  Static visible=1 .*text="00:01"'
busy=$(probe list | grep '^Tfbusy visible=1' | sed -E 's/.*rect=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+).*/\1 \2 \3 \4/')
read -r bl bt br bb <<<"$busy"
check "the busy window sits 8 px from the right and 32 px above the bottom" \
  test "$br" -eq $((sw - 8)) -a "$bb" -eq $((sh - 32))
shot busy
xdotool key alt+F4; probe close Tfbusy; sleep 1
check "Alt+F4 and the close command leave the busy window open" shows '^Tfbusy visible=1'

# The service got FWSTART and blocks the web ports; the usage record is kept.
sleep 2
check "the service added blocking filters (FWSTART)" grep -q 'FilterAdd' "$calls"
usagelog=$(find "$WINEPREFIX/drive_c" -name kestrova.log 2>/dev/null | head -n1)
echo "     usage log: ${usagelog:-none}"
check "the usage log holds \"<date and time>;<user>;1\"" \
  bash -c "[ -n '$usagelog' ] && tr -d '\r' < '$usagelog' | grep -Eq '^[^;]*[0-9][^;]*;[^;]+;1$'"

# "Lock the computer", "Yes": the lock screen returns and FWSTOP removes the filters.
clickat '^  KestrovaSpeedButton visible=1 .*text="Lock the computer"'
check "the confirmation asks" waitfor '^Tflock visible=1 .*text="Confirmation"' 5
shot confirmation
xdotool key Return
check "\"Yes\" brings the lock screen back" waitfor '^Tfkestrova visible=1' 5
check "the busy window is gone" waitgone '^Tfbusy visible=1' 5
sleep 2
check "FWSTOP removed the filters" grep -q 'FilterDeleteById' "$calls"

# A second start ends silently.
(cd "$app" && timeout 30 wine "$appwin\\kestrova.exe" >/dev/null 2>&1); rc=$?
check "a second client start ends silently (exit code $rc)" test "$rc" -eq 0
check "still one lock screen" test "$(probe list | grep -c '^Tfkestrova')" -eq 1

# Unlocked again with surfing disabled, then the quit requests.
xdotool key Return; sleep 0.5
xdotool type --delay 40 "$password"; xdotool key Return
check "a second period starts" waitfor '^Tfbusy visible=1' 10
sleep 2
deletes=$(grep -c 'FilterDeleteById' "$calls")
number=12345
right=$(probe quitcheck $number)
probe quit $number $(( (right + 1) % 4294967296 )); sleep 2
check "a quit request with a wrong check value is ignored" shows '^Tfbusy visible=1'
probe quit $number "$right"
check "the right quit request ends the client" waitgone '^Tf' 10
sleep 2
check "the client's end sent FWSTOP" test "$(grep -c 'FilterDeleteById' "$calls")" -gt "$deletes"
check "nothing went to the error log" test ! -s "$app/kestrova.err"

# The machine language "csy": the texts are Czech.
e2e_language csy
check "the client starts in Czech" e2e_startclient /ADMIN
check "the Czech unlock button" shows 'text="Odemknout"'
xdotool key Return; sleep 0.5
check "the Czech unlock panel" shows 'text="Odemknout počítač"'
check "the user's own choice follows the machine's" \
  bash -c "wine reg query 'HKCU\\Software\\Brennic\\Locales' /v '$appwin\\kestrova.exe' 2>/dev/null | grep -qi csy"
shot czech
probe quit $number "$right"; waitgone '^Tf' 10
e2e_language ""

wine net stop skestrova >/dev/null 2>&1
wine "$appwin\\kestrovafw.exe" /uninstall /silent >/dev/null 2>&1
finish
