#!/usr/bin/env bash
# The play and test commands in a copy of the checkout, in the order a new player-turned-
# developer would run them: play's build first, then the test command (narrowed to one small
# test target), then a test source edited, play's build again, and the test command once more.
# The edited test must be rebuilt and run: a failing probe makes the test command fail and is
# named in its output; once it passes it is listed among the tests that ran. A run that
# selects no test must fail too.
#
#   play_then_test.sh <source folder> <scratch folder>
set -euo pipefail
source=$(realpath "$1")
scratch=$(realpath -m "$2")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
rm -rf "$scratch"
mkdir -p "$scratch/src"
tar -C "$source" --exclude=./build --exclude=./.git --exclude=./data --exclude=./.scores -cf - . |
  tar -C "$scratch/src" -xf -
cd "$scratch/src"
unset TUMBLEWRECK_PRESET TUMBLEWRECK_TEST_TARGETS TUMBLEWRECK_TEST_REGEX
export CMAKE_BUILD_PARALLEL_LEVEL=2
narrow=(env TUMBLEWRECK_TEST_TARGETS=MathTests TUMBLEWRECK_FUZZ_SECONDS=0)
probe=tests/Math/TupleTest.cpp

# play's build, without a display so that it stops before starting the game.
play() {
  local code=0
  env -u DISPLAY -u WAYLAND_DISPLAY scripts/play.sh >"$scratch/play.log" 2>&1 || code=$?
  if ((code != 1)) || ! grep -qF "needs a graphical display" "$scratch/play.log"; then
    cat "$scratch/play.log"
    fail "play's build ended with code $code"
  fi
  [[ -x build/play/app/tumblewreck && -f data/textures/logo.png ]] || fail "play built no game or no data"
}
# run_tests <log> <ctest regex>: the test command; its exit code is returned.
run_tests() {
  local code=0
  "${narrow[@]}" TUMBLEWRECK_TEST_REGEX="$2" scripts/test.sh >"$scratch/$1" 2>&1 || code=$?
  return $code
}

play
[[ ! -e build/release ]] || fail "play's build wrote into the test command's build folder"
echo "play's build: build/play only"

run_tests test1.log '^Tuple\.' || { cat "$scratch/test1.log"; fail "the test command failed after play's build"; }
grep -qE '100% tests passed, 0 tests failed out of [1-9]' "$scratch/test1.log" ||
  { cat "$scratch/test1.log"; fail "the test command after play's build ran no test"; }
echo "test command after play: $(grep -E 'tests passed' "$scratch/test1.log")"

cat >>"$probe" <<'PROBE'

TEST(Tuple, EditedAfterPlayBuild) {
    EXPECT_EQ(1 + 1, 3) << "edited probe ran";
}
PROBE
play
if run_tests test2.log '^Tuple\.'; then
  cat "$scratch/test2.log"
  fail "the test command passed: the edited test was not rebuilt or not run"
fi
grep -qF "edited probe ran" "$scratch/test2.log" && grep -qF "Tuple.EditedAfterPlayBuild" "$scratch/test2.log" ||
  { cat "$scratch/test2.log"; fail "the test command failed, but not on the edited test"; }
echo "edited failing probe: rebuilt, run and reported"

sed -i 's/EXPECT_EQ(1 + 1, 3)/EXPECT_EQ(1 + 1, 2)/' "$probe"
run_tests test3.log '^Tuple\.' || { cat "$scratch/test3.log"; fail "the mended probe still fails"; }
grep -qE 'Tuple\.EditedAfterPlayBuild .*Passed' "$scratch/test3.log" ||
  { cat "$scratch/test3.log"; fail "the mended probe is not among the tests that ran"; }
echo "mended probe: passed"

if run_tests test4.log '^NoSuchTest$'; then
  cat "$scratch/test4.log"
  fail "the test command passed without running any test"
fi
grep -qF "No tests were found" "$scratch/test4.log" || { cat "$scratch/test4.log"; fail "no-test run failed for another reason"; }
echo "a run that finds no test fails"
rm -rf "$scratch"
