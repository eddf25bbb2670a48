/*
 * Imports the chosen shapes of a shapefile as macro-sectors, forms or sectors, with their vertices
 * as integer coordinates. The three runs share one path: refuse bad input, read the existing
 * records once, then for each shape alter or insert the record it names and write its geometry. A
 * temporary key is given to a new row, and its code is read back only after the row has been
 * applied, so geometry written afterwards hangs on the stored record. The last function prepares a
 * type and a macro-sector and then hands over to the sector run. Results come back as counts, a
 * message and an error list.
 */
#include "cliente/gis/uImportacaoSetores.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cliente/gis/uValoresTabela.h"
#include "cliente/base/uNomesCores.h"
#include "cliente/gis/uRegrasGis.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::gis {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

// The checks both kinds start with: polygons or lines, a shape chosen, the description mapped.
std::string ChecarCamada(const TShapeImportacao& shape, const std::vector<size_t>& indices,
                         const std::string& campoDescricao, const char* entidade) {
  // Lines pass as well as polygons: the writers below only walk parts and vertices, so both are
  // stored by the same path. The first check that fails decides the text, and an empty text lets
  // the run go on.
  if (shape.Tipo != TTipoShapeImportacao::Poligono && shape.Tipo != TTipoShapeImportacao::Linha)
    return "O arquivo selecionado não contém shapes de polígonos.";
  if (indices.empty()) return "Nenhum shape selecionado no filtro.";
  if (campoDescricao.empty()) return fmt::format("Escolha o campo que identifica o \"{}\".", entidade);
  return {};
}

// A sector this run wrote areas for, with the description and macro-sector exactly as the
// shapefile gives them, not upper-cased. Comparisons against it are therefore case sensitive,
// while the search in the database list ignores case.
struct SetorDaCorrida {
  int64_t Codigo;
  std::string Setor, Macro;
};

}  // namespace

// Matches each shape to a macro-sector by its upper-cased description, writes the row first and
// then its outline. There is no handler per shape: the first exception ends the run, and what
// earlier shapes applied stays in the database.
TResultadoSetores ProcessarMacroSetores(const std::shared_ptr<tabelas::FonteDados>& db, int64_t empresa,
                                        const TShapeImportacao& shape, const std::vector<size_t>& indices,
                                        const TOpcoesMacroSetores& o,
                                        const std::function<void(int64_t)>& recarregarMacroSetor,
                                        const std::function<void(const std::string&)>& log,
                                        const std::string& caminho) {
  TResultadoSetores r;
  const auto registrar = [&](const std::string& t) {
    if (log) log(t);
  };
  // A refusal is reported through Interrupcao and returns before a table is opened; a failure
  // during the run is reported through Falhou and Mensagem instead.
  r.Interrupcao = ChecarCamada(shape, indices, o.CampoDescricao, "MACRO SETOR");
  if (!r.Interrupcao.empty()) return r;
  const auto inicio = std::chrono::steady_clock::now();
  registrar("Processando Macro Setores " + caminho);
  try {
    // Read once for the whole run: a description twice in the file is inserted twice.
    Tabela macros("Importador.Macrosetores", db);
    macros.Abrir();
    for (size_t indice : indices) {
      // An index outside the shapes raises here and ends the run through the handler below.
      const TFormaShape& forma = shape.Formas.at(indice);
      o.Progresso.Passo("Processando Macro Setor " + ValorAtributo(shape, forma, o.CampoDescricao));
      const std::string chave = MaiusculasAZ(ValorAtributo(shape, forma, o.CampoDescricao));
      // Both tables are built anew for each shape, so no parameter or pending row carries over to
      // the next one. The outline is the detail of the edited row: the loop that adds vertices
      // sets no CODIGOMACROSETOR and relies on this link for it.
      Tabela edita("Importador.Macrosetores.Edit", db), contorno("Importador.Macrosetores.Edit.Coordenadas", db);
      contorno.DefinirMestre(edita, "CODIGO", "CODIGOMACROSETOR");
      // Shared by the alter and insert branches. An attribute that is not mapped, or a colour
      // CorHtml gives no value for, leaves its column untouched, so altering does not blank what
      // the record already had.
      const auto valores = [&] {
        if (!o.CampoApelido.empty())
          edita.DefinirValor("APELIDO", Valor(MaiusculasAZ(ValorAtributo(shape, forma, o.CampoApelido))));
        if (!o.CampoCor.empty())
          if (const auto cor = CorHtml(ValorAtributo(shape, forma, o.CampoCor)))
            edita.DefinirValor("COR", ValorCodigo(*cor));
      };
      bool escrever = false;
      if (macros.Localizar("DESCRICAO", {Valor(chave)}, {.SemCaixa = true})) {
        // With Alterar off a macro-sector that exists is passed over without an entry in the error
        // list, unlike the form and sector runs, which report it.
        if (o.Alterar) {
          escrever = true;
          edita.DefinirParametro("CODIGO", macros.ValorCampo("CODIGO"));
          edita.Abrir();
          edita.Editar();
          valores();
          edita.Gravar();
          // The old outline goes whole.
          while (!contorno.Vazia()) {
            // Deleting needs a current row, so the cursor goes back to the first one before each
            // deletion until the table is empty.
            contorno.Primeiro();
            contorno.Excluir();
          }
          // The outline has no apply call of its own; its deletions go out with the master's,
          // ahead of the new vertices.
          edita.AplicarAtualizacoes();
          ++r.Alterados;
        }
      } else if (o.Inserir) {
        escrever = true;
        // Code 0 stands for no record here, as the tests for a code above 0 show; the row to fill
        // comes from Acrescentar.
        edita.DefinirParametro("CODIGO", ValorCodigo(0));
        edita.Abrir();
        edita.Acrescentar();
        edita.DefinirValor("CODIGO", ValorCodigo(edita.ProximaChaveTemporaria()));
        edita.DefinirValor("CODIGOEMPRESA", ValorCodigo(empresa));
        edita.DefinirValor("DESCRICAO", Valor(chave));
        valores();
        edita.Gravar();
        // Applied before the vertices are added, so the macro-sector is stored first and the
        // outline follows it.
        edita.AplicarAtualizacoes();
        ++r.Inseridos;
      }
      if (!escrever) continue;
      // The parts are joined into one outline with no part number: a shape with parts of 4 and 5
      // vertices gives 9 rows in file order.
      for (const auto& parte : forma.Partes)
        for (const auto& p : parte) {
          contorno.Acrescentar();
          contorno.DefinirValor("CODIGO", ValorCodigo(contorno.ProximaChaveTemporaria()));
          // Y is the latitude and X the longitude, in this order throughout the file.
          contorno.DefinirValor("LATITUDE", ValorCodigo(MicroGraus(p.Y)));
          contorno.DefinirValor("LONGITUDE", ValorCodigo(MicroGraus(p.X)));
          contorno.Gravar();
        }
      const int64_t codigo = edita.ValorCampo("CODIGO").ComoInteiro();
      if (codigo > 0 && recarregarMacroSetor) recarregarMacroSetor(codigo);
      edita.AplicarAtualizacoes();
    }
  } catch (const std::exception& e) {
    registrar(std::string("Exception -> ") + e.what());
    // The counters go up only after a row was applied, so the message tells how many macro-sectors
    // had been written when the run stopped.
    r.Falhou = true;
    r.Mensagem = fmt::format(
        "Houve uma falha ao executar a importação!\r{} macro setores inseridos.\r{} macro "
        "setores alterados.",
        r.Inseridos, r.Alterados);
    return r;
  }
  registrar("Finalizado");
  r.Mensagem = fmt::format("Finalizado em {}.\r{} macro setores inseridos.\r{} macro setores alterados.",
                           TempoDecorrido(inicio), r.Inseridos, r.Alterados);
  return r;
}

