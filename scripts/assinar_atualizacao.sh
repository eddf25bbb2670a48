#!/usr/bin/env bash
# Signs the desktop client's update files served by ServidorNomes: writes <file>.sig beside each
# file, checked by the client's self-update with the public key it carries. Without --versao the
# .sig is the raw 64-byte Ed25519 signature of the whole file (version 0); with --versao it is the
# line "versao <n>" and the 64-byte signature of "<file name>\n<n>\n<file>", and the client
# refuses a file whose version is below the highest it installed of that file.
#
#   scripts/assinar_atualizacao.sh --gerar-chave <private.pem> <public.raw>
#       makes a key pair: the private key (PEM, mode 600) and the 32-byte raw public key.
#   scripts/assinar_atualizacao.sh --chave <private.pem> [--versao <n>] <file>...
#       signs each file (n: a decimal integer of up to 18 digits).
#
# The private key never lives inside the repository: the script refuses a key path there.
set -euo pipefail

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"

uso() {
  sed -n '2,13p' "$0" >&2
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
    versao=""
    if [ "${1:-}" = "--versao" ]; then
      [ $# -ge 3 ] || uso
      # One spelling per number: the client reads back exactly the digits that were signed.
      [[ "$2" =~ ^(0|[1-9][0-9]{0,17})$ ]] || { echo "assinar_atualizacao: versão inválida ($2)" >&2; exit 1; }
      versao="$2"
      shift 2
    fi
    for arquivo in "$@"; do
      [ -f "$arquivo" ] || { echo "assinar_atualizacao: $arquivo não é um arquivo" >&2; exit 1; }
      if [ -z "$versao" ]; then
        openssl pkeyutl -sign -inkey "$chave" -rawin -in "$arquivo" -out "$arquivo.sig.tmp"
      else
        mensagem="$(mktemp "$arquivo.msg.XXXXXX")"
        trap 'rm -f "$mensagem"' EXIT
        { printf '%s\n%s\n' "$(basename -- "$arquivo")" "$versao"; cat -- "$arquivo"; } > "$mensagem"
        openssl pkeyutl -sign -inkey "$chave" -rawin -in "$mensagem" -out "$arquivo.sig.raw"
        rm -f "$mensagem"
        { printf 'versao %s\n' "$versao"; cat "$arquivo.sig.raw"; } > "$arquivo.sig.tmp"
        rm -f "$arquivo.sig.raw"
      fi
      mv -f "$arquivo.sig.tmp" "$arquivo.sig"
    done
    ;;
  *) uso ;;
esac
