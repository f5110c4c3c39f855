#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks it with Debian's own tools (lintian
# with no error or warning, desktop-file-validate, appstreamcli, the manual pages rendered
# without warnings), unpacks it into a temporary root and starts the unpacked game through its
# menu entry's Exec line on a virtual display, with a fresh HOME and from an unrelated folder:
# the title must show, q must end the game with code 0, and .scores must appear in the user's
# data folder and nowhere else; then the unpacked tumblewreck-solve must win a small level from
# there. Screenshot and logs go to the artifacts folder.
#
#   package_test.sh <build folder> <artifacts folder>
set -euo pipefail
build=$(realpath "$1")
artifacts=$(realpath -m "$2")

source "$(dirname "$(realpath "$0")")/../support/x_helpers.sh"
run_inside_x 1024x768 "$@"

work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
  cp "$work"/run/*.log "$artifacts"/ 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
game_log=$work/run/stderr.log
source "$(dirname "$(realpath "$0")")/../support/x_helpers.sh"
mkdir -p "$artifacts" "$work/run" "$work/home"
rm -f "$artifacts"/*.png "$artifacts"/*.log

# The package.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/pkg/tumblewreck_*_amd64.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "no tumblewreck_<version>_amd64.deb: ${debs[*]}"
deb=${debs[0]}
echo "built $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Section | grep -qx games || fail "section is not games"

# Debian's checks.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
echo "lintian: $(grep -cE '^[EW]:' "$work/lintian.log" || true) errors or warnings"
root=$work/root
dpkg-deb -x "$deb" "$root"
desktop=("$root"/usr/share/applications/*.desktop)
desktop-file-validate "${desktop[0]}" || fail "desktop-file-validate ${desktop[0]}"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli validate"; }
for page in tumblewreck tumblewreck-solve; do
  man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$root/usr/share/man/man6/$page.6.gz" 2>&1 >/dev/null)
  [[ -z "$man_warnings" ]] || fail "the manual page of $page renders with warnings: $man_warnings"
done
id=$(basename "${desktop[0]}" .desktop)
for size in 48 64 128 256; do
  [[ $(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png") == "${size}x${size}" ]] ||
    fail "no ${size}x${size} icon named $id"
done
echo "desktop-file-validate, appstreamcli and the manual pages: clean"

# The unpacked game, started as the menu would start it, from an unrelated folder.
exec_line=$(sed -n 's/^Exec=//p' "${desktop[0]}")
[[ -n "$exec_line" ]] || fail "the menu entry has no Exec line"
touch "$work/before"
cd "$work/run"
env -i HOME="$work/home" PATH="$root/usr/games:/usr/bin:/bin" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
  SDL_AUDIODRIVER=dummy TUMBLEWRECK_NO_DIALOGS=1 $exec_line >stdout.log 2>stderr.log &
pid=$!
wait_for 180 "Init thread  [OK]"
grep -qF "Data from $root/usr/share/games/tumblewreck/data" stderr.log || fail "the game did not read the unpacked data"
sleep 4
shot=$artifacts/installed-title.png
import -window root "$shot"
# The title's lettering across the upper middle over the blue sky: bright warm letters
# (yellow, orange, red) in a thick dark outline, neither of which the sky, the grass or the
# crates show. A screen without the title has next to none of either in that band.
sky=$(convert "$shot" -crop 200x60+412+20 +repage -format '%[fx:mean.b-mean.r]' info:)
band=(-crop 820x120+100+200 +repage)
warm=$(convert "$shot" "${band[@]}" -fx '(r > 0.8 && b < 0.3) ? 1 : 0' -format '%[fx:mean]' info:)
dark=$(convert "$shot" "${band[@]}" -fx '(max(r, max(g, b)) < 0.2) ? 1 : 0' -format '%[fx:mean]' info:)
awk -v s="$sky" 'BEGIN { exit !(s > 0.3) }' || fail "no blue sky at the top of the title screen ($sky)"
awk -v w="$warm" -v d="$dark" 'BEGIN { exit !(w > 0.04 && d > 0.08) }' ||
  fail "no title lettering in the screenshot (warm $warm, dark $dark of its band)"
echo "title shown: sky blue by $sky; lettering band $warm warm, $dark outline"

win=$(xdotool search --name '^Tumblewreck' | head -1)
if [[ -n "$win" ]]; then xdotool windowfocus --sync "$win" 2>/dev/null || true; fi
quit_with q 60
scores=$work/home/.local/share/tumblewreck/.scores
[[ $(stat -c %s "$scores" 2>/dev/null) == 68 ]] || fail "no 68-byte $scores"
others=$(find "$work" -name '.scores*' ! -path "$scores")
[[ -z "$others" ]] || fail "score files elsewhere: $others"
written=$(find "$root" "$work/run" -newer "$work/before" ! -name '*.log' ! -path "$work/run")
[[ -z "$written" ]] || fail "the game wrote outside the user's data folder: $written"
echo "q quit with code 0; .scores only in the user's data folder ($(stat -c %s "$scores") bytes)"

# The players' solver, installed beside the game, started from an unrelated folder: it finds the
# installed data, wins a small level and, without --write, leaves the file as it was.
level=$work/gate.txt
printf 'title One gate\ngate -3 2 6 3\n' >"$level"
cp "$level" "$work/gate.before"
env -i HOME="$work/home" PATH="/usr/bin:/bin" "$root/usr/games/tumblewreck-solve" --seconds 120 --jobs 2 \
  "$level" >solve.log 2>solve-progress.log ||
  { cat solve.log solve-progress.log; fail "the installed tumblewreck-solve did not win a one-gate level"; }
grep -qE '^"One gate" \(.*\): won with [0-9]+ figures?, ' solve.log || fail "no win reported: $(cat solve.log)"
cmp -s "$level" "$work/gate.before" || fail "tumblewreck-solve changed the level file without --write"
echo "tumblewreck-solve: $(cat solve.log)"
