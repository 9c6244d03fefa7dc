#!/usr/bin/env bash
# Sets up, builds and starts the game. The level logic first plays the sample campaign
# headless (the table of every level it completed), then the game opens its window:
# the logos, the first player's name, the menu and the campaign's levels. Arguments go
# to the game (try --frames N). The showcase of the engine stays a tool:
# build/default/tools/showcase/showcase --data build/default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
build/default/tools/headless_player/headless_player --data build/default --seeds 20 ||
  echo "play.sh: the headless player could not complete every level (see the table above)" >&2
exec build/default/game/korvo_game --data build/default "$@"
