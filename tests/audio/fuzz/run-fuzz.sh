#!/usr/bin/env bash
# Builds the open-and-decode fuzzer with clang (libFuzzer + ASan + UBSan) into
# <builddir>/fuzz and runs it on a corpus of the shared samples.
# Usage: bash tests/audio/fuzz/run-fuzz.sh <builddir> [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(cd "$here/../../../src" && pwd)"
build="${1:?usage: run-fuzz.sh <builddir> [seconds]}"
seconds="${2:-300}"
out="$build/fuzz"
mkdir -p "$out/corpus" "$out/artifacts"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$src")
objs=()
for f in file_decoder frame_ring error resampler played_length mp3_info_frame; do
  clang++ "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c "$src/audio/$f.cpp" -o "$out/$f.o" \
    $(pkg-config --cflags libavformat)
  objs+=("$out/$f.o")
done
clang++ "${flags[@]}" "$here/open_decode_fuzzer.cpp" "${objs[@]}" -o "$out/open_decode_fuzzer" \
  $(pkg-config --cflags --libs libavformat libavcodec libavutil libswresample)
samples="$here/../../../../shared/testdata/audio"
if [ -d "$samples" ]; then
  for s in "$samples"/*; do
    [ "$(basename "$s")" = MANIFEST.md ] && continue
    # First byte of an input selects pre-scan; seed both ways.
    { printf '\0'; cat "$s"; } > "$out/corpus/$(basename "$s").0"
    { printf '\1'; cat "$s"; } > "$out/corpus/$(basename "$s").1"
  done
fi
"$out/open_decode_fuzzer" "$out/corpus" -max_total_time="$seconds" -max_len=131072 -timeout=20 \
  -rss_limit_mb=2048 -artifact_prefix="$out/artifacts/" -print_final_stats=1
