#!/usr/bin/env bash
# Journeys of the real program under a real X server (Xvfb) with a window manager (openbox),
# driven by real X input (xdotool): what a person does first, end to end.
#
#   journeys.sh <journey> <path of santral>
#
# Journeys: first-start (an empty program folder, a new SQLite company, the main window),
# documents (the sign-in, "&Tanımla", the company list, its "Belgeler": the documents dialog
# takes a click beside the modal list window) and report-preview (the company list's "Rapor
# Tasarım", its legacy report, "Yeni Rapor Formatı", "&Raporla" in a grid: the preview takes a
# click beside the filter window, and its "Excel'e Gönder" writes the report's rows).
# Every wait is bounded (NV_JOURNEY_WAIT seconds, 60 by default); a journey that cannot find its
# window fails with the path of a screenshot. Exit 77: the X tools are missing (a failure with
# CI=true).
set -uo pipefail

journey=${1:?journey}
program=${2:?program}
wait_s=${NV_JOURNEY_WAIT:-60}

missing() {
    echo "journey $journey: $1 is not installed (scripts/install-deps.sh)"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
}
for tool in Xvfb openbox xdotool xprop xwininfo import; do
    command -v "$tool" >/dev/null || missing "$tool"
done
# The workbook is read back by the system's python3 with python3-openpyxl.
python=""
if [[ " report-preview preview-above mail-lines frames-fit " == *" $journey "* ]]; then
    for p in python3 /usr/bin/python3; do
        if "$p" -c 'import openpyxl, sqlite3' 2>/dev/null; then
            python=$p
            break
        fi
    done
    [ -n "$python" ] || missing python3-openpyxl
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/journey-$journey.XXXXXX")
home="$work/home"
mkdir -p "$home" "$work/bin"
# The desktop's opener records what the program hands over instead of starting an application.
cat >"$work/bin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$*" >>"$(dirname "$0")/../opened"
OPENER
chmod +x "$work/bin/xdg-open"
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
# The program starts once the window manager manages the screen: openbox never maps a window
# (ours or xlogo) mapped while it takes over, which goes on after it names itself
# (_NET_SUPPORTING_WM_CHECK) until it has set the desktop's work area.
wm_ready=""
for _ in $(seq 1 $((wait_s * 5))); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
        && xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '; then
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
            [ -n "${check_frames:-}" ] && frame_inside "$w"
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

# Waits until the window of this id is no longer shown (another of the same name may be).
gone_id() {
    for _ in $(seq 1 $((wait_s * 5))); do
        xdotool search --onlyvisible --name "$2" 2>/dev/null | grep -qx "$1" || return 0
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
    PATH="$work/bin:$PATH" SANTRAL_HOME="$home" QT_QPA_PLATFORM=xcb "$program" \
        >>"$work/santral.log" 2>&1 &
    program_pid=$!
    pids+=($!)
}

# Gives the settled window a moment to draw before input reaches it.
settle() { sleep 0.5; }

# In the focused database choice: a new SQLite company "otel", opened at the start.
create_otel() {
    local w
    xdotool type --delay 30 otel
    xdotool key Tab space # "Create"
    w=$(window 'SANTRAL Message') || fail "no question after Create"
    focus "$w" || fail "the question takes no keyboard"
    settle
    xdotool key Return # "Evet": the company opens at the start
}

# First start: the database choice, a new SQLite company "otel", the main window.
first_start() {
    start_program
    local w
    w=$(window '^Database Operations$') || fail "no database choice at the first start"
    focus "$w" || fail "the database choice takes no keyboard"
    settle
    create_otel
    window '^Norvani Interface CheckIn CheckOut$' >/dev/null || fail "no main window"
    [ -f "$home/DB/otel.db" ] || fail "no company file DB/otel.db"
}

# A new password typed twice into the prompt whose title matches the pattern; the second prompt
# is a window of its own.
new_password_twice() {
    local w old=""
    for _ in 1 2; do
        for _ in $(seq 1 $((wait_s * 5))); do
            w=$(window "$1") || fail "no prompt $1"
            [ "$w" != "$old" ] && break
            sleep 0.2
        done
        [ "$w" != "$old" ] || fail "the prompt $1 was not asked again"
        focus "$w" || fail "the prompt $1 takes no keyboard"
        settle
        xdotool type --delay 30 Gizli123
        xdotool key Return
        old=$w
    done
}

