#include "servidores/dbdispositivos/uRespostasMobile.h"

#include <cmath>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "plataforma/bd/banco.h"
#include "plataforma/bd/reconexao.h"

namespace dbd {

using DBDispositivos_Intf::ColunaPacote;
using DBDispositivos_Intf::TipoColunaPacote;
using P = TConsultaEnvioMacros::TipoParametro;

namespace {

ColunaPacote Texto(const char* nome, int tamanho) { return {nome, TipoColunaPacote::Texto, tamanho}; }
ColunaPacote Inteiro(const char* nome) { return {nome, TipoColunaPacote::Inteiro, 0}; }

std::string Minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

using ValorParametro = std::variant<int32_t, std::string>;

// A query the request may run: the store's statement and the values for its parameters.
struct ConsultaAceita {
  const TConsultaEnvioMacros* Definicao;
  std::vector<ValorParametro> Valores;  // in the order of Definicao->Parametros
};

// Why the request's query cannot run, or nothing when it can (its values then in `aceita`).
std::optional<std::string> Verificar(const DBDispositivos_Intf::TParametrosQuery& q, ConsultaAceita& aceita) {
  const TConsultaEnvioMacros* def = nullptr;
  for (const auto& c : ConsultasEnvioMacros())
    if (c.Nome == q.NomeTabela) def = &c;
  if (!def) return std::string("nome desconhecido");
  if (NormalizarSql(q.SQL) != NormalizarSql(def->Sql)) return std::string("texto SQL diferente do da consulta");
  const auto& nomes = q.GetListaNomeParametros();
  const auto& valores = q.GetListaValorParametros();
  if (nomes.GetCount() != valores.GetCount()) return std::string("nomes e valores de parâmetros em número diferente");
  aceita.Definicao = def;
  aceita.Valores.assign(def->Parametros.size(), ValorParametro{});
  std::vector<bool> dado(def->Parametros.size(), false);
  for (int32_t i = 0; i < nomes.GetCount(); ++i) {
    const std::string nome = Minusculas(nomes[i]);
    size_t k = 0;
    while (k < def->Parametros.size() && Minusculas(def->Parametros[k].Nome) != nome) ++k;
    if (k == def->Parametros.size()) return fmt::format("parâmetro [{}] desconhecido", nomes[i]);
    if (dado[k]) return fmt::format("parâmetro [{}] repetido", nomes[i]);
    dado[k] = true;
    const contrato::Variant v = valores[i];
    if (def->Parametros[k].Tipo == P::Inteiro) {
      double d = 0;
      if (!v.ComoNumero(d) || d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0)
        return fmt::format("parâmetro [{}] não é um inteiro", nomes[i]);
      aceita.Valores[k] = static_cast<int32_t>(d);
    } else {
      aceita.Valores[k] = v.Texto();
    }
  }
  for (size_t k = 0; k < dado.size(); ++k)
    if (!dado[k]) return fmt::format("parâmetro [{}] ausente", def->Parametros[k].Nome);
  return std::nullopt;
}

DBDispositivos_Intf::TPacoteDados Executar(plataforma::bd::TTransacao& tra, const ConsultaAceita& c) {
  const auto& def = *c.Definicao;
  plataforma::bd::TComando q(tra, def.Sql);
  for (size_t k = 0; k < def.Parametros.size(); ++k) {
    if (const auto* n = std::get_if<int32_t>(&c.Valores[k]))
      q.SetInteger(def.Parametros[k].Nome, *n);
    else
      q.SetString(def.Parametros[k].Nome, std::get<std::string>(c.Valores[k]));
  }
  DBDispositivos_Intf::TPacoteDados pacote;
  for (const auto& col : def.Colunas) pacote.AdicionarColuna(col.Nome, col.Tipo, col.Tamanho);
  q.Executar();
  while (q.Proximo()) {
    std::vector<DBDispositivos_Intf::ValorPacote> linha;
    linha.reserve(def.Colunas.size());
    for (unsigned i = 0; i < def.Colunas.size(); ++i) {
      const auto campo = q.Campo(i);
      if (campo.IsNull())
        linha.emplace_back(std::monostate{});
      else if (def.Colunas[i].Tipo == TipoColunaPacote::Inteiro)
        linha.emplace_back(campo.AsInt64());
      else
        linha.emplace_back(campo.AsString());
    }
    pacote.AdicionarLinha(std::move(linha));
  }
  return pacote;
}

}  // namespace

const std::vector<TConsultaEnvioMacros>& ConsultasEnvioMacros() {
  static const std::vector<TConsultaEnvioMacros> c = {
      {"ConQryMacros2_EnviarArvore",
       "SELECT MA.POSICAO, MA.TIPO, MA.DESCRICAO, MA.DESCRICAO_ATIVIDADE, TVCT.DESCRICAO AS TIPO_DADO, MA.MASCARA, "
       "MA.VALOR_DEFAULT,  MA.TAMANHO_MINIMO, MA.VALOR, MA.SALVAR_VISIBILIDADE_ATUAL, "
       "MA.RESTAURAR_VISIBILIDADE_ANTERIOR, MA.VISIBILIDADE_COMPLEMENTAR,  MA.STATUS FROM MACROS M INNER JOIN "
       "MACROS_ARVORE MA ON MA.CODIGO_MACRO = M.CODIGO LEFT JOIN TAB_VERT_CAMPOS TVC  ON TVC.CODIGO = "
       "MA.CAMPO_TABELA LEFT JOIN TAB_VERT_CAMPOS_TIPOS TVCT ON TVCT.CODIGO = TVC.CODIGO_CAMPO_TIPO WHERE M.VERSAO "
       "= :VERSAO  AND M.CRC = :CRC AND MA.APAGADO = 'F' AND M.ALTERADO = 'F' AND M.APAGADO = 'F' ORDER BY "
       "MA.POSICAO",
       {{"VERSAO", P::Inteiro}, {"CRC", P::Inteiro}},
       {Texto("POSICAO", 64), Texto("TIPO", 10), Texto("DESCRICAO", 250), Texto("DESCRICAO_ATIVIDADE", 250),
        Texto("TIPO_DADO", 250), Texto("MASCARA", 64), Texto("VALOR_DEFAULT", 64), Inteiro("TAMANHO_MINIMO"),
        Texto("VALOR", 64), Texto("SALVAR_VISIBILIDADE_ATUAL", 1), Texto("RESTAURAR_VISIBILIDADE_ANTERIOR", 1),
        Texto("VISIBILIDADE_COMPLEMENTAR", 1), Inteiro("STATUS")}},
      {"ConQryMacros2_EnviarVisibilidade",
       "SELECT POSICAO,   NOVA_VISIBILIDADE,   SALVAR_VISIBILIDADE_ATUAL,   RESTAURAR_VISIBILIDADE_ANTERIOR FROM (   "
       "SELECT DISTINCT MA.POSICAO,   MA.NOVA_VISIBILIDADE,   MA.SALVAR_VISIBILIDADE_ATUAL,   "
       "MA.RESTAURAR_VISIBILIDADE_ANTERIOR   FROM MACROS_VISIBILIDADE MV   INNER JOIN MACROS_ARVORE MA   ON "
       "MA.CODIGO = MV.CODIGO_MACRO_ARVORE   INNER JOIN MACROS M   ON M.CODIGO = MA.CODIGO_MACRO   WHERE MA.APAGADO "
       "= 'F' AND M.VERSAO = :VERSAO AND M.CRC = :CRC AND M.ALTERADO = 'F'   UNION ALL   SELECT DISTINCT "
       "MA.POSICAO,   MA.NOVA_VISIBILIDADE,   MA.SALVAR_VISIBILIDADE_ATUAL,   MA.RESTAURAR_VISIBILIDADE_ANTERIOR   "
       "FROM MACROS_ARVORE MA   INNER JOIN MACROS M   ON M.CODIGO = MA.CODIGO_MACRO   WHERE MA.APAGADO = 'F'   AND "
       "M.VERSAO = :VERSAO   AND M.CRC = :CRC   AND M.ALTERADO = 'F'   AND (MA.RESTAURAR_VISIBILIDADE_ANTERIOR = "
       "'T' OR MA.SALVAR_VISIBILIDADE_ATUAL = 'T' OR MA.VISIBILIDADE_COMPLEMENTAR = 'T')  AND MA.CODIGO NOT IN (   "
       "SELECT MV.CODIGO_MACRO_ARVORE   FROM MACROS_VISIBILIDADE MV   WHERE MV.CODIGO_MACRO_ARVORE = MA.CODIGO   )  "
       " )   ORDER BY POSICAO",
       {{"VERSAO", P::Inteiro}, {"CRC", P::Inteiro}},
       {Texto("POSICAO", 64), Texto("NOVA_VISIBILIDADE", 1), Texto("SALVAR_VISIBILIDADE_ATUAL", 1),
        Texto("RESTAURAR_VISIBILIDADE_ANTERIOR", 1)}},
      {"ConQryMacros2_EnviarVisibilidadeRegras",
       "SELECT DISTINCT MA.POSICAO, MV.POSICAO_MACRO_ARVOREVISIVEL, MV.INVISIVEL FROM MACROS_VISIBILIDADE MV  "
       "INNER JOIN MACROS_ARVORE MA ON MA.CODIGO = MV.CODIGO_MACRO_ARVORE AND MV.POSICAO_MACRO_ARVOREVISIVEL  IN "
       "(SELECT MA1.POSICAO FROM MACROS_ARVORE MA1 INNER JOIN MACROS M1 ON M1.CODIGO = MA1.CODIGO_MACRO WHERE  "
       "MA1.POSICAO = MV.POSICAO_MACRO_ARVOREVISIVEL AND MA1.APAGADO = 'F' AND M1.VERSAO = :VERSAO AND M1.CRC = "
       ":CRC)  INNER JOIN MACROS M ON M.CODIGO = MA.CODIGO_MACRO WHERE MA.APAGADO = 'F' AND M.VERSAO = :VERSAO "
       "AND M.CRC = :CRC AND  M.APAGADO = 'F' AND M.ALTERADO = 'F'",
       {{"VERSAO", P::Inteiro}, {"CRC", P::Inteiro}},
       {Texto("POSICAO", 64), Texto("POSICAO_MACRO_ARVOREVISIVEL", 64), Texto("INVISIVEL", 1)}},
      {"ConQryMacros2_EnviarComando",
       "SELECT DC.CODIGO AS CODIGOCOMANDO, DC.DESCRICAO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO, "
       "DCP.ARREDONDAMENTO, DCP.ESCALA, DCP.MASCARA,  DCP.TAMANHOBYTES, DCP.TIPO_CAMPO, DCP.VALORFIXO FROM "
       "DISPOSITIVOS_COMANDOS DC INNER JOIN DISPOSITIVOS_COMANDOS_PARAM DCP ON  DCP.CODIGODISPOSITIVOCOMANDO = "
       "DC.CODIGO AND DCP.APAGADO = 'F' INNER JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO =  DC.CODIGOTIPODISPOSITIVO "
       "WHERE DC.RESPOSTACOMANDO = 'EMC' AND DC.APAGADO = 'F' AND TD.IDENTIFICADOR = :CODIGOTIPODISPOSITIVO  AND "
       "DCP.INATIVO = 'F' AND DC.IDENTIFICADOR = '296' ORDER BY DCP.POSICAO",
       {{"CODIGOTIPODISPOSITIVO", P::Texto}},
       {Inteiro("CODIGOCOMANDO"), Texto("DESCRICAO", 250), Texto("IDENTIFICADOR", 10), Texto("TIMEOUT_RECONEXAO", 5),
        Texto("ARREDONDAMENTO", 1), Texto("ESCALA", 10), Texto("MASCARA", 64), Inteiro("TAMANHOBYTES"),
        Texto("TIPO_CAMPO", 2), Texto("VALORFIXO", 20)}},
  };
  return c;
}

std::string NormalizarSql(std::string_view sql) {
  std::string r;
  r.reserve(sql.size());
  bool branco = false;
  for (char ch : sql) {
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      branco = true;
      continue;
    }
    if (branco && !r.empty()) r += ' ';
    branco = false;
    r += ch;
  }
  return r;
}

