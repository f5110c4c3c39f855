#!/usr/bin/env bash
# Recordings exported to clips without a window: a level's par run to WebM and the same file
# as a replay to MP4, each checked with ffprobe (one video and one audio stream of the right
# codecs, the replay's duration, 30 frames for every second) and one decoded frame compared with
# the picture the export drew for it; then the refusals: a damaged replay, an unknown clip
# type, a level out of range. Keeps the clips and pictures in the artifacts folder.
#
#   clip_export.sh <tumblewreck binary> <baked data folder> <artifacts folder>
set -euo pipefail
game=$(realpath "$1")
data=$(realpath "$2")
out=$3
mkdir -p "$out"
out=$(realpath "$out")
rm -f "$out"/*
cd "$(dirname "$data")"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The frame compared: 5 s in, where figures fly and crates fall.
tick=150
replay=$data/replays/par-level-00.twreplay
# The time of the replay's last frame, from its header (see game/REPLAYS.md).
last_ms=$(od -An -tu4 -j72 -N4 "$replay" | tr -d ' ')
((last_ms >= 3000)) || fail "the par run of level 0 lasts only $last_ms ms: a clip of 3 s or more is wanted"
frames=$((last_ms * 30 / 1000 + 1))

# case: options, clip, video codec, audio codec
cases=(
    "-par 0|$out/par-level-00.webm|vp9|opus"
    "-replay $replay|$out/par-level-00.mp4|h264|aac"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r options clip vcodec acodec <<<"$entry"
    name=$(basename "$clip")
    # shellcheck disable=SC2086
    TUMBLEWRECK_EXPORT_SNAPSHOT="$tick:$out/$name-drawn.png" "$game" $options -export "$clip" \
        >"$out/$name.log" 2>&1 || fail "$name: the export failed: $(tail -c 400 "$out/$name.log")"
    grep -q "^$frames frames (.*) written to $clip" "$out/$name.log" ||
        fail "$name: no summary line of $frames frames: $(tail -c 300 "$out/$name.log")"
    [[ -z $(ls "$out" | grep -F '.part-' || true) ]] || fail "$name: a partial file was left behind"

    streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name -of csv=p=0 "$clip" | sort | tr '\n' ' ')
    [[ $streams == "$acodec,audio $vcodec,video " ]] || fail "$name: streams are '$streams'"
    counted=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$clip")
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$clip")
    # The clip shows every tick up to the last frame, each for 1/30 s: its length is frames / 30,
    # within a frame or two of the replay's (the audio encoders pad their last packet).
    awk -v d="$duration" -v n="$counted" -v want="$frames" -v last="$last_ms" 'BEGIN {
        if (n < want - 1 || n > want + 1) { print "frame count " n ", not " want; exit 1 }
        if (d * 1000 < last - 67 || d * 1000 > last + 100) { print "duration " d " s for a replay of " last " ms"; exit 1 }
        if (n - d * 30 > 1 || d * 30 - n > 2) { print n " frames in " d " s is not 30 a second"; exit 1 }
    }' || fail "$name: ffprobe says $counted frames, $duration s"

    ffmpeg -v error -y -i "$clip" -vf "select=eq(n\\,$tick)" -vsync 0 -frames:v 1 "$out/$name-decoded.png"
    # Mean difference per channel, in levels of 255. Lossy 4:2:0 coding at these settings costs
    # about 1 to 2.5 levels on this scene (colour edges lose most); a wrong, shifted or
    # mis-timed frame, or swapped colour channels, costs tens.
    read -r r g b < <(convert "$out/$name-drawn.png" "$out/$name-decoded.png" -compose difference -composite \
        -format "%[fx:mean.r*255] %[fx:mean.g*255] %[fx:mean.b*255]\n" info:)
    echo "$name: $counted frames, $duration s, frame $tick differs by $r $g $b levels (R G B)"
    awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit !(r < 4 && g < 4 && b < 4) }' ||
        fail "$name: frame $tick differs from the drawn picture by $r $g $b levels"
    # And against another tick, so that the check above can tell frames apart at all.
    ffmpeg -v error -y -i "$clip" -vf "select=eq(n\\,$((tick + 30)))" -vsync 0 -frames:v 1 "$out/$name-later.png"
    other=$(convert "$out/$name-drawn.png" "$out/$name-later.png" -compose difference -composite \
        -format "%[fx:(mean.r+mean.g+mean.b)*255/3]" info:)
    awk -v o="$other" 'BEGIN { exit !(o >= 4) }' || fail "$name: a frame 1 s later differs by only $other levels"
done

# Refusals: each ends with 1 and a message naming the file, and leaves no clip.
head -c 500 "$replay" >"$out/cut.twreplay"
refusals=(
    "-replay $out/cut.twreplay -export $out/cut.webm|$out/cut.twreplay: "
    "-replay $out/missing.twreplay -export $out/missing.webm|$out/missing.twreplay: "
    "-par 0 -export $out/clip.avi|$out/clip.avi: unknown clip type"
    "-par 11 -export $out/eleven.webm|-par"
)
for entry in "${refusals[@]}"; do
    IFS='|' read -r options message <<<"$entry"
    code=0
    # shellcheck disable=SC2086
    "$game" $options >"$out/refused.log" 2>&1 || code=$?
    ((code != 0)) || fail "'$options' was not refused"
    grep -qF -- "$message" "$out/refused.log" || fail "'$options' said: $(cat "$out/refused.log")"
    clip=${options##* }
    [[ ! -e $clip ]] || fail "'$options' left $clip"
    [[ -z $(ls "$out" | grep -F '.part-' || true) ]] || fail "'$options' left a partial file"
done
echo "clips exported and refusals checked in $out"
