#include "servidores/dbclient/servicos/uProcessadoresOperacao.h"

#include <fmt/format.h>

#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"

namespace dbclient {

using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;

namespace {

// A field of the row and the statement that answers the company of the code it holds
// (parameter :CODIGO).
struct Referencia {
  const char* Campo;
  const char* SqlEmpresa;
};

constexpr const char* kOperacao = "SELECT CODIGOEMPRESA FROM OPERACOES WHERE CODIGO = :CODIGO";
constexpr const char* kPeriodo = "SELECT CODIGOEMPRESA FROM PERIODOS WHERE CODIGO = :CODIGO";
constexpr const char* kConjunto = "SELECT CODIGOEMPRESA FROM PERIODOS_VISITA WHERE CODIGO = :CODIGO";
constexpr const char* kCliente = "SELECT CODIGOEMPRESA FROM CLIENTES WHERE CODIGO = :CODIGO";
constexpr const char* kTurno = "SELECT CODIGOEMPRESA FROM TURNO WHERE CODIGO = :CODIGO";
constexpr const char* kArea = "SELECT CODIGOEMPRESA FROM AREAS WHERE CODIGO = :CODIGO";
constexpr const char* kRoteiro = "SELECT CODIGOEMPRESA FROM ROTEIROS WHERE CODIGO = :CODIGO";
constexpr const char* kItinerario = "SELECT CODIGOEMPRESA FROM ITINERARIOS WHERE CODIGO = :CODIGO";
constexpr const char* kVeiculo = "SELECT CODIGOEMPRESA FROM VEICULOS WHERE CODIGO = :CODIGO";
constexpr const char* kEscalaVeiculo = "SELECT CODIGOEMPRESA FROM ESCALAS_VEICULOS WHERE CODIGO = :CODIGO";
constexpr const char* kEscala =
    "SELECT V.CODIGOEMPRESA FROM ESCALAS S JOIN ESCALAS_VEICULOS V ON V.CODIGO = S.CODIGOESCALAVEICULO WHERE "
    "S.CODIGO = :CODIGO";
constexpr const char* kParceiro = "SELECT CODIGOEMPRESA FROM PARCEIROS WHERE CODIGO = :CODIGO";
constexpr const char* kTipoUsuario = "SELECT CODIGOEMPRESA FROM TIPOS_USUARIOS WHERE CODIGO = :CODIGO";
constexpr const char* kLigacaoTecnologia =
    "SELECT O.CODIGOEMPRESA FROM OPERACOES_TECNOLOGIA OT JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES WHERE "
    "OT.CODIGO = :CODIGO";
constexpr const char* kCerca = "SELECT CODIGOEMPRESA FROM CERCASELETRONICAS WHERE CODIGO = :CODIGO";
// A technology answers the session's company only when it is licensed to it.
constexpr const char* kTecnologiaLicenciada =
    "SELECT CODIGOEMPRESA FROM EMPRESAS_TECNOLOGIAS WHERE CODIGOTECNOLOGIA = :CODIGO AND CODIGOEMPRESA = "
    ":CODIGOEMPRESA";
constexpr const char* kMacroSetor = "SELECT CODIGOEMPRESA FROM MACROSETORES WHERE CODIGO = :CODIGO";
constexpr const char* kSetor =
    "SELECT M.CODIGOEMPRESA FROM SETORES S JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR WHERE S.CODIGO = "
    ":CODIGO";
// A customer type answers the session's company when it is the company's own or shared with it.
constexpr const char* kTipoCliente =
    "SELECT E.CODIGOEMPRESAS FROM CLIENTES_TIPOS_EMPRESAS E WHERE E.CODIGOTIPOSCLIENTES = :CODIGO AND "
    "E.CODIGOEMPRESAS = :CODIGOEMPRESA UNION ALL SELECT T.CODIGOEMPRESA FROM CLIENTES_TIPOS T WHERE T.CODIGO = :CODIGO "
    "AND T.CODIGOEMPRESA = :CODIGOEMPRESA";
// A reference type answers the session's company when it is the company's own or shared with it.
constexpr const char* kTipoReferencia =
    "SELECT E.CODIGOEMPRESAS FROM REFERENCIAS_TIPOS_EMPRESAS E WHERE E.CODIGOTIPOSREFERENCIAS = :CODIGO AND "
    "E.CODIGOEMPRESAS = :CODIGOEMPRESA UNION ALL SELECT T.CODIGOEMPRESA FROM REFERENCIAS_TIPO T WHERE T.CODIGO = "
    ":CODIGO AND T.CODIGOEMPRESA = :CODIGOEMPRESA";
// The link tables are the system's, not a company's: any live one may be linked.
constexpr const char* kVinculacaoTabela =
    "SELECT CAST(:CODIGOEMPRESA AS INTEGER) FROM VINCULACOES_TABELAS WHERE CODIGO = :CODIGO AND COALESCE(APAGADO, "
    "'F') = 'F'";
constexpr const char* kCalibragem =
    "SELECT O.CODIGOEMPRESA FROM OPERACOES_ITINERARIOS_CONFIG C JOIN OPERACOES O ON O.CODIGO = C.CODIGOOPERACAO WHERE "
    "C.CODIGO = :CODIGO";

// Each code the new row names (an empty or 0 code names nothing) must be the session's company's.
void ConferirReferencias(MotorServidor& m, Alteracao& a, const char* tabela, const std::vector<Referencia>& refs) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  for (const auto& r : refs) {
    if (!a.TemCampo(r.Campo)) continue;
    const auto& v = a.Novo(r.Campo);
    if (v.Nulo() || v.ComoInteiro() == 0) continue;
    plataforma::bd::TComando q(m.Transacao(), r.SqlEmpresa);
    q.SetInt64("CODIGO", v.ComoInteiro());
    if (std::string_view(r.SqlEmpresa).find(":CODIGOEMPRESA") != std::string_view::npos)
      q.SetInt64("CODIGOEMPRESA", m.Contexto().CodigoEmpresa);
    q.Executar();
    const bool daEmpresa = q.Proximo() && !q.Campo(0u).IsNull() && q.Campo(0u).AsInt64() == m.Contexto().CodigoEmpresa;
    q.Fechar();
    if (!daEmpresa)
      throw EDatabaseError(fmt::format("{}: {} {} is not the company's", tabela, r.Campo, v.ComoInteiro()));
  }
}

tabelas::Processador Conferido(const char* nome, const char* tabela, std::vector<Referencia> refs,
                               std::string exclusao = {}) {
  tabelas::Processador p;
  p.Nome = nome;
  p.ComandoExclusao = std::move(exclusao);
  p.Antes = [tabela, refs = std::move(refs)](MotorServidor& m, Alteracao& a) {
    ConferirReferencias(m, a, tabela, refs);
  };
  return p;
}

// A list that only deletes (soft), through the delete command given.
tabelas::Processador SoExclui(const char* nome, std::string exclusao) {
  tabelas::Processador p;
  p.Nome = nome;
  p.Insere = false;
  p.Altera = false;
  p.ComandoExclusao = std::move(exclusao);
  return p;
}

}  // namespace

