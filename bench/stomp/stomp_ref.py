#!/usr/bin/env python3
"""Reference STOMP 1.0 producer/consumer on raw sockets (standard library only), the baseline
for bench_stomp: the same two measures through the same broker, 1 KB bodies.
  fluxo:     producer (one process) sends N messages as fast as it can, consumer (another
             process) receives them; messages/s first send -> last receive, latency per message.
  ida-volta: one message at a time, send then wait for it.
Usage: bench/stomp/stomp_ref.py [--mensagens N] [--rodadas R] [--tamanho B] [--ida-volta N]
The broker password is read from var/activemq/credenciais/<user>.ini and never printed."""
import argparse, multiprocessing as mp, os, socket, statistics, time, uuid

RAIZ = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def credenciais(usuario):
    var = os.environ.get("NORVALE_VAR_DIR") or os.path.join(RAIZ, "var")
    c = {}
    with open(os.path.join(var, "activemq", "credenciais", usuario + ".ini"), encoding="utf-8") as f:
        for linha in f:
            if "=" in linha:
                k, v = linha.rstrip("\n").split("=", 1)
                c[k] = v
    return c["Login"], c["Senha"]


def cab(valor):  # same escaping rule as the C++ client: ActiveMQ decodes backslashes on 1.0
    return valor.replace("\\", "\\\\")


class Conexao:
    def __init__(self, host, porta, login, senha):
        self.s = socket.create_connection((host, porta), timeout=10)
        self.s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buf = bytearray()
        self.s.sendall(f"CONNECT\nlogin:{cab(login)}\npasscode:{cab(senha)}\n\n\0".encode())
        cmd, _, _ = self.receber()
        if cmd != "CONNECTED":
            raise RuntimeError("broker refused the connection")

    def receber(self):
        while True:
            while self.buf[:1] in (b"\n", b"\r"):
                del self.buf[:1]
            fim = self.buf.find(b"\0")
            if fim >= 0:
                quadro = bytes(self.buf[:fim])
                del self.buf[:fim + 1]
                topo, _, corpo = quadro.partition(b"\n\n")
                linhas = topo.decode("utf-8").split("\n")
                cabs = {}
                for l in linhas[1:]:
                    k, _, v = l.partition(":")
                    cabs.setdefault(k, v)
                return linhas[0], cabs, corpo
            dados = self.s.recv(65536)
            if not dados:
                raise RuntimeError("connection closed")
            self.buf += dados

    def inscrever(self, destino):
        self.s.sendall(f"SUBSCRIBE\ndestination:{destino}\nack:auto\nreceipt:s1\n\n\0".encode())
        cmd, cabs, _ = self.receber()
        assert cmd == "RECEIPT", cmd

    def enviar(self, destino, t_ns, corpo):
        self.s.sendall((f"SEND\ndestination:{destino}\nSender:BenchStomp\nFuncao:InformarDadosPeriodico\n"
                        f"Receiver:\nTopicoResposta:BenchStomp\nDataHoraEnvio:16.12.2026 21:10:00.123\n"
                        f"T:{t_ns}\n\n").encode() + corpo + b"\0")

    def fechar(self):
        try:
            self.s.sendall(b"DISCONNECT\nreceipt:fim\n\n\0")
            self.receber()
        except Exception:
            pass
        self.s.close()


def percentil(v, p):
    v = sorted(v)
    return v[min(len(v) - 1, int(p * (len(v) - 1) + 0.5))] if v else 0.0


def consumidor(args, cred, destino, n, pronto, saida):
    c = Conexao(args.host, args.porta, *cred)
    c.inscrever(destino)
    pronto.send(True)
    lat = []
    c.s.settimeout(10)
    try:
        while len(lat) < n:
            _, cabs, _ = c.receber()
            lat.append((time.monotonic_ns() - int(cabs["T"])) / 1e6)
    except (socket.timeout, RuntimeError):
        pass
    fim = time.monotonic_ns()
    c.fechar()
    saida.send((lat, fim))


def fluxo(args, cred, corpo):
    destino = "/topic/norvale.bench." + uuid.uuid4().hex
    pronto_r, pronto_w = mp.Pipe(False)
    saida_r, saida_w = mp.Pipe(False)
    p = mp.Process(target=consumidor, args=(args, cred, destino, args.mensagens, pronto_w, saida_w))
    p.start()
    pronto_r.recv()
    prod = Conexao(args.host, args.porta, *cred)
    inicio = time.monotonic_ns()
    for _ in range(args.mensagens):
        prod.enviar(destino, time.monotonic_ns(), corpo)
    lat, fim = saida_r.recv()
    p.join()
    prod.fechar()
    return len(lat) / ((fim - inicio) / 1e9), percentil(lat, 0.5), percentil(lat, 0.99), len(lat)


def ida_volta(args, cred, corpo):
    destino = "/topic/norvale.bench." + uuid.uuid4().hex
    cons = Conexao(args.host, args.porta, *cred)
    cons.inscrever(destino)
    prod = Conexao(args.host, args.porta, *cred)
    lat = []
    inicio = time.monotonic_ns()
    for _ in range(args.ida_volta):
        t0 = time.monotonic_ns()
        prod.enviar(destino, t0, corpo)
        cons.receber()
        lat.append((time.monotonic_ns() - t0) / 1e6)
    total = (time.monotonic_ns() - inicio) / 1e9
    cons.fechar()
    prod.fechar()
    return len(lat) / total, percentil(lat, 0.5), percentil(lat, 0.99), len(lat)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--mensagens", type=int, default=50000)
    a.add_argument("--rodadas", type=int, default=5)
    a.add_argument("--tamanho", type=int, default=1024)
    a.add_argument("--ida-volta", type=int, default=5000)
    a.add_argument("--host", default="127.0.0.1")
    a.add_argument("--porta", type=int, default=61613)
    a.add_argument("--usuario", default="norvale")
    a.add_argument("--aquecimento", type=int, default=1)
    args = a.parse_args()
    cred = credenciais(args.usuario)
    corpo = ('{"Mensagem":"' + "x" * max(0, args.tamanho - 16) + '"}').encode()
    print(f"reference client (Python {'.'.join(map(str, __import__('sys').version_info[:3]))}): "
          f"{args.mensagens} messages of {len(corpo)} bytes per run, {args.rodadas} runs, {args.ida_volta} round trips per run")
    for _ in range(args.aquecimento):
        fluxo(args, cred, corpo)
    rf, ri = [], []
    for r in range(args.rodadas):
        f = fluxo(args, cred, corpo)
        i = ida_volta(args, cred, corpo)
        print(f"run {r + 1}: fluxo {f[0]:9.0f} msg/s p50 {f[1]:.3f} ms p99 {f[2]:.3f} ms ({f[3]} received) | "
              f"ida-volta {i[0]:7.0f} msg/s p50 {i[1]:.3f} ms p99 {i[2]:.3f} ms")
        rf.append(f)
        ri.append(i)
    for nome, rs in (("fluxo", rf), ("ida-volta", ri)):
        print(f"MEDIAN {nome:<12} {statistics.median(x[0] for x in rs):9.0f} msg/s  "
              f"p50 {statistics.median(x[1] for x in rs):8.3f} ms  p99 {statistics.median(x[2] for x in rs):8.3f} ms")


if __name__ == "__main__":
    main()
