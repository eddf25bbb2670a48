// TServidorDB: copies of operations, sectors, routes and macros. Each copy is one transaction:
// a failure anywhere leaves nothing of it behind.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uCopiaLinhas.h"

namespace dbclient {

namespace {

using Novos = TCopiaLinhas::Novos;

// The source route of a route clone, only when it is the caller's company's (the first column
// is its code).
constexpr const char* Gis_Setores_Rotas_Edita =
    "SELECT R.CODIGO, R.CODIGOSETOR, R.APELIDO, R.DESCRICAO FROM SETORES_ROTAS R JOIN SETORES S ON S.CODIGO = "
    "R.CODIGOSETOR JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR WHERE R.CODIGO = :R AND M.CODIGOEMPRESA = :E";

// A route's pacman points, segments and the segments' points, under the new route.
void CopiarConteudoRota(TCopiaLinhas& cp, int64_t origem, int64_t nova, std::string& passo) {
  // passo refers to the variable in Clonar, whose catch block logs it. It must be set before the
  // work it names, or a failure is reported under the previous step.
  passo = "qryPacmanClone.ApplyUpdates";
  // Only active points are taken over, in their sequence, with CODIGO settling ties.
  for (int64_t p : cp.Codigos("SELECT CODIGO FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = :R AND ATIVO = 'T' "
                              "ORDER BY SEQUENCIA, CODIGO",
                              {{"R", origem}}))
    cp.CopiarUm("SETORES_ROTAS_PACMAN", p, "GEN_SETORES_ROTAS_PACMAN", {{"CODIGOROTA", nova}},
                {"SEQUENCIA", "RUA", "TRANSVERSAL_INICIO", "TRANSVERSAL_FIM", "TIPO", "RAIO", "LATITUDE", "LONGITUDE"});
  passo = "Abrindo Query » Gis.Setores.Rotas.Trechos";
  // Goes down two levels: each segment is copied first, because its new code is the parent of its
  // points. If segment 12 becomes 300, the points read with CODIGOTRECHO 12 are written with 300.
  for (int64_t tr : cp.Codigos("SELECT CODIGO FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = :R "
                               "ORDER BY SEQUENCIA, CODIGO",
                               {{"R", origem}})) {
    passo = "qryTrechosClone.ApplyUpdates";
    const int64_t novo =
        cp.CopiarUm("SETORES_ROTAS_TRECHOS", tr, "GEN_SETORES_ROTAS_TRECHOS", {{"CODIGOROTA", nova}},
                    {"SEQUENCIA", "RUA", "TRANSVERSAL_INICIO", "TRANSVERSAL_FIM", "TIPO", "DISTANCIA"});
    passo = "qryPontosClone.ApplyUpdates";
    // Reads by the source segment's code and writes under the new one. Swapping the two would find
    // no points, as the new segment has none yet.
    for (int64_t pt : cp.Codigos("SELECT CODIGO FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE CODIGOTRECHO = :T "
                                 "ORDER BY SEQUENCIA, CODIGO",
                                 {{"T", tr}}))
      cp.CopiarUm("SETORES_ROTAS_TRECHOS_PONTOS", pt, "GEN_ROTAS_TRECHOS_PONTOS", {{"CODIGOTRECHO", novo}},
                  {"LATITUDE", "LONGITUDE"});
  }
}

}  // namespace

// The copies change registry data of the company: administration only.
void TServidorDB::ExigirAdministrador(const char* nome) {
  // The session is checked first, since the administrator test and the user code in the log entry
  // both depend on it.
  ExigirSessao();
  if (Administrador()) return;
  fDM.Log().Adicionar(
      fmt::format("{}: usuário [{}] sem direito de administrador", nome, LerSessaoInteiro("CODIGOUSUARIO", 0)), false,
      {}, stError);
  // Clonar calls this method outside its try, so a refusal reaches the client as an exception and
  // not as the false of a failed copy.
  throw Exception(std::string(nome) + ": acesso negado");
}

template <class F>
bool TServidorDB::Clonar(const char* nome, F&& copiar) {
  // Checked before the log entry and the connection are opened, so a refused call leaves neither
  // behind.
  ExigirAdministrador(nome);
  fDM.Log().InicioProcedimento(nome, false);
  std::string passo = "Inicio";
  TConexaoServico c(fDM);
  bool ok = false;
  try {
    // The copier works on this connection's transaction. The callback must do its writes through
    // cp, or they would not be undone together with the rest.
    TCopiaLinhas cp(c.Transacao());
    copiar(cp, passo);
    // Gives a failing commit its own step name; otherwise it would be logged under the last table
    // copied.
    passo = "Commit";
    c.Commit();
    ok = true;
  } catch (const std::exception& e) {
    // Exceptions thrown by the callbacks, such as a source that was not found, end here too: they
    // are logged with their step and the client gets false.
    fDM.Log().AdicionarErroCritico(&e, std::string(nome) + " » " + passo, false);
    c.Falhou(e);
  }
  fDM.Log().TerminoProcedimento(false);
  return ok;
}

// Copies from the top down: the sector, its areas with their coordinates, then its routes with
// their content. Each level needs the new code of the one above it.
bool TServidorDB::ClonarSetor(int32_t CodigoSetor, const std::string& Descricao, const std::string& Apelido) {
  return Clonar("ClonarSetor", [&](TCopiaLinhas& cp, std::string& passo) {
    passo = "Abrindo Query » Gis.Setores.Edita";
    // The company is reached through the macro sector. Nothing is written before this check has
    // found a sector that is not deleted and belongs to the caller's company.
    if (cp.Codigos("SELECT S.CODIGO FROM SETORES S JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR "
                   "WHERE S.CODIGO = :S AND S.APAGADO = 'F' AND M.CODIGOEMPRESA = :E",
                   {{"S", CodigoSetor}, {"E", LerSessaoInteiro("CODIGOEMPRESA", -1)}})
            .empty())
      throw Exception(fmt::format("Setor {} não encontrado na empresa", CodigoSetor));
    passo = "qrySetorClone.ApplyUpdates";
    // The new names come from the caller, the macro sector from the source, so the copy lands
    // beside the original.
    const int64_t setor =
        cp.CopiarUm("SETORES", CodigoSetor, "GEN_SETORES",
                    {{"APELIDO", Apelido}, {"DESCRICAO", Descricao}, {"APAGADO", std::string("F")}},
                    {"CODIGOMACROSETOR", "CODIGOTIPO", "COR", "VERIFICA_INCONFORMIDADE", "VERIFICA_PACMAN"});
    passo = "Abrindo Query » Gis.Setores.Areas";
    for (int64_t a :
         cp.Codigos("SELECT CODIGO FROM SETORES_AREAS WHERE CODIGOSETOR = :S ORDER BY CODIGO", {{"S", CodigoSetor}})) {
      passo = "qryAreasClone.ApplyUpdates";
      // The new area code is kept because the coordinates below are read by the old code and
      // written with this one.
      const int64_t area =
          cp.CopiarUm("SETORES_AREAS", a, "GEN_SETORES_AREAS", {{"CODIGOSETOR", setor}}, {"DESCRICAO"});
      passo = "Abrindo Query » Gis.Setores.Areas.Coordenadas";
      // Read and inserted by ascending CODIGO, so the copied coordinates are created in the same
      // order as the source's.
      for (int64_t v :
           cp.Codigos("SELECT CODIGO FROM SETORES_AREAS_COORDENADAS WHERE CODIGOAREA = :A ORDER BY CODIGO", {{"A", a}}))
        cp.CopiarUm("SETORES_AREAS_COORDENADAS", v, "GEN_SETORES_AREAS_COORDENADAS", {{"CODIGOAREA", area}},
                    {"LATITUDE", "LONGITUDE"});
    }
    passo = "Abrindo Query » Gis.Setores.Rotas";
    // A null APAGADO counts as not deleted. ATIVO is not tested but handed on, so an inactive
    // route is copied as inactive.
    for (int64_t r : cp.Codigos("SELECT CODIGO FROM SETORES_ROTAS WHERE CODIGOSETOR = :S AND "
                                "COALESCE(APAGADO, 'F') = 'F' ORDER BY CODIGO",
                                {{"S", CodigoSetor}})) {
      passo = "qryRotasClone.ApplyUpdates";
      const int64_t rota = cp.CopiarUm("SETORES_ROTAS", r, "GEN_SETORES_ROTAS", {{"CODIGOSETOR", setor}},
                                       {"APELIDO", "DESCRICAO", "ATIVO"});
      // Shared with ClonarRota, so a change to the content of a route affects both kinds of copy.
      CopiarConteudoRota(cp, r, rota, passo);
    }
  });
}

// Copies one route within its own sector: CODIGOSETOR is taken from the source, and only the name
// and description are new.
bool TServidorDB::ClonarRota(int32_t CodigoRota, const std::string& Descricao, const std::string& Apelido) {
  return Clonar("ClonarRota", [&](TCopiaLinhas& cp, std::string& passo) {
    passo = "Abrindo Query » Gis.Setores.Rotas";
    // Only the presence of a row matters here; the copy itself reads the source route again by its
    // code.
    if (cp.Codigos(Gis_Setores_Rotas_Edita, {{"R", CodigoRota}, {"E", LerSessaoInteiro("CODIGOEMPRESA", -1)}}).empty())
      throw Exception(fmt::format("Rota {} não encontrada na empresa", CodigoRota));
    passo = "qryRotasClone.ApplyUpdates";
    const int64_t rota = cp.CopiarUm("SETORES_ROTAS", CodigoRota, "GEN_SETORES_ROTAS",
                                     {{"APELIDO", Apelido}, {"DESCRICAO", Descricao}}, {"CODIGOSETOR"});
    CopiarConteudoRota(cp, CodigoRota, rota, passo);
  });
}

// Works in two passes. The first copies the macro and all its levels and notes each old and new
// code; the second rewrites the references between the copied rows. One pass would not do, because
// a row can refer to another that has not been copied yet.
bool TServidorDB::ClonarMacro(int32_t CodigoMacroOriginal, int32_t CodigoOperacaoMacro, const std::string& NovaMacro,
                              bool ClonarScripts) {
  return Clonar("ClonarMacro", [&](TCopiaLinhas& cp, std::string& passo) {
    const int64_t origem = CodigoMacroOriginal;
    passo = "Buscando próximo código da Macro";
    // Source and target are the caller's company's (a macro of a vehicle by the vehicle's company).
    const int64_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
    // Two conditions in one test: the source macro and the target operation must both belong to
    // the caller's company. The left joins keep a macro that has only a vehicle, and COALESCE
    // takes the operation's company first: no operation and a vehicle of company 3 gives 3.
    if (cp.Codigos("SELECT M.CODIGO FROM OPERACOESMACROS M LEFT JOIN OPERACOES O ON O.CODIGO = M.CODIGO_OPERACAO "
                   "LEFT JOIN VEICULOS V ON V.CODIGO = M.CODIGO_VEICULO WHERE M.CODIGO = :M AND M.APAGADO = 'F' "
                   "AND COALESCE(O.CODIGOEMPRESA, V.CODIGOEMPRESA) = :E",
                   {{"M", origem}, {"E", empresa}})
            .empty() ||
        cp.Codigos("SELECT CODIGO FROM OPERACOES WHERE CODIGO = :O AND CODIGOEMPRESA = :E",
                   {{"O", CodigoOperacaoMacro}, {"E", empresa}})
            .empty())
      throw Exception(fmt::format("Macro {} ou operação {} não encontrada na empresa", origem, CodigoOperacaoMacro));
    passo = "Inserindo tabela Macro";
    // The copy belongs to the operation asked for, which may differ from the one the source macro
    // is in.
    const int64_t macro = cp.CopiarUm("OPERACOESMACROS", origem, "GEN_OPERACOESMACROS",
                                      {{"DESCRICAO", NovaMacro}, {"CODIGO_OPERACAO", int64_t{CodigoOperacaoMacro}}});
    passo = "Inserindo tabela Macro visibilidade";
    // Copied before the functions, parameters and valid values it refers to, so these rows hold
    // source codes until the updates at the end.
    for (int64_t v : cp.Codigos(
             "SELECT CODIGO FROM OPERACOESMACROS_VISIBILIDADE WHERE CODIGOMACRO = :M ORDER BY CODIGO", {{"M", origem}}))
      cp.CopiarUm("OPERACOESMACROS_VISIBILIDADE", v, "GEN_OPERACOESMACROS_VISIB", {{"CODIGOMACRO", macro}});

    // Source code -> copy, per level, for the cross references of the new macro's rows.
    std::vector<std::pair<int64_t, int64_t>> funcoes, parametros;
    // A valid value needs three codes: its old and new ones, and the new function it sits under,
    // which narrows the last update.
    struct Remap {
      int64_t funcao, novo, antigo;
    };
    std::vector<Remap> valores;
    passo = "Inserindo tabela Macro funções";
    // Functions, parameters, valid values and scripts are nested, so each inner query filters by
    // the source parent while its copies receive the new parent. Deleted rows are left out down to
    // the valid values, and with them everything below.
    for (int64_t f : cp.Codigos("SELECT CODIGO FROM OPERACOESMACROS_FUNCOES WHERE CODIGOOPERACOESMACROS = :M AND "
                                "APAGADO = 'F' ORDER BY CODIGO",
                                {{"M", origem}})) {
      passo = "Buscando próximo código da Macro Funções";
      const int64_t nf =
          cp.CopiarUm("OPERACOESMACROS_FUNCOES", f, "GEN_OPERACOESMACROS_FUNCOES", {{"CODIGOOPERACOESMACROS", macro}});
      // Pairs are held as source first, copy second; the loops at the end unpack them in that
      // order.
      funcoes.emplace_back(f, nf);
      passo = "Inserindo tabela Macro Parametros";
      for (int64_t p : cp.Codigos("SELECT CODIGO FROM OPERACOESMACROS_PARAMETROS WHERE CODIGOMACRO = :M AND "
                                  "CODIGOMACROFUNCOES = :F AND APAGADO = 'F' ORDER BY CODIGO",
                                  {{"M", origem}, {"F", f}})) {
        passo = "Buscando próximo código da Macro Parametros";
        // The parameter's CODIGOVALORVALIDO still holds a source code at this point. The value it
        // names may belong to a parameter copied later, so it is corrected only after all levels
        // are done.
        const int64_t np = cp.CopiarUm("OPERACOESMACROS_PARAMETROS", p, "GEN_OPERACOESMACROS_PARAMETROS",
                                       {{"CODIGOMACRO", macro}, {"CODIGOMACROFUNCOES", nf}});
        parametros.emplace_back(p, np);
        passo = "Inserindo tabela Macro Valores Válidos";
        for (int64_t vv : cp.Codigos("SELECT CODIGO FROM OPERACOESMACROS_VLRVALIDO WHERE CODIGOMACRO = :M AND "
                                     "CODIGOMACROSPARAMETROS = :P AND APAGADO = 'F' ORDER BY CODIGO",
                                     {{"M", origem}, {"P", p}})) {
          passo = "Buscando próximo código da Macro Valores Válidos";
          const int64_t nv = cp.CopiarUm("OPERACOESMACROS_VLRVALIDO", vv, "GEN_OPERACOESMACROS_VLRVALIDO",
                                         {{"CODIGOMACRO", macro}, {"CODIGOMACROSPARAMETROS", np}});
          // Noted before the test for scripts, so the references to valid values are rewritten
          // whether or not scripts are cloned.
          valores.push_back({nf, nv, vv});
          // Skips only the scripts of this value; the loop goes on with the next one.
          if (!ClonarScripts) continue;
          passo = "Inserindo tabela Macro Scripts";
          for (int64_t s : cp.Codigos("SELECT CODIGO FROM OPERACOESMACROS_SCRIPS WHERE CODIGOMACRO = :M AND "
                                      "CODIGOMACROS_VALORVALIDO = :V ORDER BY CODIGO",
                                      {{"M", origem}, {"V", vv}}))
            cp.CopiarUm("OPERACOESMACROS_SCRIPS", s, "GEN_OPERACOESMACROS_SCRIPS",
                        {{"CODIGOMACRO", macro}, {"CODIGOMACROS_VALORVALIDO", nv}});
        }
      }
    }
    // The new rows point at the new rows. New codes come from generators, so they never equal a
    // source code still waiting for its turn.
    auto remapear = [&](const char* sql, int64_t novo, int64_t antigo, int64_t funcao = 0) {
      plataforma::bd::TComando u(cp.Transacao(), sql);
      u.SetInt64("NOVO", novo);
      // Limits the update to rows of the new macro. Without it the source macro's rows would be
      // redirected to the copies, as they hold the same old codes.
      u.SetInt64("MACRO", macro);
      u.SetInt64("ANTIGO", antigo);
      // Only the last statement has a FUNCAO parameter. The default 0 stands for a statement
      // without it, so nothing is bound in that case.
      if (funcao) u.SetInt64("FUNCAO", funcao);
      u.Executar();
    };
    passo = "Update visibilidade";
    // A visibility row refers to functions in two columns, so each pair is applied twice. If
    // function 10 became 500, a 10 in either column of the new macro's rows turns into 500.
    for (const auto& [antigo, novo] : funcoes) {
      remapear(
          "UPDATE OPERACOESMACROS_VISIBILIDADE SET CODIGOMACROS_FUNCOES = :NOVO WHERE CODIGOMACRO = :MACRO AND "
          "CODIGOMACROS_FUNCOES = :ANTIGO",
          novo, antigo);
      remapear(
          "UPDATE OPERACOESMACROS_VISIBILIDADE SET CODIGOFUNCOES_BLOQUEIO = :NOVO WHERE CODIGOMACRO = :MACRO AND "
          "CODIGOFUNCOES_BLOQUEIO = :ANTIGO",
          novo, antigo);
    }
    for (const auto& [antigo, novo] : parametros)
      remapear(
          "UPDATE OPERACOESMACROS_VISIBILIDADE SET CODIGOMACROS_PARAMETROS = :NOVO WHERE CODIGOMACRO = :MACRO AND "
          "CODIGOMACROS_PARAMETROS = :ANTIGO",
          novo, antigo);
    // The function is not passed here: the old value code together with the new macro is enough to
    // find the visibility rows.
    for (const auto& r : valores)
      remapear(
          "UPDATE OPERACOESMACROS_VISIBILIDADE SET CODIGOMACROS_VLRVALIDO = :NOVO WHERE CODIGOMACRO = :MACRO AND "
          "CODIGOMACROS_VLRVALIDO = :ANTIGO",
          r.novo, r.antigo);
    passo = "Update paramentros de um valor válido";
    // The extra function condition means a parameter is changed only when it lies under the same
    // new function as the value it refers to.
    for (const auto& r : valores)
      remapear(
          "UPDATE OPERACOESMACROS_PARAMETROS SET CODIGOVALORVALIDO = :NOVO WHERE CODIGOMACRO = :MACRO AND "
          "CODIGOVALORVALIDO = :ANTIGO AND CODIGOMACROFUNCOES = :FUNCAO",
          r.novo, r.antigo, r.funcao);
  });
}

// Always copies the operation and its three range tables; the other groups follow the names in
// ItensAClonar. Some groups build on others: ALARMES is handled inside TECNOLOGIA, and the agenda
// in ROTAS needs the maps filled by PERIODOS.
bool TServidorDB::ClonarOperacao(int32_t CodigoOperacaoOriginal, int32_t /*CodigoEmpresa*/,
                                 const std::string& NovaOperacao, const DataAbstract_Intf::StringArray* ItensAClonar) {
  // The company is the caller's own, and so must the copied operation be.
  const int64_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  // A null list selects no group, so only the basic part is copied. Names must match exactly,
  // including case, and unknown ones have no effect.
  auto grupo = [&](const char* nome) {
    if (!ItensAClonar) return false;
    for (int32_t i = 0; i < ItensAClonar->GetCount(); ++i)
      if (ItensAClonar->GetItems(i) == nome) return true;
    return false;
  };
  // Lives outside the callback because the new code is needed once more after the transaction has
  // ended.
  int64_t nova = 0;
  const bool ok = Clonar("ClonarOperacao", [&](TCopiaLinhas& cp, std::string& passo) {
    const int64_t origem = CodigoOperacaoOriginal;
    passo = "Buscando próximo código de operação";
    // The check uses the same company that is written into the copies, so an operation cannot be
    // carried from one company to another.
    if (cp.Codigos("SELECT CODIGO FROM OPERACOES WHERE CODIGO = :O AND CODIGOEMPRESA = :E",
                   {{"O", origem}, {"E", empresa}})
            .empty())
      throw Exception(fmt::format("Operação {} não encontrada na empresa {}", origem, empresa));
    passo = "Inserindo tabela Operacoes";
    nova =
        cp.CopiarUm("OPERACOES", origem, "GEN_OPERACOES_ID", {{"DESCRICAO", NovaOperacao}, {"CODIGOEMPRESA", empresa}});
    // These tables are copied whatever groups were chosen. Their names come from this fixed list
    // and are put into the SQL text, since a table name cannot be a parameter; the operation code
    // is bound.
    for (const auto& [tabela, gerador] : {std::pair{"OPERACOES_FAIXAGIROMOTOR", "GEN_OPERACOES_FAIXAGIROMOTOR"},
                                          std::pair{"OPERACOES_FAIXAHORARIOMOV", "GEN_OPERACOES_FAIXAHORARIOMOV"},
                                          std::pair{"OPERACOES_FAIXAVELOCIDADE", "GEN_OPERACOES_FAIXAVELOCIDADE"}}) {
      passo = std::string("Inserindo tabela ") + tabela;
      for (int64_t f : cp.Codigos(
               fmt::format("SELECT CODIGO FROM {} WHERE CODIGOOPERACAO = :O ORDER BY CODIGO", tabela), {{"O", origem}}))
        cp.CopiarUm(tabela, f, gerador, {{"CODIGOOPERACAO", nova}});
    }
    if (grupo("TECNOLOGIA")) {
      passo = "Inserindo tabela Operacoes_Tecnologia";
      for (int64_t ot : cp.Codigos("SELECT CODIGO FROM OPERACOES_TECNOLOGIA WHERE CODIGOOPERACOES = :O ORDER BY CODIGO",
                                   {{"O", origem}})) {
        passo = "Buscando próximo código de operacoes_tecnologia";
        // In the commands, events and alarms below, CODIGOOPERACOES holds the code of an
        // OPERACOES_TECNOLOGIA row, not of the operation. They are therefore read by ot and
        // written with this new code. The trailing underscore is needed because not is a C++
        // keyword.
        const int64_t not_ =
            cp.CopiarUm("OPERACOES_TECNOLOGIA", ot, "GEN_OPERACOES_TECNOLOGIA", {{"CODIGOOPERACOES", nova}});
        passo = "Inserindo tabela TiposUsuarios_Comandos";
        for (int64_t x : cp.Codigos(
                 "SELECT CODIGO FROM TIPOSUSUARIOS_COMANDOS WHERE CODIGOOPERACOES = :T ORDER BY CODIGO", {{"T", ot}}))
          cp.CopiarUm("TIPOSUSUARIOS_COMANDOS", x, "GEN_TIPOSUSUARIOS_COMANDOS",
                      {{"CODIGOEMPRESA", empresa}, {"CODIGOOPERACOES", not_}});
        passo = "Inserindo tabela TiposUsuarios_Eventos";
        for (int64_t x : cp.Codigos(
                 "SELECT CODIGO FROM TIPOSUSUARIOS_EVENTOS WHERE CODIGOOPERACOES = :T ORDER BY CODIGO", {{"T", ot}}))
          cp.CopiarUm("TIPOSUSUARIOS_EVENTOS", x, "GEN_TIPOSUSUARIOS_EVENTOS",
                      {{"CODIGOEMPRESA", empresa}, {"CODIGOOPERACOES", not_}});
        // Tested for each technology row, so asking for ALARMES without TECNOLOGIA copies no
        // alarm. The continue ends the work for this row only.
        if (!grupo("ALARMES")) continue;
        passo = "Inserindo tabela Alarmes";
        for (int64_t a : cp.Codigos("SELECT CODIGO FROM ALARMES WHERE CODIGOOPERACOES = :T AND APAGADO = 'F' "
                                    "ORDER BY CODIGO",
                                    {{"T", ot}})) {
          // The alarm's new code is kept for its events, which hang on the alarm and not on the
          // technology row.
          const int64_t na =
              cp.CopiarUm("ALARMES", a, "GEN_ALARMES", {{"CODIGOEMPRESA", empresa}, {"CODIGOOPERACOES", not_}});
          passo = "Inserindo tabela AlarmesEventos";
          for (int64_t e :
               cp.Codigos("SELECT CODIGO FROM ALARMES_EVENTOS WHERE CODIGOALARME = :A ORDER BY CODIGO", {{"A", a}}))
            cp.CopiarUm("ALARMES_EVENTOS", e, "GEN_ALARMES_EVENTOS", {{"CODIGOALARME", na}});
        }
      }
    }
    // Source period and visit period -> their copies, for the agenda rows.
    std::map<int64_t, int64_t> periodos, visitas;
    // When this group is not chosen both maps stay empty, and the agenda step under ROTAS then
    // writes nothing.
    if (grupo("PERIODOS")) {
      passo = "Inserindo tabela Periodos";
      for (int64_t p :
           cp.Codigos("SELECT CODIGO FROM PERIODOS WHERE CODIGOOPERACOES = :O ORDER BY CODIGO", {{"O", origem}}))
        periodos[p] =
            cp.CopiarUm("PERIODOS", p, "GEN_PERIODO", {{"CODIGOEMPRESA", empresa}, {"CODIGOOPERACOES", nova}});
      passo = "Inserindo tabela Periodos_Visita";
      for (int64_t p :
           cp.Codigos("SELECT CODIGO FROM PERIODOS_VISITA WHERE CODIGOOPERACOES = :O ORDER BY CODIGO", {{"O", origem}}))
        visitas[p] = cp.CopiarUm("PERIODOS_VISITA", p, "GEN_PERIODOS_VISITA",
                                 {{"CODIGOEMPRESA", empresa}, {"CODIGOOPERACOES", nova}});
    }
    // The generator is called OIC_GEN and does not follow the GEN_ pattern of the others, so its
    // name cannot be derived from the table's.
    if (grupo("CALIBRAGEM")) {
      passo = "Inserindo tabela Operacoes_Itinerario_Config";
      for (int64_t x :
           cp.Codigos("SELECT CODIGO FROM OPERACOES_ITINERARIOS_CONFIG WHERE CODIGOOPERACAO = :O ORDER BY CODIGO",
                      {{"O", origem}}))
        cp.CopiarUm("OPERACOES_ITINERARIOS_CONFIG", x, "OIC_GEN", {{"CODIGOOPERACAO", nova}});
    }
    // The table name also forms the generator name, as in GEN_OPERACOES_TIPOSCLIENTES. An entry
    // added here needs a generator named that way, a CODIGO column and a CODIGOOPERACOES column.
    const std::pair<const char*, const char*> selecoes[] = {{"CLIENTES", "OPERACOES_TIPOSCLIENTES"},
                                                            {"REFERENCIAS", "OPERACOES_TIPOSREFERNCIAS"}};
    for (const auto& [nome, tabela] : selecoes) {
      if (!grupo(nome)) continue;
      passo = std::string("CloneOperacao.Operacoes.") + tabela;
      for (int64_t x :
           cp.Codigos(fmt::format("SELECT CODIGO FROM {} WHERE CODIGOOPERACOES = :O ORDER BY CODIGO", tabela),
                      {{"O", origem}}))
        cp.CopiarUm(tabela, x, fmt::format("GEN_{}", tabela).c_str(), {{"CODIGOOPERACOES", nova}});
    }
    // Three separate pieces: the areas, the itineraries with their customers, and the agenda of
    // the visit periods.
    if (grupo("ROTAS")) {
      passo = "CloneOperacao.Areas.Browse";
      for (int64_t a : cp.Codigos("SELECT CODIGO FROM AREAS WHERE APAGADO = 'F' AND CODIGOEMPRESA = :E AND "
                                  "CODIGOOPERACOES = :O ORDER BY CODIGO",
                                  {{"E", empresa}, {"O", origem}}))
        cp.CopiarUm("AREAS", a, "GEN_AREAS", {{"CODIGOEMPRESA", empresa}, {"CODIGOOPERACOES", nova}});
      // Each itinerary customer goes to the copy of its own itinerary.
      std::map<int64_t, int64_t> roteiros;
      passo = "CloneOperacao.Roteiros.Browse";
      // Fills the map from each source itinerary to its copy before customers are touched. If
      // itinerary 8 became 95, the customers read for 8 are written under 95.
      for (int64_t r : cp.Codigos("SELECT CODIGO FROM ROTEIROS WHERE APAGADO = 'F' AND CODIGOEMPRESA = :E AND "
                                  "CODIGOOPERACOES = :O ORDER BY CODIGO",
                                  {{"E", empresa}, {"O", origem}}))
        roteiros[r] =
            cp.CopiarUm("ROTEIROS", r, "GEN_ROTEIROS", {{"CODIGOEMPRESA", empresa}, {"CODIGOOPERACOES", nova}});
      passo = "CloneOperacao.Roteiros.Clientes";
      // Walks the map rather than querying again, so customers are copied only for itineraries
      // that were copied themselves.
      for (const auto& [r, nr] : roteiros)
        for (int64_t rc :
             cp.Codigos("SELECT CODIGO FROM ROTEIROS_CLIENTES WHERE CODIGOROTEIRO = :R ORDER BY CODIGO", {{"R", r}}))
          cp.CopiarUm("ROTEIROS_CLIENTES", rc, "GEN_ROTEIROS_CLIENTES", {{"CODIGOROTEIRO", nr}});
      // Each agenda row goes to the copies of its own visit period and period. An agenda row
      // belongs to its visit period: without a copy of it (periods not cloned) the row would
      // point at no visit period of the new operation, so none is written.
      passo = "CloneOperacao.TurnoCliente.AgendaPeriodosVisitas";
      // Lists the source's visit periods again; the map tells which of them have a copy.
      for (int64_t pv : cp.Codigos("SELECT CODIGO FROM PERIODOS_VISITA WHERE CODIGOOPERACOES = :O ORDER BY CODIGO",
                                   {{"O", origem}})) {
        const auto v = visitas.find(pv);
        if (v == visitas.end()) continue;
        // A query of its own instead of Codigos, because the period reference is needed along with
        // the row's code.
        plataforma::bd::TComando q(
            cp.Transacao(),
            "SELECT CODIGO, CODIGOPERIODO FROM PERIODOS_VISITA_AGENDA WHERE CODIGOPERIODOVISITA = "
            ":V ORDER BY CODIGO");
        q.SetInt64("V", pv);
        q.Executar();
        // The rows are gathered first and copied afterwards, so this query has been read to its
        // end before the inserts into the same table begin.
        std::vector<std::pair<int64_t, std::optional<int64_t>>> agenda;
        while (q.Proximo())
          agenda.emplace_back(q.Campo(0u).AsInt64(),
                              q.Campo(1u).IsNull() ? std::optional<int64_t>() : q.Campo(1u).AsInt64());
        for (const auto& [ag, periodo] : agenda) {
          // The periods were copied with the visit periods; a row without a period keeps none.
          const auto p = periodo ? periodos.find(*periodo) : periodos.end();
          // With period 4 copied as 70 and visit period 9 as 120, an agenda row (4, 9) becomes
          // (70, 120). A row whose period is null, or is not in the map, is written with a null
          // period and the new visit period.
          cp.CopiarUm("PERIODOS_VISITA_AGENDA", ag, "GEN_PERIODOS_VISITA_AGENDA",
                      {{"CODIGOPERIODO", p == periodos.end() ? TCopiaLinhas::Valor(nullptr) : p->second},
                       {"CODIGOPERIODOVISITA", v->second}});
        }
      }
    }
    // Copies only the operation's links to macro sectors and sectors. The sectors themselves are
    // not duplicated, so both operations refer to the same ones.
    if (grupo("SETORES")) {
      passo = "CloneOperacao.Operacoes.MacroSetores";
      for (int64_t x : cp.Codigos("SELECT CODIGO FROM OPERACOES_MACROSETORES WHERE CODIGOOPERACAO = :O ORDER BY CODIGO",
                                  {{"O", origem}}))
        cp.CopiarUm("OPERACOES_MACROSETORES", x, "GEN_OPERACOES_MACROSETORES", {{"CODIGOOPERACAO", nova}});
      passo = "CloneOperacao.Operacoes.Setores.Disponiveis";
      for (int64_t x : cp.Codigos("SELECT CODIGO FROM OPERACOES_SETORES WHERE CODIGOOPERACAO = :O ORDER BY CODIGO",
                                  {{"O", origem}}))
        cp.CopiarUm("OPERACOES_SETORES", x, "GEN_OPERACOES_SETORES", {{"CODIGOOPERACAO", nova}});
    }
    // The link column is CODIGO_OPERACOES here, while other tables use CODIGOOPERACAO or
    // CODIGOOPERACOES. The generator name is also shorter than the table's, so both must be
    // spelled out.
    if (grupo("TELEMETRIA")) {
      passo = "CloneOperacao.Operacoes_VinculacoesTabela";
      for (int64_t x :
           cp.Codigos("SELECT CODIGO FROM OPERACOES_VINCULACOES_TABELAS WHERE CODIGO_OPERACOES = :O ORDER BY "
                      "CODIGO",
                      {{"O", origem}}))
        cp.CopiarUm("OPERACOES_VINCULACOES_TABELAS", x, "GEN_OPERACOES_VINC_TABELAS", {{"CODIGO_OPERACOES", nova}});
    }
  });
  // Announced only after the commit. The test is on ok and not on nova, because nova already holds
  // a code when a later step fails and the new operation is rolled back.
  if (ok) fDM.AlterouOperacao(static_cast<int32_t>(nova));
  return ok;
}

}  // namespace dbclient
