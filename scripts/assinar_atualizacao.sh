#!/usr/bin/env bash
# Signs the desktop client's update files served by ServidorNomes: writes <file>.sig beside each
# file, the raw 64-byte Ed25519 signature of the whole file (what the client's self-update
# checks with the public key it carries).
#
#   scripts/assinar_atualizacao.sh --gerar-chave <private.pem> <public.raw>
#       makes a key pair: the private key (PEM, mode 600) and the 32-byte raw public key.
#   scripts/assinar_atualizacao.sh --chave <private.pem> <file>...
#       signs each file.
#
# The private key never lives inside the repository: the script refuses a key path there.
set -euo pipefail

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"

uso() {
  sed -n '2,12p' "$0" >&2
  exit 2
}

fora_do_repositorio() {
  local pasta
  pasta="$(cd "$(dirname "$1")" && pwd -P)"
  case "$pasta/" in
    "$raiz"/*) echo "assinar_atualizacao: a chave não pode ficar dentro do repositório ($1)" >&2; exit 1 ;;
  esac
}

[ $# -ge 1 ] || uso
case "$1" in
  --gerar-chave)
    [ $# -eq 3 ] || uso
    fora_do_repositorio "$2"
    [ ! -e "$2" ] || { echo "assinar_atualizacao: $2 já existe" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    openssl pkey -in "$2" -pubout -outform DER | tail -c 32 > "$3"
    ;;
  --chave)
    [ $# -ge 3 ] || uso
    chave="$2"
    shift 2
    fora_do_repositorio "$chave"
    for arquivo in "$@"; do
      [ -f "$arquivo" ] || { echo "assinar_atualizacao: $arquivo não é um arquivo" >&2; exit 1; }
      openssl pkeyutl -sign -inkey "$chave" -rawin -in "$arquivo" -out "$arquivo.sig.tmp"
      mv -f "$arquivo.sig.tmp" "$arquivo.sig"
    done
    ;;
  *) uso ;;
esac