// Shapes that follow one another with the same description become one form: the first finds or
// inserts it and clears its old vertices, the next ones add their parts. A failing shape is listed
// in Erros and the run continues; what ends the whole run is a failure outside the inner try, such
// as opening the list or an index out of range.
TResultadoSetores ProcessarFormas(const std::shared_ptr<tabelas::FonteDados>& db, int64_t empresa,
                                  const TShapeImportacao& shape, const std::vector<size_t>& indices,
                                  const TOpcoesFormas& o, const std::function<void(const std::string&)>& log,
                                  const std::string& caminho) {
  TResultadoSetores r;
  const auto registrar = [&](const std::string& t) {
    if (log) log(t);
  };
  r.Interrupcao = ChecarCamada(shape, indices, o.CampoDescricao, "SETOR");
  if (!r.Interrupcao.empty()) return r;
  const auto inicio = std::chrono::steady_clock::now();
  registrar("Processando Areas " + caminho);
  // agrupamento numbers the parts within a form and ultimoCodigo is the form last written, 0 until
  // there is one. An inserted form whose first shape has two parts gets groups 0 and 1, and a
  // further shape of the same form goes on with 2.
  int64_t agrupamento = 0, ultimoCodigo = 0;
  std::vector<std::pair<int64_t, std::string>> daCorrida;  // (form, upper-cased description)
  const auto naCorrida = [&](int64_t codigo, const std::string& chave) {
    return std::find(daCorrida.begin(), daCorrida.end(), std::pair{codigo, chave}) != daCorrida.end();
  };
  // Appends the shape's vertices to what the form already has; clearing is left to the caller.
  // SEQUENCIA restarts at 0 in each part and AGRUPAMENTO tells the parts apart: parts of 3 and 2
  // vertices, starting from group 0, give (0,0) (0,1) (0,2) (1,0) (1,1) as group and sequence.
  const auto gravarGeometria = [&](const TFormaShape& forma, int64_t codigoForma, const std::string& chave) {
    Tabela pontos("Importador.Formas.Coordenadas", db);
    pontos.DefinirParametro("CODIGOFORMA", ValorCodigo(codigoForma));
    pontos.Abrir();
    for (const auto& parte : forma.Partes) {
      for (size_t k = 0; k < parte.size(); ++k) {
        pontos.Acrescentar();
        pontos.DefinirValor("CODIGO", ValorCodigo(pontos.ProximaChaveTemporaria()));
        pontos.DefinirValor("CODIGOFORMA", ValorCodigo(codigoForma));
        pontos.DefinirValor("LATITUDE", ValorCodigo(MicroGraus(parte[k].Y)));
        pontos.DefinirValor("LONGITUDE", ValorCodigo(MicroGraus(parte[k].X)));
        pontos.DefinirValor("SEQUENCIA", ValorCodigo(static_cast<int64_t>(k)));
        pontos.DefinirValor("AGRUPAMENTO", ValorCodigo(agrupamento));
        pontos.Gravar();
      }
      ++agrupamento;
    }
    if (codigoForma > 0) ultimoCodigo = codigoForma;
    pontos.AplicarAtualizacoes();
    // Recorded only once the vertices were applied. If the apply raises, the pair is missing and
    // the next shape of that name goes through the search again instead of being taken as a
    // further piece.
    if (ultimoCodigo > 0 && !naCorrida(ultimoCodigo, chave)) daCorrida.emplace_back(ultimoCodigo, chave);
  };
  try {
    Tabela todas("Importador.Formas", db);
    todas.Abrir();
    for (size_t indice : indices) {
      const TFormaShape& forma = shape.Formas.at(indice);
      const std::string descricao = ValorAtributo(shape, forma, o.CampoDescricao);
      const std::string chave = MaiusculasAZ(descricao);
      o.Progresso.Passo("Processando Setor " + descricao);
      try {
        // Compares with the last form written only, so pieces are joined when they are neighbours
        // in the chosen indices. Such a piece changes neither counter and skips the clearing
        // below, which would remove the pieces before it.
        if (ultimoCodigo > 0 && naCorrida(ultimoCodigo, chave)) {
          gravarGeometria(forma, ultimoCodigo, chave);
          continue;
        }
        Tabela edita("Importador.Formas.Edita", db);
        bool escrever = false;
        if (todas.Localizar("DESCRICAO", {Valor(chave)}, {.SemCaixa = true})) {
          if (o.Alterar) {
            escrever = true;
            edita.DefinirParametro("CODIGOFORMA", todas.ValorCampo("CODIGO"));
            edita.Abrir();
            // TIPO is the one column an existing form can have changed here. Without a type the
            // row is left alone, yet the form counts as altered because its geometry is replaced.
            if (!o.Tipo.empty()) {
              edita.Editar();
              edita.DefinirValor("TIPO", Valor(o.Tipo));
              edita.Gravar();
              edita.AplicarAtualizacoes();
            }
            ++r.Alterados;
          } else {
            r.Erros += "\rLocalizou a area na base de dados " + descricao +
                       " mas a opção \"Alterar\" não está marcada, a area não foi inserida.";
          }
        } else if (o.Inserir) {
          escrever = true;
          // A new form starts its part numbers from 0 rather than going on from the form before
          // it.
          agrupamento = 0;
          edita.DefinirParametro("CODIGOFORMA", ValorCodigo(0));
          edita.Abrir();
          edita.Acrescentar();
          edita.DefinirValor("CODIGO", ValorCodigo(edita.ProximaChaveTemporaria()));
          edita.DefinirValor("DESCRICAO", Valor(chave));
          edita.DefinirValor("CODIGOEMPRESA", ValorCodigo(empresa));
          edita.DefinirValor("APAGADO", Valor("F"));
          if (!o.Tipo.empty()) edita.DefinirValor("TIPO", Valor(o.Tipo));
          edita.Gravar();
          edita.AplicarAtualizacoes();
          ++r.Inseridos;
        }
        // Reached with nothing to write when the form exists but may not be altered, or is missing
        // and may not be inserted.
        if (!escrever) continue;
        const int64_t codigo = edita.ValorCampo("CODIGO").ComoInteiro();
        try {
          Tabela antigos("Importador.Formas.Coordenadas", db);
          antigos.DefinirParametro("CODIGOFORMA", ValorCodigo(codigo));
          antigos.Abrir();
          // A form just inserted has no vertices, so there is nothing to delete or apply for it.
          if (!antigos.Vazia()) {
            while (!antigos.Vazia()) {
              antigos.Primeiro();
              antigos.Excluir();
            }
            antigos.AplicarAtualizacoes();
          }
        } catch (const std::exception& e) {
          r.Erros += "\rErro ao excluir áreas antigas da forma " + descricao;
          registrar(std::string("Erro ao excluir áreas antigas da forma -> ") + e.what());
        }
        try {
          gravarGeometria(forma, codigo, chave);
        } catch (const std::exception& e) {
          r.Erros += "\rErro ao adicionar áreas da forma " + descricao;
          registrar(std::string("Erro ao adicionar áreas da forma -> ") + e.what());
        }
      } catch (const std::exception& e) {
        // Ends this shape only: rows it already applied stay, and the loop goes on with the next
        // index.
        r.Erros += "\rErro ao processar area " + descricao;
        registrar(std::string("Erro ao processar area -> ") + e.what());
      }
    }
  } catch (const std::exception& e) {
    registrar(std::string("Exception -> ") + e.what());
    r.Falhou = true;
    r.Mensagem = fmt::format("Houve uma falha ao executar a importação!\r{} setores inseridos.\r{} setores alterados.",
                             r.Inseridos, r.Alterados);
    if (!r.Erros.empty()) r.Mensagem += "\rErros Encontrados: " + r.Erros;
    return r;
  }
  registrar("Finalizado");
  r.Mensagem = fmt::format("Finalizado em {}.\r{} setores inseridos.\r{} setores alterados.", TempoDecorrido(inicio),
                           r.Inseridos, r.Alterados);
  if (!r.Erros.empty()) r.Mensagem += "\rErros Encontrados: " + r.Erros;
  return r;
}

