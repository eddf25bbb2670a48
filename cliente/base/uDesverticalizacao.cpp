/*
 * Desverticalizar drives the work for one link: it reads the definition, then handles the parent
 * side and after it the child side. For each side CriaDataSetdaTabela builds an empty local table
 * from the field definitions, and PopularTabela fills it. Child rows are first added with their
 * link dates and codes only; the field values come afterwards from one server request, whose
 * answer is a flat list of name and value pairs applied in order to the matching rows. The parent
 * must be filled first, because vertical child rows look up their parent's code in it. Each of the
 * three routines catches standard exceptions itself and logs them when a logger is set.
 */
#include "cliente/base/uDesverticalizacao.h"
#include "plataforma/base/excecoes.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>

namespace cliente {

namespace {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;

// Names that reach the server's read: letters, digits and underscores only.
bool NomeSimples(const std::string& n) {
  // An empty name is refused here; callers for which an empty name is acceptable must test for
  // that before calling.
  if (n.empty()) return false;
  // The characters are taken as unsigned char because std::isalnum is undefined for negative
  // values, which bytes of accented letters would give as plain char.
  for (unsigned char c : n)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

DefCampo Campo(const std::string& nome, TipoCampo tipo, int tamanho = 0) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  return c;
}

// TipoCampoVertical: the column type of a field type name.
TipoCampo TipoCampoVertical(const std::string& tipo) {
  if (tipo == "INTEGER" || tipo == "AUTOINC") return TipoCampo::Inteiro;
  if (tipo == "DATETIME" || tipo == "DATE" || tipo == "TIME") return TipoCampo::DataHora;
  if (tipo == "MOEDA") return TipoCampo::Decimal;
  return TipoCampo::Texto;  // "STRING" and any other (a variant column)
}

// Only the exact type name INTEGER drops its declared size; every other type name passes it
// through.
int TamanhoCampo(const std::string& tipo, int tamanho) { return tipo == "INTEGER" ? 0 : tamanho; }

// Type and size of a field by its code ("Desverticalizacao.RetornaCampoTipoTamanho").
struct TCampoTipo {
  // These defaults are also the answer for a field code with no definition: a text column of size
  // 0 with an empty name. An empty name later keeps that field out of the server request.
  TipoCampo Tipo = TipoCampo::Texto;
  int Tamanho = 0;
  std::string Nome;
};
// Runs one remote read per call and uses the first record only. The same two helpers that shape
// the listed columns map type and size here, so key and return columns follow the same rules.
TCampoTipo RetornaCampoTipoTamanho(TServicosDesverticalizacao& s, int codigo) {
  Tabela t("Desverticalizacao.RetornaCampoTipoTamanho", s.Db);
  t.DefinirParametro("CODIGO_CAMPO", codigo);
  t.Abrir();
  TCampoTipo r;
  if (t.Vazia()) return r;
  const std::string tipo = t.ValorCampo("TIPO_CAMPO").ComoTexto();
  r.Tipo = TipoCampoVertical(tipo);
  r.Tamanho = TamanhoCampo(tipo, static_cast<int>(t.ValorCampo("TAMANHO_CAMPO").ComoInteiro()));
  r.Nome = t.ValorCampo("NOME_CAMPO").ComoTexto();
  return r;
}

// Converts a server value to a table value. Empty and null both become a null value, and a date
// goes in as its plain real number.
Valor ValorDe(const contrato::Variant& v) {
  switch (v.tipo()) {
    case contrato::Variant::Tipo::Vazio:
    case contrato::Variant::Tipo::Nulo: return Valor();
    case contrato::Variant::Tipo::Inteiro: return Valor(static_cast<long long>(v.Inteiro()));
    case contrato::Variant::Tipo::Real:
    case contrato::Variant::Tipo::DataHora: return Valor(v.Real());
    case contrato::Variant::Tipo::Booleano: return Valor(v.Booleano());
    case contrato::Variant::Tipo::Texto: return Valor(v.TextoBruto());
  }
  // Reached only when the tag matches none of the cases above; such a value is treated as null.
  return Valor();
}

// Posts only when a row is being edited or inserted, so it can be called at any point of a fill
// loop, even when nothing is pending.
void Gravar(Tabela& t) {
  if (t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao) t.Gravar();
}

std::string TextoTempo(std::chrono::steady_clock::duration d) {
  // Each unit is cut from the total milliseconds: 3723004 gives 1 hour, 62 % 60 = 2 minutes, 3723
  // % 60 = 3 seconds and 4 ms, shown as 01:02:03.004. Hours are not wrapped at 24.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return fmt::format("{:02}:{:02}:{:02}.{:03}", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

}  // namespace

// Tells whether a link from V to D touches the period from S to E, with all ends inclusive. D
// equal to 0 means the link is still open, so only its start matters.
bool VinculoNoPeriodo(TDateTime V, TDateTime D, TDateTime S, TDateTime E) {
  if (D == 0) return V <= E;
  // The third test catches a link that spans the whole period: with V=10, D=20, S=12, E=18 neither
  // end lies inside 12 to 18, yet 10 <= 12 <= 20 holds. A link ending exactly on S also counts.
  return (S <= V && V <= E) || (S <= D && D <= E) || (V <= S && S <= D);
}

// Adds and posts one link row. Mind the argument order: child group before parent group, end date
// before start date, parent code before child code. The neighbours share a type, so a swapped pair
// would still compile.
void AdicionarVinculacao(Tabela& Dados, int64_t CodigoAgrupamento, int64_t CodigoVinculacaoRegistro, int64_t GrupoFilho,
                         int64_t GrupoPai, TDateTime Desvinculacao, TDateTime Vinculacao, const Valor& CodigoPai,
                         const Valor& CodigoFilho) {
  Dados.Acrescentar();
  Dados.DefinirValor("CODIGO_VINCULACAO_AGRUPAMENTO", Valor(static_cast<long long>(CodigoAgrupamento)));
  Dados.DefinirValor("CODIGO_VINCULACOES_REGISTROS", Valor(static_cast<long long>(CodigoVinculacaoRegistro)));
  Dados.DefinirValor("CODIGO_FILHO", CodigoFilho);
  Dados.DefinirValor("CODIGO_PAI", CodigoPai);
  Dados.DefinirValor("DATA_VINCULACAO", Valor(Vinculacao));
  // An open link (0) leaves the end date unset instead of storing day zero as a real date.
  if (Desvinculacao > 0) Dados.DefinirValor("DATA_DESVINCULACAO", Valor(Desvinculacao));
  if (Dados.IndiceCampo("SELECIONADO") >= 0) Dados.DefinirValor("SELECIONADO", Valor("F"));
  // GrupoPai decides for both group columns. Links to physical records pass 0 for both, so their
  // group columns stay unset.
  if (GrupoPai > 0) {
    Dados.DefinirValor("CODIGO_GRUPO_PAI", Valor(static_cast<long long>(GrupoPai)));
    Dados.DefinirValor("CODIGO_GRUPO_FILHO", Valor(static_cast<long long>(GrupoFilho)));
  }
  Dados.Gravar();
}

void FormatarColunaSelecionado(Tabela& Dados) {
  // This is a copy of the column definitions; the changes below reach the table only when the
  // packet is loaded back.
  auto campos = Dados.Campos();
  const int i = Dados.IndiceCampo("SELECIONADO");
  if (i < 0) return;
  campos[static_cast<size_t>(i)].Rotulo = " ";
  campos[static_cast<size_t>(i)].Largura = 3;
  // The rows and their order stay: only the column's display changes.
  const auto ordem = Dados.Ordenacao();
  // The rows travel in the packet together with the definitions, so replacing only Campos changes
  // the display and keeps the data. The sort read beforehand is applied again after the load.
  auto pacote = Dados.ParaPacote();
  pacote.Campos = campos;
  Dados.CarregarPacote(std::move(pacote));
  if (!ordem.empty()) Dados.OrdenarPor(ordem);
}

// Builds the empty table for one side, "T" for the parent and "F" for the child, and returns the
// column names PopularTabela needs for its request. After a failure the caller gets whatever had
// been collected by then.
TListaSelecao CriaDataSetdaTabela(TServicosDesverticalizacao& s, bool Selecao, int CodigoVinculacao, int CodigoTabela,
                                  const std::string& Lado, Tabela& Dados, int LarguraGrade) {
  TListaSelecao sel;
  try {
    Tabela campos("Desverticalizacao.TabelaVerticalCampos", s.Db);
    campos.DefinirParametro("CODIGOVINCULACAO", CodigoVinculacao);
    campos.DefinirParametro("CODIGOTABELA", CodigoTabela);
    campos.DefinirParametro("TABELA_PAI", Valor(Lado));
    campos.Abrir();
    std::vector<DefCampo> defs;
    // The selection column has to come first: the width loop below skips index 0, and
    // FormatarColunaSelecionado later sets this column's width.
    if (Selecao) defs.push_back(Campo("SELECIONADO", TipoCampo::Texto, 1));
    const int n = campos.QuantidadeRegistros();
    // Shares the grid width among the fields: a width of 600 and 5 fields give 600 / 30 = 20 on
    // the parent side and 32 on the child side. The test on n avoids a division by zero when there
    // are no fields.
    const int largura = n > 0 ? LarguraGrade / (6 * n) + (Lado == "F" ? 12 : 0) : 0;
    std::vector<std::pair<std::string, std::string>> rotulos;  // field column, friendly name
    for (campos.Primeiro(); !campos.Eof(); campos.Proximo()) {
      const std::string nome = campos.ValorCampo("DESCRICAO").ComoTexto();
      const std::string tipo = campos.ValorCampo("TIPO").ComoTexto();
      DefCampo c = Campo(nome, TipoCampoVertical(tipo),
                         TamanhoCampo(tipo, static_cast<int>(campos.ValorCampo("TAMANHO").ComoInteiro())));
      // The mask: an edit mask of a text column, a display format of any other; both shown as the
      // column's format here.
      c.Formato = campos.ValorCampo("MASCARA").ComoTexto();
      defs.push_back(c);
      sel.Colunas.push_back(nome);
      rotulos.emplace_back(nome, campos.ValorCampo("NOME_AMIGAVEL").ComoTexto());
    }
    // On the parent side filho and retorno stay blank, and the returned Retorno and Filho names
    // stay empty as well.
    TCampoTipo pai{}, filho{}, retorno{};
    {
      Tabela v("Desverticalizacao.Vinculacoes", s.Db);
      v.DefinirParametro("CODIGOVINCULACAO", CodigoVinculacao);
      v.Abrir();
      pai = RetornaCampoTipoTamanho(s, static_cast<int>(v.ValorCampo("COD_CAMPO_CODIGO_PAI").ComoInteiro()));
      if (Lado == "F") {
        filho = RetornaCampoTipoTamanho(s, static_cast<int>(v.ValorCampo("COD_CAMPO_CODIGO_FILHO").ComoInteiro()));
        retorno = RetornaCampoTipoTamanho(s, static_cast<int>(v.ValorCampo("CODIGO_CAMPO_RETORNO").ComoInteiro()));
      }
    }
    // The parent's own key is stored as COD, while the child table keeps its parent's key as
    // CODIGO_PAI. PopularTabela relies on these names when it copies one into the other.
    if (Lado == "T") {
      defs.push_back(Campo("COD", pai.Tipo, pai.Tamanho));
      defs.push_back(Campo("CODIGO_GRUPO_PAI", TipoCampo::Inteiro));
    } else {
      defs.push_back(Campo("CODIGO_PAI", pai.Tipo, pai.Tamanho));
      defs.push_back(Campo("CODIGO_FILHO", filho.Tipo, filho.Tamanho));
      defs.push_back(Campo("CODIGO_VINCULACOES_REGISTROS", TipoCampo::Inteiro));
      defs.push_back(Campo("CAMPO_RETORNO", retorno.Tipo, retorno.Tamanho));
      defs.push_back(Campo("DATA_VINCULACAO", TipoCampo::DataHora));
      defs.push_back(Campo("DATA_DESVINCULACAO", TipoCampo::DataHora));
      for (const char* n :
           {"CODIGO_VINCULACAO_AGRUPAMENTO", "CODIGO_AGRUPAMENTO", "CODIGO_GRUPO_PAI", "CODIGO_GRUPO_FILHO"})
        defs.push_back(Campo(n, TipoCampo::Inteiro));
      sel.Retorno = retorno.Nome;
      sel.Filho = filho.Nome;
    }
    // These columns get width 0 but stay in the table, because the fill finds and filters rows by
    // them. The list is applied only to added columns: a defined field with one of these names
    // keeps its label and width.
    static const char* const kOcultos[] = {"CODIGO_PAI",
                                           "CAMPO_RETORNO",
                                           "CODIGO_FILHO",
                                           "COD",
                                           "CODIGO_VINCULACAO_AGRUPAMENTO",
                                           "CODIGO_VINCULACOES_REGISTROS",
                                           "CODIGO_GRUPO_PAI",
                                           "CODIGO_GRUPO_FILHO",
                                           "CODIGO_AGRUPAMENTO"};
    for (size_t i = 0; i < defs.size(); ++i) {
      auto& c = defs[i];
      bool campoDaTabela = false;
      for (const auto& [nome, amigavel] : rotulos)
        if (nome == c.Nome) {
          c.Rotulo = amigavel;
          campoDaTabela = true;
        }
      if (i > 0) c.Largura = largura;
      if (!campoDaTabela) {
        for (const char* o : kOcultos)
          if (c.Nome == o) c.Largura = 0;
        if (c.Nome == "DATA_VINCULACAO") c.Rotulo = "Vinculação";
        if (c.Nome == "DATA_DESVINCULACAO") c.Rotulo = "Desvinculação";
      }
    }
    // The old content is dropped only now, after all definitions have been read, so a failed read
    // leaves the table as it was passed in.
    Dados.Fechar();
    Dados.CriarLocal(std::move(defs));
    Dados.Primeiro();
  } catch (const std::exception& e) {
    if (s.Log) s.Log->AdicionarErroCritico(&e, "Desverticalizar", false);
  }
  return sel;
}

// Fills Dados in one of three ways: children from a physical table, parents from vertical groups,
// or children from vertical groups. Dados must already have the columns made by
// CriaDataSetdaTabela. Note that the end of the period comes before its start in the arguments.
void PopularTabela(TServicosDesverticalizacao& s, bool Selecao, bool LadoPai, int CodigoVinculacao, int CodigoTabela,
                   const std::string& NomeCampoRetorno, TDateTime FimPeriodo, TDateTime InicioPeriodo, bool Fisica,
                   Tabela& Dados, const std::string& NomeTabelaFisica, const TListaSelecao& Selecionados,
                   int CodigoCampoRetorno, int CodigoCampoChave, Tabela* Pai) {
  (void)Selecao;
  (void)CodigoCampoRetorno;
  try {
    Tabela agrupamentos("Desverticalizacao.VinculosAgrupamentos", s.Db);
    agrupamentos.DefinirParametro("CODIGO", CodigoVinculacao);
    agrupamentos.Abrir();
    // A null date becomes 0, the value that VinculoNoPeriodo and AdicionarVinculacao take as an
    // open link when it is the end date.
    const auto data = [](const Valor& v) { return v.Nulo() ? 0.0 : v.ComoDecimal(); };
    if (Fisica) {
      // Caught at the end of this same function, so a physical parent is logged and its table gets
      // no rows.
      if (LadoPai) throw Exception("a physical parent table is not read here");
      std::vector<int64_t> codigos;
      for (agrupamentos.Primeiro(); !agrupamentos.Eof(); agrupamentos.Proximo()) {
        Tabela regs("Desverticalizacao.VinculacoesRegistros", s.Db);
        regs.DefinirParametro("COD_VINC_AGRUP", agrupamentos.ValorCampo("CODIGO"));
        regs.Abrir();
        for (regs.Primeiro(); !regs.Eof(); regs.Proximo()) {
          const double v = data(regs.ValorCampo("DATA_VINCULACAO")), d = data(regs.ValorCampo("DATA_DESVINCULACAO"));
          if (!VinculoNoPeriodo(v, d, InicioPeriodo, FimPeriodo)) continue;
          AdicionarVinculacao(Dados, agrupamentos.ValorCampo("CODIGO").ComoInteiro(),
                              regs.ValorCampo("CODIGO").ComoInteiro(), 0, 0, d, v, regs.ValorCampo("CODIGO_PAI"),
                              regs.ValorCampo("Codigo_Registro_Fisico"));
          codigos.push_back(regs.ValorCampo("Codigo_Registro_Fisico").ComoInteiro());
        }
      }
      // With no link in the period there is nothing to ask for, and the server is not called. If a
      // name is refused below, the link rows already added stay, without their field values.
      if (!codigos.empty()) {
        // Names from the definitions go to the server only when they are plain names.
        for (const auto& n : Selecionados.Colunas)
          if (!NomeSimples(n)) throw Exception("invalid column name in the definition: " + n);
        if (!NomeSimples(NomeTabelaFisica)) throw Exception("invalid table name: " + NomeTabelaFisica);
        // The return and child key names may be empty, unlike the columns above; an empty one is
        // left out of the request.
        for (const auto* n : {&Selecionados.Retorno, &Selecionados.Filho})
          if (!n->empty() && !NomeSimples(*n)) throw Exception("invalid column name in the definition: " + *n);
        nlohmann::json pedido{
            {"tipo", "fisico"}, {"tabela", NomeTabelaFisica}, {"colunas", Selecionados.Colunas}, {"codigos", codigos}};
        if (!Selecionados.Retorno.empty()) pedido["retorno"] = Selecionados.Retorno;
        if (!Selecionados.Filho.empty()) pedido["filho"] = Selecionados.Filho;
        const auto pares = s.SqlDinamico(pedido.dump());
        bool editando = false;
        // The pairs form records: CODIGO_VINCULACOES_REGISTROS opens one and CODIGO_FILHO closes
        // it. For 7, NOME = A, CODIGO_FILHO = 3, link row 7 is found, gets both values and is
        // posted. A null answer skips the loop.
        for (int32_t i = 0; pares && i < pares->GetCount(); ++i) {
          const auto* p = pares->GetItems(i);
          if (p->Campo == "CODIGO_VINCULACOES_REGISTROS") {
            // The pending row is posted before the search moves the cursor away from it.
            Gravar(Dados);
            editando = Dados.Localizar("CODIGO_VINCULACOES_REGISTROS", {ValorDe(p->Valor)});
            if (editando) Dados.Editar();
            continue;
          }
          // Skips the pairs of a record whose link row was not found, as well as pairs that follow
          // a closing CODIGO_FILHO.
          if (!editando) continue;
          if (Dados.IndiceCampo(p->Campo) >= 0) Dados.DefinirValor(p->Campo, ValorDe(p->Valor));
          if (p->Campo == "CODIGO_FILHO") {
            Gravar(Dados);
            editando = false;
          }
        }
        // Posts the last row if the answer ended without its closing CODIGO_FILHO.
        Gravar(Dados);
      }
      Dados.OrdenarPor({{.Campo = "CODIGO_PAI"}, {.Campo = "CAMPO_RETORNO"}});
    } else if (LadoPai) {
      Tabela grupos("Desverticalizacao.CodigosGrupo", s.Db);
      grupos.DefinirParametro("CODIGOTABELA", CodigoTabela);
      grupos.Abrir();
      // Each group becomes one parent row: the inner read returns one record per field, and its
      // NomeCampo says which column takes the value.
      for (grupos.Primeiro(); !grupos.Eof(); grupos.Proximo()) {
        Tabela rep("Desverticalizacao.DadosTab_Vert_Rep", s.Db);
        rep.DefinirParametro("CODIGOTABELA", CodigoTabela);
        rep.DefinirParametro("CODIGOGRUPO", grupos.ValorCampo("CODIGO_GRUPO"));
        rep.DefinirParametro("CODIGO_CAMPO_PAI", CodigoCampoChave);
        rep.Abrir();
        // Tested before the row is appended, so a group without values leaves no blank row.
        if (rep.Vazia()) continue;
        Dados.Acrescentar();
        Valor cod;
        for (rep.Primeiro(); !rep.Eof(); rep.Proximo()) {
          const std::string campo = rep.ValorCampo("NomeCampo").ComoTexto();
          if (Dados.IndiceCampo(campo) >= 0) Dados.DefinirValor(campo, rep.ValorCampo("VALOR"));
          cod = rep.ValorCampo("COD");
        }
        if (Dados.IndiceCampo("SELECIONADO") >= 0) Dados.DefinirValor("SELECIONADO", Valor("F"));
        Dados.DefinirValor("COD", cod);
        Dados.DefinirValor("CODIGO_GRUPO_PAI", grupos.ValorCampo("CODIGO_GRUPO"));
        Dados.Gravar();
      }
      // Sorts by the first of these columns that the definition happens to contain; COD is there
      // on every parent table.
      const char* indice = Dados.IndiceCampo("DESCRICAO") >= 0 ? "DESCRICAO"
                           : Dados.IndiceCampo("NOME") >= 0    ? "NOME"
                                                               : "COD";
      Dados.OrdenarPor(indice);
    } else {
      Tabela regs("Desverticalizacao.VinculacoesRegistrosAgrup", s.Db);
      regs.DefinirParametro("COD_VINC_AGRUP", CodigoVinculacao);
      regs.Abrir();
      std::vector<int64_t> grupos;
      for (regs.Primeiro(); !regs.Eof(); regs.Proximo()) {
        const double v = data(regs.ValorCampo("DATA_VINCULACAO")), d = data(regs.ValorCampo("DATA_DESVINCULACAO"));
        if (!VinculoNoPeriodo(v, d, InicioPeriodo, FimPeriodo)) continue;
        const Valor grupoPai = regs.ValorCampo("CODIGO_GRUPO_PAI");
        Valor codigoPai(0);
        // The search moves the parent table's cursor. A child whose parent group is not found, or
        // a call without a parent table, keeps parent code 0.
        if (Pai && Pai->Localizar("CODIGO_GRUPO_PAI", {grupoPai})) codigoPai = Pai->ValorCampo("COD");
        AdicionarVinculacao(Dados, CodigoVinculacao, 0, regs.ValorCampo("CODIGO_GRUPO_FILHO").ComoInteiro(),
                            grupoPai.ComoInteiro(), d, v, codigoPai, regs.ValorCampo("CODIGO"));
        grupos.push_back(regs.ValorCampo("CODIGO_GRUPO_FILHO").ComoInteiro());
      }
      if (!grupos.empty()) {
        const auto pares = s.SqlDinamico(nlohmann::json{{"tipo", "vertical"}, {"grupos", grupos}}.dump());
        Dados.DefinirFiltrado(false);
        std::string coluna;
        bool grupoAchado = false;
        // The pairs work as a small state machine: CODIGO_GRUPO picks the rows, NOME_CAMPO the
        // column, and any other pair carries the value. For 12, DESCRICAO, X, every row of child
        // group 12 gets X in DESCRICAO.
        for (int32_t i = 0; pares && i < pares->GetCount(); ++i) {
          const auto* p = pares->GetItems(i);
          if (p->Campo == "CODIGO_GRUPO") {
            // The previous group's filter is lifted first so that the search covers the whole
            // table.
            Dados.DefinirFiltrado(false);
            grupoAchado = Dados.Localizar("CODIGO_GRUPO_FILHO", {ValorDe(p->Valor)});
            if (grupoAchado) {
              // One child group can be linked to several parents and so have several rows; the
              // filter lets the loop below write the value to all of them.
              Dados.DefinirFiltro(fmt::format("CODIGO_GRUPO_FILHO = {}", p->Valor.Inteiro()));
              Dados.DefinirFiltrado(true);
            }
            // Forgets the previous group's column, so a value that arrives before its own field
            // name is ignored.
            coluna.clear();
          } else if (p->Campo == "NOME_CAMPO") {
            coluna = p->Valor.Texto();
          } else if (grupoAchado && !coluna.empty() && Dados.IndiceCampo(coluna) >= 0) {
            for (Dados.Primeiro(); !Dados.Eof(); Dados.Proximo()) {
              Dados.Editar();
              Dados.DefinirValor(coluna, ValorDe(p->Valor));
              // The return field is stored twice, in its own column and in CAMPO_RETORNO, which
              // has the same name whatever the link.
              if (coluna == NomeCampoRetorno) Dados.DefinirValor("CAMPO_RETORNO", ValorDe(p->Valor));
              Dados.Gravar();
            }
          }
        }
        // Removes the working filter, which would otherwise leave only the last group visible.
        Dados.DefinirFiltrado(false);
        Dados.DefinirFiltro({});
      }
    }
  } catch (const std::exception& e) {
    // A row still in edit or insert is posted with the values it has, so the table is not left in
    // the middle of a change.
    Gravar(Dados);
    if (s.Log) s.Log->AdicionarErroCritico(&e, "Desverticalizar.PopularTabela", false);
  }
}

bool Desverticalizar(TServicosDesverticalizacao& s, bool Selecao, Tabela& Pai, Tabela& Filho, int CodigoVinculacao,
                     TDateTime InicioPeriodo, TDateTime FimPeriodo, int LarguraPai, int LarguraFilho) {
  // Kept from the start because the vertical fill uses and then clears the child table's filter;
  // it is put back at the end, after success and failure alike.
  const std::string filtro = Filho.Filtro();
  bool ok = false;
  try {
    Pai.Fechar();
    Filho.Fechar();
    Filho.DefinirFiltrado(false);
    Tabela v("Desverticalizacao.Vinculacoes", s.Db);
    v.DefinirParametro("CODIGOVINCULACAO", CodigoVinculacao);
    v.Abrir();
    if (v.Vazia()) throw Exception(fmt::format("link {} not found", CodigoVinculacao));
    const int tabelaPai = static_cast<int>(v.ValorCampo("CODIGO_TABELA_PAI").ComoInteiro());
    const int tabelaFilho = static_cast<int>(v.ValorCampo("CODIGO_TABELA_FILHO").ComoInteiro());
    const int chavePai = static_cast<int>(v.ValorCampo("COD_CAMPO_CODIGO_PAI").ComoInteiro());
    const int chaveFilho = static_cast<int>(v.ValorCampo("COD_CAMPO_CODIGO_FILHO").ComoInteiro());
    const int campoRetorno = static_cast<int>(v.ValorCampo("CODIGO_CAMPO_RETORNO").ComoInteiro());
    const std::string nomeRetorno = v.ValorCampo("CAMPO_RETORNO").ComoTexto();

    // Handles one side: reads whether its table is physical and what it is called, builds the
    // local table, logs the time that took and fills it. Only the child side receives Pai, for the
    // lookup of parent codes.
    const auto lado = [&](int tabela, const std::string& l, Tabela& dados, int largura, bool ladoPai,
                          const std::string& retorno, int codRetorno, int chave) {
      Tabela tv("Desverticalizacao.TabelaVertical", s.Db);
      tv.DefinirParametro("CODIGOTABELAVERTICAL", tabela);
      tv.Abrir();
      const auto inicio = std::chrono::steady_clock::now();
      const TListaSelecao sel = CriaDataSetdaTabela(s, Selecao, CodigoVinculacao, tabela, l, dados, largura);
      if (s.Log)
        s.Log->Adicionar(
            "CriaDataSetdaTabela", false,
            "CriaDataSetdaTabela - Tempo Total cdsFilho :" + TextoTempo(std::chrono::steady_clock::now() - inicio),
            stDebug);
      PopularTabela(s, Selecao, ladoPai, CodigoVinculacao, tabela, retorno, FimPeriodo, InicioPeriodo,
                    tv.ValorCampo("FISICA").ComoTexto() == "T", dados, tv.ValorCampo("DESCRICAO").ComoTexto(), sel,
                    codRetorno, chave, ladoPai ? nullptr : &Pai);
    };
    // The order matters: the vertical child side searches the parent rows by CODIGO_GRUPO_PAI, so
    // they must be there already.
    lado(tabelaPai, "T", Pai, LarguraPai, true, "", 0, chavePai);
    lado(tabelaFilho, "F", Filho, LarguraFilho, false, nomeRetorno, campoRetorno, chaveFilho);
    if (Selecao) {
      FormatarColunaSelecionado(Pai);
      FormatarColunaSelecionado(Filho);
    }
    // Stands for the steps of this function itself; standard exceptions inside the build and fill
    // routines are logged there and do not change the result.
    ok = true;
  } catch (const std::exception& e) {
    if (s.Log) s.Log->AdicionarErroCritico(&e, "Desverticalizar", false);
  }
  Filho.DefinirFiltro(filtro);
  // Filtering is switched on whenever the child table is open, whatever its state was on entry; a
  // table left closed by a failure only gets its filter text back.
  if (Filho.Ativa()) Filho.DefinirFiltrado(true);
  return ok;
}

}  // namespace cliente
