#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails on a C++ file that clang-format would change, on a shellcheck finding in the
# scripts and the test scripts, and on a source or script file without its licence line.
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

[ "$status" -eq 0 ] && echo "style: clang-format, shellcheck and licence lines clean"
exit "$status"
