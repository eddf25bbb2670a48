"""C++ text of the remote parts of a unit: service interfaces, client proxies, asynchronous
proxies, server invokers, event-sink interfaces, event writers and event invokers; and, for the
tests, echo implementations with a conformance test over every operation."""
from emissor import CABECALHO, ELEM_CPP, membro, qual, enum_desc, cstr

TEXTOS = {"String", "WideString", "Utf8String", "Bytes"}
ESCALARES = {"Integer": "int32_t", "Int64": "int64_t", "Double": "double", "DateTime": "TDateTime",
             "Boolean": "bool"}
METODO = {"Integer": "Inteiro", "Int64": "Int64", "Double": "Double", "DateTime": "DataHora",
          "Boolean": "Booleano", "Variant": "Variant", "Binary": "Binario"}


def base_nome(u):
    return u.nome[:-5] if u.nome.endswith("_Intf") else u.nome


def biblioteca(u):
    for nome, valor, _ in u.opcoes:
        if nome == "library":
            return valor
    return base_nome(u)


def objeto(t):
    return t.kind in ("Struct", "Array")


def cpp_valor(t):
    if t.kind in ESCALARES:
        return ESCALARES[t.kind]
    if t.kind in TEXTOS:
        return "std::string"
    if t.kind == "Variant":
        return "contrato::Variant"
    if t.kind == "Enum":
        return qual(t)
    if t.kind == "Binary":
        return "std::optional<std::string>"
    return f"std::unique_ptr<{qual(t)}>"


def cpp_in(t):
    if t.kind in ESCALARES or t.kind == "Enum":
        return cpp_valor(t)
    if objeto(t):
        return f"const {qual(t)}*"
    return f"const {cpp_valor(t)}&"


def cpp_par(p):
    return f"{cpp_in(p.tipo)} {membro(p.nome)}" if p.direcao == "in" else f"{cpp_valor(p.tipo)}& {membro(p.nome)}"


def assinatura(op, extra=None):
    pars = ([extra] if extra else []) + [cpp_par(p) for p in op.parametros]
    res = cpp_valor(op.resultado) if op.resultado else "void"
    return res, ", ".join(pars)


def escrever(t, expr, ptr=False):
    """Statement writing expr (a value; for objects a pointer when ptr, else a unique_ptr)."""
    if objeto(t):
        return f"e.Objeto({expr if ptr else expr + '.get()'}, {qual(t)}::StaticClassInfo());"
    if t.kind in TEXTOS:
        return f"e.Texto({expr});"
    if t.kind == "Enum":
        return f"e.Enum({enum_desc(t)[1:]}, static_cast<uint8_t>({expr}));"
    return f"e.{METODO[t.kind]}({expr});"


def entregue(t, expr):
    """expr handed over (moved) where the writer can keep it whole: texts and binaries."""
    return f"std::move({expr})" if t.kind in TEXTOS or t.kind == "Binary" else expr


def ler(t):
    if objeto(t):
        return f"l.Objeto<{qual(t)}>()"
    if t.kind in TEXTOS:
        return "l.Texto()"
    if t.kind == "Enum":
        return f"static_cast<{qual(t)}>(l.Enum({enum_desc(t)[1:]}))"
    return f"l.{METODO[t.kind]}()"


def arg_in(p):
    return f"{membro(p.nome)}.get()" if objeto(p.tipo) and p.direcao == "in" else membro(p.nome)


def servicos(u):
    return [b for b in u.blocos if b.genero == "service"]


def sinks(u):
    return [b for b in u.blocos if b.genero == "eventsink"]