# After the first start: the next start signs in, "&Tanımla" opens the company list (its window
# in list_window).
list_window=""
# $1, if given, runs between the two starts.
company_list() {
    first_start
    # The next start without connection settings offers the company made: "Select" signs in.
    kill "${pids[-1]}"
    wait "${pids[-1]}" 2>/dev/null
    unset 'pids[-1]'
    [ -n "${1:-}" ] && "$1"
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
    new_password_twice 'System Password'
    list_window=$(window '^Şirket Tanımları$') || fail "no company list"
    focus "$list_window" || fail "the company list takes no keyboard"
    settle
}

# The company list's "Belgeler", then "Ekle" beside the modal list window: the documents dialog
# (in documents_dialog) and its file choice, which has the keyboard.
documents_dialog=""
documents_file_choice() {
    xdotool mousemove --window "$list_window" 356 72 click 1 # "Belgeler" on the tool bar
    documents_dialog=$(window '^İlgili Dökümanlar$') || fail "Belgeler showed no documents dialog"
    settle
    xdotool mousemove --window "$documents_dialog" 569 64 click 1 # "Ekle"
    local w
    w=$(window 'Dosyayı Seçiniz') || fail "the documents dialog took no click"
    [ -n "${NV_SCREENS:-}" ] && import -window root "$NV_SCREENS/w84-journey-documents.png"
    focus "$w" || fail "the file choice takes no keyboard"
}

documents() {
    company_list
    documents_file_choice
    xdotool key Escape
    gone 'Dosyayı Seçiniz' || fail "the file choice stayed open"
}

# The report of the journey: a table of rooms in the company database, and the user's report
# format in the setup database's report table, named as the legacy report of user "S" is (RPR/S)
# and with the grid layout the program makes of a legacy report (captions by field).
report_fixture() {
    "$python" - "$home/DB" <<'FIXTURE' || fail "the report's fixture could not be made"
import sqlite3, sys, uuid

folder = sys.argv[1]
company = sqlite3.connect(folder + "/otel.db")
company.execute("CREATE TABLE ODALAR (ODANO INTEGER, ADI VARCHAR(40), FIYAT NUMERIC(12, 2))")
company.executemany("INSERT INTO ODALAR VALUES (?, ?, ?)",
                    [(101, "Tek kişilik", 900), (102, "Çift kişilik — ğüşiöç İĞÜŞÖÇ", 1250.5),
                     (201, "Süit", None), (202, "", 0)])
company.commit()
setup = sqlite3.connect(folder + "/KESRASETUP.db")
# The key's index is in the Turkish order only the program defines: a stand-in does for one row.
setup.create_collation("TURKCE_CI", lambda a, b: (a > b) - (a < b))
layout = []
for i, (field, caption) in enumerate([("ODANO", "Oda No"), ("ADI", "Adı"), ("FIYAT", "Fiyat")], 1):
    layout += [f"[{field}]", f"Index={i}", f"ID={i + 1}", f"Caption={caption}",
               f"FieldName={field}", "Visible=1"]
setup.execute(
    "INSERT INTO RT_REPORTS (GUID, TITLE, MODULEID, SQL, REPORTTYPE, RPRNAME, GRIDDESIGN) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)",
    ("{%s}" % str(uuid.uuid4()).upper(), "Odalar", 4,
     "SELECT ODANO, ADI, FIYAT FROM ODALAR ORDER BY ODANO", 1, "S",
     "\ufeff" + "\r\n".join(layout) + "\r\n"))
setup.commit()
FIXTURE
}

# The workbook's header and rows against the report's table.
check_workbook() {
    "$python" - "$1" "$home/DB/otel.db" <<'CHECK'
import openpyxl, sqlite3, sys

sheet = openpyxl.load_workbook(sys.argv[1]).active
rows = list(sheet.iter_rows(values_only=True))
db = sqlite3.connect(sys.argv[2])
data = db.execute("SELECT ODANO, ADI, FIYAT FROM ODALAR ORDER BY ODANO").fetchall()

def same(cell, value):
    if value is None or value == "":
        return cell in (None, "")
    if isinstance(value, (int, float)):
        return isinstance(cell, (int, float)) and abs(cell - value) < 1e-9
    return cell == value

problems = []
if not rows or list(rows[0][:3]) != ["Oda No", "Adı", "Fiyat"]:
    problems.append(f"header {rows[:1]}")
body = [r[:3] for r in rows[1:] if any(c not in (None, "") for c in r)]
if len(body) != len(data):
    problems.append(f"{len(body)} rows, the table has {len(data)}")
for got, want in zip(body, data):
    if not all(same(c, v) for c, v in zip(got, want)):
        problems.append(f"row {got} is not {want}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
CHECK
}

# Waits until the window is as wide as the screen (maximized) or, with "restored", narrower;
# sets WIDTH and HEIGHT (the caller's locals) to its size.
maximized() {
    local screen_w wanted=${2:-maximized} shape
    screen_w=$(xdotool getdisplaygeometry | cut -d' ' -f1)
    for _ in $(seq 1 $((wait_s * 5))); do
        shape=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)
        eval "$shape"
        if [ -n "$shape" ]; then
            [ "$wanted" = maximized ] && [ "$WIDTH" -ge "$screen_w" ] && return 0
            [ "$wanted" = restored ] && [ "$WIDTH" -lt "$screen_w" ] && return 0
        fi
        sleep 0.2
    done
    return 1
}

