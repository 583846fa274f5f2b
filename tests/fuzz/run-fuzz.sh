#!/usr/bin/env bash
# Builds the data-file fuzzers with clang (libFuzzer + ASan + UBSan) into <builddir>/fuzz-data
# and runs one of them, or each in turn, for the given time.
#   script    script files: parse, write, parse again gives the same table
#   settings  the settings file: a change keeps every neighbouring key as it was
#   tags      MP3 tags and the VBR header, as carts and players read them
#   remote    OSC datagrams, JSON commands and HTTP paths, as the remote control reads them
# Usage: bash tests/fuzz/run-fuzz.sh <builddir> <script|settings|tags|remote|all> [seconds per fuzzer]
# Findings land in <builddir>/fuzz-data/artifacts-<name>/ with the fuzzer's log (fuzz-0.log).
# The machine is shared: one fuzzer at a time, one job, one worker.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(cd "$here/../../src" && pwd)"
build="$(cd "${1:?usage: run-fuzz.sh <builddir> <script|settings|tags|remote|all> [seconds]}" && pwd)"
which="${2:?usage: run-fuzz.sh <builddir> <script|settings|tags|remote|all> [seconds]}"
seconds="${3:-600}"
out="$build/fuzz-data"
mkdir -p "$out/obj"

base=(-std=c++20 -O1 -g -fPIC -fno-omit-frame-pointer -I"$src" $(pkg-config --cflags Qt6Core taglib liblo))
san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
libs=($(pkg-config --libs Qt6Core taglib liblo))

compile() { # source file -> object
  local obj="$out/obj/$(echo "$1" | tr / _).o"
  clang++ "${base[@]}" "${san[@]}" -fsanitize=fuzzer-no-link -c "$src/$1" -o "$obj"
  echo "$obj"
}
link() { # name harness sources...
  local name="$1" harness="$2"; shift 2
  local objs=()
  for s in "$@"; do objs+=("$(compile "$s")"); done
  clang++ "${base[@]}" "${san[@]}" -fsanitize=fuzzer "$here/$harness" "${objs[@]}" "${libs[@]}" -o "$out/$name"
}

core=(core/text_decode.cpp core/file_read.cpp core/file_replace.cpp)
build_one() {
  case "$1" in
    script) link script_file_fuzzer script_file_fuzzer.cpp carts/page_table.cpp carts/script_file.cpp "${core[@]}" ;;
    settings) link settings_fuzzer settings_fuzzer.cpp core/ini_file.cpp "${core[@]}" ;;
    tags) link tag_reader_fuzzer tag_reader_fuzzer.cpp audio/tags/id3v1_fields.cpp audio/tags/mp3_file_info.cpp \
            audio/tags/vbr_header.cpp audio/tags/tag_services.cpp "${core[@]}" ;;
    remote) link remote_fuzzer remote_fuzzer.cpp remote/osc_codec.cpp remote/remote_command.cpp remote/access_token.cpp ;;
  esac
}

run_one() {
  local name="$1" corpus="$out/corpus-$1"
  mkdir -p "$corpus" "$out/artifacts-$1"
  case "$name" in
    script) cp -n "$here"/seeds/script/* "$corpus"/ ;;
    settings) cp -n "$here"/seeds/settings/* "$corpus"/ ;;
    remote) cp -n "$here"/seeds/remote/* "$corpus"/ ;;
    tags)
      cp -n "$here"/seeds/tags/* "$corpus"/
      samples="$here/../../../shared/testdata/audio"
      if [ -d "$samples" ]; then
        for s in "$samples"/*.mp3 "$samples"/*.mp2; do [ -f "$s" ] && cp -n "$s" "$corpus"/; done
      fi ;;
  esac
  local binary
  case "$name" in
    script) binary=script_file_fuzzer ;; settings) binary=settings_fuzzer ;; tags) binary=tag_reader_fuzzer ;;
    remote) binary=remote_fuzzer ;;
  esac
  # With -jobs the fuzzer's own output goes to fuzz-<job>.log in the working folder.
  (cd "$out/artifacts-$name" &&
    "$out/$binary" "$corpus" -max_total_time="$seconds" -jobs=1 -workers=1 -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix="$out/artifacts-$name/" -print_final_stats=1)
  cat "$out/artifacts-$name/fuzz-0.log"
}

case "$which" in
  all) for f in script settings tags remote; do build_one "$f"; done
       for f in script settings tags remote; do run_one "$f"; done ;;
  script|settings|tags|remote) build_one "$which"; run_one "$which" ;;
  *) echo "unknown fuzzer: $which" >&2; exit 2 ;;
esac
