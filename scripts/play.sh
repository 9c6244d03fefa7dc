#!/usr/bin/env bash
# Sets up, builds and starts what can be played so far. The level logic plays the
# sample campaign headless (the table of every level it completed), then the
# platform demo opens a window on the first sample scene with a chime on the audio
# device. The game's own screens come later. Arguments go to the demo
# (try --image FILE.png, --sound FILE.ogg, --frames N --screenshot FILE.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
build/default/tools/headless_player/headless_player --data build/default --seeds 20 ||
  echo "play.sh: the headless player could not complete every level (see the table above)" >&2
scene=build/default/data/Gui/Objects/study/study_room.png
if [ $# -eq 0 ] && [ -f "$scene" ]; then
  set -- --image "$scene"
fi
exec build/default/tools/platform_demo/platform_demo "$@"