# A popup menu of the program (a visible window the window manager does not manage), waited for.
popup() {
    local w
    for _ in $(seq 1 $((wait_s * 5))); do
        for w in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
            xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
        done
        sleep 0.2
    done
    return 1
}

# --- Windows beside modal ones, one key one command, a mail body of lines, frames inside ---
# Journeys preview-above (the preview stays above the modal windows at a click on the filter
# window), keys-once (after keys in a file dialog and a box one key runs its command once),
# mail-lines (Return in the Mail Form's body) and frames-fit (every window's frame inside the
# work area).

# The managed windows from the bottom of the stack up (_NET_CLIENT_LIST_STACKING), as numbers.
stacking() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr ',' ' '); do
        echo $((id))
    done
}

# Waits until window $1 stands above every managed window whose title does not match $2.
stands_above() {
    local id seen over
    for _ in $(seq 1 $((wait_s * 5))); do
        seen="" over=""
        for id in $(stacking); do
            if [ "$id" = "$1" ]; then
                seen=1
            elif [ -n "$seen" ] && ! xdotool getwindowname "$id" 2>/dev/null | grep -qE "$2"; then
                over=1
            fi
        done
        [ -n "$seen" ] && [ -z "$over" ] && return 0
        sleep 0.2
    done
    return 1
}

# A click on the filter window's title label, waited for until the window manager has made it
# the active window.
click_filter_window() {
    xdotool mousemove --window "$filter_window" 240 25 click 1
    for _ in $(seq 1 $((wait_s * 5))); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$filter_window" ] && { settle; return 0; }
        sleep 0.2
    done
    fail "the filter window took no click"
}

# With check_frames set, each window waited for has its frame (its geometry grown by the window
# manager's _NET_FRAME_EXTENTS) inside the work area (_NET_WORKAREA) within the bounded wait;
# each one that has not is written to $work/frames.
check_frames=""
frame_inside() {
    local ax ay aw ah rest x y w h l r t b
    read -r ax ay aw ah rest < <(xprop -root _NET_WORKAREA | sed 's/.*= //' | tr -d ',')
    for _ in $(seq 1 $((wait_s * 5))); do
        eval "$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {print "x=" $4}
            /Absolute upper-left Y/ {print "y=" $4} /Width:/ {print "w=" $2}
            /Height:/ {print "h=" $2}')"
        read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' |
            tr -d ',')
        if [ -n "$b" ] && [ $((x - l)) -ge "$ax" ] && [ $((y - t)) -ge "$ay" ] &&
            [ $((x + w + r)) -le $((ax + aw)) ] && [ $((y + h + b)) -le $((ay + ah)) ]; then
            return 0
        fi
        sleep 0.2
    done
    echo "\"$(xdotool getwindowname "$1")\": frame $((x - l)),$((y - t)) to" \
        "$((x + w + r)),$((y + h + b)), work area $ax,$ay to $((ax + aw)),$((ay + ah))" \
        >>"$work/frames"
}

