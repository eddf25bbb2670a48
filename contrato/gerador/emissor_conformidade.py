"""Conformance test of a unit's remote parts (tests only): an echo implementation of every
service and sink that records what it received, and one test per service and per sink that
calls every operation over a real channel and checks names, order, values and Out parameters.
The fixture and helpers (namespace conf) come from the test's own conformidade.h."""
from emissor import CABECALHO, membro, qual, cstr
from emissor_remoto import (TEXTOS, objeto, cpp_valor, cpp_in, assinatura, escrever, servicos, sinks,
                            base_nome)


def valor(t, k):
    """C++ expression of the test value number k of type t (objects: a unique_ptr, none when k % 3 == 0)."""
    if t.kind == "Integer":
        return f"int32_t({1000 + k})"
    if t.kind == "Int64":
        return f"int64_t({(1 << 40) + k}LL)"
    if t.kind == "Double":
        return f"double({k}.25)"
    if t.kind == "DateTime":
        return f"TDateTime({45000 + k}.123456789)"
    if t.kind == "Boolean":
        return "true" if k % 2 else "false"
    if t.kind in TEXTOS:
        return cstr(f"v{k} çã \"x\"")
    if t.kind == "Variant":
        return f"contrato::Variant(int64_t({k}))"
    if t.kind == "Enum":
        return f"static_cast<{qual(t)}>({k % len(t.decl.valores)})"
    if t.kind == "Binary":
        return "std::optional<std::string>()" if k % 2 else f'std::optional<std::string>(std::string("\\0\\xFF" "b{k}", 4 + {len(str(k))}))'
    if k % 3 == 0:
        return f"std::unique_ptr<{qual(t)}>()"
    return f"conf::Objeto<{qual(t)}>({k})"


def codigo(t, expr, ptr):
    return f"[&] {{ remoto::EscritorValores e; {escrever(t, expr, ptr)} return e.Dados(); }}()"