// Shares ownership of the data source and keeps both callbacks for later runs. Either callback may
// be empty, since each is tested before it is called.
TImportadorSetores::TImportadorSetores(std::shared_ptr<tabelas::FonteDados> db,
                                       std::function<void(int64_t)> recarregarSetor,
                                       std::function<void(const std::string&)> log)
    : db_(std::move(db)), recarregar_(std::move(recarregarSetor)), log_(std::move(log)) {}

// Works in three stages: refusals and questions, then a check of the frequencies, then the
// writing. Up to the end of the second stage nothing has been written, so a run can still be
// turned down whole. In the third stage a failing shape is listed in Erros and the others go on.
TResultadoSetores TImportadorSetores::Processar(const TShapeImportacao& shape, const std::vector<size_t>& indices,
                                                const TOpcoesSetores& o, const std::string& caminho) {
  TResultadoSetores r;
  const auto log = [&](const std::string& t) {
    if (log_) log_(t);
  };
  r.Interrupcao = ChecarCamada(shape, indices, o.CampoDescricao, "SETOR");
  if (!r.Interrupcao.empty()) return r;
  if (o.CodigoTipo <= 0) {
    r.Interrupcao = "Escolha o \"TIPO DOS SETORES\" que serão importados.";
    return r;
  }
  // An inserted sector takes its CODIGOMACROSETOR from the macro-sector named in the shape, so
  // inserting cannot do without the field; a run that only alters passes without it.
  if (o.Inserir && o.CampoMacro.empty()) {
    r.Interrupcao = "Para inserir novos setores é necessário escolher o campo que identifica o \"MACRO SETOR\".";
    return r;
  }
  // Sectors that will reach no operation: asked before anything is written.
  const auto perguntar = [&](const char* texto, const char* recusa) {
    // Without a Perguntar callback the answer counts as yes. A refusal leaves Interrupcao empty
    // and puts a short word in Recusa, so the caller can tell which question was declined.
    if (!o.Perguntar || o.Perguntar(std::string(texto) + "\rDeseja continuar assim mesmo?")) return true;
    r.Recusa = recusa;
    return false;
  };
  // The three questions exclude one another: operation without frequency field, no operation, and
  // operation with frequency field but no schedules. The user is asked at most once per run.
  if (o.CodigoOperacao && o.CampoFrequencia.empty()) {
    if (!perguntar("O campo que identifica a FREQUÊNCIA do setor não foi escolhido, os setores não serão incluídos na "
                   "OPERAÇÃO escolhida!",
                   "FREQUENCIA"))
      return r;
  } else if (!o.CodigoOperacao) {
    if (!perguntar("A OPERAÇÃO não foi escolhida, os setores não serão incluídos automaticamente em nenhuma OPERAÇÃO!",
                   "OPERACAO"))
      return r;
  }
  if (o.CodigoOperacao && !o.CampoFrequencia.empty() && o.Agendas.empty() &&
      !perguntar("Não há nenhum padrão de agenda associado, os setores não serão incluídos na OPERAÇÃO escolhida!",
                 "AGENDA"))
    return r;
  // Taken after the questions, so the time the user spends answering is not part of the reported
  // duration.
  const auto inicio = std::chrono::steady_clock::now();
  const bool naOperacao = o.CodigoOperacao && !o.CampoFrequencia.empty() && !o.Agendas.empty();
  if (naOperacao) {
    // One chosen shape whose frequency has no schedule stops the run before the first sector is
    // written, instead of leaving half the file imported. This loop stands outside the try below,
    // so an index out of range raises to the caller.
    for (size_t i : indices) {
      const std::string f = ValorAtributo(shape, shape.Formas.at(i), o.CampoFrequencia);
      bool achou = false;
      for (const auto& a : o.Agendas) achou = achou || a.Frequencia == f;
      if (!achou) {
        r.Interrupcao = "Favor cadastrar padrão de visita " + f + " na Operação " + o.DescricaoOperacao;
        return r;
      }
    }
  }
  log("Processando Setores " + caminho);

  Tabela macros("Importador.Macrosetores", db_), operacao("Importador.Setores.Operacao", db_);
  // What this run wrote: the sectors that got areas, and the target of the last shape.
  std::vector<SetorDaCorrida> daCorrida;
  int64_t ultimoCodigo = 0;
  // Answers two questions. With null names: has this run written areas for this code? With names:
  // was it for this same description and macro-sector? A caller that passes setor has to pass
  // macro too, since both are then read.
  const auto naCorrida = [&](int64_t codigo, const std::string* setor, const std::string* macro) {
    for (const auto& s : daCorrida)
      if (s.Codigo == codigo && (!setor || (s.Setor == *setor && s.Macro == *macro))) return true;
    return false;
  };

  // One area per part of the shape, numbered on from the sector's areas.
  const auto gravarAreas = [&](const TFormaShape& forma, int64_t codigoSetor, const std::string& descricao,
                               const std::string& macro) {
    Tabela areas("Importador.Setores.Areas", db_), pontos("Importador.Setores.Areas.Coordenadas", db_);
    // The vertices take their CODIGOAREA from the current area through this link; the loop below
    // does not set it.
    pontos.DefinirMestre(areas, "CODIGO", "CODIGOAREA");
    areas.DefinirParametro("CODIGOSETOR", ValorCodigo(codigoSetor));
    areas.Abrir();
    // Read afresh at each call, so the numbers go on across pieces: a cleared sector whose first
    // shape has two parts gets areas 1 and 2, and its next piece finds 2 rows and writes area 3.
    int n = areas.QuantidadeRegistros();
    for (const auto& parte : forma.Partes) {
      areas.Acrescentar();
      areas.DefinirValor("CODIGO", ValorCodigo(areas.ProximaChaveTemporaria()));
      areas.DefinirValor("DESCRICAO", Valor(MaiusculasAZ(fmt::format("área: {}", ++n))));
      areas.DefinirValor("CODIGOSETOR", ValorCodigo(codigoSetor));
      // The area is posted before its vertices are added, so they have a master row to belong to.
      areas.Gravar();
      for (const auto& p : parte) {
        pontos.Acrescentar();
        pontos.DefinirValor("CODIGO", ValorCodigo(pontos.ProximaChaveTemporaria()));
        pontos.DefinirValor("LATITUDE", ValorCodigo(MicroGraus(p.Y)));
        pontos.DefinirValor("LONGITUDE", ValorCodigo(MicroGraus(p.X)));
        pontos.Gravar();
      }
    }
    if (codigoSetor > 0) ultimoCodigo = codigoSetor;
    // One apply on the master sends areas and vertices together. The sector is recorded below only
    // if this succeeds.
    areas.AplicarAtualizacoes();
    if (ultimoCodigo > 0 && !naCorrida(ultimoCodigo, &descricao, &macro))
      daCorrida.push_back({ultimoCodigo, descricao, macro});
  };

  // Gives the schedule for a frequency, ignoring ASCII case; the first match wins when two share
  // one. It gives nothing while the operation table is closed, which is the case when no operation
  // was chosen.
  const auto agendaDe = [&](const std::string& frequencia) -> std::optional<int64_t> {
    if (!operacao.Ativa() || frequencia.empty()) return std::nullopt;
    for (const auto& a : o.Agendas)
      if (plataforma::IgualAsciiSemCaixa(a.Frequencia, frequencia)) return a.CodigoAgenda;
    return std::nullopt;
  };
  // Links a sector to the operation or moves its existing link to another schedule. A sector just
  // inserted passes sempreInserir, as it has no link to look for. The early return also guards the
  // uses of CodigoOperacao below: a schedule is found only with the operation table open, and that
  // needs an operation.
  const auto vincularOperacao = [&](int64_t codigoSetor, const std::string& frequencia, bool sempreInserir) {
    const auto agenda = agendaDe(frequencia);
    if (!agenda) return;
    if (!sempreInserir &&
        operacao.Localizar("CODIGOSETOR;CODIGOOPERACAO", {ValorCodigo(codigoSetor), ValorCodigo(*o.CodigoOperacao)})) {
      operacao.Editar();
    } else {
      operacao.Acrescentar();
      operacao.DefinirValor("CODIGO", ValorCodigo(operacao.ProximaChaveTemporaria()));
      operacao.DefinirValor("CODIGOSETOR", ValorCodigo(codigoSetor));
      operacao.DefinirValor("CODIGOOPERACAO", ValorCodigo(*o.CodigoOperacao));
    }
    operacao.DefinirValor("CODIGOAGENDA", ValorCodigo(*agenda));
    operacao.Gravar();
    operacao.AplicarAtualizacoes();
  };

  // The mapped values every written sector takes; a colour that is no colour keeps COR.
  const auto valoresComuns = [&](Tabela& setores, const TFormaShape& forma, const std::string& descricao) {
    if (!o.CampoApelido.empty())
      setores.DefinirValor("APELIDO", Valor(MaiusculasAZ(ValorAtributo(shape, forma, o.CampoApelido))));
    if (!o.CampoIdentificador.empty())
      setores.DefinirValor("CHAVE_ESTRANGEIRA", Valor(ValorAtributo(shape, forma, o.CampoIdentificador)));
    if (!o.CampoFrequencia.empty())
      setores.DefinirValor("FREQUENCIA", Valor(ValorAtributo(shape, forma, o.CampoFrequencia)));
    if (!o.CampoCor.empty()) {
      if (const auto cor = CorHtml(ValorAtributo(shape, forma, o.CampoCor)))
        setores.DefinirValor("COR", ValorCodigo(*cor));
      else
        r.Erros += "\rHouve falha ao adicionar a cor do setor \"" + descricao + "\".";
    }
    // Without alarms the tolerance columns stay as they are. The alarm colours are not set here
    // because altered and inserted sectors store them as different text.
    if (!o.Alarmes) return;
    setores.DefinirValor("TOLERANCIA_TPO_MIN", Valor(o.ToleranciaTempoMin));
    setores.DefinirValor("TOLERANCIA_TPO_MAX", Valor(o.ToleranciaTempoMax));
    setores.DefinirValor("TOLERANCIA_DIST_MIN", ValorCodigo(o.ToleranciaDistMin));
    setores.DefinirValor("TOLERANCIA_DIST_MAX", ValorCodigo(o.ToleranciaDistMax));
  };

  // The company's sectors of the type, read once per run and kept current here with the ones the
  // run inserts: every shape finds the same sector a re-read would give it (a run alters no
  // description or macro-sector), without reading the whole list again for each shape.
  Tabela todos("Importador.Setores", db_);
  try {
    // Only the insert branch looks macro-sectors up, so a run that only alters does not read them.
    if (o.Inserir) macros.Abrir();
    // The list holds sectors of the chosen type only: a sector of the same name under another type
    // is not found and counts as new.
    todos.DefinirParametro("CODIGOTIPO", ValorCodigo(o.CodigoTipo));
    todos.Abrir();
    if (o.CodigoOperacao) {
      operacao.DefinirParametro("CODIGOOPERACAO", ValorCodigo(*o.CodigoOperacao));
      operacao.Abrir();
    }
    for (size_t indice : indices) {
      const TFormaShape& forma = shape.Formas.at(indice);
      const std::string descricao = ValorAtributo(shape, forma, o.CampoDescricao);
      const std::string macro = ValorAtributo(shape, forma, o.CampoMacro);
      o.Progresso.Passo("Processando Setor " + descricao);
      try {
        // A further piece of the sector the previous shape wrote (same description and
        // macro-sector, in this run): its parts are added as further areas.
        if (ultimoCodigo > 0 && naCorrida(ultimoCodigo, &descricao, &macro)) {
          gravarAreas(forma, ultimoCodigo, descricao, macro);
          continue;
        }
        Tabela setores("Importador.Setores.Edit", db_);
        bool escrever = false;
        // Description and macro-sector form the key together, so "CENTRO" under two macro-sectors
        // is two sectors.
        if (todos.Localizar("DESCRICAO;MACROSETOR", {Valor(MaiusculasAZ(descricao)), Valor(MaiusculasAZ(macro))},
                            {.SemCaixa = true})) {
          if (o.Alterar) {
            escrever = true;
            setores.DefinirParametro("CODIGOSETOR", ValorCodigo(todos.ValorCampo("CODIGO").ComoInteiro()));
            setores.Abrir();
            setores.Editar();
            valoresComuns(setores, forma, descricao);
            if (o.Alarmes) {
              setores.DefinirValor("COR_TPO_MIN", Valor(TextoDoValorCor(o.CorTempoMin)));
              setores.DefinirValor("COR_TPO_MAX", Valor(TextoDoValorCor(o.CorTempoMax)));
              setores.DefinirValor("COR_DIST_MIN", Valor(TextoDoValorCor(o.CorDistMin)));
              setores.DefinirValor("COR_DIST_MAX", Valor(TextoDoValorCor(o.CorDistMax)));
            }
            setores.Gravar();
            setores.AplicarAtualizacoes();
            ++r.Alterados;
            vincularOperacao(setores.ValorCampo("CODIGO").ComoInteiro(), setores.ValorCampo("FREQUENCIA").ComoTexto(),
                             false);
          } else {
            r.Erros += "\rLocalizou o setor na base de dados " + descricao +
                       " mas a opção \"Alterar Setores\" não está marcada, o setor não foi inserido.";
          }
        } else if (o.Inserir) {
          // A missing macro-sector is not created: the shape is logged, listed in Erros and
          // skipped.
          if (macros.Localizar("DESCRICAO", {Valor(MaiusculasAZ(macro))}, {.SemCaixa = true})) {
            escrever = true;
            setores.DefinirParametro("CODIGOSETOR", ValorCodigo(0));
            setores.Abrir();
            setores.Acrescentar();
            setores.DefinirValor("CODIGO", ValorCodigo(setores.ProximaChaveTemporaria()));
            setores.DefinirValor("DESCRICAO", Valor(MaiusculasAZ(descricao)));
            valoresComuns(setores, forma, descricao);
            setores.DefinirValor("CODIGOMACROSETOR", macros.ValorCampo("CODIGO"));
            setores.DefinirValor("CODIGOTIPO", ValorCodigo(o.CodigoTipo));
            // New sectors keep the alarm colours as decimal numbers.
            if (o.Alarmes) {
              setores.DefinirValor("COR_TPO_MIN", Valor(std::to_string(o.CorTempoMin)));
              setores.DefinirValor("COR_TPO_MAX", Valor(std::to_string(o.CorTempoMax)));
              setores.DefinirValor("COR_DIST_MIN", Valor(std::to_string(o.CorDistMin)));
              setores.DefinirValor("COR_DIST_MAX", Valor(std::to_string(o.CorDistMax)));
            }
            setores.Gravar();
            setores.AplicarAtualizacoes();
            ++r.Inseridos;
            // The sector is already stored through its own table; this row only brings the list in
            // memory up to date. With change recording off it does not become a pending insertion
            // of the same sector. It takes the applied code, so a later shape that finds it here
            // edits the stored record.
            todos.DefinirRegistrarAlteracoes(false);
            todos.Acrescentar();
            todos.DefinirValor("CODIGO", setores.ValorCampo("CODIGO"));
            todos.DefinirValor("DESCRICAO", Valor(MaiusculasAZ(descricao)));
            todos.DefinirValor("MACROSETOR", macros.ValorCampo("DESCRICAO"));
            todos.Gravar();
            todos.DefinirRegistrarAlteracoes(true);
            vincularOperacao(setores.ValorCampo("CODIGO").ComoInteiro(), setores.ValorCampo("FREQUENCIA").ComoTexto(),
                             true);
          } else {
            log("Não encontrou o macro setor \"" + macro + "\"");
            r.Erros +=
                "\rNão encontrou o macro setor \"" + macro + "\" - O setor \"" + descricao + "\" não foi importado.";
          }
        }
        if (!escrever) continue;
        const int64_t codigo = setores.ValorCampo("CODIGO").ComoInteiro();
        // Areas are cleared only the first time this run writes a sector. Take shapes A, B, A with
        // Alterar on: the third is no neighbour of the first, so it comes through the search and
        // counts as altered again, but A's code is already recorded and the areas from the first
        // shape are kept.
        if (!naCorrida(codigo, nullptr, nullptr)) {
          try {
            Tabela areas("Importador.Setores.Areas", db_), pontos("Importador.Setores.Areas.Coordenadas", db_);
            pontos.DefinirMestre(areas, "CODIGO", "CODIGOAREA");
            areas.DefinirParametro("CODIGOSETOR", ValorCodigo(codigo));
            areas.Abrir();
            // The vertices go first, on their own: an area's vertices reach the company
            // through the area, so they cannot be checked once it is gone.
            for (areas.Primeiro(); !areas.Eof(); areas.Proximo())
              while (!pontos.Vazia()) {
                pontos.Primeiro();
                pontos.Excluir();
              }
            // Sends the vertex deletions alone; the areas go in the second apply, once their
            // vertices are gone.
            areas.AplicarAtualizacoes();
            while (!areas.Vazia()) {
              areas.Primeiro();
              areas.Excluir();
            }
            areas.AplicarAtualizacoes();
          } catch (const std::exception& e) {
            r.Erros += "\rErro ao excluir áreas antigas do setor " + descricao;
            log(std::string("Erro ao excluir áreas antigas do setor -> ") + e.what());
          }
        }
        try {
          gravarAreas(forma, codigo, descricao, macro);
        } catch (const std::exception& e) {
          r.Erros += "\rErro ao adicionar áreas do setor " + descricao;
          log(std::string("Erro ao adicionar áreas do setor -> ") + e.what());
        }
        // Comes after the areas so that the reload can see them. It also runs when adding them
        // failed, since that error was handled above and the sector's own row has changed.
        if (codigo > 0 && recarregar_) recarregar_(codigo);
      } catch (const std::exception& e) {
        r.Erros += "\rErro ao processar setor " + descricao;
        log(std::string("Erro ao processar setor -> ") + e.what());
      }
    }
  } catch (const std::exception& e) {
    log(std::string("Exception -> ") + e.what());
    // Reached by failures outside the single shapes, such as opening one of the lists. Sectors
    // written until then stay, and the errors gathered so far are added to the message.
    r.Falhou = true;
    r.Mensagem = fmt::format("Houve uma falha ao executar a importação!\r{} setores inseridos.\r{} setores alterados.",
                             r.Inseridos, r.Alterados);
    if (!r.Erros.empty()) r.Mensagem += "\rErros Encontrados: " + r.Erros;
    return r;
  }
  log("Finalizado");
  r.Mensagem = fmt::format("Finalizado em {}.\r{} setores inseridos.\r{} setores alterados.", TempoDecorrido(inicio),
                           r.Inseridos, r.Alterados);
  if (!r.Erros.empty()) r.Mensagem += "\rErros Encontrados: " + r.Erros;
  return r;
}