# The report preview run from the filter window stays above the modal windows at a click on the
# filter window, and takes a click; run again from the filter window with another output, both
# previews stay above them.
preview_above() {
    company_list report_fixture
    open_filter_window
    local f=$filter_window p q w
    xdotool key alt+1 alt+r # "1- Liste (Grid)", "&Raporla"
    p=$(window '^Odalar$') || fail "Raporla showed no preview"
    preview_aside "$p" 540 40
    click_filter_window
    stands_above "$p" '^Odalar$' ||
        fail "a click on the filter window put the preview under the modal windows"
    xdotool mousemove --window "$p" 248 47 click 1 # "Excel'e Gönder"
    w=$(window "^Excel'e Gönder$") || fail "the preview took no click after the filter window"
    focus "$w" || fail "the file choice takes no keyboard"
    xdotool key Escape
    gone "^Excel'e Gönder$" || fail "the file choice stayed open"
    # Again, "4- Dinamik (Lazer)": a second preview beside the first.
    focus "$f" || fail "the filter window takes no keyboard"
    settle
    xdotool key alt+4 alt+r
    for _ in $(seq 1 $((wait_s * 5))); do
        q=$(xdotool search --onlyvisible --name '^Odalar$' 2>/dev/null | grep -vx "$p" | tail -n1)
        [ -n "$q" ] && break
        sleep 0.2
    done
    [ -n "$q" ] || fail "Raporla showed no second preview"
    preview_aside "$q" 560 190
    click_filter_window
    stands_above "$p" '^Odalar$' && stands_above "$q" '^Odalar$' ||
        fail "a click on the filter window put a preview under the modal windows"
    [ -n "${NV_SCREENS:-}" ] && import -window root "$NV_SCREENS/journey-preview-above-filter-window.png"
    # The second preview takes a click: its "Filtrele" opens the filter window on it.
    xdotool mousemove --window "$q" 38 46 click 1
    for _ in $(seq 1 $((wait_s * 5))); do
        [ "$(xdotool search --onlyvisible --name '^Raporu Yenile$' 2>/dev/null | wc -l)" -ge 2 ] &&
            break
        sleep 0.2
    done
    w=$(xdotool search --onlyvisible --name '^Raporu Yenile$' 2>/dev/null | grep -vx "$f" | tail -n1)
    [ -n "$w" ] || fail "the second preview took no click"
    focus "$w" || fail "its filter window takes no keyboard"
    xdotool key Escape
    for _ in $(seq 1 $((wait_s * 5))); do
        xdotool search --onlyvisible --name '^Raporu Yenile$' 2>/dev/null | grep -qx "$w" || break
        sleep 0.2
    done
}

# Key $1 on the company list shows one window whose title matches $2 ($3 names it); the keys $4,
# given until it has gone, close it; no second one follows.
shows_once() {
    local w
    focus "$list_window" || fail "the company list takes no keyboard"
    settle
    xdotool key "$1"
    w=$(window "$2") || fail "$1 showed no $3"
    for _ in $(seq 1 10); do
        xdotool search --onlyvisible --name "$2" 2>/dev/null | grep -qx "$w" || break
        focus "$w" || fail "the $3 takes no keyboard"
        settle
        xdotool key --delay 30 $4
        sleep 1
    done
    xdotool search --onlyvisible --name "$2" 2>/dev/null | grep -qx "$w" && fail "$4 left the $3 open"
    sleep 3
    xdotool search --onlyvisible --name "$2" >/dev/null 2>&1 && fail "one $1 showed a second $3"
    return 0
}

# Keys typed in windows without the key filter (a file dialog, a box) leave nothing behind: one
# Ctrl+Shift+F12 shows one box, one Ctrl+Shift+F11 the address book once.
keys_once() {
    company_list
    documents_file_choice
    xdotool type --delay 30 abcdefghijklmnopqrst
    xdotool key Escape
    gone 'Dosyayı Seçiniz' || fail "the file choice stayed open"
    focus "$documents_dialog" || fail "the documents dialog takes no keyboard"
    settle
    xdotool key alt+k # "Kapat"
    gone '^İlgili Dökümanlar$' || fail "Kapat left the documents dialog open"
    local letters="a b c d e f g h i j k l m n o p q r s t"
    shows_once ctrl+shift+F12 '^SANTRAL Message$' "calculator's box" "$letters Return"
    shows_once ctrl+shift+F11 '^Rehber$' "address book" Escape
    shows_once ctrl+shift+F12 '^SANTRAL Message$' "calculator's box" Return
}

# A loopback SMTP peer (python3) that keeps each message in $work/mails; its port in smtp_port.
smtp_port=""
smtp_sink() {
    mkdir -p "$work/mails"
    "$python" - "$work/mails" "$work/smtp.port" <<'SINK' &
import os, socketserver, sys

class Peer(socketserver.StreamRequestHandler):
    def handle(self):
        def say(text):
            self.wfile.write(text.encode() + b"\r\n")
            self.wfile.flush()
        say("220 journey")
        data = None
        for line in self.rfile:
            if data is not None:
                if line.rstrip(b"\r\n") == b".":
                    name = os.path.join(sys.argv[1], "mail%d.eml" % len(os.listdir(sys.argv[1])))
                    open(name, "wb").write(b"".join(data))
                    data = None
                    say("250 kept")
                else:
                    data.append(line[1:] if line.startswith(b"..") else line)
                continue
            verb = line[:4].upper()
            if verb in (b"EHLO", b"HELO"):
                say("250 journey")
            elif verb == b"DATA":
                data = []
                say("354 go on")
            elif verb == b"QUIT":
                say("221 bye")
                return
            else:
                say("250 ok")

server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Peer)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
SINK
    pids+=($!)
    for _ in $(seq 1 $((wait_s * 5))); do
        smtp_port=$(cat "$work/smtp.port" 2>/dev/null)
        [ -n "$smtp_port" ] && return 0
        sleep 0.2
    done
    fail "the SMTP peer did not start"
}

