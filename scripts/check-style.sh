#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails on a C++ file that clang-format would change, on a shellcheck finding in the
# scripts and the test scripts, on a source or script file without its licence line, and on
# an include that runs up the layers: src/core includes only the core, src/qt and src/win32
# never each other nor the command.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "style: clang-format would change the files above (run clang-format -i on them)" >&2
  status=1
fi

mapfile -t shells < <(git ls-files '*.sh' '.ci/run')
if ! shellcheck -x "${shells[@]}"; then
  echo "style: shellcheck findings above" >&2
  status=1
fi

mapfile -t licensed < <(git ls-files '*.cpp' '*.h' '*.sh' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' '.ci/run')
for file in "${licensed[@]}"; do
  if ! head -n 2 "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
    echo "style: $file lacks the line SPDX-License-Identifier: MIT at its top" >&2
    status=1
  fi
done

# The project's own headers are included by their path under src/.
layer_breaks() {
  local folder=$1 allowed=$2
  git grep -n -E '^#include "(core|qt|win32|cli)/' -- "$folder" | grep -v -E "^[^:]+:[0-9]+:#include \"($allowed)/" || true
}
breaks=$(layer_breaks src/core 'core'; layer_breaks src/qt 'core|qt'; layer_breaks src/win32 'core|win32')
if [ -n "$breaks" ]; then
  printf '%s\n' "$breaks" >&2
  echo "style: the includes above run up the layers or across the front ends" >&2
  status=1
fi

[ "$status" -eq 0 ] && echo "style: clang-format, shellcheck, licence lines and layers clean"
exit "$status"
