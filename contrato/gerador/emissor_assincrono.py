"""C++ text of the client's asynchronous service proxies with one pending operation each:
Invoke_<Operation> sends the request and returns at once, Retrieve_<Operation> reads the answer
of the last request later; AnswerReceived tells whether it is there. Only the five services the
desktop client calls this way get one; every other unit gets an empty file."""
from emissor import CABECALHO, membro, cstr
from emissor_remoto import TEXTOS, base_nome, cpp_in, cpp_valor, escrever, ler, objeto, servicos

SERVICOS_ASSINCRONOS = ("ServidorDB", "ServiceLogin", "ServidorAlarme", "ServidorRelatorio", "ServidorMapLink")


def com_resposta(op):
    return op.resultado is not None or any(p.direcao != "in" for p in op.parametros)


def assinaturas(op):
    ins = ", ".join(f"{cpp_in(p.tipo)} {membro(p.nome)}" for p in op.parametros if p.direcao != "out")
    outs = ", ".join(f"{cpp_valor(p.tipo)}& {membro(p.nome)}" for p in op.parametros if p.direcao != "in")
    r = cpp_valor(op.resultado) if op.resultado else "void"
    return ins, outs, r


BASE = r'''
NORVALE_EXCECAO(EROAsyncException, EROException);
NORVALE_EXCECAO(EROTimeout, EROException);

// What every asynchronous interface offers besides its operations.
class IROAsyncInterface {
 public:
  virtual ~IROAsyncInterface() = default;
  // A request running on a worker thread: never, the channel sends without waiting.
  virtual bool Busy() const = 0;
  // The identifier of the last request sent, as decimal text.
  virtual std::string MessageID() const = 0;
  virtual void MessageID(const std::string& id) = 0;
  // The answer (or the server's refusal) of the last request is there; never waits.
  virtual bool AnswerReceived() const = 0;
  // How long Retrieve_ waits for an answer: the channel's request time-out.
  virtual std::chrono::milliseconds RequestTimeout() const = 0;
};

// One pending operation per proxy: a newer request, or the proxy's release, drops the answer of
// an older one (the channel discards it when it arrives), so unread answers never pile up.
class TROAsyncProxy {
 protected:
  TROAsyncProxy(remoto::Canal& canal, std::string interface) : fCanal(canal), fInterface(std::move(interface)) {}
  ~TROAsyncProxy() = default;

  void Enviar(const char* operacao, remoto::EscritorValores& e, bool comResposta) {
    if (!fCanal.Conectado()) {
      try {
        fCanal.Conectar();
      } catch (const ERONetworkError&) {
        throw EROException("No connection available");
      }
    }
    std::lock_guard l(fMutex);
    auto chamada = fCanal.Iniciar(kBiblioteca, fInterface, operacao, e);
    fMessageID = std::to_string(ProximoId());
    if (comResposta) {
      fPendente = operacao;
      fChamada = std::make_unique<remoto::ChamadaAssincrona>(std::move(chamada));
    } else {
      fChamada.reset();
    }
  }

  remoto::Resposta Receber(const char* operacao) {
    std::lock_guard l(fMutex);
    if (!fPendente.empty() && fPendente != operacao)
      throw EROAsyncException(fmt::format("Call to Retrieve_{} does not match previous call to Invoke_{}.", operacao,
                                          fPendente));
    if (!fChamada || !fChamada->Valida()) throw EROTimeout("Unknown response id " + fMessageID);
    // Whatever the wait gives, the request is forgotten: a second Retrieve_ finds no request.
    auto chamada = std::move(fChamada);
    try {
      auto resposta = fCanal.Aguardar(*chamada);
      fPendente.clear();
      return resposta;
    } catch (const ERONetworkError& e) {
      if (std::chrono::steady_clock::now() >= chamada->Prazo()) throw EROTimeout("Timeout waiting for response");
      if (std::string_view(e.what()).starts_with("Server busy")) throw EROException("Server queue full");
      throw;
    } catch (...) {
      // The server's own exception: the request is answered.
      fPendente.clear();
      throw;
    }
  }

  bool Respondida() const {
    std::lock_guard l(fMutex);
    return fChamada && fChamada->Pronta();
  }
  std::string Identificador() const {
    std::lock_guard l(fMutex);
    return fMessageID;
  }
  void DefinirIdentificador(const std::string& id) {
    std::lock_guard l(fMutex);
    fMessageID = id;
  }
  std::chrono::milliseconds TempoLimite() const { return fCanal.Config().TempoLimite; }

 private:
  static uint64_t ProximoId() {
    static std::atomic<uint64_t> id{0};
    return ++id;
  }

  remoto::Canal& fCanal;
  std::string fInterface;
  mutable std::mutex fMutex;
  std::string fPendente;
  std::string fMessageID;
  std::unique_ptr<remoto::ChamadaAssincrona> fChamada;
};
'''