# The mail settings of the company: the SMTP peer, no login, a sender, and the program's own
# mail rather than the desktop's mail program; written in the collation of its text columns.
mail_fixture() {
    "$python" - "$home/DB/otel.db" "$smtp_port" <<'FIXTURE' || fail "the mail settings could not be made"
import sqlite3, sys

ALPHABET = "abcçdefgğhıijklmnoöpqrsştuüvwxyz"

def weight(c):
    c = "ı" if c == "I" else "i" if c == "İ" else c.lower()
    i = ALPHABET.find(c)
    return 0x200 + i if i >= 0 else ord(c) if ord(c) < 0x80 else 0x1000 + ord(c)

def turkish(a, b):
    for x, y in zip(a, b):
        if weight(x) != weight(y):
            return -1 if weight(x) < weight(y) else 1
    return (len(a) > len(b)) - (len(a) < len(b))

db = sqlite3.connect(sys.argv[1])
db.create_collation("TURKCE_CI", turkish)
for section, key, value in [("Fast Report Mail", "Standart Bir Mail Programi Kullaniliyor", "0"),
                            ("MailServer", "Mail Server Host", "127.0.0.1"),
                            ("MailServer", "Mail Server Port", sys.argv[2]),
                            ("MailServer", "Mail Server UserName", ""),
                            ("MailServer", "Standart GÖnderen Email Adresi", "resepsiyon@otel.test")]:
    db.execute("DELETE FROM CONFIG WHERE SECTIONSTR = ? AND KEYNAME = ?", (section, key))
    db.execute("INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) "
               "VALUES ('SANTRAL', ?, ?, ?)", (section, key, value))
db.commit()
FIXTURE
}

# The company list's "Yazdır": "Rapor Seç" (in rapor_sec), its "Yeni Rapor" saved as Rapor.fr3 in
# the designer, which is closed again.
rapor_sec=""
new_template() {
    xdotool mousemove --window "$list_window" 412 72 click 1 # "Yazdır" on the tool bar
    rapor_sec=$(window '^Rapor Seç$') || fail "Yazdır showed no report choice"
    focus "$rapor_sec" || fail "the report choice takes no keyboard"
    settle
    xdotool mousemove --window "$rapor_sec" 297 329 click 1 # "Yeni Rapor"
    local d w
    d=$(window '^Rapor Tasarımı - ') || fail "Yeni Rapor showed no designer"
    focus "$d" || fail "the designer takes no keyboard"
    settle
    xdotool mousemove --window "$d" 145 14 click 1 # "Kaydet"
    w=$(window '^Rapor Kaydet$') || fail "Kaydet asked no file name"
    focus "$w" || fail "the file choice takes no keyboard"
    settle
    xdotool key Return # "Rapor.fr3"
    gone '^Rapor Kaydet$' || fail "the file choice stayed open"
    window '^Rapor Tasarımı - Rapor.fr3$' >/dev/null || fail "the designer saved no Rapor.fr3"
    focus "$d" || fail "the designer takes no keyboard"
    xdotool key Escape
    gone '^Rapor Tasarımı - ' || fail "Esc left the designer open"
    focus "$rapor_sec" || fail "the report choice takes no keyboard"
    settle
}

# Return in the Mail Form's "İçerik" starts a second line of the mail's body.
mail_lines() {
    smtp_sink
    company_list mail_fixture
    new_template
    xdotool key alt+m # "E-&Mail"
    local m
    m=$(window '^Mail Form$') || fail "E-Mail showed no mail form"
    focus "$m" || fail "the mail form takes no keyboard"
    settle
    xdotool type --delay 30 misafir@example.test # "Kime"
    xdotool key Tab Tab Tab                      # "CC", "Konu", "İçerik"
    xdotool type --delay 30 'Birinci satir'
    xdotool key Return
    xdotool type --delay 30 'ikinci satir'
    [ -n "${NV_SCREENS:-}" ] && import -window root "$NV_SCREENS/journey-mail-form-two-lines.png"
    xdotool key alt+g # "&Gönder"
    for _ in $(seq 1 $((wait_s * 5))); do
        [ -s "$work/mails/mail0.eml" ] && break
        sleep 0.2
    done
    [ -s "$work/mails/mail0.eml" ] || fail "no mail reached the SMTP peer"
    "$python" - "$work/mails/mail0.eml" <<'CHECK' || fail "the mail's body is not the two lines typed"
import email, email.policy, sys

mail = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
body = mail.get_body(("plain",))
lines = body.get_content().strip().splitlines() if body else []
print(lines)
sys.exit(0 if lines == ["Birinci satir", "ikinci satir"] else 1)
CHECK
    xdotool search --onlyvisible --name '^Help$' >/dev/null 2>&1 && fail "a help window opened"
    return 0
}

