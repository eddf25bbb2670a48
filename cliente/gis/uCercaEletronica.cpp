/*
 * Edits one fence in memory and writes it in a single save. Abrir must come first: it loads or
 * creates the fence row and fills the selected and available lists. Choosing or removing an area
 * then changes both Selecionadas and the detail table areas_, so the two have to stay in step.
 * Nothing is applied until Salvar, which also uses alterou_, set by those moves or by a new
 * description, to decide whether to ask for the reload.
 */
#include "cliente/gis/uCercaEletronica.h"

#include <algorithm>
#include <cmath>

#include "cliente/gis/uValoresTabela.h"
#include "cliente/gis/uRegrasGis.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/texto.h"

namespace cliente::gis {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

// Compares bytes, so "Zona" comes before "area", and accented initials come after the plain ASCII
// letters.
bool PorDescricao(const TAreaCerca& a, const TAreaCerca& b) { return a.Descricao < b.Descricao; }

}  // namespace

// The tables are built from db_ and not from db, which has already been moved from by then. This
// relies on db_ being declared before them in the class.
TCercaEdicao::TCercaEdicao(std::shared_ptr<tabelas::FonteDados> db, int64_t empresa, int64_t codigo)
    : db_(std::move(db)),
      empresa_(empresa),
      codigo_(codigo),
      edita_("CercasEletronicas.Edita", db_),
      areas_("CercasEletronicas.Areas.Edit", db_) {
  // Ties the area rows to the fence row by its code. IncluirArea does not set CODIGOCERCA itself.
  areas_.DefinirMestre(edita_, "CODIGO", "CODIGOCERCA");
}

void TCercaEdicao::Abrir() {
  edita_.DefinirParametro("CODIGO", ValorCodigo(codigo_));
  edita_.Abrir();
  // With no row for the code, one is created under a temporary key, so that areas have a master
  // row and Salvar has a row to edit. codigo_ keeps its value until the save.
  if (edita_.Vazia()) {
    edita_.Acrescentar();
    edita_.DefinirValor("CODIGO", ValorCodigo(edita_.ProximaChaveTemporaria()));
    edita_.Gravar();
  }
  // The selected areas as the server describes them.
  Selecionadas.clear();
  Tabela browse("CercasEletronicas.Areas.Browse", db_);
  browse.DefinirParametro("CODIGOCERCA", ValorCodigo(codigo_));
  browse.Abrir();
  for (browse.Primeiro(); !browse.Eof(); browse.Proximo()) {
    TAreaCerca a;
    a.Codigo = CodigoDe(browse.ValorCampo("CODIGO"));
    a.CodigoMacroSetor = CodigoDe(browse.ValorCampo("CODIGOMACROSETOR"));
    a.CodigoSetor = CodigoDe(browse.ValorCampo("CODIGOSETOR"));
    a.Descricao = browse.ValorCampo("DESCRICAO").ComoTexto();
    a.TipoArea = a.CodigoSetor != 0 ? "Setor" : "Macro Setor";
    Selecionadas.push_back(std::move(a));
  }
  // The available ones, without what is selected.
  MacroSetores.clear();
  Setores.clear();
  Filtro = {{-1, "Todos"}};
  Tabela macros("CercasEletronicas.MacroSetores", db_), setores("CercasEletronicas.Setores", db_);
  macros.Abrir();
  setores.Abrir();
  for (macros.Primeiro(); !macros.Eof(); macros.Proximo()) {
    const int64_t c = CodigoDe(macros.ValorCampo("CODIGO"));
    const std::string d = macros.ValorCampo("DESCRICAO").ComoTexto();
    // The filter receives every macro-sector, including those left out of the available list on
    // the next line.
    Filtro.push_back({c, CortarTexto(d, 32)});
    if (!MacroSelecionada(c, false)) MacroSetores.push_back({c, c, 0, d, {}, 0});
  }
  for (setores.Primeiro(); !setores.Eof(); setores.Proximo()) {
    const int64_t c = CodigoDe(setores.ValorCampo("CODIGO"));
    const bool selecionado = std::any_of(Selecionadas.begin(), Selecionadas.end(), [&](const TAreaCerca& a) {
      return a.CodigoMacroSetor == 0 && a.CodigoSetor == c;
    });
    if (!selecionado)
      Setores.push_back(
          {c, CodigoDe(setores.ValorCampo("CODIGOMACROSETOR")), c, setores.ValorCampo("DESCRICAO").ComoTexto(), {}, 0});
  }
  std::stable_sort(Filtro.begin() + 1, Filtro.end(), [](const auto& a, const auto& b) { return a.Codigo < b.Codigo; });
  std::stable_sort(MacroSetores.begin(), MacroSetores.end(), PorDescricao);
  std::stable_sort(Setores.begin(), Setores.end(), PorDescricao);
  FiltroAtual = -1;
  ModoMacroSetor = true;
  alterou_ = false;
}

