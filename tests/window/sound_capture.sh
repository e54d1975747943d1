#!/usr/bin/env bash
# The real program, in a window under a virtual X display, with OpenAL's wave writer as its sound
# device: a looping 440 Hz tone whose pitch a script raises in steps of 0.25 (1.0 to 2.0). The
# captured file's frequency must rise with every step, from about 440 Hz to about 880 Hz.
#   tests/window/sound_capture.sh [path/to/velotrix]        needs xvfb-run and sox
# Exit code 0 when the frequencies follow the steps; the capture is kept when it fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build/release/velotrix}
[ -x "$bin" ] || { echo "sound_capture: no program at $bin" >&2; exit 1; }
for tool in xvfb-run sox; do
  command -v "$tool" >/dev/null || { echo "sound_capture: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT

# A content folder whose first scene is the sound check.
cp -r "$root/content" "$work/content"
cp "$here/SoundCheck.json" "$work/content/scenes/SoundCheck.json"
echo '{"scenes": ["SoundCheck"]}' > "$work/content/scenes.json"

cat > "$work/alsoft.conf" <<EOF
[general]
drivers = wave
frequency = 44100
[wave]
file = $work/capture.wav
EOF

step=1.5 # seconds per pitch step
{
  echo "expect-text Panel/Label Pitch: 1.00"
  echo "wait $step"
  for i in 1 2 3 4; do
    echo "click Panel/Pitch Up"
    echo "wait $step"
  done
  echo "expect-text Panel/Label Pitch: 2.00"
  echo "quit"
} > "$work/steps.txt"

# Under a sanitizer build, leak checking stays off for this run: the system's GL, X and sound
# libraries keep allocations to the end on purpose, some from modules already unloaded at exit, which
# no suppression can name. Memory errors are still caught; our own leaks are the unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave \
  xvfb-run -a -s "-screen 0 1280x720x24" \
  "$bin" --content "$work/content" --data-dir "$work/data" --script "$work/steps.txt" \
  > "$work/run.log" 2>&1 || { keep=1; cat "$work/run.log" >&2; echo "sound_capture: the run failed ($work)" >&2; exit 1; }
[ -s "$work/capture.wav" ] || { keep=1; echo "sound_capture: nothing was captured ($work)" >&2; exit 1; }

# The frequency of every quarter second of the capture (sox counts zero crossings of the tone).
length=$(sox --i -V1 -D "$work/capture.wav")
freqs=()
t=0
while awk -v t="$t" -v l="$length" 'BEGIN { exit !(t + 0.25 <= l) }'; do
  f=$(sox -V1 "$work/capture.wav" -n remix - trim "$t" 0.25 stat 2>&1 | awk '/Rough +frequency/ { print $3 }')
  rms=$(sox -V1 "$work/capture.wav" -n remix - trim "$t" 0.25 stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
  # Silent stretches (device opening, the end) have no frequency.
  if awk -v r="$rms" 'BEGIN { exit !(r > 0.05) }'; then freqs+=("$f"); fi
  t=$(awk -v t="$t" 'BEGIN { print t + 0.25 }')
done
echo "sound_capture: frequencies every 0.25 s: ${freqs[*]}"

# Each step (440, 550, 660, 770, 880 Hz, within 3 %) lasts several windows, in rising order, and
# the frequency never falls by more than the tolerance from one window to the next.
printf '%s\n' "${freqs[@]}" | awk '
  BEGIN { n = split("440 550 660 770 880", want, " "); k = 1; run = 0; ok = 1 }
  {
    f = $1
    if (NR > 1 && f < prev * 0.97) { print "sound_capture: the frequency fell from " prev " to " f " Hz"; ok = 0 }
    prev = f
    if (k <= n && f > want[k] * 0.97 && f < want[k] * 1.03) { if (++run >= 2) { found[k] = 1 } }
    else if (k < n && f > want[k + 1] * 0.97 && f < want[k + 1] * 1.03) { if (found[k]) { k++; run = 1 } }
  }
  END {
    for (i = 1; i <= n; i++) if (!found[i]) { print "sound_capture: no steady " want[i] " Hz step"; ok = 0 }
    exit !ok
  }' || { keep=1; echo "sound_capture: capture kept in $work" >&2; exit 1; }
echo "sound_capture: ok"