# Every window of the roads of the other journeys, and the form list, opened in one run: each
# one's frame lies inside the work area.
frames_fit() {
    check_frames=1
    company_list report_fixture
    documents_file_choice
    xdotool key Escape
    gone 'Dosyayı Seçiniz' || fail "the file choice stayed open"
    focus "$documents_dialog" || fail "the documents dialog takes no keyboard"
    xdotool key alt+k # "Kapat"
    gone '^İlgili Dökümanlar$' || fail "Kapat left the documents dialog open"
    new_template
    xdotool key alt+v # "&Vazgeç"
    gone '^Rapor Seç$' || fail "Vazgeç left the report choice open"
    # "Araçlar" > "Form Tasarımı", after the system password: "Form Listesi".
    focus "$list_window" || fail "the company list takes no keyboard"
    xdotool mousemove --window "$list_window" 635 72 click 1
    popup || fail "Araçlar opened no menu"
    settle
    xdotool key Down Down Down Down Down Down Down Down Down Down Return
    local w
    w=$(window 'System Password') || fail "Form Tasarımı asked no system password"
    focus "$w" || fail "the password prompt takes no keyboard"
    settle
    xdotool type --delay 30 Gizli123
    xdotool key Return
    w=$(window '^Form Listesi$') || fail "Form Tasarımı showed no form list"
    [ -n "${NV_SCREENS:-}" ] && import -window root "$NV_SCREENS/journey-form-list-inside-work-area.png"
    focus "$w" || fail "the form list takes no keyboard"
    xdotool key Escape
    gone '^Form Listesi$' || fail "Esc left the form list open"
    focus "$list_window" || fail "the company list takes no keyboard"
    open_filter_window
    xdotool key alt+1 alt+r # "1- Liste (Grid)", "&Raporla"
    window '^Odalar$' >/dev/null || fail "Raporla showed no preview"
    [ -s "$work/frames" ] && fail "frames outside the work area: $(cat "$work/frames")"
    return 0
}

# From the company list: "Araçlar" > "Rapor Tasarım", its legacy report (F4), "Tasarım", "Yeni
# Rapor Formatı": the filter window (in filter_window), which has the keyboard.
filter_window=""
open_filter_window() {
    local w=$list_window
    xdotool mousemove --window "$w" 635 72 click 1 # "Araçlar" on the tool bar
    popup || fail "Araçlar opened no menu"
    settle
    xdotool key Down Down Down Down Return # its "Rapor Tasarım"
    # The design password, set at its first use.
    new_password_twice '^Rapor Tasarıma Giriş Şifresi'
    w=$(window '^Rapor Tasarim') || fail "no report design window"
    focus "$w" || fail "the report design window takes no keyboard"
    settle
    xdotool key F4 # "Raporu Göster": the list's statement as the user's legacy report
    local f
    f=$(window '^Sorgu$') || fail "Raporu Göster showed no report window"
    grep -q 'FROM "sirketler"' "$home/RPR/S" 2>/dev/null || fail "no legacy report RPR/S"
    focus "$f" || fail "the report window takes no keyboard"
    settle
    xdotool key alt+t # its "Tasarım" page, titled by the report
    f=$(window '^S$') || fail "no design page of the legacy report"
    local WIDTH HEIGHT X Y SCREEN WINDOW
    maximized "$f" || fail "the design page of the legacy report is not maximized"
    settle
    xdotool mousemove --window "$f" 60 $((HEIGHT - 23)) click 1 # "Yeni Rapor Formatı"
    f=$(window '^Raporu Yenile$') || fail "Yeni Rapor Formatı showed no filter window"
    focus "$f" || fail "the filter window takes no keyboard"
    settle
    filter_window=$f
}

