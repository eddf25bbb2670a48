#!/usr/bin/env python3
"""Counts the messages that cross a broker, per destination, while the road runs beside it.

One non-durable subscriber (the broker's administration account, automatic acknowledgement) on
every topic and queue of the system ("norvale.>"): it sees each message sent to a destination
once, whatever the number of durable readers behind it, which is what a broker's "messages a
second" means when it is set beside bench_stomp's raw ceiling. Requests and answers between the
programs are counted too: they cross the broker like the unit data.

  bench/cadeia/contar_broker.py --porta 61633 --credenciais var/ensaio/amq/credenciais \
      --saida contagem.txt [--intervalo 5]

Every --intervalo s it writes (replacing) the output file: "total=<n>", "bytes=<n>" (the
bodies' sizes), "inicio=<t>" (the wall clock of the first message), "ultimo=<t>" (of the last
one) and a line per destination, function and persistence, "<destino> <Funcao>[ persistente]=<n>".
It stops on SIGTERM or SIGINT, or when the process that started it is gone, after writing the
file a last time. The password is read from <credenciais>/norvale.ini and never printed.
Loopback only."""
import argparse
import os
import signal
import socket
import time


def credenciais(pasta):
    c = {}
    with open(os.path.join(pasta, "norvale.ini"), encoding="utf-8") as f:
        for linha in f:
            if "=" in linha:
                k, v = linha.rstrip("\n").split("=", 1)
                c[k.strip()] = v.strip()
    return c["Login"], c["Senha"]


def cab(valor):  # ActiveMQ decodes backslashes in STOMP 1.0 headers
    return valor.replace("\\", "\\\\")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--porta", type=int, required=True)
    ap.add_argument("--credenciais", required=True)
    ap.add_argument("--saida", required=True)
    ap.add_argument("--intervalo", type=float, default=5.0)
    a = ap.parse_args()
    login, senha = credenciais(a.credenciais)
    fim = []
    # Started by the drill: a drill that ends without stopping it (killed outright) leaves it
    # orphaned, and it then stops by itself.
    pai = os.getppid()
    signal.signal(signal.SIGTERM, lambda *_: fim.append(1))
    signal.signal(signal.SIGINT, lambda *_: fim.append(1))

    por_destino = {}
    inicio = ultimo = 0.0
    total = 0
    bytes_total = 0

    def gravar():
        tmp = a.saida + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(f"total={total}\nbytes={bytes_total}\ninicio={inicio:.3f}\nultimo={ultimo:.3f}\n")
            for d in sorted(por_destino):
                f.write(f"{d}={por_destino[d]}\n")
        os.replace(tmp, a.saida)

    s = None
    buf = bytearray()
    proxima = time.time() + a.intervalo
    while not fim and os.getppid() == pai:
        if s is None:
            try:
                s = socket.create_connection(("127.0.0.1", a.porta), timeout=5)
                s.sendall(f"CONNECT\nlogin:{cab(login)}\npasscode:{cab(senha)}\n\n\0".encode())
                for i, dest in enumerate(("/topic/norvale.>", "/queue/norvale.>")):
                    s.sendall(f"SUBSCRIBE\ndestination:{dest}\nid:{i}\nack:auto\n\n\0".encode())
                s.settimeout(0.5)
                buf.clear()
            except OSError:
                s = None
                # The broker is restarting (a fault of the drill): try again shortly.
                time.sleep(0.5)
                continue
        try:
            d = s.recv(1 << 20)
            if not d:
                raise OSError("closed")
            buf += d
        except socket.timeout:
            pass
        except OSError:
            s.close()
            s = None
        # Frames end at a NUL; the system's bodies are JSON text, never holding one.
        while True:
            n = buf.find(b"\0")
            if n < 0:
                break
            quadro = bytes(buf[:n])
            del buf[: n + 1]
            quadro = quadro.lstrip(b"\r\n")
            if not quadro.startswith(b"MESSAGE"):
                continue
            cabecalho = quadro.split(b"\n\n", 1)[0]
            destino, funcao, persistente = "?", "", False
            for linha in cabecalho.split(b"\n")[1:]:
                if linha.startswith(b"destination:"):
                    destino = linha[12:].decode(errors="replace")
                elif linha.startswith(b"Funcao:"):
                    funcao = linha[7:].decode(errors="replace")
                elif linha == b"persistent:true":
                    persistente = True
            agora = time.time()
            if not inicio:
                inicio = agora
            ultimo = agora
            total += 1
            bytes_total += len(quadro) - len(cabecalho) - 2
            chave = f"{destino} {funcao}{' persistente' if persistente else ''}"
            por_destino[chave] = por_destino.get(chave, 0) + 1
        if time.time() >= proxima:
            gravar()
            proxima = time.time() + a.intervalo
    gravar()


if __name__ == "__main__":
    main()
