#!/usr/bin/env bash
# The tokenizers and the hub client stay off the model runtime: a program that
# links the tokenizer library, and through it the hub client, is built from no
# file of the runtime core or the CPU maths, links none of their libraries nor
# a BLAS or FFT library, and needs none of those when it is loaded.
#   $1 the program, $2 the ninja program, $3 the build folder (the build check
#   is left out when no ninja is given)
set -euo pipefail
readonly program=$1 ninja=${2:-} build=${3:-}
readonly computeLibraries='blas|lapack|fftw'
problems=()

# Every compile and link command of the program: a source file, an include
# folder or a library of the runtime's names there means it reached them.
if [[ $ninja == *ninja* ]]; then
    reached=$("$ninja" -C "$build" -t commands "$(basename "$program")" |
        grep -oiE "[^ ]*(RuntimeCore|Platform/ML/|Platform/CoreML/|PlatformML|PlatformCoreML|$computeLibraries)[^ ]*" |
        sort -u || true)
    [[ -z $reached ]] || problems+=("building the tokenizers and the hub client reaches the model runtime:"$'\n'"$reached")
fi

needed=$(readelf -d "$program" | grep -F '(NEEDED)' | grep -oE '\[[^]]*\]' || true)
computeNeeded=$(grep -iE "$computeLibraries" <<<"$needed" || true)
[[ -z $computeNeeded ]] || problems+=("the tokenizers and the hub client need compute libraries: $computeNeeded")

if ((${#problems[@]})); then
    printf '%s\n' "${problems[@]}" >&2
    exit 1
fi
echo "The tokenizers and the hub client link no model runtime ($(wc -l <<<"$needed") libraries needed)."