void AdicionarProcessadoresOperacao(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // Period sets (visit forecasts and delivery windows): the set and its agenda rows, one per
  // period; the lists mark a set deleted and leave its rows.
  for (const auto& [entidade, exclusao] : {std::pair{"PrevisaoVisitas", "bp.PrevisaoVisitas.Delete"},
                                           std::pair{"ProgramacaoEntrega", "bp.ProgramacaoEntrega.Delete"}}) {
    const std::string e = entidade;
    p[e + ".Edita"] = Conferido("bp_PeriodosVisita", "PERIODOS_VISITA", {{"CODIGOOPERACOES", kOperacao}});
    p[e + ".Browse"] = SoExclui("bp_PeriodosVisita", exclusao);
    p[e + ".AgendaPeriodosVisitas"] = Conferido("bp_PeriodosVisitaAgenda", "PERIODOS_VISITA_AGENDA",
                                                {{"CODIGOPERIODO", kPeriodo}, {"CODIGOPERIODOVISITA", kConjunto}});
  }
  // Areas and routes of an operation with their customers (a removed customer's link goes).
  const std::vector<Referencia> ligacao = {{"CODIGOCLIENTE", kCliente},
                                           {"CODIGOTURNO", kTurno},
                                           {"CODIGOPERIODOVISITA", kConjunto},
                                           {"CODIGOPERIODOENTREGA", kConjunto}};
  p["Areas.Browse"] = SoExclui("bp_Areas", "bp.Areas.Delete");
  p["Areas.Edita"] = Conferido("bp_Areas", "AREAS", {{"CODIGOOPERACOES", kOperacao}}, "bp.Areas.Delete");
  auto areaClientes = ligacao;
  areaClientes.push_back({"CODIGOAREAS", kArea});
  p["Areas.Clientes"] = Conferido("bp_AreasClientes", "AREAS_CLIENTES", areaClientes, "bp.Areas.Clientes.Delete");
  p["Roteiros.Browse"] = SoExclui("bp_Roteiros", "bp.Roteiros.Delete");
  p["Roteiros.Edita"] = Conferido("bp_Roteiros", "ROTEIROS", {{"CODIGOOPERACOES", kOperacao}}, "bp.Roteiros.Delete");
  auto roteiroClientes = ligacao;
  roteiroClientes.push_back({"CODIGOROTEIRO", kRoteiro});
  p["Roteiros.Clientes"] =
      Conferido("bp_RoteirosClientes", "ROTEIROS_CLIENTES", roteiroClientes, "bp.Roteiros.Clientes.Delete");
  // An operation's itineraries with their customers and each customer's visit times.
  p["OperacoesItinerarios.Browse"] = Conferido("bp_OperacaoItinerarios", "ITINERARIOS",
                                               {{"CODIGOOPERACOES", kOperacao}}, "bp.OperacoesItinerarios.Delete");
  p["OperacoesItinerarios.Edita"] = Conferido("bp_OperacaoItinerarios", "ITINERARIOS", {{"CODIGOOPERACOES", kOperacao}},
                                              "bp.OperacoesItinerarios.Delete");
  auto itinerarioClientes = ligacao;
  itinerarioClientes.push_back({"CODIGOITINERARIO", kItinerario});
  p["OperacoesItinerarios.Clientes"] = Conferido("bp_OperacaoItinerariosClientes", "ITINERARIOS_CLIENTES",
                                                 itinerarioClientes, "bp.OperacoesItinerarios.Clientes.Delete");
  p["OperacoesItinerarios.ProgramacaoHorario"] =
      Conferido("bp_OperacaoItinerariosProgramacao", "CLIENTES_PROGRAMACAOHORARIO",
                {{"CODIGOCLIENTES", kCliente},
                 {"CODIGOITINERARIO", kItinerario},
                 {"CODIGOAREA", kArea},
                 {"CODIGOROTEIRO", kRoteiro}},
                "bp.OperacoesItinerarios.ProgramacaoHorario.Delete");
  // Rosters. The roster list ("Listagem de Escalas") deletes the vehicle roster it lists: its
  // delete belongs to the list's own table, the one the screen opens.
  p["EscalasMotoristas.Browse"] = SoExclui("bp_EscalasVeiculos", "bp.EscalasVeiculos.Delete");
  p["EscalasVeiculos.Edita"] =
      Conferido("bp_EscalasVeiculos", "ESCALAS_VEICULOS", {{"CODIGOVEICULO", kVeiculo}}, "bp.EscalasVeiculos.Delete");
  p["EscalasVeiculos.Lista_Escalas"] = SoExclui("bp_Escalas", "bp.Escala.Delete");
  p["EscalasMotoristas.Edita"] =
      Conferido("bp_Escalas", "ESCALAS", {{"CODIGOESCALAVEICULO", kEscalaVeiculo}}, "bp.Escala.Delete");
  // A driver removed from a month roster goes with his programming rows (the screen removes
  // them with him).
  p["EscalasMotoristas.Escalas"] =
      Conferido("bp_EscalasMotoristas", "ESCALAS_MOTORISTAS",
                {{"CODIGOESCALA", kEscala}, {"CODIGOMOTORISTA", kParceiro}}, "bp.EscalasMotoristas.Escalas.Delete");
  p["EscalasMotoristas.EscalaProgramacao"] =
      Conferido("bp_EscalasProgramacao", "ESCALAS_PROGRAMACAO", {}, "bp.EscalasMotoristas.EscalaProgramacao.Delete");
  // Event and command activations of an operation's technology: rows come and go. A command
  // names a user type of the session's company only; what a user may send stays the server's
  // command check.
  p["OperacoesTecnologias.Edita"] =
      Conferido("bp_TiposUsuariosEventos", "TIPOSUSUARIOS_EVENTOS", {{"CODIGOOPERACOES", kLigacaoTecnologia}},
                "bp.OperacoesTecnologias.Eventos.Delete");
  p["OperacoesTecnologias.TiposUsuariosComandos"] =
      Conferido("bp_TiposUsuariosComandos", "TIPOSUSUARIOS_COMANDOS",
                {{"CODIGOOPERACOES", kLigacaoTecnologia}, {"CODIGOTIPOUSUARIO", kTipoUsuario}},
                "bp.OperacoesTecnologias.Comandos.Delete");
  // Operations: the list only marks one deleted; the record with its stop-point scale and its three
  // bands (rows come and go); its periods and route-search calibrations with their speed rows.
  p["Operacoes.Browse"] = SoExclui("bp_Operacoes", "bp.Operacoes.Delete");
  p["Operacoes.Edita"] = Conferido("bp_Operacoes", "OPERACOES", {}, "bp.Operacoes.Delete");
  p["Operacoes.PontosParada"] = Conferido("bp_OperacoesPontosParada", "OPERACOES_PONTOS_PARADA",
                                          {{"CODIGOOPERACOES", kOperacao}}, "bp.Operacoes.PontosParada.Delete");
  for (const auto& [faixa, tabela] : {std::pair{"FaixaGiroMotor", "OPERACOES_FAIXAGIROMOTOR"},
                                      std::pair{"FaixaHorarioMov", "OPERACOES_FAIXAHORARIOMOV"},
                                      std::pair{"FaixaVelocidade", "OPERACOES_FAIXAVELOCIDADE"}}) {
    const std::string f = faixa;
    p["Operacoes." + f] = Conferido(("bp_Operacoes" + f).c_str(), tabela, {{"CODIGOOPERACAO", kOperacao}},
                                    "bp.Operacoes." + f + ".Delete");
  }
  p["Periodos.Browse"] = SoExclui("bp_Periodos", "bp.Periodos.Delete");
  p["Periodos.Edita"] = Conferido("bp_Periodos", "PERIODOS", {{"CODIGOOPERACOES", kOperacao}}, "bp.Periodos.Delete");
  p["OperacaoCalibragem.Browse"] = SoExclui("bp_Calibradores", "bp.Calibradores.Delete");
  p["OperacaoCalibragem.Edita"] = Conferido("bp_Calibradores", "OPERACOES_ITINERARIOS_CONFIG",
                                            {{"CODIGOOPERACAO", kOperacao}}, "bp.Calibradores.Delete");
  p["OperacaoCalibragem.TabelaVelocidadesOperacao"] =
      Conferido("bp_CalibradoresVelocidades", "OPERACOES_TABELAROTERIZADOR", {{"CODIGOITINERARIOCONFIG", kCalibragem}},
                "bp.Calibradores.TabelaVelocidades.Delete");
  // The editor's technology rows (a technology licensed to the company), the alarm models of one
  // of them and the fences the operation watches.
  p["Operacoes.Tecnologia"] = Conferido("bp_OperacoesTecnologia", "OPERACOES_TECNOLOGIA",
                                        {{"CODIGOOPERACOES", kOperacao}, {"CODIGOTECNOLOGIA", kTecnologiaLicenciada}},
                                        "bp.Operacoes.DeleteOperacoesTecnologias");
  p["Operacoes.Alarmes"] = Conferido("bp_OperacoesAlarmes", "ALARMES", {{"CODIGOOPERACOES", kLigacaoTecnologia}},
                                     "bp.Operacoes.Alarmes.Delete");
  p["Operacoes.CercasEletronicas"] =
      Conferido("bp_OperacoesCercas", "OPERACOES_CERCAS", {{"CODIGOOPERACOES", kOperacao}, {"CODIGOCERCA", kCerca}},
                "bp.Operacoes.CercasEletronicas.Delete");
  // The macro sectors and sectors the operation works in, each sector with its visit agenda.
  p["Operacoes.MacroSetores"] =
      Conferido("bp_OperacoesMacroSetores", "OPERACOES_MACROSETORES",
                {{"CODIGOOPERACAO", kOperacao}, {"CODIGOMACROSETOR", kMacroSetor}}, "bp.Operacoes.MacroSetores.Delete");
  p["Operacoes.Setores"] =
      Conferido("bp_OperacoesSetores", "OPERACOES_SETORES",
                {{"CODIGOOPERACAO", kOperacao}, {"CODIGOSETOR", kSetor}, {"CODIGOAGENDA", kConjunto}},
                "bp.Operacoes.Setores.Delete");
  // The customer types the operation serves, its own or shared with its company.
  p["Operacoes.TiposClientesSelecionados"] = Conferido(
      "bp_OperacoesTiposClientes", "OPERACOES_TIPOSCLIENTES",
      {{"CODIGOOPERACOES", kOperacao}, {"CODIGOTIPOCLIENTES", kTipoCliente}}, "bp.Operacoes.TiposClientes.Delete");
  // The reference types the operation uses, its own or shared with its company.
  p["Operacoes.TiposReferencias.Selecionados"] =
      Conferido("bp_OperacoesTiposReferencias", "OPERACOES_TIPOSREFERNCIAS",
                {{"CODIGOOPERACOES", kOperacao}, {"CODIGOTIPOSREFENCIAS", kTipoReferencia}},
                "bp.Operacoes.TiposReferencias.Delete");
  // The telemetry and alarm link tables the operation uses.
  p["Operacoes.VinculacaoTabelas"] =
      Conferido("bp_OperacoesVinculacaoTabelas", "OPERACOES_VINCULACOES_TABELAS",
                {{"CODIGO_OPERACOES", kOperacao}, {"CODIGO_VINCULACOES_TABELAS", kVinculacaoTabela}},
                "bp.Operacoes.VinculacaoTabelas.Delete");
}

}  // namespace dbclient
