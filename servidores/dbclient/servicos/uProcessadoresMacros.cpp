#include "servidores/dbclient/servicos/uProcessadoresMacros.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"

namespace dbclient {

namespace {

using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;

// A terminal image's field names a registry table of the session's company and a field of that
// table, or neither: another company's table would pass its layout to this company's terminals.
void ConferirTabelaCadastro(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao || !a.TemCampo("TABELA") || !a.TemCampo("CAMPO_TABELA")) return;
  const auto& tabela = a.Novo("TABELA");
  const auto& campo = a.Novo("CAMPO_TABELA");
  if (tabela.Nulo() && campo.Nulo()) return;
  const auto conta = [&m](const char* sql, int64_t codigo, int64_t dono) {
    plataforma::bd::TComando q(m.Transacao(), sql);
    q.SetInt64("CODIGO", codigo);
    q.SetInt64("DONO", dono);
    q.Executar();
    const bool achou = q.Proximo() && q.Campo(0u).AsInt64() > 0;
    q.Fechar();
    return achou;
  };
  const bool valido = !tabela.Nulo() &&
                      conta("SELECT COUNT(*) FROM TABELAS_CAD WHERE CODIGO = :CODIGO AND CODIGO_EMPRESA = :DONO",
                            tabela.ComoInteiro(), m.Contexto().CodigoEmpresa) &&
                      (campo.Nulo() || conta("SELECT COUNT(*) FROM TABELAS_CAD_CAMPOS WHERE CODIGO = :CODIGO AND "
                                             "CODIGO_TABELAS_CAD = :DONO",
                                             campo.ComoInteiro(), tabela.ComoInteiro()));
  if (!valido)
    throw EDatabaseError(fmt::format("ImagensTR.Conf: the registry table {} / field {} is not the company's",
                                     tabela.Nulo() ? "null" : tabela.ComoTexto(),
                                     campo.Nulo() ? "null" : campo.ComoTexto()));
}

long long Inteiro(const tabelas::Valor& v) { return v.Nulo() || v.ComoTexto().empty() ? 0 : v.ComoInteiro(); }

// A field of a macro group may name a column of a company table: only a table aliased for the
// session's company, and only a column that table has. A text typed or sent by the client never
// reaches another company's table or the catalogue of tables it was not given.
void ConferirTabelaCampo(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  const bool temTabela = a.TemCampo("TABELA"), temCampo = a.TemCampo("CAMPOTABELA");
  if (!temTabela && !temCampo) return;
  long long alias = temTabela ? Inteiro(a.Novo("TABELA")) : 0;
  std::string coluna = temCampo && !a.Novo("CAMPOTABELA").Nulo() ? a.Novo("CAMPOTABELA").ComoTexto() : std::string();
  if (!temTabela || !temCampo) {
    // One of the two comes from the stored row.
    plataforma::bd::TComando q(m.Transacao(),
                               "SELECT TABELA, CAMPOTABELA FROM OPERACOESMACROS_PARAMETROS WHERE CODIGO = :CODIGO");
    q.SetInt64("CODIGO", Inteiro(a.Tipo == TipoAlteracao::Insercao ? a.Novo("CODIGO") : a.Antigo("CODIGO")));
    q.Executar();
    if (q.Proximo()) {
      if (!temTabela && !q.Campo(0u).IsNull()) alias = q.Campo(0u).AsInt64();
      if (!temCampo && !q.Campo(1u).IsNull()) coluna = q.Campo(1u).AsString();
    }
    q.Fechar();
  }
  if (alias == 0) {
    if (!coluna.empty())
      throw EDatabaseError(fmt::format("Macros.Parametros: the column {} names no table of the company", coluna));
    return;
  }
  plataforma::bd::TComando q(m.Transacao(),
                             "SELECT UPPER(TRIM(TABELA)) FROM EMPRESAS_ALIASTABELAS WHERE CODIGO = :CODIGO AND "
                             "CODIGO_EMPRESA = :EMPRESA");
  q.SetInt64("CODIGO", alias);
  q.SetInt64("EMPRESA", m.Contexto().CodigoEmpresa);
  q.Executar();
  const bool daEmpresa = q.Proximo() && !q.Campo(0u).IsNull();
  const std::string tabela = daEmpresa ? q.Campo(0u).AsString() : std::string();
  q.Fechar();
  if (!daEmpresa) throw EDatabaseError(fmt::format("Macros.Parametros: the table {} is not the company's", alias));
  if (coluna.empty()) return;
  plataforma::bd::TComando c(
      m.Transacao(),
      "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = CAST(:TABELA AS VARCHAR(250)) "
      "AND TRIM(RDB$FIELD_NAME) = CAST(:COLUNA AS VARCHAR(250))");
  c.SetString("TABELA", tabela);
  c.SetString("COLUNA", coluna);
  c.Executar();
  const bool existe = c.Proximo();
  c.Fechar();
  if (!existe) throw EDatabaseError(fmt::format("Macros.Parametros: the table {} has no column {}", tabela, coluna));
}

// A script link carries a sector status: one of an operation of the session's company.
void ConferirStatus(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao || !a.TemCampo("CODIGO_STATUS")) return;
  const long long status = Inteiro(a.Novo("CODIGO_STATUS"));
  if (status == 0) return;
  plataforma::bd::TComando q(m.Transacao(),
                             "SELECT 1 FROM OPERACOES_STATUS_SETORES S JOIN OPERACOES O ON O.CODIGO = S.CODIGOOPERACAO "
                             "WHERE S.CODIGO = :STATUS AND O.CODIGOEMPRESA = :EMPRESA");
  q.SetInt64("STATUS", status);
  q.SetInt64("EMPRESA", m.Contexto().CodigoEmpresa);
  q.Executar();
  const bool daEmpresa = q.Proximo();
  q.Fechar();
  if (!daEmpresa)
    throw EDatabaseError(fmt::format("Macros.ValorValido.Scripts: the status {} is not the company's", status));
}

