#!/usr/bin/env python3
"""The house rules, checked over the tracked sources (see README.md beside this file).

Fails (exit 1) on: an include against the floors of the tree or against the client's layer table,
a throw of a std:: class outside tests, a raw new/delete outside the Qt parent-owned idiom and the allow-list,
and (unless --sem-formato) a file that differs from .clang-format. Prints the include matrix of the
client's folders and of the tree's floors.
"""
import argparse
import collections
import os
import re
import subprocess
import sys

AQUI = os.path.dirname(os.path.abspath(__file__))
FONTES = re.compile(r"\.(h|cpp)$")


def ler_dados(nome):
    """Lines of a data file beside this script, without comments and blank lines."""
    linhas = []
    with open(os.path.join(AQUI, nome), encoding="utf-8") as f:
        for linha in f:
            linha = linha.split("#", 1)[0].strip()
            if linha:
                linhas.append(linha)
    return linhas


def camadas(nome):
    """Folder -> (layer number, whether folders of that layer may include one another)."""
    mapa = {}
    for n, linha in enumerate(ler_dados(nome)):
        partes = linha.split()
        pares = partes[0] == "pares:"
        for pasta in partes[1:] if pares else partes:
            mapa[pasta] = (n, pares)
    return mapa


def sem_comentarios_nem_textos(texto):
    """The source with comments, string and character literals blanked (lines kept)."""
    saida = []
    i, n = 0, len(texto)
    while i < n:
        c = texto[i]
        if texto.startswith("//", i):
            j = texto.find("\n", i)
            i = n if j < 0 else j
        elif texto.startswith("/*", i):
            j = texto.find("*/", i + 2)
            j = n if j < 0 else j + 2
            saida.append("\n" * texto.count("\n", i, j))
            i = j
        elif c == "R" and texto.startswith('R"', i) and (i == 0 or not (texto[i - 1].isalnum() or texto[i - 1] == "_")):
            abre = texto.find("(", i + 2)
            delim = texto[i + 2:abre]
            fim = texto.find(")" + delim + '"', abre)
            j = n if fim < 0 else fim + len(delim) + 2
            saida.append('""' + "\n" * texto.count("\n", i, j))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and texto[i - 1].isalnum():  # digit separator: 1'000
                saida.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and texto[j] != c and texto[j] != "\n":
                j += 2 if texto[j] == "\\" else 1
            saida.append(c + c)
            i = j + 1
        else:
            saida.append(c)
            i += 1
    return "".join(saida)


def arquivos_rastreados(raiz):
    saida = subprocess.run(["git", "ls-files", "-z"], cwd=raiz, capture_output=True, check=True).stdout
    return sorted(p for p in saida.decode().split("\0") if p and FONTES.search(p) and os.path.isfile(os.path.join(raiz, p)))


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def includes(raiz, arquivo, texto):
    """Repository paths of the project headers a file includes (root-relative, or beside it)."""
    for m in INCLUDE.finditer(texto):
        alvo = m.group(1)
        linha = texto.count("\n", 0, m.start()) + 1
        for candidato in (alvo, os.path.normpath(os.path.join(os.path.dirname(arquivo), alvo))):
            if os.path.isfile(os.path.join(raiz, candidato)):
                yield linha, candidato
                break


def piso(caminho):
    return caminho.split("/", 1)[0]


def pasta_cliente(caminho):
    partes = caminho.split("/")
    return partes[1] if len(partes) > 2 and partes[0] == "cliente" else None


def matriz(titulo, contagem, nomes):
    print(titulo)
    largura = max(len(n) for n in nomes) + 1
    cabec = [n[:6] for n in nomes]
    print(" " * largura + " ".join(f"{c:>6}" for c in cabec))
    for a in nomes:
        celulas = []
        for b in nomes:
            v = contagem.get((a, b), 0)
            celulas.append(f"{'.' if v == 0 else v:>6}")
        print(f"{a:<{largura}}" + " ".join(celulas))
    print()


# A new-expression: `new`, optional placement/nothrow, then a type.
NOVO = re.compile(r"(?<![A-Za-z0-9_.>])new(?![A-Za-z0-9_])\s*(\([^()]*\)\s*)?(?P<tipo>(::)?[A-Za-z_][A-Za-z0-9_:]*(\s*<[^;{}]*?>)?)")
APAGA = re.compile(r"(?<![A-Za-z0-9_.>])delete(?![A-Za-z0-9_])")
DONO = re.compile(r"(unique_ptr|shared_ptr|QScopedPointer|QSharedPointer|QPointer)\s*<[^;]*>\s*[A-Za-z0-9_]*\s*[({]\s*$|\.reset\s*\(\s*$")