// Imports plain areas as sectors by supplying the type and macro-sector that the sector run
// demands. The options are taken by value, so the changes made below do not reach the caller's
// copy. There is no try here: a failure while preparing the two records raises to the caller
// instead of filling the result.
TResultadoSetores ProcessarAreasSetores(TImportadorSetores& setores, const std::shared_ptr<tabelas::FonteDados>& db,
                                        int64_t empresa, const TShapeImportacao& shape,
                                        const std::vector<size_t>& indices, TOpcoesSetores o,
                                        const std::string& caminho) {
  constexpr const char* kTipo = "SHAPE";
  constexpr const char* kMacro = "MACRO SHAPE";
  // The same conditions the sector run refuses, tested ahead so that a refused import does not
  // leave a new type or macro-sector behind.
  if (o.CampoDescricao.empty() || indices.empty() ||
      (shape.Tipo != TTipoShapeImportacao::Poligono && shape.Tipo != TTipoShapeImportacao::Linha))
    return setores.Processar(shape, indices, o, caminho);  // the sector kind's own refusals
  // The "SHAPE" type, made when the company has none.
  Tabela tipos("Gis.TipoSetores", db);
  tipos.DefinirParametro("CODIGOEMPRESA", ValorCodigo(empresa));
  tipos.Abrir();
  if (!tipos.Localizar("DESCRICAO", {Valor(kTipo)}, {.SemCaixa = true})) {
    tipos.Acrescentar();
    tipos.DefinirValor("CODIGO", ValorCodigo(tipos.ProximaChaveTemporaria()));
    tipos.DefinirValor("CODIGOEMPRESA", ValorCodigo(empresa));
    tipos.DefinirValor("DESCRICAO", Valor(kTipo));
    tipos.Gravar();
    tipos.AplicarAtualizacoes();
    // Read again after the insertion so that the search below finds the stored row and its final
    // code, not the temporary key.
    tipos.Reabrir();
    if (!tipos.Localizar("DESCRICAO", {Valor(kTipo)}, {.SemCaixa = true}))
      throw Exception("Não encontrou o tipo de setor \"SHAPE\"");
  }
  // Replaces whatever type the caller set.
  o.CodigoTipo = tipos.ValorCampo("CODIGO").ComoInteiro();
  // The "MACRO SHAPE" macro-sector, made when missing and sectors may be inserted (a run that
  // only alters finds its sectors under the one there is, or none).
  Tabela macros("Importador.Macrosetores", db);
  macros.DefinirParametro("CODIGOEMPRESA", ValorCodigo(empresa));
  macros.Abrir();
  // This list is not refreshed after the insertion: the sector run opens its own list later and
  // finds the new macro-sector there.
  if (o.Inserir && !macros.Localizar("DESCRICAO", {Valor(kMacro)}, {.SemCaixa = true})) {
    Tabela edita("Importador.Macrosetores.Edit", db);
    edita.DefinirParametro("CODIGO", ValorCodigo(0));
    edita.DefinirParametro("CODIGOEMPRESA", ValorCodigo(empresa));
    edita.Abrir();
    edita.Acrescentar();
    edita.DefinirValor("CODIGO", ValorCodigo(edita.ProximaChaveTemporaria()));
    edita.DefinirValor("CODIGOEMPRESA", ValorCodigo(empresa));
    edita.DefinirValor("DESCRICAO", Valor(kMacro));
    edita.Gravar();
    edita.AplicarAtualizacoes();
  }
  // Every shape carries the macro-sector's name as one more attribute, which the sector kind
  // matches and places it by.
  TShapeImportacao comMacro = shape;
  const std::string campoMacro = "#MACRO";
  comMacro.Atributos.push_back({campoMacro, TTipoAtributo::Texto, 100});
  for (auto& f : comMacro.Formas) f.Valores.emplace_back(kMacro);
  o.CampoMacro = campoMacro;
  // These options have no source in a plain area import. With them off, tolerances and frequency
  // are not written, the operation table stays closed and no sector is linked to an operation.
  o.Alarmes = false;
  o.CampoFrequencia.clear();
  o.CodigoOperacao.reset();
  o.Agendas.clear();
  return setores.Processar(comMacro, indices, o, caminho);
}

}  // namespace cliente::gis
