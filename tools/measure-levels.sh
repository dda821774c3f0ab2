#!/usr/bin/env bash
# Measures what a level's light and ways cost a frame on software OpenGL: plays each level named
# in the real game under Xvfb, as a player does (its casual mode, started from the level map, the
# tip dismissed), as it is and on plain tiles, and prints one line a level:
#
#   LEVEL lit=<ms> plain=<ms> ratio=<r>
#
# lit and plain are the processor time a frame of the whole process (every thread: llvmpipe's
# rasteriser threads too), the median of the samples; ratio is the median of the pairs' ratios.
# The plain file is the level on the plain tiles of its world: each tile of the level's own light
# sheet (`<tile>@<level>`, a storm's rain drawn into it too) laid as the tile it is drawn from, and
# the layers laid only with the pieces of the ways (`anttrail...`, `filament...`) or with a light's
# own tiles (`light...`: a storm's streaks of rain, in builds that laid them in a layer of their
# own) left out. A level whose plain file is its own file byte for byte (no light sheet, no rain,
# no way) has nothing to compare: it is named, not measured, and the run ends with status 3 (the
# others measured first). The two files take turns in one game: the level is restarted from its
# pause dialog after the file under its name is changed, so that every pair is measured side by
# side, lit first in one pair and plain first in the next. At the end it names the levels whose
# ratio is above 1.2.
#
#   tools/measure-levels.sh [build dir] LEVEL...
#   tools/measure-levels.sh [build dir] --plain LEVEL     writes the level's plain file and ends
#
# LEVEL is a level file's name with or without ".xml" (city8, grass5.xml). The build is
# build/release unless the first argument is a build folder. MEASURE_PAIRS (5), MEASURE_SECONDS
# (8, seconds a sample) and MEASURE_DISPLAY (22, the Xvfb display number) change the run;
# MEASURE_SHOTS=<folder> keeps a picture of the screen at the end of every sample there
# (<level>-lit-<pair>.png, <level>-plain-<pair>.png, taken with ImageMagick's import), to see what
# was measured.
# Frames are counted from the game's own frame-rate lines (ZESTKIT_SHOWFPS). Run it on a machine
# as quiet as can be; on a busy one take more pairs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
if [ $# -gt 0 ] && [ -d "$1" ]; then
    build=${1%/}
    shift
fi
usage() {
    echo "usage: tools/measure-levels.sh [build dir] LEVEL... | tools/measure-levels.sh [build dir] --plain LEVEL"
    exit 2
}
show_plain=
if [ $# -gt 0 ] && [ "$1" = --plain ]; then
    [ $# = 2 ] || usage
    show_plain=1
    shift
fi
[ $# -gt 0 ] || usage
pairs=${MEASURE_PAIRS:-5}
seconds=${MEASURE_SECONDS:-8}
display=${MEASURE_DISPLAY:-22}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
game="$build/bin/wombixomnivora"
assets="$build/assets"
[ -d "$assets/levels" ] || { echo "no assets in $assets (build the assets target)"; exit 1; }
for level in "$@"; do
    [ -f "$assets/levels/${level%.xml}.xml" ] || { echo "no level ${level%.xml}.xml in $assets/levels"; exit 1; }
done

# The level file on plain tiles: each <tilelayer> whose named tiles are all the light's or a way's
# pieces is left out, and every tile of the level's light sheet ("<tile>@<level>", "-2" and on
# for a second picture of one tile) is laid as the tile it is drawn from; every other line is kept
# as it is.
plain() {
    awk '
        /<tilelayer[ >]/ { held = $0 "\n"; holding = 1; light = 1; named = 0; next }
        holding {
            held = held $0 "\n"
            line = $0
            while (match(line, /name="[^"]*"/)) {
                name = substr(line, RSTART + 6, RLENGTH - 7)
                line = substr(line, RSTART + RLENGTH)
                if (name == "null") continue
                named = 1
                if (name !~ /^(light|anttrail|filament)/) light = 0
            }
            if ($0 ~ /<\/tilelayer>/) {
                if (!(light && named)) printf "%s", held
                holding = 0
            }
            next
        }
        { print }' "$1" | sed -E 's/name="([^"@]*)@[^"]*"/name="\1"/g'
}
if [ -n "$show_plain" ]; then
    plain "$assets/levels/${1%.xml}.xml"
    exit 0
fi

[ -x "$game" ] || { echo "no game at $game (build the wombixomnivora and assets targets)"; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool"; exit 1; }
if [ -n "${MEASURE_SHOTS:-}" ]; then
    command -v import >/dev/null || { echo "MEASURE_SHOTS needs ImageMagick's import"; exit 1; }
    mkdir -p "$MEASURE_SHOTS"
fi

work=$(mktemp -d)
pid=
. tools/xvfb-server.sh
stop_game() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    pid=
}
cleanup() {
    stop_game
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# Each level's two files, <level>.lit.xml and <level>.plain.xml; the levels whose plain file is
# their own are set aside (same), and a plain file that lays a tile the build does not define
# (the game would leave its cells empty) ends the run.
grep -o '<tiledef name="[^"]*"' "$assets/graphics/tiledefs.xml" | cut -d'"' -f2 | sort -u >"$work/defined"
measured=()
same=()
for level in "$@"; do
    name=${level%.xml}
    cp "$assets/levels/$name.xml" "$work/$name.lit.xml"
    plain "$assets/levels/$name.xml" >"$work/$name.plain.xml"
    if cmp -s "$work/$name.lit.xml" "$work/$name.plain.xml"; then
        echo "$name: lays no light sheet, rain or way; its plain file is the same: no ratio"
        same+=("$name")
        continue
    fi
    missing=$(grep -o '<tile name="[^"]*"' "$work/$name.plain.xml" | cut -d'"' -f2 | grep -vx null | sort -u |
        comm -23 - "$work/defined" | tr '\n' ' ')
    if [ -n "$missing" ]; then
        echo "$name: its plain file lays tiles the build does not define: $missing"
        exit 1
    fi
    measured+=("$name")
done
if [ ${#measured[@]} = 0 ]; then
    echo "not measured (nothing to compare): ${same[*]}"
    exit 3
fi

# As tools/measure-game.sh starts it.
start_xvfb "$display" "$work"
export DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null HOME="$work" WOMBIX_RANDOM_SEED=1 \
    ZESTKIT_SHOWFPS=1 ZESTKIT_RESOURCES_DIR="$work/res" ZESTKIT_USER_DIR="$work/user" \
    ZESTKIT_COMMON_DIR="$work/common"
ticks=$(getconf CLK_TCK)

# The game's data as the build has it, the level files apart: real folders (the game enters no
# link to a folder) holding links to the build's files.
mkdir -p "$work/res/assets"
(cd "$assets" && find . -mindepth 1 -type d) | while read -r d; do mkdir -p "$work/res/assets/$d"; done
(cd "$assets" && find . -type f) | while read -r f; do ln -s "$assets/$f" "$work/res/assets/$f"; done

# The player's save folder: one player who has won every level of the casual mode but this one,
# so that the level map's highlight, and its Play button, are on it.
progress() {
    mkdir -p "$work/user" "$work/common"
    rm -f "$work/user"/*
    echo '<profiles active="Ann"><profile name="Ann"></profile></profiles>' >"$work/user/profiles.xml"
    {
        printf '<levelprogress><profile name="Ann"><normal>'
        for f in "$assets"/levels/*.xml; do
            f=$(basename "$f")
            case $f in medaltimes.xml | *endurance* | "$1") continue ;; esac
            printf '<level name="%s" completed="true" time="60"></level>' "$f"
        done
        printf '</normal><timeattack></timeattack><endurance></endurance></profile></levelprogress>\n'
    } >"$work/user/levelprogress.xml"
}

# Clicks at a position inside the game's 800 x 600 window.
click() {
    xdotool mousemove --window "$win" "$1" "$2"
    sleep 0.3
    xdotool click 1
    sleep "${3:-3}"
}
alive() {
    kill -0 "$pid" 2>/dev/null && return
    echo "the game ended $1:"
    tail -20 "$work/game.log"
    exit 1
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

# One sample: the level restarted on its file of the kind given (lit or plain), its tip dismissed,
# the goo left to rest under the pointer in the middle of the window; then the processor time a
# frame (ms) over the sample. The frames are the mean of the frame-rate lines written during it
# times its length.
sample() {
    ln -sfn "$work/$name.$1.xml" "$work/res/assets/levels/$file"
    xdotool key Escape
    sleep 1
    click 399 258 1.5
    [ -z "$tip" ] || click 523 353 0.5
    xdotool mousemove --window "$win" 400 300
    sleep 2
    kill -0 "$pid" 2>/dev/null || { echo ended; return; }
    local from t0 t1 w0 w1
    from=$(wc -l <"$work/game.log")
    t0=$(cpu_ticks)
    w0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(cpu_ticks)
    w1=$(date +%s.%N)
    [ -z "${MEASURE_SHOTS:-}" ] || import -window root "$MEASURE_SHOTS/$name-$1-$2.png"
    tail -n +"$((from + 1))" "$work/game.log" | awk -v t="$((t1 - t0))" -v hz="$ticks" -v s="$w0" -v e="$w1" '
        /^fps: / { sum += $2; n++ }
        END { if (n == 0 || sum == 0) { print "none"; exit }
              printf "%.3f\n", t / hz * 1000 / (sum / n * (e - s)) }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

over=()
for name in "${measured[@]}"; do
    file="$name.xml"
    tip=$(grep -c '<tip ' "$work/$name.lit.xml" || true)
    [ "$tip" = 0 ] && tip=
    progress "$file"
    ln -sfn "$work/$name.lit.xml" "$work/res/assets/levels/$file"
    : >"$work/game.log"
    "$game" >>"$work/game.log" 2>&1 &
    pid=$!
    deadline=$(($(date +%s) + 30))
    win=
    while [ -z "$win" ]; do
        alive "before showing its window"
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "no game window after 30 s:"; tail -20 "$work/game.log"; exit 1
        fi
        win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) || true
        [ -n "$win" ] || sleep 0.01
    done
    # The logo screens, the main menu; Casual, then Play on the level map (its highlight on this
    # level); its tip, when it has one.
    sleep 8
    click 135 430 3
    click 684 518 4
    [ -z "$tip" ] || click 523 353 1
    alive "on the way to $file"
    lit=()
    plains=()
    ratios=()
    for i in $(seq "$pairs"); do
        if [ $((i % 2)) = 1 ]; then
            a=$(sample lit "$i")
            b=$(sample plain "$i")
        else
            b=$(sample plain "$i")
            a=$(sample lit "$i")
        fi
        for v in "$a" "$b"; do
            case $v in
            ended) alive "while $file played" ;;
            none) echo "$name: no frame-rate lines in a sample"; exit 1 ;;
            esac
        done
        lit+=("$a")
        plains+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}')")
    done
    stop_game
    l=$(printf '%s\n' "${lit[@]}" | median)
    p=$(printf '%s\n' "${plains[@]}" | median)
    r=$(printf '%s\n' "${ratios[@]}" | median)
    printf '%s lit=%.2f plain=%.2f ratio=%.2f\n' "$name" "$l" "$p" "$r"
    if awk -v r="$r" 'BEGIN {exit !(r > 1.2)}'; then
        over+=("$name")
    fi
done
if [ ${#over[@]} -gt 0 ]; then
    echo "above 1.2: ${over[*]}"
else
    echo "none above 1.2"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ ${#same[@]} -gt 0 ]; then
    echo "not measured (nothing to compare): ${same[*]}"
    exit 3
fi
