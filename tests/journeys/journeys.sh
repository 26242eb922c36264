#!/usr/bin/env bash
# Journeys of the real program under a real X server (Xvfb) with a window manager (openbox),
# driven by real X input (xdotool): what a person does first, end to end.
#
#   journeys.sh <journey> <path of santral>
#
# Journeys: first-start (an empty program folder, a new SQLite company, the main window) and
# documents (the sign-in, "&Tanımla", the company list, its "Belgeler": the documents dialog
# takes a click beside the modal list window).
# Every wait is bounded (NV_JOURNEY_WAIT seconds, 60 by default); a journey that cannot find its
# window fails with the path of a screenshot. Exit 77: the X tools are missing (a failure with
# CI=true).
set -uo pipefail

journey=${1:?journey}
program=${2:?program}
wait_s=${NV_JOURNEY_WAIT:-60}

for tool in Xvfb openbox xdotool xprop import; do
    if ! command -v "$tool" >/dev/null; then
        echo "journey $journey: $tool is not installed (scripts/install-deps.sh)"
        [ "${CI:-}" = "true" ] && exit 1
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/journey-$journey.XXXXXX")
home="$work/home"
mkdir -p "$home"
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    wait 2>/dev/null
}
trap cleanup EXIT

# --- the X server and the window manager ---
# The first free display of the candidates (NV_JOURNEY_DISPLAYS, numbers; 200 to 299 by default,
# away from the low numbers people and other tools take).
# One run at a time picks and starts its server: two servers started on one number at once can
# both take it, and the one that loses removes the other's socket.
exec 9>/tmp/santral-journeys-x.lock
flock -w "$wait_s" 9
display=""
for n in ${NV_JOURNEY_DISPLAYS:-$(seq 200 299)}; do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 1 $((wait_s * 5))); do
        kill -0 "$xvfb" 2>/dev/null || break
        # Ours when its lock names our server (another run may have taken the number first).
        if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$xvfb" ] \
            && DISPLAY=":$n" xdotool getmouselocation >/dev/null 2>&1; then
            display=":$n"
            break
        fi
        sleep 0.2
    done
    if [ -n "$display" ]; then
        pids+=("$xvfb")
        break
    fi
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
done
if [ -z "$display" ]; then
    echo "journey $journey: no X server could be started"
    cat "$work/xvfb.log"
    exit 1
fi
flock -u 9
exec 9>&-
export DISPLAY=$display
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
# The program starts once the window manager manages the screen: a window mapped while it was
# still taking over was seen to stay unmapped.
wm_ready=""
for _ in $(seq 1 $((wait_s * 5))); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        wm_ready=1
        break
    fi
    sleep 0.2
done
if [ -z "$wm_ready" ]; then
    echo "journey $journey: the window manager did not start"
    cat "$work/openbox.log"
    exit 1
fi

shot="$work/failure.png"
fail() {
    import -window root "$shot" 2>/dev/null
    echo "journey $journey FAILED: $*"
    echo "screenshot: $shot"
    echo "display: $DISPLAY"
    echo "windows:"
    xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do
        echo "  $(xdotool getwindowname "$w" 2>/dev/null)"
    done
    if [ -n "$program_pid" ]; then
        if kill -0 "$program_pid" 2>/dev/null; then
            echo "program: still running"
        else
            wait "$program_pid" 2>/dev/null
            echo "program: ended with status $?"
        fi
    fi
    echo "--- program's output ---"
    cat "$work/santral.log" 2>/dev/null
    echo "--- X server ---"
    cat "$work/xvfb.log" 2>/dev/null
    exit 1
}

# The visible window whose title matches the pattern, waited for.
window() {
    local w
    for _ in $(seq 1 $((wait_s * 5))); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)
        if [ -n "$w" ]; then
            echo "$w"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Waits until no visible window's title matches the pattern.
gone() {
    for _ in $(seq 1 $((wait_s * 5))); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    return 1
}

# Activates the window and waits until it has the keyboard.
focus() {
    xdotool windowactivate "$1" 2>/dev/null
    for _ in $(seq 1 $((wait_s * 5))); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.2
        xdotool windowactivate "$1" 2>/dev/null
    done
    return 1
}

program_pid=""
start_program() {
    SANTRAL_HOME="$home" QT_QPA_PLATFORM=xcb "$program" >>"$work/santral.log" 2>&1 &
    program_pid=$!
    pids+=($!)
}

# Gives the settled window a moment to draw before input reaches it.
settle() { sleep 0.5; }

# First start: the database choice, a new SQLite company "otel", the main window.
first_start() {
    start_program
    local w
    w=$(window '^Database Operations$') || fail "no database choice at the first start"
    focus "$w" || fail "the database choice takes no keyboard"
    settle
    xdotool type --delay 30 otel
    xdotool key Tab space # "Create"
    w=$(window 'SANTRAL Message') || fail "no question after Create"
    focus "$w" || fail "the question takes no keyboard"
    settle
    xdotool key Return # "Evet": the company opens at the start
    window '^Norvani Interface CheckIn CheckOut$' >/dev/null || fail "no main window"
    [ -f "$home/DB/otel.db" ] || fail "no company file DB/otel.db"
}

documents() {
    first_start
    # The next start without connection settings offers the company made: "Select" signs in.
    kill "${pids[-1]}"
    wait "${pids[-1]}" 2>/dev/null
    unset 'pids[-1]'
    rm -f "$home/Database.Ini"
    start_program
    local w
    w=$(window '^Database Operations$') || fail "no database choice"
    focus "$w" || fail "the database choice takes no keyboard"
    settle
    xdotool key alt+s # "Select" the listed company
    w=$(window 'SANTRAL Message') || fail "no question after Select"
    focus "$w" || fail "the question takes no keyboard"
    settle
    xdotool key Return
    w=$(window 'Login$') || fail "no sign-in"
    focus "$w" || fail "the sign-in takes no keyboard"
    settle
    xdotool key alt+t # "&Tanımla": the system password, new, twice
    for _ in 1 2; do
        w=$(window 'System Password') || fail "no system password prompt"
        focus "$w" || fail "the password prompt takes no keyboard"
        settle
        xdotool type --delay 30 Gizli123
        xdotool key Return
        sleep 1
    done
    w=$(window '^Şirket Tanımları$') || fail "no company list"
    focus "$w" || fail "the company list takes no keyboard"
    settle
    xdotool mousemove --window "$w" 356 72 click 1 # "Belgeler" on the tool bar
    local d
    d=$(window '^İlgili Dökümanlar$') || fail "Belgeler showed no documents dialog"
    settle
    # A click on "Ekle" beside the modal list window: its file choice opens.
    xdotool mousemove --window "$d" 569 64 click 1
    w=$(window 'Dosyayı Seçiniz') || fail "the documents dialog took no click"
    [ -n "${NV_SCREENS:-}" ] && import -window root "$NV_SCREENS/w84-journey-documents.png"
    focus "$w" || fail "the file choice takes no keyboard"
    xdotool key Escape
    gone 'Dosyayı Seçiniz' || fail "the file choice stayed open"
}

case "$journey" in
first-start) first_start ;;
documents) documents ;;
*) echo "no journey $journey"; exit 2 ;;
esac
echo "journey $journey passed"
rm -rf "$work"
