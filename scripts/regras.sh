#!/usr/bin/env bash
# The house rules (scripts/regras/README.md): the include floors of the tree and the client's
# layers, no throw of a `std::` class outside tests, no raw new/delete outside the Qt parent-owned idiom, and
# every source on .clang-format. Prints the include matrices; fails on the first break it lists.
#   scripts/regras.sh [--sem-formato] [--sem-matriz] [--listar]
set -euo pipefail
exec python3 "$(cd "$(dirname "$0")" && pwd)/regras/regras.py" "$@"