def emitir_remoto(u):
    ns, lib, base = u.nome, biblioteca(u), base_nome(u)
    cab = CABECALHO.format(fontes=", ".join(sorted(set(p.replace("\\", "/").split("/")[-1] for p in u.arquivos))))
    h = [cab, "#pragma once\n#include <cstdint>\n#include <memory>\n#include <optional>\n#include <string>\n\n",
         f'#include "contrato/{ns}.h"\n#include "plataforma/remoto/canal.h"\n#include "plataforma/remoto/eventos.h"\n',
         '#include "plataforma/remoto/servidor.h"\n\n', f"namespace {ns} {{\n\n",
         f"inline constexpr const char* kBiblioteca = {cstr(lib)};\n\n"]
    c = [cab, f'#include "contrato/{ns}_Remoto.h"\n\n#include <fmt/format.h>\n\nnamespace {ns} {{\n\n']
    for nome, _ in u.excecoes:
        h.append(f"NORVALE_EXCECAO({nome}, EROException);\n")
    for s in servicos(u):
        h.append(f"\n// ---- service {s.nome} ----\ninline constexpr const char* kGuid_I{s.nome} = \"{s.guid}\";\n")
        h.append(f"class I{s.nome} {{\n public:\n  virtual ~I{s.nome}() = default;\n")
        for op in s.operacoes:
            r, pars = assinatura(op)
            h.append(f"  virtual {r} {op.nome}({pars}) = 0;\n")
        h.append("};\n\n")
        h.append(f"// A service built one operation at a time derives from this base: every operation it does not\n"
                 f"// override answers the caller \"{s.nome}.<Operation> not implemented\".\n"
                 f"class T{s.nome}_Base : public I{s.nome} {{\n public:\n")
        for op in s.operacoes:
            r, pars = assinatura(op)
            h.append(f"  {r} {op.nome}({pars}) override;\n")
        h.append("};\n\n")
        for op in s.operacoes:
            r, pars = assinatura(op)
            c.append(f"{r} T{s.nome}_Base::{op.nome}({pars}) {{\n"
                     f'  throw EROException("{s.nome}.{op.nome} not implemented");\n}}\n\n')
        h.append(f"class T{s.nome}_Proxy : public I{s.nome} {{\n public:\n"
                 f"  explicit T{s.nome}_Proxy(remoto::Canal& canal, std::string interface = \"{s.nome}\")\n"
                 f"      : fCanal(canal), fInterface(std::move(interface)) {{}}\n")
        for op in s.operacoes:
            r, pars = assinatura(op)
            h.append(f"  {r} {op.nome}({pars}) override;\n")
        h.append(" private:\n  remoto::Canal& fCanal;\n  std::string fInterface;\n};\n")
        for op in s.operacoes:
            r, pars = assinatura(op)
            c.append(f"{r} T{s.nome}_Proxy::{op.nome}({pars}) {{\n  remoto::EscritorValores e;\n")
            for p in op.parametros:
                if p.direcao != "out":
                    c.append("  " + escrever(p.tipo, membro(p.nome), ptr=(p.direcao == "in")) + "\n")
            c.append(f'  remoto::Resposta resposta = fCanal.Chamar(kBiblioteca, fInterface, "{op.nome}", e);\n'
                     "  auto& l = resposta.Leitor();\n  (void)l;\n")
            if op.resultado:
                c.append(f"  auto Result = {ler(op.resultado)};\n")
            for p in op.parametros:
                if p.direcao != "in":
                    c.append(f"  {membro(p.nome)} = {ler(p.tipo)};\n")
            c.append("  l.Fim();\n")
            if op.resultado:
                c.append("  return Result;\n")
            c.append("}\n\n")
    for s in sinks(u):
        h.append(f"\n// ---- event sink {s.nome} ----\ninline constexpr const char* kGuid_I{s.nome} = \"{s.guid}\";\n")
        h.append(f"class I{s.nome} {{\n public:\n  virtual ~I{s.nome}() = default;\n")
        for op in s.operacoes:
            _, pars = assinatura(op)
            h.append(f"  virtual void {op.nome}({pars}) = 0;\n")
        h.append("};\n\n")
        h.append(f"// Server side: one event message per call, handed to the repository for the sessions\n"
                 f"// that SessionList and the two flags select.\n"
                 f"class T{s.nome}_Writer : public remoto::EscritorEventos {{\n public:\n"
                 f"  explicit T{s.nome}_Writer(remoto::RepositorioEventos& r) : remoto::EscritorEventos(r, kBiblioteca, \"{s.nome}\") {{}}\n")
        for op in s.operacoes:
            _, pars = assinatura(op, "const std::string& Remetente")
            h.append(f"  void {op.nome}({pars});\n")
        h.append("};\n\n")
        h.append(f"// Client side: reads an event's values and calls the handler; unknown events are dropped.\n"
                 f"class T{s.nome}_Invoker {{\n public:\n"
                 f"  static void Invocar(I{s.nome}& alvo, const std::string& evento, remoto::LeitorValores& l);\n"
                 f"  static void Registrar(remoto::ReceptorEventos& receptor, I{s.nome}& alvo) {{\n"
                 f"    receptor.RegistrarManipulador(\"{s.nome}\", [&alvo](const std::string& ev, remoto::LeitorValores& l) {{ Invocar(alvo, ev, l); }});\n"
                 f"  }}\n}};\n")
        for op in s.operacoes:
            _, pars = assinatura(op, "const std::string& Remetente")
            c.append(f"void T{s.nome}_Writer::{op.nome}({pars}) {{\n  remoto::EscritorValores e;\n")
            for p in op.parametros:
                c.append("  " + escrever(p.tipo, membro(p.nome), ptr=True) + "\n")
            c.append(f'  Armazenar(Remetente, "{op.nome}", e);\n}}\n\n')
        c.append(f"void T{s.nome}_Invoker::Invocar(I{s.nome}& alvo, const std::string& evento, remoto::LeitorValores& l) {{\n")
        for op in s.operacoes:
            c.append(f'  if (evento == "{op.nome}") {{\n')
            for p in op.parametros:
                c.append(f"    auto {membro(p.nome)} = {ler(p.tipo)};\n")
            c.append("    l.Fim();\n")
            c.append(f"    alvo.{op.nome}({', '.join(arg_in(p) for p in op.parametros)});\n    return;\n  }}\n")
        c.append("}\n\n")
    h.append("\n// Registers the unit's exception classes, so that a server error of such a class is raised\n"
             "// with its class on the client. Idempotent.\nvoid RegistrarRemoto();\n\n")
    c.append("void RegistrarRemoto() {\n")
    for nome, _ in u.excecoes:
        c.append(f'  remoto::RegistrarExcecao("{nome}", [](const std::string& m) {{ throw {nome}(m); }});\n')
    c.append("}\n\n")
    h.append(f"}}  // namespace {ns}\n")
    c.append(f"}}  // namespace {ns}\n")

    # Invokers.
    hi = [cab, f'#pragma once\n#include <functional>\n#include <memory>\n\n#include "contrato/{ns}_Remoto.h"\n\nnamespace {ns} {{\n\n']
    ci = [cab, f'#include "contrato/{base}_Invk.h"\n\n#include <fmt/format.h>\n\nnamespace {ns} {{\n\n']
    for s in servicos(u):
        hi.append(f"// Reads a call of {s.nome}, calls the implementation and writes \"<Operation>Response\".\n"
                  f"class T{s.nome}_Invoker {{\n public:\n"
                  f"  // Gives the instance that answers one call; the call carries the caller's session and the server.\n"
                  f"  using Fabrica = std::function<std::shared_ptr<I{s.nome}>(remoto::Chamada&)>;\n"
                  f"  // The same for an instance that needs neither.\n"
                  f"  using FabricaSimples = std::function<std::shared_ptr<I{s.nome}>()>;\n"
                  f"  // Dispatches by operation name; an unknown one fails with \"Unknown method ...\".\n"
                  f"  static void Invocar(I{s.nome}& instancia, remoto::Chamada& c);\n"
                  f"  // The service as the server registers it; fabrica gives the instance of each call.\n"
                  f"  static remoto::ServicoRegistrado Servico(Fabrica fabrica);\n"
                  f"  static void Registrar(remoto::Servidor& s, Fabrica fabrica) {{ s.RegistrarServico(Servico(std::move(fabrica))); }}\n"
                  f"  static void Registrar(remoto::Servidor& s, FabricaSimples fabrica) {{\n"
                  f"    Registrar(s, Fabrica([f = std::move(fabrica)](remoto::Chamada&) {{ return f(); }}));\n  }}\n")
        for op in s.operacoes:
            hi.append(f"  static void Invoke_{op.nome}(I{s.nome}& instancia, remoto::Chamada& c);\n")
        hi.append("};\n\n")
        for op in s.operacoes:
            ci.append(f"void T{s.nome}_Invoker::Invoke_{op.nome}(I{s.nome}& instancia, remoto::Chamada& c) {{\n"
                      "  auto& l = c.Leitor();\n  (void)l;\n")
            for p in op.parametros:
                if p.direcao == "out":
                    ci.append(f"  {cpp_valor(p.tipo)} {membro(p.nome)}{{}};\n")
                else:
                    ci.append(f"  auto {membro(p.nome)} = {ler(p.tipo)};\n")
            ci.append("  l.Fim();\n")
            args = ", ".join(arg_in(p) for p in op.parametros)
            if op.resultado:
                ci.append(f"  auto Result = instancia.{op.nome}({args});\n")
            else:
                ci.append(f"  instancia.{op.nome}({args});\n")
            ci.append(f'  auto& e = c.Resposta("{op.nome}Response");\n  (void)e;\n')
            # The invoker's values are its own: texts and binaries are handed over, so a large one
            # is sent from where the service left it.
            if op.resultado:
                ci.append("  " + escrever(op.resultado, entregue(op.resultado, "Result")) + "\n")
            for p in op.parametros:
                if p.direcao != "in":
                    ci.append("  " + escrever(p.tipo, entregue(p.tipo, membro(p.nome))) + "\n")
            ci.append("}\n\n")
        ci.append(f"void T{s.nome}_Invoker::Invocar(I{s.nome}& instancia, remoto::Chamada& c) {{\n"
                  f"  using F = void (*)(I{s.nome}&, remoto::Chamada&);\n"
                  "  static const std::unordered_map<std::string, F> tabela = {\n")
        for op in s.operacoes:
            ci.append(f'      {{"{op.nome}", &Invoke_{op.nome}}},\n')
        ci.append("  };\n  auto it = tabela.find(c.Operacao());\n"
                  "  if (it == tabela.end())\n"
                  '    throw EROException(fmt::format("Unknown method {} for interface {}", c.Operacao(), c.Interface()));\n'
                  "  it->second(instancia, c);\n}\n\n")
        pad = "SemSessao" if s.sem_sessao else "Exige"
        ci.append(f"remoto::ServicoRegistrado T{s.nome}_Invoker::Servico(Fabrica fabrica) {{\n"
                  f"  remoto::ServicoRegistrado s;\n  s.Nome = \"{s.nome}\";\n  s.Biblioteca = kBiblioteca;\n"
                  f"  s.Ancestral = \"{s.pai or ''}\";\n  s.Padrao = remoto::PoliticaSessao::{pad};\n")
        for op in s.operacoes:
            ci.append(f'  s.Operacoes["{op.nome}"] = true;\n')
            if op.abre_sessao:
                ci.append(f'  s.Politicas["{op.nome}"] = remoto::PoliticaSessao::Abre;\n')
        ci.append("  s.Invocar = [fabrica = std::move(fabrica)](remoto::Chamada& c) {\n"
                  "    auto instancia = fabrica(c);\n    Invocar(*instancia, c);\n  };\n  return s;\n}\n\n")
    hi.append(f"}}  // namespace {ns}\n")
    ci.append(f"}}  // namespace {ns}\n")

    # Asynchronous proxies: the same messages, the answer collected later through the call's own
    # handle, so one proxy serves any number of calls of one operation from any thread.
    ha = [cab, f'#pragma once\n#include <chrono>\n#include <string>\n\n#include "contrato/{ns}_Remoto.h"\n\nnamespace {ns} {{\n\n']
    ca = [cab, f'#include "contrato/{base}_Async.h"\n\nnamespace {ns} {{\n\n']
    for s in servicos(u):
        ha.append(f"// Invoke_<Operation> sends the call and answers its handle; Retrieve_<Operation> waits for that\n"
                  f"// call's answer and reads it. tempoLimite: how long the call may take, counted from Invoke\n"
                  f"// (zero: the channel's TempoLimite). The proxy keeps no state of its calls: any thread may use it.\n"
                  f"class T{s.nome}_AsyncProxy {{\n public:\n"
                  f"  explicit T{s.nome}_AsyncProxy(remoto::Canal& canal, std::string interface = \"{s.nome}\")\n"
                  f"      : fCanal(canal), fInterface(std::move(interface)) {{}}\n")
        for op in s.operacoes:
            ins = ", ".join([f"{cpp_in(p.tipo)} {membro(p.nome)}" for p in op.parametros if p.direcao != "out"]
                            + ["std::chrono::milliseconds tempoLimite = {}"])
            outs = ", ".join(["remoto::ChamadaAssincrona& chamada"]
                             + [f"{cpp_valor(p.tipo)}& {membro(p.nome)}" for p in op.parametros if p.direcao != "in"])
            r = cpp_valor(op.resultado) if op.resultado else "void"
            ha.append(f"  [[nodiscard]] remoto::ChamadaAssincrona Invoke_{op.nome}({ins});\n  {r} Retrieve_{op.nome}({outs});\n")
        ha.append(" private:\n  remoto::Resposta Aguardar(remoto::ChamadaAssincrona& chamada, const char* operacao);\n"
                  "  remoto::Canal& fCanal;\n  std::string fInterface;\n};\n\n")
        ca.append(f"remoto::Resposta T{s.nome}_AsyncProxy::Aguardar(remoto::ChamadaAssincrona& chamada, const char* operacao) {{\n"
                  "  if (chamada.Operacao() != operacao)\n"
                  "    throw EROException(fInterface + \".\" + operacao + \": the handle is of a call of \" +\n"
                  "                       (chamada.Operacao().empty() ? std::string(\"nothing\") : chamada.Operacao()));\n"
                  "  return fCanal.Aguardar(chamada);\n}\n\n")
        for op in s.operacoes:
            ins = ", ".join([f"{cpp_in(p.tipo)} {membro(p.nome)}" for p in op.parametros if p.direcao != "out"]
                            + ["std::chrono::milliseconds tempoLimite"])
            outs = ", ".join(["remoto::ChamadaAssincrona& chamada"]
                             + [f"{cpp_valor(p.tipo)}& {membro(p.nome)}" for p in op.parametros if p.direcao != "in"])
            r = cpp_valor(op.resultado) if op.resultado else "void"
            ca.append(f"remoto::ChamadaAssincrona T{s.nome}_AsyncProxy::Invoke_{op.nome}({ins}) {{\n  remoto::EscritorValores e;\n")
            for p in op.parametros:
                if p.direcao != "out":
                    ca.append("  " + escrever(p.tipo, membro(p.nome), ptr=objeto(p.tipo)) + "\n")
            ca.append(f'  return fCanal.Iniciar(kBiblioteca, fInterface, "{op.nome}", e, tempoLimite);\n}}\n\n')
            ca.append(f"{r} T{s.nome}_AsyncProxy::Retrieve_{op.nome}({outs}) {{\n"
                      f'  auto resposta = Aguardar(chamada, "{op.nome}");\n  auto& l = resposta.Leitor();\n  (void)l;\n')
            if op.resultado:
                ca.append(f"  auto Result = {ler(op.resultado)};\n")
            for p in op.parametros:
                if p.direcao != "in":
                    ca.append(f"  {membro(p.nome)} = {ler(p.tipo)};\n")
            ca.append("  l.Fim();\n" + ("  return Result;\n" if op.resultado else "") + "}\n\n")
    ha.append(f"}}  // namespace {ns}\n")
    ca.append(f"}}  // namespace {ns}\n")
    return {f"{ns}_Remoto.h": "".join(h), f"{ns}_Remoto.cpp": "".join(c),
            f"{base}_Invk.h": "".join(hi), f"{base}_Invk.cpp": "".join(ci),
            f"{base}_Async.h": "".join(ha), f"{base}_Async.cpp": "".join(ca)}
