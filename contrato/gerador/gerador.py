#!/usr/bin/env python3
"""Generates the C++ contract types from the *.contrato descriptions (see contrato/FORMATO.md).

    gerador.py --saida DIR [--agregado] [--referencia FILE ...] FILE...
        writes DIR/contrato/<Unit>.h and DIR/contrato/<Unit>.cpp for every unit described in
        FILE... (a unit may span several files); --referencia files are read only to resolve
        imports; --agregado also writes DIR/contrato/Unidades.{h,cpp} (RegistrarUnidades()).
        --remoto also writes the remote parts of every unit (<Unit>_Remoto, <Base>_Invk,
        <Base>_Async); --sem-tipos leaves out the type files (another library has them);
        --conformidade also writes <Unit>_Conformidade.cpp (echo services and a test per service).
    gerador.py --listar FILE...
        prints the unit names described in FILE..., one per line (used by CMake at configure time).

Errors are reported as "file:line: error: text" and end the run with status 1.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from modelo import ErroDescricao, ler_descricoes  # noqa: E402
from emissor import emitir_unidade, emitir_agregado  # noqa: E402
from emissor_remoto import emitir_remoto, base_nome  # noqa: E402
from emissor_assincrono import emitir_assincrono  # noqa: E402
from emissor_conformidade import emitir_conformidade  # noqa: E402


def listar(arquivos):
    vistos = []
    for caminho in arquivos:
        with open(caminho, encoding="utf-8") as f:
            for linha in f:
                m = re.match(r"\s*unit\s+([A-Za-z_][A-Za-z0-9_]*)", linha)
                if m and m.group(1) not in vistos:
                    vistos.append(m.group(1))
    print("\n".join(vistos))


def escrever_se_mudou(caminho, texto):
    # Unchanged outputs keep their time stamps, so a description edit rebuilds only what changed.
    try:
        with open(caminho, encoding="utf-8") as f:
            if f.read() == texto:
                return
    except FileNotFoundError:
        pass
    with open(caminho, "w", encoding="utf-8") as f:
        f.write(texto)


def main(argv):
    saida = None
    agregado = False
    referencias = []
    arquivos = []
    modo_listar = False
    modo_listar_remoto = False
    remoto = sem_tipos = conformidade = False
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--saida":
            saida = argv[i + 1]
            i += 2
            continue
        if a == "--referencia":
            referencias.append(argv[i + 1])
            i += 2
            continue
        if a == "--agregado":
            agregado = True
        elif a == "--remoto":
            remoto = True
        elif a == "--sem-tipos":
            sem_tipos = True
        elif a == "--conformidade":
            conformidade = True
        elif a == "--listar-remoto":
            modo_listar_remoto = True
        elif a == "--listar":
            modo_listar = True
        else:
            arquivos.append(a)
        i += 1
    if modo_listar:
        listar(arquivos)
        return 0
    if modo_listar_remoto:
        # Units with services, event sinks or exceptions, and the base name of their files.
        try:
            unidades = ler_descricoes(arquivos, referencias)
        except ErroDescricao as e:
            print(str(e), file=sys.stderr)
            return 1
        for u in unidades.values():
            if not u.referencia and (u.blocos or u.excecoes):
                print(f"{u.nome}|{base_nome(u)}")
        return 0
    if not saida:
        print("gerador.py: --saida is required", file=sys.stderr)
        return 2
    try:
        unidades = ler_descricoes(arquivos, referencias)
    except ErroDescricao as e:
        print(str(e), file=sys.stderr)
        return 1
    pasta = os.path.join(saida, "contrato")
    os.makedirs(pasta, exist_ok=True)
    proprias = [u for u in unidades.values() if not u.referencia]
    for u in proprias:
        if not sem_tipos:
            h, cpp = emitir_unidade(u, unidades)
            escrever_se_mudou(os.path.join(pasta, u.nome + ".h"), h)
            escrever_se_mudou(os.path.join(pasta, u.nome + ".cpp"), cpp)
        if remoto and (u.blocos or u.excecoes):
            for nome, texto in emitir_remoto(u).items():
                escrever_se_mudou(os.path.join(pasta, nome), texto)
            for nome, texto in emitir_assincrono(u).items():
                escrever_se_mudou(os.path.join(pasta, nome), texto)
        if conformidade and (u.blocos or u.excecoes):
            escrever_se_mudou(os.path.join(pasta, u.nome + "_Conformidade.cpp"), emitir_conformidade(u))
    if agregado:
        h, cpp = emitir_agregado(proprias)
        escrever_se_mudou(os.path.join(pasta, "Unidades.h"), h)
        escrever_se_mudou(os.path.join(pasta, "Unidades.cpp"), cpp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