// A status is deleted from its list only while nothing carries it: a tree node or a macro
// group's script naming a status that is gone would reach the units without its flags.
void ConferirStatusLivre(MotorServidor& m, Alteracao& a) {
  if (a.Tipo != TipoAlteracao::Exclusao) return;
  const long long status = Inteiro(a.Antigo("CODIGO"));
  plataforma::bd::TComando q(m.Transacao(),
                             "SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM MACROS_ARVORE A JOIN MACROS M ON "
                             "M.CODIGO = A.CODIGO_MACRO WHERE A.STATUS = :STATUS AND COALESCE(A.APAGADO, 'F') = 'F' "
                             "AND COALESCE(M.APAGADO, 'F') = 'F') OR EXISTS (SELECT 1 FROM OPERACOESMACROS_SCRIPS X "
                             "WHERE X.CODIGO_STATUS = :STATUS)");
  q.SetInt64("STATUS", status);
  q.Executar();
  const bool emUso = q.Proximo();
  q.Fechar();
  if (emUso) throw EDatabaseError(fmt::format("Operacoes.StatusSetores: the status {} is in use", status));
}

// The status's flags go with it.
void ApagarFlagsDoStatus(MotorServidor& m, Alteracao& a) {
  if (a.Tipo != TipoAlteracao::Exclusao) return;
  plataforma::bd::TComando q(m.Transacao(), "DELETE FROM FLAGS_STATUS WHERE CODIGO_STATUS = :STATUS");
  q.SetInt64("STATUS", Inteiro(a.Antigo("CODIGO")));
  q.Executar();
}

tabelas::Processador SoInsercao(std::string nome) {
  tabelas::Processador p;
  p.Nome = std::move(nome);
  p.Insere = true;
  p.Altera = false;
  return p;
}

}  // namespace

