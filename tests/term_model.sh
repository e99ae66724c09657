#!/usr/bin/env bash
# Element sets no satellite can have, in the real program under both models:
# an epoch day out of range is skipped with its reason, a row without a
# position says why, nothing on the screen is "nan", and the program still
# ends on its key.
#   usage: term_model.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

# ISS as in the example; FAR with day 999999999999 in columns 21 to 32;
# DECAY at 18 rev/day on a circle (6153 km from the centre); I180 at an
# inclination of 180 degrees; MOL96 a Molniya orbit thirty years old, whose
# eccentricity the moon and the sun have taken past 1 under SGP4.
folder=$work/extreme
mkdir -p "$folder"
cp "$work"/home.qth "$folder"/
printf 'ISS 25544\nFAR 90001\nDECAY 90002\nI180 90003\nMOL96 90004\n' > "$folder"/sat-id.dat
{ sed -n 1,3p "$work"/keps.dat
  cat <<'SETS'
FAR
1 90001U 98067A   26999999999999  .00004674  00000+0  90938-4 0  9999
2 90001  51.6312 209.2135 0007395  72.8625 287.3173 15.49639368597158
DECAY
1 90002U 98067A   26332.04031741  .00004674  00000+0  90938-4 0  9990
2 90002  51.6312 209.2135 0000000  72.8625 287.3173 18.00000000597150
I180
1 90003U 98067A   26332.04031741  .00004674  00000+0  90938-4 0  9991
2 90003 180.0000 209.2135 0007395  72.8625 287.3173 15.49639368597151
MOL96
1 90004U 21016A   96001.00000000 -.00000209  00000+0  00000+0 0  9999
2 90004  63.4000  90.0000 7342122 270.0000  30.0000  2.00626964 42078
SETS
} > "$folder"/keps.dat
cp "$work"/bw "$folder"/bw

# Columns 12 to 80 of the named row (the terminal gives no trailing blanks).
reason_of() { row "$(named_row "$1")" | cut -c12-80; }
no_nan() { ! screen | grep -qi 'nan\|inf'; }
skipped=' Element set for FAR         skipped: its epoch day is outside 1 to 366.99999999'

for model in sgp sgp4; do
    start "./bw --model $model home.qth; echo status=\$?" "$folder"
    check "$model: the table" wait_for '^ISS  '
    check "$model: four rows, FAR skipped" within test "$(screen | sed -n 5,16p | grep -c '^[A-Z]')" = 4
    check "$model: the skipped set in the report" shows "^$skipped\$"
    check "$model: DECAY has no position: decayed" \
        within test "$(reason_of DECAY)" = " no position: decayed, below the earth's surface"
    check "$model: DECAY plain" named_row_coloured DECAY "$plain"
    sleep 0.5   # every row drawn and searched a few times
    check "$model: nothing shown is nan or inf" no_nan
    tm send-keys -t "$pane" q
    check "$model: q ends it, status 0" wait_for 'status=0'
done
# The model's own reasons.
start "./bw home.qth; echo status=\$?" "$folder"
wait_for '^ISS  ' >/dev/null
check "sgp: I180 has no position: not a finite number" \
    within test "$(reason_of I180)" = " no position: not a finite number"
tm send-keys -t "$pane" q
start "./bw --model sgp4 home.qth; echo status=\$?" "$folder"
wait_for '^ISS  ' >/dev/null
check "sgp4: MOL96 has no position: eccentricity out of range" \
    within test "$(reason_of MOL96)" = " no position: eccentricity out of range"
check "sgp4: I180 placed" within row_is "$(named_row I180)" '[NS], '
tm send-keys -t "$pane" q
check "sgp4: q ends it" wait_for 'status=0'

finish model
