#include "servidores/dbdispositivos/uProcessarMacrosConsulta.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include "plataforma/base/excecoes.h"

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/dbdispositivos/uNotificacoes.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

using plataforma::bd::TComando;

namespace {

std::string SemBrancos(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') r += c;
  return r;
}

std::string Aparado(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

// A text argument of RETORNO(...), written with or without quotes.
std::string TextoArgumento(std::string_view s) {
  std::string t = Aparado(s);
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') t = t.substr(1, t.size() - 2);
  return t;
}

// Position of the ")" that closes the "(" just before `inicio`; npos when none.
size_t FechaParentese(const std::string& s, size_t inicio) {
  int nivel = 1;
  bool literal = false;
  for (size_t i = inicio; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') literal = !literal;
    if (literal) continue;
    if (c == '(') ++nivel;
    if (c == ')' && --nivel == 0) return i;
  }
  return std::string::npos;
}

std::vector<std::string> SepararArgumentos(std::string_view s) {
  std::vector<std::string> r(1);
  int nivel = 0;
  bool literal = false;
  for (char c : s) {
    if (c == '\'') literal = !literal;
    if (!literal) {
      if (c == '(') ++nivel;
      if (c == ')') --nivel;
      if (c == ',' && nivel == 0) {
        r.emplace_back();
        continue;
      }
    }
    r.back() += c;
  }
  return r;
}

// The name a qualified column expression is read back by (the part after the first ".").
std::string NomeColuna(const std::string& expressao) {
  const std::string e = SemBrancos(expressao);
  const size_t p = e.find('.');
  if (p == std::string::npos || p + 1 >= e.size())
    throw EConvertError(fmt::format("Coluna [{}] de RETORNO sem alias: não pode ser lida", expressao));
  return e.substr(p + 1);
}

// One SELECT and nothing more: no second statement, no comment that could hide one.
void VerificarSomenteSelect(const std::string& sql) {
  const std::string t = Aparado(sql);
  std::string inicio = t.substr(0, 7);
  for (char& c : inicio)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (inicio.rfind("SELECT", 0) != 0 ||
      (inicio.size() > 6 && inicio[6] != ' ' && inicio[6] != '\t' && inicio[6] != '\r' && inicio[6] != '\n'))
    throw EConvertError("Script de consulta recusado: não é um SELECT");
  bool literal = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\'') literal = !literal;
    if (literal) continue;
    if (c == ';' || (c == '-' && i + 1 < t.size() && t[i + 1] == '-') ||
        (c == '/' && i + 1 < t.size() && t[i + 1] == '*'))
      throw EConvertError("Script de consulta recusado: mais de um comando ou comentário");
  }
}

void EscreverByte(std::string& s, int v) { s += static_cast<char>(static_cast<unsigned char>(v & 0xFF)); }
void EscreverPalavra(std::string& s, int v) {
  EscreverByte(s, v >> 8);
  EscreverByte(s, v);
}

}  // namespace