void AdicionarProcessadoresMacros(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // The terminal image editor: the header is added and changed, its nodes added, changed and
  // marked deleted (an alarm event may still name a node).
  tabelas::Processador imagem;
  imagem.Nome = "bp_ImagensTREdita";
  p["ImagensTR.Edita"] = imagem;
  tabelas::Processador imagemNos;
  imagemNos.Nome = "bp_ImagensTRConf";
  imagemNos.ComandoExclusao = "ImagensTR.Conf.Apagar";
  imagemNos.Antes = ConferirTabelaCadastro;
  p["ImagensTR.Conf"] = imagemNos;
  // A clone only adds rows: nothing of a stored macro, status or flag is changed or deleted here.
  for (const char* nome : {"Macros2.Clonar.Lista", "Macros2.Clonar.ListaConf", "Macros2.Clonar.Visibilidade",
                           "Macros2.Clonar.RegrasConsulta", "Macros2.Clonar.TabelaDinamica", "Macros2.Clonar.Status",
                           "Macros2.Clonar.FlagsStatus", "Macros2.Clonar.Flags"})
    p[nome] = SoInsercao(std::string("bp_") + nome);
  // The alarm event of a macro follows its new tree items; it is never created here.
  tabelas::Processador alarme;
  alarme.Nome = "bp_OperacoesMacros2";
  alarme.Insere = false;
  alarme.Altera = true;
  p["Operacoes.Macros2"] = alarme;
  // The "Macros II" list writes a tree's status, superseding mark, activation and deletion mark;
  // trees are made only by the editor and the clone.
  tabelas::Processador lista;
  lista.Nome = "bp_Macros2Browse";
  lista.Insere = false;
  lista.Altera = true;
  p["Macros2.Browse"] = lista;
  // A sector status is added and changed by its editor.
  tabelas::Processador status;
  status.Nome = "bp_OperacoesStatusSetoresEdita";
  p["Operacoes.StatusSetores.Edita"] = status;
  // The status list deletes a status that nothing carries, with its flags.
  tabelas::Processador listaStatus;
  listaStatus.Nome = "bp_OperacoesStatusSetoresBrowse";
  listaStatus.Insere = false;
  listaStatus.Altera = false;
  listaStatus.ComandoExclusao = "Operacoes.StatusSetores.Apagar";
  listaStatus.Depois = [](MotorServidor& m, Alteracao& a) {
    ConferirStatusLivre(m, a);
    ApagarFlagsDoStatus(m, a);
  };
  p["Operacoes.StatusSetores.Browse"] = listaStatus;
  // The tree editor: the header is added and changed (a tree is deleted by its list's mark), its
  // nodes and their rules, query rules and dynamic tables added, changed and removed.
  tabelas::Processador cabecalho;
  cabecalho.Nome = "bp_Macros2Edita";
  p["Macros2.Edita"] = cabecalho;
  for (const char* nome :
       {"Macros2.Conf", "Macros2.Visibilidade", "Macros2.RegrasConsulta", "Macros2.TabelaDinamica"}) {
    tabelas::Processador itens;
    itens.Nome = std::string("bp_") + nome;
    itens.ComandoExclusao = std::string(nome) + ".Apagar";
    p[nome] = itens;
  }
  // The macro groups: the operation editor's list writes a group's status and deletion mark; the
  // group editor adds and changes the group, its functions, fields and valid values (a deleted
  // row keeps its mark, never leaves the table); the node dialogs add and remove the blocked
  // functions and the scripts of a value.
  tabelas::Processador grupos;
  grupos.Nome = "bp_OperacoesMacros";
  grupos.Insere = false;
  p["Operacoes.Macros"] = grupos;
  for (const char* nome : {"Macros.Edita", "Macros.Funcoes", "Macros.Parametros", "Macros.ValorValido"}) {
    tabelas::Processador r;
    r.Nome = std::string("bp_") + nome;
    p[nome] = r;
  }
  p["Macros.Parametros"].Antes = ConferirTabelaCampo;
  for (const char* nome :
       {"Macros.Funcoes.Visibilidade", "Macros.ValorValido.Visibilidade", "Macros.ValorValido.Scripts"}) {
    tabelas::Processador r;
    r.Nome = std::string("bp_") + nome;
    r.ComandoExclusao = std::string(nome) + ".Apagar";
    p[nome] = r;
  }
  p["Macros.ValorValido.Scripts"].Antes = ConferirStatus;
}

}  // namespace dbclient