def emitir_conformidade(u):
    ns = u.nome
    base = base_nome(u)
    o = [CABECALHO.format(fontes=ns), '#include "conformidade.h"\n\n',
         f'#include "contrato/{ns}_Remoto.h"\n#include "contrato/{base}_Invk.h"\n\n',
         f"namespace {ns} {{\nnamespace {{\n\n"]
    for s in servicos(u):
        o.append(f"class TEco_{s.nome} : public I{s.nome} {{\n public:\n"
                 f"  explicit TEco_{s.nome}(conf::Registro& r) : fR(r) {{}}\n")
        for i, op in enumerate(s.operacoes):
            r, pars = assinatura(op)
            o.append(f"  {r} {op.nome}({pars}) override {{\n    std::vector<std::string> v;\n")
            for j, p in enumerate(op.parametros):
                if p.direcao == "out":
                    o.append(f"    {membro(p.nome)} = {valor(p.tipo, 100 + j)};\n")
                else:
                    o.append(f"    v.push_back({codigo(p.tipo, membro(p.nome), p.direcao == 'in')});\n")
            o.append(f'    fR.Adicionar("{s.nome}.{op.nome}", std::move(v));\n')
            if op.resultado:
                o.append(f"    return {valor(op.resultado, 500 + i)};\n")
            o.append("  }\n")
        o.append(" private:\n  conf::Registro& fR;\n};\n\n")
    for s in sinks(u):
        o.append(f"class TEco_{s.nome} : public I{s.nome} {{\n public:\n"
                 f"  explicit TEco_{s.nome}(conf::Registro& r) : fR(r) {{}}\n")
        for op in s.operacoes:
            _, pars = assinatura(op)
            o.append(f"  void {op.nome}({pars}) override {{\n    std::vector<std::string> v;\n")
            for p in op.parametros:
                o.append(f"    v.push_back({codigo(p.tipo, membro(p.nome), True)});\n")
            o.append(f'    fR.Adicionar("{s.nome}.{op.nome}", std::move(v));\n  }}\n')
        o.append(" private:\n  conf::Registro& fR;\n};\n\n")
    o.append("}  // namespace\n\n")
    o.append(f"void RegistrarEcos(remoto::Servidor& s, conf::Registro& r) {{\n")
    for s in servicos(u):
        o.append(f"  T{s.nome}_Invoker::Registrar(s, [&r] {{ return std::make_shared<TEco_{s.nome}>(r); }});\n")
    o.append("}\n\n")
    for s in servicos(u):
        o.append(f"TEST_F(ConformidadeRemota, {ns}_{s.nome}) {{\n  contrato::RegistrarUnidade(\"{ns}\");\n  RegistrarEcos(Servidor(), Registro());\n  Iniciar();\n"
                 f"  T{s.nome}_Proxy proxy(Canal());\n")
        for i, op in enumerate(s.operacoes):
            o.append(f"  {{  // {op.nome}\n    SCOPED_TRACE(\"{s.nome}.{op.nome}\");\n")
            args = []
            for j, p in enumerate(op.parametros):
                v = membro(p.nome)
                o.append(f"    {cpp_valor(p.tipo)} {v} = {valor(p.tipo, 10 * i + j) if p.direcao != 'out' else '{}'};\n")
                args.append(f"{v}.get()" if objeto(p.tipo) and p.direcao == "in" else v)
            o.append("    std::vector<std::string> enviados;\n")
            for p in op.parametros:
                if p.direcao != "out":
                    o.append(f"    enviados.push_back({codigo(p.tipo, membro(p.nome), False)});\n")
            chamada = f"proxy.{op.nome}({', '.join(args)})"
            if op.resultado:
                o.append(f"    auto Result = {chamada};\n")
                o.append(f"    auto esperado = {valor(op.resultado, 500 + i)};\n")
                o.append(f"    EXPECT_EQ({codigo(op.resultado, 'Result', False)}, {codigo(op.resultado, 'esperado', False)});\n")
            else:
                o.append(f"    {chamada};\n")
            o.append(f'    Registro().Conferir("{s.nome}.{op.nome}", enviados);\n')
            for j, p in enumerate(op.parametros):
                if p.direcao == "out":
                    o.append(f"    {{\n      auto esperado = {valor(p.tipo, 100 + j)};\n"
                             f"      EXPECT_EQ({codigo(p.tipo, membro(p.nome), False)}, {codigo(p.tipo, 'esperado', False)}) << \"{p.nome}\";\n    }}\n")
            o.append("  }\n")
        o.append("}\n\n")
    for s in sinks(u):
        o.append(f"TEST_F(ConformidadeRemota, {ns}_{s.nome}) {{\n  contrato::RegistrarUnidade(\"{ns}\");\n  Iniciar();\n"
                 f"  TEco_{s.nome} eco(Registro());\n  remoto::ReceptorEventos receptor(Canal());\n"
                 f"  T{s.nome}_Invoker::Registrar(receptor, eco);\n  receptor.Ativar();\n"
                 f"  T{s.nome}_Writer w(Servidor().Eventos());\n  w.SessionList = {{Canal().ClientId()}};\n"
                 "  std::vector<std::pair<std::string, std::vector<std::string>>> esperados;\n")
        for i, op in enumerate(s.operacoes):
            o.append("  {\n")
            args = ["Canal().ClientId()"]
            for j, p in enumerate(op.parametros):
                o.append(f"    {cpp_valor(p.tipo)} {membro(p.nome)} = {valor(p.tipo, 10 * i + j)};\n")
                args.append(f"{membro(p.nome)}.get()" if objeto(p.tipo) else membro(p.nome))
            o.append("    std::vector<std::string> v;\n")
            for p in op.parametros:
                o.append(f"    v.push_back({codigo(p.tipo, membro(p.nome), False)});\n")
            o.append(f'    esperados.emplace_back("{s.nome}.{op.nome}", std::move(v));\n'
                     f"    w.{op.nome}({', '.join(args)});\n  }}\n")
        o.append("  Registro().ConferirSequencia(esperados);\n}\n\n")
    o.append(f"}}  // namespace {ns}\n")
    return "".join(o)
