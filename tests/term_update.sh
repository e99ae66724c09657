#!/usr/bin/env bash
# --update against a web server of the test's own (tests/http_server.py on a
# free port of 127.0.0.1, and the same with a self-signed certificate): each
# answer a server can give, and after each the file (by its checksum), the
# exit status and the message; the two-hour rule, the conditional requests
# and the stop after an error read in the server's own log of requests; and
# a tracker in tmux on a file that --update replaces.  Every set is made for
# this moment, so nothing depends on the hour or date.
#   usage: term_update.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

served=$work/served
mkdir "$served"
servers=()
stop_servers() { for p in "${servers[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; servers=(); }
trap 'stop_servers; tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
# Starts a server (its arguments after the folder's) and sets $port to its port.
serve() {
    local name=$1; shift
    rm -f "$work/$name.port"
    "$python" "$here"/http_server.py "$served" "$work/$name.port" "$work/$name.log" "$@" &
    servers+=($!)
    within test -s "$work/$name.port" || { echo "the server $name does not start"; exit 1; }
    port=$(cat "$work/$name.port")
}

make() { "$python" "$here"/make_sets.py geo "$@" --format csv; }
# A CSV of the sets NAME:NUMBER:LONGITUDE given, one header.
sets() {
    local first=1 s
    for s in "$@"; do
        IFS=: read -r n c l <<<"$s"
        if ((first)); then make "$n" "$c" "$l"; first=0; else make "$n" "$c" "$l" | tail -n 1; fi
    done
}
sets QO-100:43700:26 NOAA-15:25338:100 NOAA-18:28654:-60 > "$served"/good.csv
sets ISS:25544:10 CSS:48274:20 HST:20580:30 > "$served"/old.csv
sets QO-100:43700:26 > "$served"/few.csv
{ cat "$served"/good.csv; echo 'BROKEN,2026-001A,not-a-date,x,.0,0,0,0,0,0,U,99999,999,1,0,0,0'; } > "$served"/bad1.csv
printf '<!DOCTYPE html>\n<html><head><title>Sorry</title></head><body>Try later</body></html>\n' > "$served"/page.html
: > "$served"/empty.csv
cp "$here"/transponders/satnogs.json "$served"/satnogs.json
sum() { sha256sum < "$1" | cut -d' ' -f1; }

data=$work/data
state=$work/state
# --update in a fresh data folder and state folder: the data folder's
# sources.dat is $1, and the file the case names holds old.csv first.
update() { XDG_STATE_HOME=$state "$bin" --update --folder "$data" "$@" > "$work"/out 2>&1; echo $? > "$work"/status; }
fresh() {
    rm -rf "$data" "$state"
    mkdir -p "$data"
    cp "$example"/sat-id.dat "$data"/
    printf '%s\n' "$1" > "$data"/sources.dat
}

serve plain
host=127.0.0.1:$port
base=http://$host
# A port on which nothing listens: offline.
closed=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# kind | what is asked | status | the message's pattern | the file after: the body served, old.csv, or none
cases=(
    "elements|$base/files/good.csv|0|^f: new, 3 element sets, newest epoch 20[0-9-]{8} [0-9:]{5} UTC; [0-9]+ bytes|good.csv"
    "elements|$base/redirect/1/good.csv|0|^f: new, 3 element sets.*; moved to $base/files/good.csv|good.csv"
    "elements|$base/redirect/6/good.csv|1|^f: failed: more than 5 redirects, from $base/redirect/6/good.csv; the old file stays$|old.csv"
    "elements|$base/status/404|1|^f: failed: HTTP 404 from $base/status/404; the old file stays, and $host is asked nothing more|old.csv"
    "elements|$base/status/500|1|^f: failed: HTTP 500 from|old.csv"
    "elements|$base/status/429|1|^f: failed: HTTP 429 from|old.csv"
    "elements|$base/status/204|1|^f: failed: HTTP 204 from $base/status/204; the old file stays$|old.csv"
    "elements|$base/files/page.html|1|^f: failed: an HTML page, not element sets, from $base/files/page.html; the old file stays|old.csv"
    "elements|$base/files/empty.csv|1|^f: failed: the body is empty|old.csv"
    "elements|$base/short/good.csv|1|^f: failed: the body was cut after [0-9]+ of [0-9]+ bytes, from $base/short/good.csv|old.csv"
    "elements|$base/stall/good.csv|1|^f: failed: no byte came for 2 s, after [0-9]+ bytes, from|old.csv"
    "elements|$base/huge|1|^f: failed: the body is larger than 32 MiB, from|old.csv"
    "elements|$base/files/bad1.csv|0|^f: new, 3 element sets \\(1 bad skipped\\), newest epoch|bad1.csv"
    "elements|$base/files/few.csv|1|^f: failed: 1 element set where the old file holds 3 \\(--force takes it\\)|old.csv"
    "elements|http://127.0.0.1:$closed/files/good.csv|1|^f: failed: offline: no connection to the host, from|old.csv"
    "transponders|$base/files/satnogs.json|0|^f: new, [0-9]+ transmitters; [0-9]+ bytes|satnogs.json"
    "transponders|$base/files/good.csv|1|^f: failed: holds no transmitters that the tracker can read|old.csv"
)
for c in "${cases[@]}"; do
    IFS='|' read -r kind url want pattern after <<<"$c"
    fresh "$kind f $url"
    cp "$served"/old.csv "$data"/f
    BIRDWATCH_STALL_SECONDS=2 update
    got=$(cat "$work"/out)
    check "$url: status $want" [ "$(cat "$work"/status)" = "$want" ]
    check "$url: says ${pattern:0:60}" matches "$got" "$pattern"
    check "$url: the file is $after" [ "$(sum "$data"/f)" = "$(sum "$served/$after")" ]
    check "$url: no temporary file left" [ -z "$(ls -A "$data" | grep '^\.')" ]
    [ "$(cat "$work"/status)" = "$want" ] && matches "$got" "$pattern" || echo "    said: $got"
done

# --force takes a file of less than half the old one's sets.
fresh "elements f $base/files/few.csv"
cp "$served"/old.csv "$data"/f
update --force
check "--force takes fewer sets" [ "$(cat "$work"/status)$(sum "$data"/f)" = "0$(sum "$served"/few.csv)" ]

# --- the two-hour rule and the conditional requests, in the server's log
log=$work/plain.log
requests() { grep -c " /files/good.csv " "$log"; }
fresh "elements good.csv $base/files/good.csv"
update
before=$(requests)
inode=$(stat -c %i:%Y "$data"/good.csv)
update
check "asked again within two hours: skipped, status 0" \
    matches "$(cat "$work"/status) $(cat "$work"/out)" "^0 good.csv: skipped: fetched 0 min ago, at most once in 2 hours"
check "asked again within two hours: no request" [ "$(requests)" = "$before" ]
update --force
last=$(grep " /files/good.csv " "$log" | tail -n 1)
check "--force asks again, with the ETag and Last-Modified" matches "$last" 'inm="[0-9a-f]{16}" ims=[A-Z][a-z][a-z],_[0-9]{2}_'
check "a 304 says unchanged and keeps the file as it was" \
    matches "$(cat "$work"/status) $(cat "$work"/out) $(stat -c %i:%Y "$data"/good.csv)" \
    "^0 good.csv: unchanged \\(304\\), 3 element sets, newest epoch .* $inode$"
check "the user agent names birdwatch and its version" matches "$last" "ua=birdwatch/$("$bin" --version | cut -d' ' -f2)_"
check "fetched.dat keeps the file's size" \
    matches "$(cat "$state"/birdwatch/fetched.dat)" "$base/files/good.csv	[0-9]+	$(stat -c %s "$data"/good.csv)	"
echo '# changed by hand' >> "$data"/good.csv
update --force
check "a file changed by hand: asked without validators, and fetched again" \
    matches "$(grep " /files/good.csv " "$log" | tail -n 1) $(cat "$work"/out)" "inm=- ims=- .* good.csv: new, 3"
check "... and is the body served" [ "$(sum "$data"/good.csv)" = "$(sum "$served"/good.csv)" ]

# --- after a 404, its host is asked nothing more, even with --force
: > "$log"
fresh "$(printf 'elements a.csv %s\nelements b.csv %s\n' "$base/status/404" "$base/files/good.csv")"
update --force
check "after a 404 the next source of that host is not asked" [ "$(cat "$log" | wc -l)" = 1 ]
check "... and says so, with status 1" matches "$(cat "$work"/status) $(cat "$work"/out)" \
    "^1 .*b.csv: failed: not asked, as $host answered HTTP 404 earlier in this run"
check "... and writes nothing" [ ! -e "$data"/a.csv ] && [ ! -e "$data"/b.csv ]

# --- sources.dat: missing, or with a line that is wrong
rm -f "$data"/sources.dat
update
check "no sources.dat: how to write one, status 2" \
    matches "$(cat "$work"/status) $(cat "$work"/out)" "^2 birdwatch: --update fetches the files that .*sources.dat names.*elements amateur.csv https://"
for wrong in "elements x..csv $base/files/good.csv|has \"..\"" "elements a/x.csv $base/files/good.csv|has a slash" \
             "elements sat-id.dat $base/files/good.csv|one of the program's own files" \
             "keps x.csv $base/files/good.csv|no kind" "elements x.csv ftp://h/x|no http:// or https://"; do
    fresh "${wrong%%|*}"
    : > "$log"
    update
    check "sources.dat: ${wrong%%|*}: status 2, nothing asked" [ "$(cat "$work"/status)$(wc -l < "$log")" = 20 ]
    check "... says it ${wrong##*|}" matches "$(cat "$work"/out)" "line 1 of .*sources.dat .*${wrong##*|}"
done

# --- a self-signed https server is refused
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work"/key.pem -out "$work"/cert.pem -days 2 \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null
serve tls --tls "$work"/cert.pem "$work"/key.pem
fresh "elements f https://127.0.0.1:$port/files/good.csv"
cp "$served"/old.csv "$data"/f
update
check "a self-signed certificate is refused" matches "$(cat "$work"/status) $(cat "$work"/out)" \
    "^1 f: failed: the server's certificate is not trusted.*; the old file stays"
check "... and the old file stays" [ "$(sum "$data"/f)" = "$(sum "$served"/old.csv)" ]

# --- a tracker on the file that --update replaces takes the new set
fresh "elements live.csv $base/files/live.csv"
cp "$example"/home.qth "$data"/
sets ISS:25544:10 > "$data"/live.csv
sets ISS:25544:10 QO-100:43700:26 > "$served"/live.csv
start "$(run_bw --folder "$data" -e live.csv home.qth)" "$data"
check "the tracker shows the one satellite of the file" within shows '^ISS '
update
check "--update replaced the file" matches "$(cat "$work"/out)" "^live.csv: new, 2 element sets"
check "the tracker shows the new set's satellite" within shows '^QO-100 '
tm send-keys -t "$pane" q

# --- with sources.dat and no -e, the tracker reads keps.dat and the files it names
printf 'elements live.csv %s\nelements absent.csv %s\n' "$base/files/live.csv" "$base/files/x.csv" > "$data"/sources.dat
sets HST:20580:30 > "$data"/keps.dat
start "$(run_bw --folder "$data" home.qth)" "$data"
check "without -e: keps.dat and the fetched files are read" within shows '^QO-100 '
check "... keps.dat's too" shows '^HST '
tm send-keys -t "$pane" q

finish update