TScriptConsulta MontarScriptConsulta(const std::string& script,
                                     const std::function<std::string(const std::string&)>& valorCampo,
                                     const std::string& identificadorVeiculo) {
  TScriptConsulta r;
  std::string s = script;
  // MACRO(campo) and MACRO(campo1 + campo2): the typed values, as one bound text.
  for (size_t p = s.find("MACRO("); p != std::string::npos; p = s.find("MACRO(", p)) {
    const size_t fim = s.find(')', p + 6);
    if (fim == std::string::npos) throw EConvertError("MACRO( sem fechamento no script");
    const std::string dentro = s.substr(p + 6, fim - p - 6);
    std::string valor;
    size_t a = 0;
    for (;;) {
      const size_t b = dentro.find('+', a);
      valor += valorCampo(SemBrancos(dentro.substr(a, b == std::string::npos ? std::string::npos : b - a)));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    const std::string nome = fmt::format("MACRO_{}", r.Parametros.size() + 1);
    r.Parametros.emplace_back(nome, valor);
    const std::string marca = " :" + nome + " ";
    s.replace(p, fim - p + 1, marca);
    p += marca.size();
  }
  static const std::string kCampoFixo = "CAMPO_FIXO(IDENTIFICADOR_VEICULO)";
  for (size_t p = s.find(kCampoFixo); p != std::string::npos; p = s.find(kCampoFixo, p)) {
    const std::string nome = fmt::format("CAMPO_FIXO_{}", r.Parametros.size() + 1);
    r.Parametros.emplace_back(nome, identificadorVeiculo);
    const std::string marca = " :" + nome + " ";
    s.replace(p, kCampoFixo.size(), marca);
    p += marca.size();
  }
  if (const size_t p = s.find("RETORNO("); p != std::string::npos) {
    const size_t fim = FechaParentese(s, p + 8);
    if (fim == std::string::npos) throw EConvertError("RETORNO( sem fechamento no script");
    auto args = SepararArgumentos(std::string_view(s).substr(p + 8, fim - p - 8));
    if (args.size() < 4) throw EConvertError("RETORNO( com menos de quatro argumentos");
    if (args.size() > 54) args.resize(54);  // at most 50 parameter columns
    std::string colunas = Aparado(args[0]);
    r.ColunaRetorno = NomeColuna(args[0]);
    r.Prefixo = TextoArgumento(args[1]);
    r.RetornoPadrao = TextoArgumento(args[2]);
    r.ChamadaFuncao = SemBrancos(TextoArgumento(args[3]));
    std::map<std::string, int> repetidas;
    for (size_t i = 4; i < args.size(); ++i) {
      const std::string e = SemBrancos(args[i]);
      if (e.empty()) continue;
      colunas += ", " + e;
      const std::string nome = NomeColuna(e);
      const int n = repetidas[nome]++;
      r.ColunasParametros.push_back(n == 0 ? nome : nome + std::to_string(n));
    }
    s.replace(p, fim - p + 1, colunas);
  }
  VerificarSomenteSelect(s);
  r.Sql = std::move(s);
  return r;
}

std::string RegistroRespostaConsulta(int32_t idPacote, const DBDispositivos_Intf::TRetornoConsulta& r,
                                     const std::function<void(const char*)>& cortado) {
  std::string corpo;
  EscreverByte(corpo, 0);
  EscreverByte(corpo, idPacote);
  if (!r.Campo.empty() && !r.Retorno.empty()) {
    EscreverPalavra(corpo, 1);
    EscreverPalavra(corpo, 1);
    const size_t niveis = r.Campo.size() / 2;
    EscreverByte(corpo, static_cast<int>(niveis));
    for (size_t i = 0; i < niveis; ++i) {
      const char a = r.Campo[2 * i], b = r.Campo[2 * i + 1];
      const bool digitos = a >= '0' && a <= '9' && b >= '0' && b <= '9';
      EscreverByte(corpo, digitos ? (a - '0') * 10 + (b - '0') : 0);
    }
    EscreverByte(corpo, r.Valido ? 1 : 0);
    auto texto = [&](std::string t, const char* parte) {
      if (t.size() > 255) {
        t.resize(255);
        if (cortado) cortado(parte);
      }
      EscreverByte(corpo, static_cast<int>(t.size()));
      corpo += t;
    };
    texto(r.Retorno, "Retorno");
    int funcao = 0;
    try {
      funcao = r.ChamadaFuncaoPND.empty() ? 0 : std::stoi(r.ChamadaFuncaoPND);
    } catch (const std::exception&) {
      funcao = 0;
    }
    EscreverByte(corpo, funcao);
    std::string juntos;
    const auto& lista = r.GetParametros();
    for (int32_t i = 0; i < lista.GetCount(); ++i) juntos += (i ? "|" : "") + lista[i];
    texto(juntos, "Parametros");
  }
  std::string registro;
  EscreverByte(registro, 0xA3);
  EscreverPalavra(registro, static_cast<int>(corpo.size()));
  return registro + corpo;
}

TProcessarMacrosConsulta::TProcessarMacrosConsulta(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarMacrosConsulta", std::move(contexto), tempoEspera) {}

TProcessarMacrosConsulta::~TProcessarMacrosConsulta() { EncerrarThread(); }

void TProcessarMacrosConsulta::InicializarVariaveisBD() {
  TProcessar::InicializarVariaveisBD();
  recarregar_ = true;
}

void TProcessarMacrosConsulta::AoPerderConexao() {}

void TProcessarMacrosConsulta::AdicionarConsulta(const Mobile_Intf::TMobile& dados, const std::string& dispositivo,
                                                 const std::string& tecnologia,
                                                 std::optional<TSolicitanteConsulta> mobile) {
  TConsultaMacro c;
  c.Dados = std::make_unique<Mobile_Intf::TMobile>();
  c.Dados->Assign(dados);
  c.Dispositivo = dispositivo;
  c.Tecnologia = tecnologia;
  c.Mobile = std::move(mobile);
  {
    std::lock_guard g(SecaoCritica);
    fila_.push_back(std::move(c));
  }
  Acordar();
}

void TProcessarMacrosConsulta::CarregarVeiculos() {
  std::string passo = "Limpar lista";
  try {
    veiculos_.clear();
    mobiles_.clear();
    AbrirTransacao();
    passo = "Veiculos";
    // Tracking units with macro data, with their vehicle's keypad configuration checksum.
    TComando q(Transacao(),
               "SELECT D.NUMERO_SERIE, D.CODIGO, V.CODIGO, V.IDENTIFICADOR, DIM.DATAHORA_ULTIMO_PACOTE_TR, "
               "V.CODIGO_GRUPO_CG, COALESCE((SELECT FIRST 1 C.CRC FROM VEICULOS_CG_CRC C WHERE C.CODIGO_VEICULO = "
               "V.CODIGO AND C.DISPOSITIVO_IDENTIFICADOR = '10' ORDER BY C.CODIGO DESC), -1) "
               "FROM VEICULOS_DISPOSITIVOS VD "
               "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
               "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
               "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
               "JOIN DISPOSITIVOS_INFO_MACROS DIM ON DIM.CODIGODISPOSITIVO = D.CODIGO "
               "WHERE VD.REMOVIDO = 'F' ORDER BY D.NUMERO_SERIE");
    q.Executar();
    while (q.Proximo()) {
      TVeiculo v;
      v.CodigoDispositivo = q.Campo(1u).AsInteger();
      v.CodigoVeiculo = q.Campo(2u).AsInteger();
      v.Identificador = q.Campo(3u).AsString();
      v.DataHoraBaixaHistorico = q.Campo(4u).IsNull() ? 0 : q.Campo(4u).AsDateTime();
      v.CodigoGrupoCgVeiculo = q.Campo(5u).AsInteger();
      v.CgVeiculoCrc = q.Campo(6u).AsInteger();
      LogProcessador().AdicionarFmt("CarregarVeiculos [Identificar Veiculo e Dispositivo [%.4d - %.4d] - [%s]]", false,
                                    stDebug, v.CodigoVeiculo, v.CodigoDispositivo, q.Campo(0u).AsString());
      veiculos_[q.Campo(0u).AsString()] = std::move(v);
    }
    passo = "CarregarMobile";
    TComando m(Transacao(),
               "SELECT D.CODIGO, D.NUMERO_SERIE FROM DISPOSITIVOS D JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = "
               "D.CODIGOTIPODISPOSITIVO WHERE D.APAGADO = 'F' AND TD.IDENTIFICADOR = '11' ORDER BY D.NUMERO_SERIE");
    m.Executar();
    while (m.Proximo()) mobiles_[m.Campo(1u).AsString()] = m.Campo(0u).AsInteger();
    Transacao().Commit();
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, NomeClasse() + "." + passo, false);
    try {
      if (Transacao().Ativa()) Transacao().Rollback();
    } catch (...) {
    }
    throw;
  }
}

void TProcessarMacrosConsulta::Processar() {
  std::string passo = "Iniciar Processar";
  std::vector<TConsultaMacro> lista;
  try {
    if (recarregar_) {
      CarregarVeiculos();
      recarregar_ = false;
    }
    passo = "Popular Lista Interna";
    {
      std::lock_guard g(SecaoCritica);
      lista.swap(fila_);
    }
    for (auto& c : lista) Responder(c);
  } catch (const std::exception& e) {
    recarregar_ = true;
    try {
      if (Transacao().Ativa()) Transacao().Rollback();
    } catch (...) {
    }
    LogProcessador().AdicionarErroCritico(&e, "TProcessarMacrosConsulta.Processar." + passo, false);
    if (plataforma::bd::ErroDeConexao(e)) {
      // Nothing was answered of what was left: it waits for the new attachment.
      std::lock_guard g(SecaoCritica);
      fila_.insert(fila_.begin(), std::make_move_iterator(lista.begin()), std::make_move_iterator(lista.end()));
      throw;
    }
  }
}

void TProcessarMacrosConsulta::Responder(TConsultaMacro& c) {
  const auto& d = *c.Dados;
  auto log = [&](const std::string& t) {
    LogProcessador().Adicionar(fmt::format("TProcessarMacrosConsulta.Processar[{}].{}", d.NumeroSerieAVL, t), false, {},
                               stDebug);
  };
  DBDispositivos_Intf::TRetornoConsulta resposta;
  const auto it = veiculos_.find(d.NumeroSerieAVL);
  if (it == veiculos_.end()) {
    log("Veiculo não identificado");
    return;
  }
  const TVeiculo& v = it->second;
  const auto guid = c.Mobile ? c.Mobile->GUID : std::string();
  log(fmt::sprintf("codigoVeiculo: %d - CodigoDispositivo : %d - GUID[%s]", v.CodigoVeiculo, v.CodigoDispositivo,
                   guid));
  AbrirTransacao();
  log("*Macros.BuscaFuncao - Versão =" + d.VersaoArvore + " CRC = " + std::to_string(d.CRC) +
      " Funcao = " + d.IDFuncao);
  TComando funcao(Transacao(),
                  "SELECT FIRST 1 MA.CODIGO FROM MACROS M JOIN MACROS_ARVORE MA ON MA.CODIGO_MACRO = M.CODIGO "
                  "WHERE M.VERSAO = :VERSAO AND M.CRC = :CRC AND MA.TIPO = 'F' AND MA.APAGADO = 'F' AND "
                  "MA.POSICAO = :FUNCAO");
  funcao.SetString("VERSAO", d.VersaoArvore.empty() ? std::string("0") : d.VersaoArvore);
  funcao.SetInteger("CRC", d.CRC);
  funcao.SetString("FUNCAO", Aparado(d.IDFuncao));
  funcao.Executar();
  const bool achou = funcao.Proximo();
  funcao.Fechar();
  log(std::string("Macros.BuscaFuncao ") + (achou ? "" : "Não ") + "Encontrou");
  if (achou) {
    // The value typed in the field named by its description (blanks removed), "" when absent.
    TComando porDescricao(Transacao(),
                          "SELECT FIRST 1 MA.POSICAO FROM MACROS M JOIN MACROS_ARVORE MA ON MA.CODIGO_MACRO = "
                          "M.CODIGO WHERE M.VERSAO = :VERSAO AND M.CRC = :CRC AND MA.APAGADO = 'F' AND "
                          "REPLACE(MA.DESCRICAO, ' ', '') = :NOME");
    auto valorCampo = [&](const std::string& nome) -> std::string {
      porDescricao.SetString("VERSAO", d.VersaoArvore.empty() ? std::string("0") : d.VersaoArvore);
      porDescricao.SetInteger("CRC", d.CRC);
      porDescricao.SetString("NOME", nome);
      porDescricao.Executar();
      std::string posicao;
      if (porDescricao.Proximo()) posicao = porDescricao.Campo(0u).AsString();
      porDescricao.Fechar();
      const auto& campos = d.GetListaCampos();
      for (int32_t i = 0; i < campos.GetCount(); ++i)
        if (const auto* f = campos[i]; f && !posicao.empty() && f->IdCampo == posicao) return f->ValorCampo;
      return {};
    };
    TComando campoScript(Transacao(),
                         "SELECT FIRST 1 MC.SCRIPT_SQL FROM MACROS M JOIN MACROS_ARVORE MA ON MA.CODIGO_MACRO = "
                         "M.CODIGO JOIN MACROS_CONSULTA MC ON MC.CODIGO_MACRO_ARVORE = MA.CODIGO WHERE M.VERSAO = "
                         ":VERSAO AND M.CRC = :CRC AND MA.TIPO = 'C' AND MA.APAGADO = 'F' AND MA.POSICAO = :CAMPO");
    const auto& campos = d.GetListaCampos();
    for (int32_t i = 0; i < campos.GetCount(); ++i) {
      const auto* f = campos[i];
      if (!f) continue;
      log("Procurando campo = " + f->IdCampo);
      campoScript.SetString("VERSAO", d.VersaoArvore.empty() ? std::string("0") : d.VersaoArvore);
      campoScript.SetInteger("CRC", d.CRC);
      campoScript.SetString("CAMPO", f->IdCampo);
      campoScript.Executar();
      std::string script;
      const bool tem = campoScript.Proximo();
      if (tem) script = campoScript.Campo(0u).AsString();
      campoScript.Fechar();
      if (!tem) {
        log("Campo Não Encontrado = " + f->IdCampo + " Valor = " + f->ValorCampo);
        continue;
      }
      log("Campo Encontrado");
      TScriptConsulta sc;
      try {
        sc = MontarScriptConsulta(script, valorCampo, v.Identificador);
      } catch (const EConvertError& e) {
        LogProcessador().Adicionar(fmt::format("Campo [{}]: {}; script não executado", f->IdCampo, e.what()), false, {},
                                   stError);
        continue;
      }
      log("SELECT = " + sc.Sql);
      // The script runs read-only: whatever it calls, it changes nothing.
      plataforma::bd::OpcoesTransacao somenteLeitura;
      somenteLeitura.SomenteLeitura = true;
      plataforma::bd::TTransacao leitura(Banco(), somenteLeitura);
      TComando q(leitura, sc.Sql);
      for (const auto& [nome, valor] : sc.Parametros) q.SetString(nome, valor);
      q.Executar();
      resposta.Campo = f->IdCampo;
      bool primeira = true;
      while (q.Proximo()) {
        if (primeira) {
          const auto r = q.Campo(sc.ColunaRetorno);
          resposta.Retorno = sc.Prefixo + (r.IsNull() ? std::string() : r.AsString());
          resposta.Valido = true;
          resposta.ChamadaFuncaoPND = sc.ChamadaFuncao;
          log("Adicionando Retorno = " + resposta.Retorno);
          primeira = false;
        }
        for (const auto& col : sc.ColunasParametros) {
          const auto p = q.Campo(col);
          resposta.GetParametros().Add(p.IsNull() ? std::string() : p.AsString());
        }
      }
      if (primeira) {
        log("Retorno Não Encontrado = " + sc.RetornoPadrao);
        resposta.Retorno = sc.RetornoPadrao;
        resposta.Valido = false;
      }
      leitura.Commit();
    }
  }
  log(fmt::format("Envio Macros Consulta: {} -> {}", c.Dispositivo, guid));
  if (c.Mobile) {
    if (auto* canal = CanalNotificacoes())
      canal->SolicitarInformacao(c.Mobile->Solicitante, c.Mobile->TopicoOrigem, c.Mobile->Funcao, {"GUID"},
                                 {contrato::Variant(c.Mobile->GUID)}, {"ListaMacrosMobile"}, {&resposta});
  } else if (auto w = Registro().EnvioComandos()) {
    DBDispositivos_Intf::TEnvioComandos cmd;
    cmd.CodigoDispositivo = v.CodigoDispositivo;
    cmd.CodigoVeiculo = v.CodigoVeiculo;
    cmd.UltimoSerial = 0;
    cmd.Ultima_DataHora = v.DataHoraBaixaHistorico;
    cmd.NumeroSerie = d.NumeroSerieAVL;
    cmd.VersaoFW = RegistroRespostaConsulta(d.IDPacote, resposta, [&](const char* parte) {
      LogProcessador().Adicionar(
          fmt::format("Resposta de consulta [{}]: {} com mais de 255 bytes cortado em 255", d.NumeroSerieAVL, parte),
          false, {}, stWarning);
    });
    cmd.IdentificadorDispositivo = c.Dispositivo;
    cmd.IdentificadorTecnologia = "10";
    cmd.Descricao = "Envio Macros Consulta";
    cmd.TipoComando = "MCS";
    cmd.CRC = v.CgVeiculoCrc;
    cmd.CodigoGrupoCRC = v.CodigoGrupoCgVeiculo;
    cmd.CodigoTipoDispositivo = 0;
    cmd.NumeroSerieMobile.clear();  // the query's tunnel origin: a query message carries none
    cmd.TunelOrigem = "00";
    w->AdicionarComando(cmd);
  }
  Transacao().Commit();
  ++respondidas_;
}

}  // namespace dbd