# Side by side with the filter window: the preview $1 comes maximized; a double click on its
# title restores it, and it is put at $2,$3 (700 px wide) with the filter window on the left.
preview_aside() {
    local p=$1 WIDTH HEIGHT X Y SCREEN WINDOW
    maximized "$p" || fail "the preview is not maximized"
    focus "$p" || fail "the preview takes no keyboard"
    settle
    xdotool mousemove --window "$p" $((WIDTH / 2)) -10 click --repeat 2 --delay 100 1
    maximized "$p" restored ||
        fail "a double click on its title did not restore the preview (under the other windows?)"
    xdotool windowmove "$filter_window" 10 120
    xdotool windowsize "$p" 730 600
    xdotool windowmove "$p" "$2" "$3"
    focus "$p" || fail "the preview takes no keyboard"
    settle
}

report_preview() {
    company_list report_fixture
    open_filter_window
    local f=$filter_window w
    xdotool key alt+1 alt+r # "1- Liste (Grid)", "&Raporla"
    local p
    p=$(window '^Odalar$') || fail "Raporla showed no preview"
    settle
    window '^Raporu Yenile$' >/dev/null || fail "the filter window closed under the preview"
    preview_aside "$p" 540 40
    # A click on its second room, then on "Excel'e Gönder": the file choice opens.
    xdotool mousemove --window "$p" 40 162 click 1
    settle
    [ -n "${NV_SCREENS:-}" ] && import -window root "$NV_SCREENS/w84-journey3-preview.png"
    xdotool mousemove --window "$p" 248 47 click 1
    w=$(window "^Excel'e Gönder$") || fail "the preview took no click beside the filter window"
    focus "$w" || fail "the file choice takes no keyboard"
    settle
    local book="$work/odalar.xlsx"
    xdotool type --delay 20 "$book"
    xdotool key Return
    # The written workbook is handed to the desktop's opener.
    for _ in $(seq 1 $((wait_s * 5))); do
        grep -qxF "$book" "$work/opened" 2>/dev/null && break
        sleep 0.2
    done
    grep -qxF "$book" "$work/opened" 2>/dev/null || fail "no workbook was written and opened"
    check_workbook "$book" || fail "the workbook does not hold the report's rows"
    window '^Raporu Yenile$' >/dev/null || fail "the filter window closed"
}

# --- the way back to the sign-in (the README's first start, step 2) ---
# The company's key emptied in Database.Ini (the key kept): the next start opens "Database
# Operations" on the page of that back end, and "&Select" on the company leads to the sign-in.

# Ends the running program as closing it would.
stop_program() {
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null
    unset 'pids[-1]'
    program_pid=""
}

# Empties the value of the key (one name in the whole file), keeping the key.
empty_key() {
    grep -q "^$1=" "$home/Database.Ini" || fail "Database.Ini has no key $1"
    sed -i "s/^\($1=\)[^\r]*/\1/" "$home/Database.Ini"
}

# The next start: "Database Operations", the keys given ($1, pressed before "&Select"), the
# question, the sign-in. $2 names the screenshot of the choice.
signs_in_again() {
    start_program
    local w
    w=$(window '^Database Operations$') || fail "no database choice after the key was emptied"
    focus "$w" || fail "the database choice takes no keyboard"
    settle
    if [ -n "$1" ]; then
        xdotool key $1
        settle
    fi
    [ -n "${NV_SCREENS:-}" ] && import -window root "$NV_SCREENS/$2"
    xdotool key alt+s # "&Select": on another page than the company's there is nothing to choose
    w=$(window 'SANTRAL Message') || fail "no question after Select"
    focus "$w" || fail "the question takes no keyboard"
    settle
    xdotool key Return # "Evet"
    w=$(window 'Login$') || fail "no sign-in after Select (the choice not on its back end's page?)"
    [ -n "${NV_SCREENS:-}" ] && import -window root "$NV_SCREENS/${2%.png}-sign-in.png"
}

way_back_sqlite() {
    first_start
    stop_program
    empty_key 'Veri Tabanı Dosyası'
    signs_in_again "" way-back-sqlite-choice.png
    stop_program
    # The key removed altogether comes back with its default, which names no file: the choice
    # opens again rather than a new empty company.
    sed -i '/^Veri Tabanı Dosyası=/d' "$home/Database.Ini"
    start_program
    window '^Database Operations$' >/dev/null || fail "no database choice after the key was removed"
    [ -e "$home/DB/NORVANI.MDB" ] && fail "a new company file DB/NORVANI.MDB"
    grep -qxE $'Veri Tabanı Dosyası=DB\\\\NORVANI\\.MDB\r?' "$home/Database.Ini" ||
        fail "the removed key was not written back with its default"
}