// Returns copies, which lets SelecionarTodas erase from the real lists while it walks the result.
// The filter has no effect on macro-sectors.
std::vector<TAreaCerca> TCercaEdicao::Disponiveis() const {
  if (ModoMacroSetor) return MacroSetores;
  std::vector<TAreaCerca> r;
  for (const auto& s : Setores)
    if (FiltroAtual < 0 || s.CodigoMacroSetor == FiltroAtual) r.push_back(s);
  return r;
}

// With false, a selected sector also counts for its macro-sector; with true, only a whole
// macro-sector does. If just sector 12 of macro-sector 3 is selected, (3, false) is true and (3,
// true) is false: macro-sector 3 is refused, yet another of its sectors can still be added.
bool TCercaEdicao::MacroSelecionada(int64_t macro, bool soMacroSetores) const {
  return std::any_of(Selecionadas.begin(), Selecionadas.end(), [&](const TAreaCerca& a) {
    return a.CodigoMacroSetor == macro &&
           (!soMacroSetores || plataforma::IgualAsciiSemCaixa(a.TipoArea, "Macro Setor"));
  });
}

void TCercaEdicao::IncluirArea(int64_t macro, int64_t setor, const std::string& descricao, int64_t tamanho) {
  // A pair already selected returns here, before the table and alterou_ are touched.
  if (std::any_of(Selecionadas.begin(), Selecionadas.end(),
                  [&](const TAreaCerca& a) { return a.CodigoMacroSetor == macro && a.CodigoSetor == setor; }))
    return;
  Selecionadas.push_back({0, macro, setor, descricao, setor != 0 ? "Setor" : "Macro Setor", tamanho});
  // Rows loaded by Abrir and sectors have size 0, so they stay ahead of measured macro-sectors,
  // and the stable sort keeps their order of arrival. Adding a sector to sizes 0, 1500 gives 0, 0,
  // 1500.
  std::stable_sort(Selecionadas.begin(), Selecionadas.end(),
                   [](const TAreaCerca& a, const TAreaCerca& b) { return a.Tamanho < b.Tamanho; });
  areas_.Acrescentar();
  areas_.DefinirValor("CODIGO", ValorCodigo(areas_.ProximaChaveTemporaria()));
  areas_.DefinirValor("CODIGOMACROSETOR", ValorCodigo(macro));
  if (setor != 0) areas_.DefinirValor("CODIGOSETOR", ValorCodigo(setor));
  areas_.Gravar();
  alterou_ = true;
}

void TCercaEdicao::SelecionarArea(int64_t codigo) {
  auto& lista = ModoMacroSetor ? MacroSetores : Setores;
  const auto it = std::find_if(lista.begin(), lista.end(), [&](const TAreaCerca& a) { return a.Codigo == codigo; });
  if (it == lista.end()) return;
  if (ModoMacroSetor ? MacroSelecionada(it->Codigo, false) : MacroSelecionada(it->CodigoMacroSetor, true)) return;
  // Copied because the erase invalidates the iterator, and the fields are still needed afterwards.
  const TAreaCerca a = *it;
  lista.erase(it);
  if (ModoMacroSetor)
    IncluirArea(a.Codigo, 0, a.Descricao, VerificarTamanhoArea(a.Codigo));
  else
    IncluirArea(a.CodigoMacroSetor, a.Codigo, a.Descricao, 0);
}

// Applies the same refusal rules as SelecionarArea, but a refused row also leaves the available
// list here. For macro-sectors, each accepted row costs one coordinate query.
void TCercaEdicao::SelecionarTodas() {
  for (const auto& a : Disponiveis()) {
    auto& lista = ModoMacroSetor ? MacroSetores : Setores;
    if (ModoMacroSetor ? !MacroSelecionada(a.Codigo, false) : !MacroSelecionada(a.CodigoMacroSetor, true)) {
      if (ModoMacroSetor)
        IncluirArea(a.Codigo, 0, a.Descricao, VerificarTamanhoArea(a.Codigo));
      else
        IncluirArea(a.CodigoMacroSetor, a.Codigo, a.Descricao, 0);
    }
    lista.erase(std::remove_if(lista.begin(), lista.end(), [&](const TAreaCerca& x) { return x.Codigo == a.Codigo; }),
                lista.end());
  }
}