TProcessarRequisicaoServidores::TProcessarRequisicaoServidores(const TConfigBanco& banco, TNorvaleLogger& logPrincipal)
    : configBanco_(banco), log_(logPrincipal) {}

TProcessarRequisicaoServidores::~TProcessarRequisicaoServidores() = default;

std::unique_ptr<DBDispositivos_Intf::ListaResultadoQuery> TProcessarRequisicaoServidores::GerarQuerys(
    const DBDispositivos_Intf::ListaParametrosQuery& consultas) {
  // Every query is checked before any runs: one that is not the store's refuses the request.
  std::vector<ConsultaAceita> aceitas(static_cast<size_t>(consultas.GetCount()));
  for (int32_t i = 0; i < consultas.GetCount(); ++i) {
    const auto* q = consultas[i];
    DBDispositivos_Intf::TParametrosQuery vazia;
    const auto& consulta = q ? *q : vazia;
    if (auto motivo = Verificar(consulta, aceitas[static_cast<size_t>(i)])) {
      log_.Adicionar(fmt::format("Função [GerarQrysEnvioMacros] sem processador para a consulta [{}]: {}; pedido "
                                 "recusado, nada executado",
                                 consulta.NomeTabela, *motivo),
                     false, {}, stError);
      return nullptr;
    }
  }
  auto r = std::make_unique<DBDispositivos_Intf::ListaResultadoQuery>();
  try {
    auto banco = CriarDatabase(configBanco_, &log_);
    auto tra = CriarConexao(*banco);
    for (const auto& c : aceitas)
      DBDispositivos_Intf::PreencherResultadoQuery(r->Add(), c.Definicao->Nome, Executar(*tra, c));
    tra->Commit();
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "TProcessarRequisicaoServidores.GerarQuerys", false);
    r->Clear();
  }
  return r;
}

}  // namespace dbd