# On the test cluster (NV_TEST_PG_*), in a database of its own: the README's server set-up (a
# company schema made beforehand), a start on it, then the way back.
way_back_pg() {
    [ -n "${NV_TEST_PG_PORT:-}" ] || missing "the PostgreSQL test cluster (NV_TEST_PG_*)"
    local db="journey_way_back_$$"
    pg() {
        psql -h "$NV_TEST_PG_HOST" -p "$NV_TEST_PG_PORT" -U "$NV_TEST_PG_USER" -q \
            -v ON_ERROR_STOP=1 "$@" >>"$work/psql.log" 2>&1
    }
    pg -d "$NV_TEST_PG_DB" -c "CREATE DATABASE $db TEMPLATE template0 ENCODING 'UTF8' \
        LOCALE_PROVIDER icu ICU_LOCALE 'tr-TR' LOCALE 'C.UTF-8'" || fail "no database $db"
    # Dropped at the end, after the program (the work folder is gone by then).
    trap "cleanup; psql -h '$NV_TEST_PG_HOST' -p '$NV_TEST_PG_PORT' -U '$NV_TEST_PG_USER' \
        -d '$NV_TEST_PG_DB' -q -c 'DROP DATABASE IF EXISTS $db WITH (FORCE)' >/dev/null 2>&1" EXIT
    pg -d "$db" -c "CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public" \
        -c "CREATE SCHEMA otel" || fail "no schema otel in $db"
    cat >"$home/Database.Ini" <<INI
[Database]
SQL Server 2000=1
[SQL Server Params]
Server Name=$NV_TEST_PG_HOST\\$db,$NV_TEST_PG_PORT
Login Name=$NV_TEST_PG_USER
Database Name=otel
Numeric Pswd Encrypted=
INI
    start_program
    window '^Norvani Interface CheckIn CheckOut$' >/dev/null || fail "no main window on schema otel"
    stop_program
    empty_key 'Database Name'
    signs_in_again alt+d way-back-pg-choice.png # "Show &DBs " on the server page
}

# --- "Bağlan" after a cancelled first start ---
# The choice cancelled at the first start, "Bağlan" opens it again and "Create" makes a company:
# the link goes on with the default port, without a box, and no wait window stays open.
connect_create() {
    start_program
    local w
    w=$(window '^Database Operations$') || fail "no database choice at the first start"
    focus "$w" || fail "the database choice takes no keyboard"
    settle
    xdotool key Escape # "&Cancel"
    gone '^Database Operations$' || fail "the choice did not close"
    # The start without a database says what fails, in boxes: each is answered.
    local box
    for _ in $(seq 1 $((wait_s * 5))); do
        box=$(xdotool search --onlyvisible --name 'SANTRAL Message' 2>/dev/null | tail -n1)
        if [ -n "$box" ]; then
            focus "$box" && settle && xdotool key Return
            gone_id "$box" "SANTRAL Message" || true
            continue
        fi
        xdotool search --onlyvisible --name '^Norvani Interface CheckIn CheckOut$' >/dev/null &&
            break
        sleep 0.2
    done
    w=$(window '^Norvani Interface CheckIn CheckOut$') || fail "no main window after the cancel"
    focus "$w" || fail "the main window takes no keyboard"
    settle
    xdotool key space # "Bağlan", which has the focus at the start
    w=$(window '^Database Operations$') || fail "Bağlan opened no database choice"
    focus "$w" || fail "the database choice takes no keyboard"
    settle
    create_otel
    gone 'SANTRAL Message' || fail "the question stayed open"
    [ -f "$home/DB/otel.db" ] || fail "no company file DB/otel.db"
    # Nothing more comes: no box (a port never typed refused) and no wait window left open.
    sleep 3
    [ -n "${NV_SCREENS:-}" ] && import -window root "$NV_SCREENS/connect-create-after.png"
    xdotool search --onlyvisible --name 'SANTRAL Message' >/dev/null 2>&1 &&
        fail "a box came after Create"
    xdotool search --onlyvisible --name 'Lütfen Bekleyiniz' >/dev/null 2>&1 &&
        fail "the wait window stayed open"
    return 0
}

case "$journey" in
first-start) first_start ;;
documents) documents ;;
report-preview) report_preview ;;
way-back-sqlite) way_back_sqlite ;;
way-back-pg) way_back_pg ;;
connect-create) connect_create ;;
preview-above) preview_above ;;
keys-once) keys_once ;;
mail-lines) mail_lines ;;
frames-fit) frames_fit ;;
*) echo "no journey $journey"; exit 2 ;;
esac
echo "journey $journey passed"
rm -rf "$work"
