#!/usr/bin/env python3
"""Estimates the wall time of the test run from measured test times, as ctest schedules it.

  bench/ci/estimar_ctest.py --saida <ctest output> [--build build] [--jobs 8 4] [--cpu s] [--nucleos 8 2]

--saida: a ctest output with a line per test ("12/2043 Test #7: name ....   Passed   3.21 sec"),
for instance build/Testing/primeira-passagem.txt after scripts/test.sh, or several of them (a test
measured in more than one takes its latest time; a part "<exe>/<k>" of an executable split since
takes its share of the executable's time). --build: the build folder whose
`ctest --show-only=json-v1` gives the order ctest starts the tests in a clean checkout (COST high
to low, then the order they were declared) and which run alone (RUN_SERIAL). The tests the output
does not name take the median time of those it does.

It plays ctest's queue for each --jobs count: a free slot takes the next test that may start; a
test that runs alone waits for the slots to empty and holds them all. It prints the sum of the
test times, the simulated wall time, the longest test and where in the run the last one started.
With --cpu (the CPU seconds the same tests spent, all their processes) and --nucleos it also prints
the floor that CPU puts on each core count: the run cannot end before cpu / cores.
"""
import argparse
import json
import re
import statistics
import subprocess
import sys

LINHA = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (.+?) ?\.* +(?:\*\*\*)?[A-Za-z ]+? +([0-9.]+) sec$")


def ler_tempos(arquivos):
    tempos = {}
    for a in arquivos:
        with open(a, encoding="utf-8", errors="replace") as f:
            for linha in f:
                m = LINHA.match(linha.rstrip("\n"))
                if m:
                    tempos[m.group(1)] = float(m.group(2))
    return tempos


def ler_testes(build):
    saida = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True, check=True)
    testes = []
    for i, t in enumerate(json.loads(saida.stdout)["tests"]):
        p = {x["name"]: x["value"] for x in t.get("properties", [])}
        testes.append((t["name"], float(p.get("COST", 0)), bool(p.get("RUN_SERIAL", False)), i))
    # ctest: the highest COST first, ties in the order the tests were declared.
    testes.sort(key=lambda t: (-t[1], t[3]))
    return testes


def simular(fila, jobs):
    """fila: [(name, seconds, alone)] in start order. Returns (wall, last start, name of last)."""
    livres = [0.0] * jobs  # when each slot frees
    agora = 0.0
    ultimo = (0.0, "")
    for nome, segundos, sozinho in fila:
        if sozinho:
            agora = max(agora, max(livres))
            livres = [agora + segundos] * jobs
            ultimo = max(ultimo, (agora, nome))
            continue
        k = min(range(jobs), key=lambda i: livres[i])
        inicio = max(agora, livres[k])
        livres[k] = inicio + segundos
        ultimo = max(ultimo, (inicio, nome))
    return max(livres), ultimo


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--saida", nargs="+", required=True)
    a.add_argument("--build", default="build")
    a.add_argument("--jobs", nargs="+", type=int, default=[8, 4])
    a.add_argument("--cpu", type=float)
    a.add_argument("--nucleos", nargs="+", type=int, default=[8, 2])
    o = a.parse_args()
    tempos = ler_tempos(o.saida)
    if not tempos:
        sys.exit("no test lines in " + " ".join(o.saida))
    testes = ler_testes(o.build)
    mediana = statistics.median(tempos.values())
    # A part of an executable split since the output was taken ("<exe>/<k>") takes its share of
    # the whole executable's time.
    partes = {}
    for n, _, _, _ in testes:
        if re.fullmatch(r".+/\d+", n):
            partes[n.rsplit("/", 1)[0]] = partes.get(n.rsplit("/", 1)[0], 0) + 1

    def tempo(n):
        if n in tempos:
            return tempos[n]
        base = n.rsplit("/", 1)[0]
        if base in tempos and base in partes:
            return tempos[base] / partes[base]
        return mediana

    faltam = [t[0] for t in testes if tempo(t[0]) == mediana and t[0] not in tempos]
    fila = [(n, tempo(n), s) for n, _, s, _ in testes]
    soma = sum(t for _, t, _ in fila)
    maior = max(fila, key=lambda t: t[1])
    print(f"tests: {len(fila)} ({len(faltam)} not measured, each taken at the median {mediana:.1f} s)")
    print(f"sum of test times: {soma:.0f} s; longest: {maior[0]} {maior[1]:.0f} s; "
          f"run alone: {sum(t for _, t, s in fila if s):.0f} s in {sum(1 for f in fila if f[2])} tests")
    for j in o.jobs:
        parede, (inicio, nome) = simular(fila, j)
        print(f"-j{j}: wall {parede:.0f} s (sum / jobs {soma / j:.0f} s); the last to start: {nome} at {inicio:.0f} s")
    if o.cpu:
        for c in o.nucleos:
            print(f"{c} cores: CPU floor {o.cpu / c:.0f} s ({o.cpu:.0f} CPU s)")


if __name__ == "__main__":
    main()
