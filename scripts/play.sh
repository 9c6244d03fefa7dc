#!/usr/bin/env bash
# Sets up, builds and starts the program on the sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
exec build/default/game/korvo_game "$@"
