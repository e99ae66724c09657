#!/usr/bin/env bash
# The settings file, birdwatch.conf in $XDG_CONFIG_HOME/birdwatch: each
# option through it gives what the same option gives on the command line,
# the command line wins, --no-config passes it over, and a bad line is said
# with the file and line, status 2.  Through the pass list, which needs no
# terminal, and the messages of values that cannot be taken.
#   usage: term_settings.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

conf_dir=$work/config/birdwatch   # tmux_lib's $XDG_CONFIG_HOME
conf=$conf_dir/birdwatch.conf
mkdir -p "$conf_dir" "$work"/data
cp "$example"/sat-id.dat "$example"/keps.dat "$work"/data/
head -6 "$example"/keps.dat > "$work"/few.tle
start_text=$(date -u '+%F %T')
printf 'ISS SSB 435.610 435.670 145.935 145.995 inv USB -\n' > "$work"/rs44.dat
printf '0 20\n180 35\n' > "$work"/hills.dat   # a mask that takes passes away
# Runs the program in the work folder without a terminal; prints its
# status, standard output and standard error.
run() { (cd "$work" && "$bin" "$@" < /dev/null > out.txt 2> err.txt; echo "status=$?"; cat out.txt err.txt); }
settings() { printf '%s\n' "$@" > "$conf"; }

# --- each option through the file against the same on the command line
while IFS='|' read -r line option; do
    settings "# the station's set-up" "$line"
    through_file=$(run --passes --hours 3 --start "$start_text" home.qth)
    rm -f "$conf"
    # shellcheck disable=SC2086  # the option and its value as two words
    on_line=$(run --passes --hours 3 --start "$start_text" $option home.qth)
    check "'$line' in the file is $option" test "$through_file" = "$on_line"
    check "... and lists passes" test "$(printf '%s\n' "$on_line" | head -1)" = status=0
done <<'CASES'
model sgp4|--model sgp4
min-elevation 30|--min-elevation 30
elements few.tle|--elements few.tle
folder data|--folder data
follow ISS|--follow ISS
bell|--bell
rotator-step 5|--rotator-step 5
radio-step 100|--radio-step 100
rotator 4533|--rotator 4533
radio localhost:4532|--radio localhost:4532
transponders rs44.dat|--transponders rs44.dat
transponder SSB|--transponder SSB
radio-vfos Sub,Main|--radio-vfos Sub,Main
doppler up|--doppler up
radio-lo 9750,0|--radio-lo 9750,0
offset 100,-100|--offset 100,-100
rotator-interval 3|--rotator-interval 3
rotator-floor 5|--rotator-floor 5
rotator-az-only|--rotator-az-only
park 180,0|--park 180,0
park-after 20|--park-after 20
horizon hills.dat|--horizon hills.dat
format csv|--format csv
at 2030-01-01 00:00:00|--at 2030-01-01T00:00:00
speed 60|--speed 60
live-control|--live-control
on-event /bin/true|--on-event /bin/true
udp-events 127.0.0.1:9|--udp-events 127.0.0.1:9
warn 10|--warn 10
force|--force
CASES
settings "start $start_text" "hours 2"
check "'start' with its blank, in the file as on the line" \
    test "$(run --passes)" = "$(rm -f "$conf"; run --passes --start "$start_text" --hours 2)"
settings "passes"
check "'passes' in the file lists passes" \
    test "$(run --start "$start_text" home.qth)" = "$(rm -f "$conf"; run --passes --start "$start_text" home.qth)"
settings "locator IM99sc"
check "'locator' in the file gives the station" \
    test "$(run --passes --start "$start_text")" = "$(rm -f "$conf"; run --passes --start "$start_text" --locator IM99sc)"
settings '  model   sgp4   # trailing comment' '' '#model sgp'
check "blanks and comments around a setting" \
    test "$(run --passes --start "$start_text" home.qth)" = "$(rm -f "$conf"; run --passes --start "$start_text" -m sgp4 home.qth)"

# --- the command line wins
settings "hours 1" "model sgp4" "locator IM99sc"
check "the command line's --hours, --model and station file win over the file's" \
    test "$(run --passes --start "$start_text" --hours 2 -m sgp home.qth)" = \
    "$(rm -f "$conf"; run --passes --start "$start_text" --hours 2 home.qth)"

# --- bad lines: the file and line named, status 2; --no-config passes them over
while IFS='|' read -r line message; do
    settings '# set-up' '' "$line"
    out=$(run --passes --start "$start_text" home.qth)
    check "'$line': status 2" test "$(printf '%s\n' "$out" | head -1)" = status=2
    check "'$line': said with the file and line" \
        test "$(printf '%s\n' "$out" | tail -n +2)" = "birdwatch: $conf:3: $message"
    check "'$line' passed over with --no-config" \
        test "$(run --passes --start "$start_text" --no-config home.qth | head -1)" = status=0
done <<'CASES'
frobnicate 3|no such setting: frobnicate
--model sgp4|no such setting: --model
help|no such setting: help
no-config|no such setting: no-config
model foo|model takes sgp or sgp4, not foo
model|a value must follow model
bell yes|a setting without a value, not followed by yes
hours 0|hours takes a whole number of hours from 1 to 240, not 0
rotator-step 0|rotator-step takes degrees, more than 0 and up to 90, not 0
CASES
settings '# set-up' '' 'locator IM9xsc'
check "a malformed locator: its bad character named with the file and line, status 2" \
    test "$(run --passes --start "$start_text")" = "$(printf '%s\n' status=2 "birdwatch: $conf:3: locator takes a Maidenhead locator of 4, 6, 8 or 10 characters, not IM9xsc: character 4 is 'x', not a digit")"
settings "follow NOSUCH"
check "'follow' naming no satellite: the same message as on the command line" \
    test "$(run --passes --start "$start_text" home.qth)" = "$(rm -f "$conf"; run --passes --start "$start_text" --follow NOSUCH home.qth)"

# --- where the file is: $XDG_CONFIG_HOME/birdwatch, else ~/.config/birdwatch
mkdir -p "$work"/home/.config/birdwatch
printf 'hours 0\n' > "$work"/home/.config/birdwatch/birdwatch.conf
rm -f "$conf"
for xdg in unset '' relative/config; do
    if [ "$xdg" = unset ]; then
        out=$(env -u XDG_CONFIG_HOME HOME="$work"/home bash -c "$(declare -f run); bin='$bin' work='$work'; run --passes home.qth")
    else
        out=$(XDG_CONFIG_HOME=$xdg HOME="$work"/home run --passes home.qth)
    fi
    check "XDG_CONFIG_HOME ${xdg:-empty}: ~/.config/birdwatch/birdwatch.conf read" \
        test "$(printf '%s\n' "$out" | tail -1)" = \
        "birdwatch: $work/home/.config/birdwatch/birdwatch.conf:1: hours takes a whole number of hours from 1 to 240, not 0"
done

finish settings