def argumentos(texto, pos):
    """The text between the parentheses that open at pos (or '' when none opens there)."""
    while pos < len(texto) and texto[pos] in " \t\n":
        pos += 1
    if pos >= len(texto) or texto[pos] not in "({":
        return None
    fecha = ")" if texto[pos] == "(" else "}"
    abre, nivel = texto[pos], 0
    for j in range(pos, len(texto)):
        if texto[j] == abre:
            nivel += 1
        elif texto[j] == fecha:
            nivel -= 1
            if nivel == 0:
                return texto[pos + 1:j]
    return None


def argumentos_de_topo(args):
    partes, nivel, inicio = [], 0, 0
    for j, c in enumerate(args):
        if c in "([{<":
            nivel += 1
        elif c in ")]}>":
            nivel -= 1
        elif c == "," and nivel == 0:
            partes.append(args[inicio:j].strip())
            inicio = j + 1
    partes.append(args[inicio:].strip())
    return partes


def new_do_idioma_qt(texto, m):
    """True when a new-expression follows the Qt parent-owned idiom or goes straight to an owner."""
    tipo = m.group("tipo").strip()
    base = tipo.split("::")[-1]
    if re.match(r"Q[A-Z]", base):  # a Qt object: its parent, layout, model or view owns it
        return True
    antes = texto[max(0, m.start() - 200):m.start()]
    if DONO.search(antes):
        return True
    args = argumentos(texto, m.end())
    if args is None:
        return False
    if re.search(r"(?<![A-Za-z0-9_])this(?![A-Za-z0-9_])", args):  # parented to the creating object
        return True
    # An argument names the parent object (parent, pai, dono, a widget member, a page, ...).
    for arg in argumentos_de_topo(args):
        arg = arg.lstrip("&*")
        if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*((->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*", arg) and (
                len(arg) <= 2 or PAI.search(arg)):
            return True
    return False


PAI = re.compile(r"(?i)(parent|pai|dono|widget|janela|pagina|aba|form|dialog|tela|painel|grade|arvore|lista|menu|"
                 r"frame|box|layout|view|tab|wid|area|grd|edt|btn|pnl|pg|cb|tv|lv|mapa|viewport|_$)")


def contar_new_delete(texto):
    novos, apagas = [], []
    for m in NOVO.finditer(texto):
        if m.group("tipo") in ("char", "int", "double", "float", "bool", "unsigned", "long", "short") or not new_do_idioma_qt(texto, m):
            novos.append(texto.count("\n", 0, m.start()) + 1)
    for m in APAGA.finditer(texto):
        antes = texto[max(0, m.start() - 20):m.start()].rstrip()
        if antes.endswith("="):  # a deleted function
            continue
        apagas.append(texto.count("\n", 0, m.start()) + 1)
    return novos, apagas


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sem-formato", action="store_true", help="skip the .clang-format rule")
    ap.add_argument("--sem-matriz", action="store_true", help="do not print the include matrices")
    ap.add_argument("--listar", action="store_true",
                    help="print today's client include violations and raw new/delete counts in the allow-list formats")
    ap.add_argument("--raiz", default=os.path.normpath(os.path.join(AQUI, "..", "..")))
    opcoes = ap.parse_args()
    raiz = opcoes.raiz
    falhas = []

    pisos = camadas("pisos.txt")
    cliente = camadas("camadas-cliente.txt")
    permitidas = set()
    for linha in ler_dados("includes-permitidos.txt"):
        de, _, para = linha.partition(" -> ")
        permitidas.add((de.strip(), para.strip()))
    novos_permitidos = {}
    for linha in ler_dados("new-delete-permitidos.txt"):
        caminho, n_new, n_delete = linha.split()
        novos_permitidos[caminho] = (int(n_new), int(n_delete))

    arquivos = arquivos_rastreados(raiz)
    m_cliente, m_pisos = collections.Counter(), collections.Counter()
    usadas = set()
    violacoes_cliente, violacoes_pisos = [], []
    contagem_nd = {}
    for arquivo in arquivos:
        with open(os.path.join(raiz, arquivo), encoding="utf-8", errors="replace") as f:
            texto = f.read()
        limpo = sem_comentarios_nem_textos(texto)
        de_piso = piso(arquivo)
        de_cli = pasta_cliente(arquivo)
        for linha, alvo in includes(raiz, arquivo, texto):
            para_piso = piso(alvo)
            if de_piso != para_piso:
                m_pisos[(de_piso, para_piso)] += 1
            if de_piso in pisos and para_piso in pisos and de_piso != para_piso:
                (nd, pd), (np_, _) = pisos[de_piso], pisos[para_piso]
                if np_ > nd or (np_ == nd and not pd):
                    violacoes_pisos.append((arquivo, alvo))
                    if (arquivo, alvo) in permitidas:
                        usadas.add((arquivo, alvo))
                    else:
                        por = "lies below" if np_ > nd else "is a peer of"
                        falhas.append(f"{arquivo}:{linha}: includes {alvo}: {de_piso} {por} {para_piso}")
            para_cli = pasta_cliente(alvo)
            if de_cli and para_cli:
                m_cliente[(de_cli, para_cli)] += 1
                if de_cli != para_cli:
                    if de_cli not in cliente or para_cli not in cliente:
                        falhas.append(f"{arquivo}:{linha}: cliente/{de_cli if de_cli not in cliente else para_cli} "
                                      "is not in the client's layer table (scripts/regras/camadas-cliente.txt)")
                        continue
                    (nd, pd), (np_, _) = cliente[de_cli], cliente[para_cli]
                    if np_ > nd or (np_ == nd and not pd):
                        violacoes_cliente.append((arquivo, alvo))
                        if (arquivo, alvo) in permitidas:
                            usadas.add((arquivo, alvo))
                        else:
                            por = "lies below" if np_ > nd else "is a peer of"
                            falhas.append(f"{arquivo}:{linha}: includes {alvo}: cliente/{de_cli} {por} cliente/{para_cli}")
        if not arquivo.startswith("tests/"):
            for m in re.finditer(r"throw\s+std\s*::", limpo):
                falhas.append(f"{arquivo}:{limpo.count(chr(10), 0, m.start()) + 1}: a throw of a std:: class (use the project's exception classes)")
            novos, apagas = contar_new_delete(limpo)
            if novos or apagas:
                contagem_nd[arquivo] = (novos, apagas)
                n_new, n_del = novos_permitidos.get(arquivo, (0, 0))
                if len(novos) > n_new:
                    falhas.append(f"{arquivo}:{novos[-1]}: {len(novos)} raw new outside the Qt parent-owned idiom "
                                  f"(allowed here: {n_new}; lines {', '.join(map(str, novos))})")
                if len(apagas) > n_del:
                    falhas.append(f"{arquivo}:{apagas[-1]}: {len(apagas)} raw delete (allowed here: {n_del}; "
                                  f"lines {', '.join(map(str, apagas))})")

    if opcoes.listar:
        for de, para in sorted(set(violacoes_pisos)) + sorted(set(violacoes_cliente)):
            print(f"{de} -> {para}")
        print()
        for arquivo, (novos, apagas) in sorted(contagem_nd.items()):
            print(f"{arquivo} {len(novos)} {len(apagas)}")
        return 0

    if not opcoes.sem_matriz:
        nomes = sorted({a for a, _ in m_cliente} | {b for _, b in m_cliente},
                       key=lambda p: (cliente.get(p, (99, False))[0], p))
        matriz("Includes between the client's folders (row includes column), lowest layer first:", m_cliente, nomes)
        nomes = sorted({a for a, _ in m_pisos} | {b for _, b in m_pisos}, key=lambda p: (pisos.get(p, (99, False))[0], p))
        matriz("Includes between the tree's top folders (row includes column), lowest floor first:", m_pisos, nomes)
        contra = len(violacoes_cliente)
        print(f"client includes against the layer table: {contra}; against the floors: {len(violacoes_pisos)} "
              f"({len(usadas)} file pairs on the allow-list scripts/regras/includes-permitidos.txt)")
        for par in sorted(permitidas - usadas):
            print(f"  note: allow-list entry no longer needed: {par[0]} -> {par[1]}")

    if not opcoes.sem_formato:
        grupo = [os.path.join(raiz, a) for a in arquivos]
        fora = set()
        for i in range(0, len(grupo), 200):
            r = subprocess.run(["clang-format", "--dry-run", "--style=file"] + grupo[i:i + 200], cwd=raiz,
                               capture_output=True, text=True)
            for linha in r.stderr.splitlines():
                m = re.match(r"(.+?):\d+:\d+: warning", linha)
                if m:
                    fora.add(os.path.relpath(m.group(1), raiz))
        for a in sorted(fora):
            falhas.append(f"{a}: differs from .clang-format (clang-format -i {a})")

    for f in falhas:
        print("regras:", f)
    if falhas:
        print(f"regras: {len(falhas)} breaks of the house rules")
        return 1
    print("regras: the house rules hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
