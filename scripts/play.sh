#!/usr/bin/env bash
# Sets up, builds and starts the newest runnable program. Until the game's
# screens exist that is the platform demo: a window drawn through the renderer,
# with a chime on the audio device. Arguments go to the program
# (try --image FILE.png, --sound FILE.ogg, --frames N --screenshot FILE.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
exec build/default/tools/platform_demo/platform_demo "$@"