def emitir_assincrono(u):
    ns_intf, base = u.nome, base_nome(u)
    ns = f"{base}_Async"
    cab = CABECALHO.format(fontes=", ".join(sorted(set(p.replace("\\", "/").split("/")[-1] for p in u.arquivos))))
    alvo = [s for s in servicos(u) if s.nome in SERVICOS_ASSINCRONOS]
    h = [cab, "#pragma once\n"]
    c = [cab, f'#include "contrato/{base}_AsyncCliente.h"\n']
    if not alvo:
        h.append(f"// {ns_intf} has no service the desktop client calls asynchronously.\n")
        return {f"{base}_AsyncCliente.h": "".join(h), f"{base}_AsyncCliente.cpp": "".join(c)}
    h.append("#include <atomic>\n#include <chrono>\n#include <memory>\n#include <mutex>\n#include <string>\n"
             "#include <string_view>\n\n#include <fmt/format.h>\n\n"
             f'#include "contrato/{ns_intf}_Remoto.h"\n\nnamespace {ns} {{\n\n'
             f"using {ns_intf}::kBiblioteca;\n")
    h.append(BASE)
    c.append(f"\nnamespace {ns} {{\n\n")
    for s in alvo:
        ops = s.operacoes
        h.append(f"\n// ---- {s.nome}: Invoke_ members in the contract's order, then Retrieve_ members ----\n"
                 f"class I{s.nome}_Async : public IROAsyncInterface {{\n public:\n")
        for op in ops:
            ins, _, _ = assinaturas(op)
            h.append(f"  virtual void Invoke_{op.nome}({ins}) = 0;\n")
        for op in ops:
            if com_resposta(op):
                _, outs, r = assinaturas(op)
                h.append(f"  virtual {r} Retrieve_{op.nome}({outs}) = 0;\n")
        h.append("};\n\n")
        h.append(f"class T{s.nome}_AsyncProxy final : public TROAsyncProxy, public I{s.nome}_Async {{\n public:\n"
                 f"  explicit T{s.nome}_AsyncProxy(remoto::Canal& canal) : TROAsyncProxy(canal, InterfaceName()) {{}}\n"
                 f"  static const char* InterfaceName() {{ return {cstr(s.nome)}; }}\n"
                 "  bool Busy() const override { return false; }\n"
                 "  std::string MessageID() const override { return Identificador(); }\n"
                 "  void MessageID(const std::string& id) override { DefinirIdentificador(id); }\n"
                 "  bool AnswerReceived() const override { return Respondida(); }\n"
                 "  std::chrono::milliseconds RequestTimeout() const override { return TempoLimite(); }\n")
        for op in ops:
            ins, _, _ = assinaturas(op)
            h.append(f"  void Invoke_{op.nome}({ins}) override;\n")
        for op in ops:
            if com_resposta(op):
                _, outs, r = assinaturas(op)
                h.append(f"  {r} Retrieve_{op.nome}({outs}) override;\n")
        h.append("};\n\n")
        h.append(f"// Every call gives a new proxy on the channel; it goes with its last reference.\n"
                 f"class Co{s.nome}_Async {{\n public:\n"
                 f"  static std::shared_ptr<I{s.nome}_Async> Create(remoto::Canal& canal) {{\n"
                 f"    return std::make_shared<T{s.nome}_AsyncProxy>(canal);\n  }}\n}};\n")
        for op in ops:
            ins, outs, r = assinaturas(op)
            c.append(f"void T{s.nome}_AsyncProxy::Invoke_{op.nome}({ins}) {{\n  remoto::EscritorValores e;\n")
            for p in op.parametros:
                if p.direcao != "out":
                    c.append("  " + escrever(p.tipo, membro(p.nome), ptr=objeto(p.tipo)) + "\n")
            c.append(f'  Enviar("{op.nome}", e, {"true" if com_resposta(op) else "false"});\n}}\n\n')
        for op in ops:
            if not com_resposta(op):
                continue
            ins, outs, r = assinaturas(op)
            c.append(f"{r} T{s.nome}_AsyncProxy::Retrieve_{op.nome}({outs}) {{\n")
            for p in op.parametros:
                if p.direcao != "in" and p.tipo.kind in TEXTOS:
                    c.append(f"  {membro(p.nome)}.clear();\n")
            c.append(f'  auto resposta = Receber("{op.nome}");\n  auto& l = resposta.Leitor();\n  (void)l;\n')
            if op.resultado:
                c.append(f"  auto Result = {ler(op.resultado)};\n")
            for p in op.parametros:
                if p.direcao != "in":
                    c.append(f"  {membro(p.nome)} = {ler(p.tipo)};\n")
            c.append("  l.Fim();\n" + ("  return Result;\n" if op.resultado else "") + "}\n\n")
    h.append(f"}}  // namespace {ns}\n")
    c.append(f"}}  // namespace {ns}\n")
    return {f"{base}_AsyncCliente.h": "".join(h), f"{base}_AsyncCliente.cpp": "".join(c)}
