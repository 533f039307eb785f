#!/usr/bin/env bash
# Rebuilds client/platform/wasm/pbkdf2Module.ts from pbkdf2.c with Debian's clang and wasm-ld
# (packages clang and lld). The module is committed, so building the application needs neither;
# a unit test checks that it was made from the current source.
set -euo pipefail
cd "$(dirname "$0")/../client/platform/wasm"
sortie=$(mktemp --suffix=.wasm)
trap 'rm -f "$sortie"' EXIT
clang --target=wasm32 -O3 -ffreestanding -nostdlib -Wall -Wextra -Werror \
  -Wl,--no-entry -Wl,--export=tampon -Wl,--export=resultat -Wl,--export=preparer -Wl,--export=iterer \
  -o "$sortie" pbkdf2.c
{
  echo '// Made by scripts/pbkdf2-wasm.sh from pbkdf2.c: do not edit, run the script again.'
  echo "export const EMPREINTE_SOURCE = '$(sha256sum pbkdf2.c | cut -d' ' -f1)';"
  echo "export const MODULE_BASE64 ="
  echo "  '$(base64 -w0 "$sortie")';"
} > pbkdf2Module.ts
echo "client/platform/wasm/pbkdf2Module.ts : $(stat -c %s "$sortie") octets de WebAssembly."
