#pragma once
// Linked records of dynamic tables: one link definition, over one period, turned into two
// in-memory tables for the reports' link views: the parent records (one row each, one column per
// field) and the child records linked to them in the period, with the link's dates and codes.
// The definitions are read through named remote tables ("Desverticalizacao.*"); the records
// themselves through the application server's de-verticalisation request, which names the read
// (table, columns, codes) and never carries SQL text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/fonte.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

// What the routines reach of the session: the remote tables' source, the server's request and
// the logger.
struct TServicosDesverticalizacao {
  std::shared_ptr<tabelas::FonteDados> Db;
  std::function<std::unique_ptr<ServidorDataBase_Intf::VetSqlDinamico>(const std::string& pedido)> SqlDinamico;
  TNorvaleLogger* Log = nullptr;
};

// The columns a side reads from its records: the field columns, and for the child side the
// names of the return field and of the child key field.
struct TListaSelecao {
  std::vector<std::string> Colunas;
  std::string Retorno, Filho;
};

// One link between two dynamic tables, as the report windows' link combos hold it.
struct TVinculacaoCombo {
  int32_t Codigo = 0, CodigoTabelaPai = 0, CodigoTabelaFilho = 0;
  std::string DescricaoTabelaPai, DescricaoTabelaFilho;
};

bool VinculoNoPeriodo(TDateTime Vinculacao, TDateTime Desvinculacao, TDateTime Inicio, TDateTime Fim);

void AdicionarVinculacao(tabelas::Tabela& Dados, int64_t CodigoAgrupamento, int64_t CodigoVinculacaoRegistro,
                         int64_t GrupoFilho, int64_t GrupoPai, TDateTime Desvinculacao, TDateTime Vinculacao,
                         const tabelas::Valor& CodigoPai, const tabelas::Valor& CodigoFilho);

void FormatarColunaSelecionado(tabelas::Tabela& Dados);

TListaSelecao CriaDataSetdaTabela(TServicosDesverticalizacao& s, bool Selecao, int CodigoVinculacao, int CodigoTabela,
                                  const std::string& Lado, tabelas::Tabela& Dados, int LarguraGrade);

// Pai: the parent table already filled (read by the vertical child side for its parents' codes).
void PopularTabela(TServicosDesverticalizacao& s, bool Selecao, bool LadoPai, int CodigoVinculacao, int CodigoTabela,
                   const std::string& NomeCampoRetorno, TDateTime FimPeriodo, TDateTime InicioPeriodo, bool Fisica,
                   tabelas::Tabela& Dados, const std::string& NomeTabelaFisica, const TListaSelecao& Selecionados,
                   int CodigoCampoRetorno, int CodigoCampoChave, tabelas::Tabela* Pai);

bool Desverticalizar(TServicosDesverticalizacao& s, bool Selecao, tabelas::Tabela& Pai, tabelas::Tabela& Filho,
                     int CodigoVinculacao, TDateTime InicioPeriodo, TDateTime FimPeriodo, int LarguraPai,
                     int LarguraFilho);

}  // namespace cliente
