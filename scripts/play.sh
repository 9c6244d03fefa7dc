#!/usr/bin/env bash
# Sets up, builds and starts what can be played so far. The level logic plays the
# sample campaign headless (the table of every level it completed), then the
# showcase opens a window: the engine's start-up, logos, loading screen and the
# showcase screen built from the sample skin, with music and sounds. The game's own
# screens come later. Arguments go to the showcase (try --frames N --screenshot FILE.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
build/default/tools/headless_player/headless_player --data build/default --seeds 20 ||
  echo "play.sh: the headless player could not complete every level (see the table above)" >&2
exec build/default/tools/showcase/showcase --data build/default "$@"
