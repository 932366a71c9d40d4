#!/usr/bin/env bash
# Keeps the engine's floor: no engine file (model/, blocks/, lib/, platform/, other than a _ui file)
# includes a ui/ or app/ header; no engine .cpp file tests DALV_UI (it asks the notifier instead);
# platform/ includes nothing of model/ but the text and number helpers (model/text, model/format,
# model/span); those include nothing of platform/; no source file but model/trig.cpp calls the C
# library's sin, cos or tan (the Windows runtime's lose accuracy on large arguments: model/trig.h).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
failed=0
fail() { echo "layers: $*" >&2; failed=1; }

engine=$(find model blocks lib platform -type f \( -name '*.h' -o -name '*.cpp' \) ! -name '*_ui.*' | sort)
for f in $engine; do
  grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(ui|app)/' "$f" /dev/null && fail "$f includes a ui/ or app/ header"
  case "$f" in
    *.cpp) grep -nE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif).*DALV_UI' "$f" /dev/null && fail "$f tests DALV_UI" ;;
  esac
done
for f in $(find platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort); do
  grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"model/' "$f" /dev/null |
    grep -vE '"model/(text|format|span)\.h"' && fail "$f includes model/ beyond the text and number helpers"
done
for f in model/text.h model/text.cpp model/format.h model/format.cpp model/span.h; do
  grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/' "$f" /dev/null && fail "$f includes platform/"
done
# Calls of the C library's sine, cosine or tangent; comments and string literals (generated code,
# script names) do not count.
find platform model blocks analysis script fuzzy avr comm codegen app lib ui -type f \
     \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) ! -path model/trig.cpp -print0 | sort -z |
  xargs -0 perl -ne 's{//.*}{}; s{"(?:[^"\\]|\\.)*"}{""}g;
                     print "$ARGV:$.: $_" if /(?:^|[^\w.>:])(?:std::)?(?:sin|cos|tan|sincos|polar)[fl]?\s*\(/;
                     close ARGV if eof' |
  grep . && fail "the files above call sin, cos or tan of the C library: use model/trig.h"
[ $failed -eq 0 ] && echo "layers: the engine floor holds ($(echo "$engine" | wc -l) files)"
exit $failed