void TCercaEdicao::RemoverArea(size_t posicao) {
  if (posicao >= Selecionadas.size()) return;
  const TAreaCerca a = Selecionadas[posicao];
  const bool setor = plataforma::IgualAsciiSemCaixa(a.TipoArea, "Setor");
  auto& lista = setor ? Setores : MacroSetores;
  const int64_t codigo = setor ? a.CodigoSetor : a.CodigoMacroSetor;
  // The area goes back to the end of its available list, without a new sort, and only if its code
  // is not there yet.
  if (std::none_of(lista.begin(), lista.end(), [&](const TAreaCerca& x) { return x.Codigo == codigo; }))
    lista.push_back({codigo, a.CodigoMacroSetor, setor ? a.CodigoSetor : 0, a.Descricao, {}, 0});
  Selecionadas.erase(Selecionadas.begin() + static_cast<std::ptrdiff_t>(posicao));
  // The row is found by its pair of codes because areas added since Abrir have Codigo 0 in
  // Selecionadas, while their table row has a temporary key.
  for (areas_.Primeiro(); !areas_.Eof(); areas_.Proximo())
    if (CodigoDe(areas_.ValorCampo("CODIGOMACROSETOR")) == a.CodigoMacroSetor &&
        CodigoDe(areas_.ValorCampo("CODIGOSETOR")) == a.CodigoSetor) {
      areas_.Excluir();
      break;
    }
  alterou_ = true;
}

int64_t TCercaEdicao::VerificarTamanhoArea(int64_t macro) {
  Tabela c("Gis.MacroSetores.Coordenadas", db_);
  c.DefinirParametro("CODIGOMACROSETOR", ValorCodigo(macro));
  c.Abrir();
  double total = 0, lat0 = 0, lon0 = 0;
  bool primeiro = true;
  for (c.Primeiro(); !c.Eof(); c.Proximo()) {
    // Coordinates are stored as integers in millionths of a degree: -23550520 becomes -23.55052.
    const double lat = CodigoDe(c.ValorCampo("LATITUDE")) / 1e6, lon = CodigoDe(c.ValorCampo("LONGITUDE")) / 1e6;
    // The first vertex only sets the starting point, so A, B, C adds AB and BC. Longitude goes
    // before latitude in this call.
    if (!primeiro) total += DistanciaPontosGPS(lon0, lat0, lon, lat);
    primeiro = false;
    lat0 = lat;
    lon0 = lon;
  }
  return static_cast<int64_t>(std::trunc(total));
}

std::string TCercaEdicao::DescricaoPreenchida(const std::string& descricao) {
  return plataforma::Aparar(descricao).empty() ? "O campo \"Descrição\" deve ser preenchido." : std::string();
}

// The fence's own row is skipped by its code, so saving it again under the same description is
// accepted.
bool TCercaEdicao::DescricaoRepetida(const std::string& descricao) {
  Tabela v("CercasEletronicas.VerificarDescricao", db_);
  v.Abrir();
  const std::string d = plataforma::Aparar(descricao);
  for (v.Primeiro(); !v.Eof(); v.Proximo())
    if (plataforma::IgualAsciiSemCaixa(v.ValorCampo("DESCRICAO").ComoTexto(), d) &&
        CodigoDe(v.ValorCampo("CODIGO")) != codigo_)
      return true;
  return false;
}

// Can be called before Abrir, when it gives an empty text.
std::string TCercaEdicao::Descricao() const {
  if (!edita_.Ativa() || edita_.Vazia()) return {};
  const auto& v = edita_.ValorCampo("DESCRICAO");
  return v.Nulo() ? std::string() : v.ComoTexto();
}

std::string TCercaEdicao::Salvar(const std::string& descricao, const std::function<void(int64_t)>& recarregarCerca) {
  // Both checks run before the row is put into edit mode, so a refused description leaves it as it
  // was.
  if (auto m = DescricaoPreenchida(descricao); !m.empty()) return m;
  if (DescricaoRepetida(descricao)) return "Já existe uma Cerca com esta descrição.";
  edita_.Primeiro();
  edita_.Editar();
  // Compared before the new value is set, as the old text is gone afterwards.
  if (edita_.ValorCampo("DESCRICAO").ComoTexto() != descricao) alterou_ = true;
  edita_.DefinirValor("DESCRICAO", Valor(descricao));
  edita_.DefinirValor("APAGADO", Valor("F"));
  edita_.DefinirValor("CODIGOEMPRESA", ValorCodigo(empresa_));
  edita_.Gravar();
  edita_.AplicarAtualizacoes();
  // Read again after the apply so that a new fence stops being code 0; a later save then
  // recognises its own description.
  codigo_ = CodigoDe(edita_.ValorCampo("CODIGO"));
  // The reload comes after the apply, when the changes have been sent. If the apply raises,
  // alterou_ stays set and the next successful save still asks for it.
  if (codigo_ != 0 && alterou_ && recarregarCerca) recarregarCerca(codigo_);
  alterou_ = false;
  return {};
}

}  // namespace cliente::gis
