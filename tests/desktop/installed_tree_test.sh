#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what landed there.
# Usage: installed_tree_test.sh BUILD_DIR CHECK_INSTALLED VERSION
set -euo pipefail
build=$1 check=$2 version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null
bash "$check" "$prefix/usr" "$version"
