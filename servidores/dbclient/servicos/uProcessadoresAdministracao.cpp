#include "servidores/dbclient/servicos/uProcessadoresAdministracao.h"

namespace dbclient {

void AdicionarProcessadoresAdministracao(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // Notices are marked deleted; the companies that see one are plain rows of it.
  p["Informativos.Browse"] = {.Nome = "bp_Informativos", .ComandoExclusao = "bp.Informativos.Delete"};
  p["Informativos.Edita"] = {.Nome = "bp_Informativos", .ComandoExclusao = "bp.Informativos.Delete"};
  p["Informativos.Informativos_Empresas"] = {.Nome = "bp_InformativosEmpresas",
                                             .ComandoExclusao = "bp.Informativos.Empresas.Delete"};
  // Justifications belong to the caller's company (the tables' company parameter stamps and
  // checks it) and are marked deleted.
  p["Justificativas.Browse"] = {.Nome = "bp_Justificativas", .ComandoExclusao = "bp.Justificativas.Delete"};
  p["Justificativas.Edita"] = {.Nome = "bp_Justificativas", .ComandoExclusao = "bp.Justificativas.Delete"};
  // Dynamic tables name their company in a column of their own: it is the caller's.
  auto empresa = [](tabelas::MotorServidor& m, tabelas::Alteracao& a) {
    if (a.Tipo != tabelas::TipoAlteracao::Exclusao)
      a.DefinirNovo("CODIGO_EMPRESA", tabelas::Valor(static_cast<long long>(m.Contexto().CodigoEmpresa)));
  };
  p["Tabelas.Browse"] = {.Nome = "bp_Tabelas", .ComandoExclusao = "bp.Tabelas.Delete", .Antes = empresa};
  p["Tabelas.Edita"] = {.Nome = "bp_Tabelas", .ComandoExclusao = "bp.Tabelas.Delete", .Antes = empresa};
  p["Tabelas.CamposEdita"] = {.Nome = "bp_TabelasCampos", .ComandoExclusao = "bp.Tabelas.Campos.Delete"};
}

}  // namespace dbclient
