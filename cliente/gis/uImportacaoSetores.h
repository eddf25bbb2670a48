#pragma once
// The sector kind of the shapefile importer without its window: each chosen shape becomes or
// updates one sector of the chosen type, matched by its description and macro-sector, with one
// area per part written as micro-degree vertices, placed in the chosen operation with the agenda
// of its frequency; every record is applied before the next shape is read.
//
// The sector that a shape's areas go to is the one of the same description and macro-sector:
// what the previous shape wrote is remembered only within the run and only for that same
// target, so a shape described like the previous one under another macro-sector, or the first
// shape of a later run, never writes its areas into the previous record.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/gis/uShapeImportacao.h"

namespace tabelas {
class FonteDados;
}

namespace cliente::gis {

// The window's gauge, moved one step per shape as a run walks them, with the text of the shape
// at hand; either function may be empty.
struct TProgressoShapes {
  std::function<void(int)> Avancar;
  std::function<void(const std::string&)> Texto;
  void Passo(const std::string& texto) const {
    if (Avancar) Avancar(1);
    if (Texto && !texto.empty()) Texto(texto);
  }
};

struct TAgendaImportacao {
  std::string Frequencia;  // the agenda list's "Texto"
  int64_t CodigoAgenda = 0;
};

struct TOpcoesSetores {
  // Mapped attribute names; empty: not mapped.
  std::string CampoDescricao, CampoMacro, CampoApelido, CampoIdentificador, CampoFrequencia, CampoCor;
  int64_t CodigoTipo = 0;
  bool Inserir = true, Alterar = true;
  std::optional<int64_t> CodigoOperacao;
  std::string DescricaoOperacao;
  std::vector<TAgendaImportacao> Agendas;  // the rows whose "Texto" is set
  // Alarm colours (0x00BBGGRR) and tolerances (times as fractions of a day).
  uint32_t CorTempoMin = 0x00FFFF, CorTempoMax = 0x0000FF, CorDistMin = 0x00FFFF, CorDistMax = 0x0000FF;
  double ToleranciaTempoMin = 0, ToleranciaTempoMax = 0;
  int64_t ToleranciaDistMin = 0, ToleranciaDistMax = 0;
  // false: the run writes no tolerance and no alarm colour, so an existing sector keeps its own and
  // a new one has none (the Shape page brings outlines, names and nicknames only).
  bool Alarmes = true;
  TProgressoShapes Progresso;
  // A Yes/No question before sectors are written that will reach no operation (true: go on);
  // without it the run goes on.
  std::function<bool(const std::string&)> Perguntar;
};

struct TResultadoSetores {
  int Inseridos = 0, Alterados = 0;
  std::string Erros;        // each line after a carriage return
  std::string Interrupcao;  // a check that stopped the kind before anything was written
  // The question answered "Não" ("FREQUENCIA", "OPERACAO" or "AGENDA"): nothing was written.
  std::string Recusa;
  std::string Mensagem;  // the closing box's lines
  bool Falhou = false;   // an error ended the run: the box is the error box, and it is not "Finalizado"
};

struct TOpcoesMacroSetores {
  std::string CampoDescricao, CampoApelido, CampoCor;  // empty: not mapped
  bool Inserir = true, Alterar = true;
  TProgressoShapes Progresso;
};

// The macro-sector kind: each chosen shape becomes or updates one macro-sector of the company,
// matched by its description against the list read at the start of the run; its outline holds
// the points of every part one after the other. The reload is asked before the new outline is
// applied.
TResultadoSetores ProcessarMacroSetores(const std::shared_ptr<tabelas::FonteDados>& db, int64_t empresa,
                                        const TShapeImportacao& shape, const std::vector<size_t>& indices,
                                        const TOpcoesMacroSetores& opcoes,
                                        const std::function<void(int64_t)>& recarregarMacroSetor,
                                        const std::function<void(const std::string&)>& log = {},
                                        const std::string& caminho = {});

struct TOpcoesFormas {
  std::string CampoDescricao;  // the identifying field
  std::string Tipo;            // the form type chosen; empty: none written
  bool Inserir = true, Alterar = true;
  TProgressoShapes Progresso;
};

// The area kind into forms: each chosen shape becomes or updates one form of the company matched
// by its upper-cased description against the list read at the start of the run; every part is
// one grouping (AGRUPAMENTO, numbered on through the run and from 0 again at each new form) of
// vertices numbered from 0. The form a shape's vertices go to is remembered only within the run
// and only for the same description, so consecutive shapes of one form add to it.
TResultadoSetores ProcessarFormas(const std::shared_ptr<tabelas::FonteDados>& db, int64_t empresa,
                                  const TShapeImportacao& shape, const std::vector<size_t>& indices,
                                  const TOpcoesFormas& opcoes, const std::function<void(const std::string&)>& log = {},
                                  const std::string& caminho = {});

// The area kind into sectors: every shape becomes or updates a sector of the company's "SHAPE"
// type under its "MACRO SHAPE" macro-sector, matched by its upper-cased description; both are
// created when missing ("SHAPE" through "Gis.TipoSetores", "MACRO SHAPE" through
// "Importador.Macrosetores.Edit"). The sector options give the insert and alter switches and the
// nickname field; the tolerances, alarm colours, operation and frequency play no part (a sector
// met again keeps its own).
class TImportadorSetores;
TResultadoSetores ProcessarAreasSetores(TImportadorSetores& setores, const std::shared_ptr<tabelas::FonteDados>& db,
                                        int64_t empresa, const TShapeImportacao& shape,
                                        const std::vector<size_t>& indices, TOpcoesSetores opcoes,
                                        const std::string& caminho = {});

class TImportadorSetores {
public:
  TImportadorSetores(std::shared_ptr<tabelas::FonteDados> db, std::function<void(int64_t)> recarregarSetor,
                     std::function<void(const std::string&)> log = {});
  // One run over the shapes of `indices` (positions in shape.Formas, the filter's order).
  TResultadoSetores Processar(const TShapeImportacao& shape, const std::vector<size_t>& indices,
                              const TOpcoesSetores& opcoes, const std::string& caminho = {});

private:
  std::shared_ptr<tabelas::FonteDados> db_;
  std::function<void(int64_t)> recarregar_;
  std::function<void(const std::string&)> log_;
};

}  // namespace cliente::gis
