// Correction areas: the session's tables and areas, the corrections of positions, the storing of
// new areas and calibrations, the stop and track texts and the shared helpers.
#include "cliente/web/modelo/uAreasCorrecao.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/texto.h"

namespace cliente::web {

namespace sdb = ServidorDataBase_Intf;
using tabelas::DefCampo;
using tabelas::TipoCampo;

namespace {

double Arredondar6(double v) {
  const double r = std::round(v * 1e6) / 1e6;
  return r == 0 ? 0.0 : r;
}

DefCampo Def(const char* nome, TipoCampo tipo, int32_t tamanho = 0, const char* rotulo = "", int32_t largura = -1) {
  DefCampo d;
  d.Nome = nome;
  d.Tipo = tipo;
  d.Tamanho = tamanho;
  d.Rotulo = rotulo;
  d.Largura = largura;
  return d;
}

void CriarTabela(tabelas::Tabela& t, std::vector<DefCampo> campos) {
  t.CriarLocal(std::move(campos));
  // Kept for the session only: what the server must know goes through ServidorDB.
  t.DefinirRegistrarAlteracoes(false);
}

// The full and the free list of areas both use these fields. RemoverRelacao copies rows from one
// to the other by field name, so the two must keep the same set.
std::vector<DefCampo> CamposAreas() {
  return {Def("CODIGO", TipoCampo::Inteiro, 0, "Código", 0), Def("DESCRICAO", TipoCampo::Texto, 255, "Descrição", 250),
          Def("DATA", TipoCampo::DataHora, 0, "Data", 0), Def("TIPO_MAPA", TipoCampo::Texto, 1, "Tipo", 0),
          Def("COR", TipoCampo::Texto, 20, "Cor", 0)};
}
// Shared in the same way by the full and the free list of corrections.
std::vector<DefCampo> CamposCorrecoes() {
  return {Def("CODIGO", TipoCampo::Inteiro, 0, "Código", 0), Def("DESCRICAO", TipoCampo::Texto, 255, "Descrição", 250),
          Def("DATA", TipoCampo::DataHora, 0, "Data", 0), Def("TIPO_MAPA", TipoCampo::Texto, 1, "Tipo", 0)};
}
// The position in this list is the parameter's number. Parametro, ParametroContrato and the array
// in SalvarCalibracao follow the same order, and the loops over them count to ten; a parameter
// added or moved in one place must change in all of them.
const char* const kParametros[] = {
    "B_LONGITUDE",       "B_LATITUDE",        "COS_BA",     "SEN_BA", "ESCALA_LONGITUDE", "ESCALA_LATITUDE",
    "COS_MENOSRELATIVO", "SEN_MENOSRELATIVO", "M_LATITUDE", "COS_M"};

// Gives the address of parameter i inside c, so one loop can both read and write the calibrator.
// The pointer is good only while c lives, and i must be 0 to 9, since it is not checked.
long double* Parametro(GCalibrador& c, int i) {
  long double* p[] = {
      &c.B_LONGITUDE,       &c.B_LATITUDE,        &c.COS_BA,     &c.SEN_BA, &c.ESCALA_LONGITUDE, &c.ESCALA_LATITUDE,
      &c.COS_MENOSRELATIVO, &c.SEN_MENOSRELATIVO, &c.M_LATITUDE, &c.COS_M};
  return p[i];
}

// Same numbering for the contract's record, by value, because it is only read here.
double ParametroContrato(const sdb::TGoogle_Correcoes_Coordenadas& c, int i) {
  const double p[] = {
      c.B_LONGITUDE,       c.B_LATITUDE,        c.COS_BA,     c.SEN_BA, c.ESCALA_LONGITUDE, c.ESCALA_LATITUDE,
      c.COS_MENOSRELATIVO, c.SEN_MENOSRELATIVO, c.M_LATITUDE, c.COS_M};
  return p[i];
}

// Appends one row and posts it. Fields left out of the list are not set, as with CODIGO in the
// vertices of a newly saved area.
void Linha(tabelas::Tabela& t, std::initializer_list<std::pair<const char*, tabelas::Valor>> valores) {
  t.Acrescentar();
  for (const auto& [campo, valor] : valores) t.DefinirValor(campo, valor);
  t.Gravar();
}

// Deletes the row of that code when the table (whatever its filter) holds it.
void ExcluirCodigo(tabelas::Tabela& t, int64_t codigo) {
  // The filter may be hiding the row, for instance when the screen shows the other map type, so it
  // is lifted for the search and then put back as it was. A code that is not there changes
  // nothing.
  const bool filtrado = t.Filtrado();
  t.DefinirFiltrado(false);
  if (t.Localizar("CODIGO", {codigo})) t.Excluir();
  t.DefinirFiltrado(filtrado);
}

// Accepts the text only when all of it is a number. For "12abc" stod reads two of five characters
// and the check throws; a text with no number at its start already makes stod throw.
double LerNumeroPonto(const std::string& texto) {
  size_t usados = 0;
  const double v = std::stod(texto, &usados);
  if (usados != texto.size()) throw EConvertError("'" + texto + "' is not a valid floating point value");
  return v;
}

// Red is the low byte of Cor and blue the high one: 0x0000FF is clRed and 0xFF0000 is clBlue, the
// reverse of HTML order.
struct TNomeCor {
  TColor Cor;
  const char* Nome;
};
// The colour names of the client's toolkit.
constexpr TNomeCor kNomesCores[] = {
    {0x000000, "clBlack"},      {0x000080, "clMaroon"},    {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"},       {0x800080, "clPurple"},    {0x808000, "clTeal"},  {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},     {0x0000FF, "clRed"},       {0x00FF00, "clLime"},  {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},       {0xFF00FF, "clFuchsia"},   {0xFFFF00, "clAqua"},  {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},   {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
    {0x1FFFFFFF, "clNone"},     {0x20000000, "clDefault"},
};
// The position of a name is its system colour number, so the order must not change. The nullptr
// holds place 25, which has no name; without it clHotLight would slip from 26 to 25. Both searches
// have to skip it.
constexpr const char* kNomesSistema[] = {"clScrollBar",
                                         "clBackground",
                                         "clActiveCaption",
                                         "clInactiveCaption",
                                         "clMenu",
                                         "clWindow",
                                         "clWindowFrame",
                                         "clMenuText",
                                         "clWindowText",
                                         "clCaptionText",
                                         "clActiveBorder",
                                         "clInactiveBorder",
                                         "clAppWorkSpace",
                                         "clHighlight",
                                         "clHighlightText",
                                         "clBtnFace",
                                         "clBtnShadow",
                                         "clGrayText",
                                         "clBtnText",
                                         "clInactiveCaptionText",
                                         "clBtnHighlight",
                                         "cl3DDkShadow",
                                         "cl3DLight",
                                         "clInfoText",
                                         "clInfoBk",
                                         nullptr,
                                         "clHotLight",
                                         "clGradientActiveCaption",
                                         "clGradientInactiveCaption",
                                         "clMenuHighlight",
                                         "clMenuBar"};

std::string DataCurta(TDateTime t) { return plataforma::FormatarDataHora("dd/mm/yyyy", t); }
// Minutes are "nn" in these formats, because "mm" is the month, as in DataCurta.
std::string HoraLonga(TDateTime t) { return plataforma::FormatarDataHora("hh:nn:ss", t); }

}  // namespace

// Looks the name up without regard to case, first among the fixed colours and then among the
// system ones. When neither list has it the result is false and cor keeps its old value.
bool IdentToColor(std::string_view nome, TColor& cor) {
  for (const auto& n : kNomesCores)
    if (plataforma::IgualAsciiSemCaixa(nome, n.Nome)) {
      cor = n.Cor;
      return true;
    }
  // A system colour: its index with the high byte set, as the toolkit numbers them.
  for (size_t i = 0; i < std::size(kNomesSistema); ++i)
    if (kNomesSistema[i] && plataforma::IgualAsciiSemCaixa(nome, kNomesSistema[i])) {
      // clBtnFace is at position 15 and gives 0xFF00000F, which is negative as a signed colour;
      // ColorToWeb recognises system colours by that sign.
      cor = static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(i));
      return true;
    }
  return false;
}

namespace {
// A plain pointer that owns nothing. It is null until an object is registered and again once that
// object is destroyed.
TAreasCorrecaoGoogle* gCorrecaoSessao = nullptr;
}  // namespace

// Callers must be ready for null, and should ask again rather than keep the pointer beyond the
// session.
TAreasCorrecaoGoogle* CorrecaoSessao() { return gCorrecaoSessao; }
void DefinirCorrecaoSessao(TAreasCorrecaoGoogle* correcao) { gCorrecaoSessao = correcao; }

// ---------------------------------------------------------------- corrections and areas

TCoordenada TCorrecaoGoogle::Corrigir(double x, double y, bool inversa) const {
  // x is the longitude and y the latitude, while SetarGLatLng takes the latitude first; hence the
  // swapped arguments here and the swap back in the result. The result is rounded to six decimals
  // in both directions.
  GLatLng p;
  SetarGLatLng(p, y, x);
  const GLatLng r = GCalibrador::Corrigir(p, inversa);
  return {Arredondar6(r.Longitude), Arredondar6(r.Latitude)};
}

// Counts the polygon's edges that cross the point's height to the left of it; an odd count means
// inside. The last vertex is joined to the first, so the outline need not be closed. For the
// square (0,0), (0,10), (10,10), (10,0) and the point (5,5), the edge at x=0 counts and the one at
// x=10 does not: one crossing, inside. One or two vertices contain nothing.
bool TAreaGoogle::Contem(const TCoordenada& p) const {
  const size_t n = Vertices.size();
  if (n == 0) return false;
  bool dentro = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const TCoordenada &vi = Vertices[i], &vj = Vertices[j];
    // One end is compared strictly and the other inclusively, so a vertex exactly at the point's
    // height is not counted for both of its edges when the outline passes through it. Level edges
    // fail both tests, which also keeps the division below from having a zero divisor.
    if ((vj.y < p.y && vi.y >= p.y) || (vi.y < p.y && vj.y >= p.y))
      if (vj.x + (p.y - vj.y) / (vi.y - vj.y) * (vi.x - vj.x) < p.x) dentro = !dentro;
  }
  return dentro;
}

// Without a correction the point comes back exactly as given, not even rounded.
TCoordenada TAreaGoogle::Corrigir(double x, double y) const {
  return Correcao ? Correcao->Corrigir(x, y, false) : TCoordenada{x, y};
}
// The inverse of Corrigir, from a position on the corrected map back to the uncorrected one.
TCoordenada TAreaGoogle::Descorrigir(double x, double y) const {
  return Correcao ? Correcao->Corrigir(x, y, true) : TCoordenada{x, y};
}

// A fresh point is built from the corrected coordinates, so the time and the information have to
// be carried over by hand.
GLatLng TAreaGoogle::CorrigirGLatLng(const GLatLng& p) const {
  const TCoordenada c = Corrigir(p.Longitude, p.Latitude);
  GLatLng r;
  SetarGLatLng(r, c.y, c.x);
  r.DataHora = p.DataHora;
  r.Informacao = p.Informacao;
  return r;
}

// The list owns the area. The returned pointer survives later additions, since the list stores
// pointers and the area itself does not move, but it ends with Remover.
TAreaGoogle* TListaAreasGoogle::Add(std::unique_ptr<TAreaGoogle> a) {
  Itens.push_back(std::move(a));
  return Itens.back().get();
}

// Destroys the area together with its correction; pointers obtained from Add or Buscar for that
// code are dead afterwards. An unknown code is ignored.
void TListaAreasGoogle::Remover(int32_t codigo) {
  const int i = IndexOf(codigo);
  if (i >= 0) Itens.erase(Itens.begin() + i);
}

TAreaGoogle* TListaAreasGoogle::Buscar(int32_t codigo) const {
  const int i = IndexOf(codigo);
  return i >= 0 ? Itens[static_cast<size_t>(i)].get() : nullptr;
}

// A linear search that returns the first match, or -1. Remover and Buscar both depend on that -1.
int TListaAreasGoogle::IndexOf(int32_t codigo) const {
  for (size_t i = 0; i < Itens.size(); ++i)
    if (Itens[i]->Codigo == codigo) return static_cast<int>(i);
  return -1;
}

Json TPontoCorrigidoGoogle::ToJSON() const {
  // The texts become numbers again for the JSON. stod throws on an empty text, so all four fields
  // must be filled, as PontoCorrigido does from the start.
  const auto n = [](const std::string& t) { return SeisDecimais(std::stod(t)); };
  Json j = Json::object();
  j["latS"] = n(LatS);
  j["lngS"] = n(LngS);
  j["latV"] = n(LatV);
  j["lngV"] = n(LngV);
  return j;
}

// ---------------------------------------------------------------- the session object

TServidorAreasCorrecao TServidorAreasCorrecao::De(sdb::IServidorDB& s) {
  // The four functions hold a reference to `s` rather than a copy, so the server interface must
  // outlive the returned object and any correction object built with it.
  TServidorAreasCorrecao r;
  r.InserirArea = [&s](const sdb::TGoogle_Areas* a, const sdb::Google_ListaAreas_Coordenadas* c) {
    return s.InserirArea(a, c);
  };
  r.InserirCorrecao = [&s](int32_t codigo, const sdb::TGoogle_Correcoes* c,
                           const sdb::Google_ListaCorrecoes_Coordenadas* p) { return s.InserirCorrecao(codigo, c, p); };
  r.InserirAreaCorrecao = [&s](int32_t area, int32_t correcao, const std::string& tipo) {
    return s.InserirAreaCorrecao(area, correcao, tipo);
  };
  r.RemoverAreaCorrecao = [&s](int32_t codigo, const std::string& remover) {
    return s.RemoverAreaCorrecao(codigo, remover);
  };
  return r;
}

// Fills the tables and the list of areas from the server's answer. The order matters: vertices
// look up their area, relations look up descriptions, and corrections can be attached only once
// their parameters are loaded.
TAreasCorrecaoGoogle::TAreasCorrecaoGoogle(const sdb::ListaGoogle& lista, TServidorAreasCorrecao servidor)
    : fServidor(std::move(servidor)) {
  // Item 0 carries all the lists. It is read before any table is created, so an empty answer ends
  // the construction at once.
  const sdb::TGoogle& g = *lista.GetItems(0);
  CriarTabela(qryAreas, CamposAreas());
  CriarTabela(qryAreasDisponiveis, CamposAreas());
  CriarTabela(qryAreas_Coordenadas, {Def("CODIGO", TipoCampo::Inteiro), Def("CODIGO_AREA", TipoCampo::Inteiro),
                                     Def("LAT", TipoCampo::Decimal), Def("LON", TipoCampo::Decimal)});
  CriarTabela(qryCorrecoes, CamposCorrecoes());
  CriarTabela(qryCorrecoesDisponiveis, CamposCorrecoes());
  {
    std::vector<DefCampo> c{Def("CODIGO", TipoCampo::Inteiro), Def("CODIGO_CORRECAO", TipoCampo::Inteiro)};
    // The parameter columns take their names from kParametros, so the loops by number find them.
    for (const char* p : kParametros) c.push_back(Def(p, TipoCampo::Decimal));
    CriarTabela(qryCorrecoes_Coordenadas, std::move(c));
  }
  CriarTabela(qryRelacionarCorrecao_Area,
              {Def("CODIGO", TipoCampo::Inteiro, 0, "Código", 0), Def("CODIGO_AREA", TipoCampo::Inteiro, 0, "", 0),
               Def("CODIGO_CORRECAO", TipoCampo::Inteiro, 0, "", 0), Def("TIPO_MAPA", TipoCampo::Texto, 1, "", 0),
               Def("DESCRICAO_AREA", TipoCampo::Texto, 255, "Área", 200),
               Def("DESCRICAO_CORRECAO", TipoCampo::Texto, 255, "Correção", 200)});

  const auto& areas = g.GetAREAS();
  for (int32_t i = 0; i < areas.GetCount(); ++i) {
    const auto& a = *areas.GetItems(i);
    // Every area starts in the full list and in the free list; the relations read further down
    // take the related ones out of the free list.
    for (auto* t : {&qryAreas, &qryAreasDisponiveis})
      Linha(*t, {{"CODIGO", a.CODIGO},
                 {"DESCRICAO", a.DESCRICAO},
                 {"DATA", a.DATA},
                 {"TIPO_MAPA", a.TIPO_MAPA},
                 {"COR", a.COR}});
    Areas.Add(std::make_unique<TAreaGoogle>(a.CODIGO, a.COR, a.DESCRICAO, a.TIPO_MAPA));
  }
  const auto& vertices = g.GetAREAS_COORDENADAS();
  for (int32_t i = 0; i < vertices.GetCount(); ++i) {
    const auto& v = *vertices.GetItems(i);
    Linha(qryAreas_Coordenadas, {{"CODIGO", v.CODIGO}, {"CODIGO_AREA", v.CODIGOAREA}, {"LAT", v.LAT}, {"LON", v.LON}});
    // The server sends coordinates multiplied by a million. The table keeps them so, while the
    // area gets degrees: -23550520 becomes -23.55052. Longitude goes first, as x. Vertices are
    // joined in the order they arrive, and one whose area is unknown stays in the table only.
    if (TAreaGoogle* a = Areas.Buscar(v.CODIGOAREA)) a->AdicionarPonto(v.LON / 1e6, v.LAT / 1e6);
  }
  const auto& correcoes = g.GetCORRECOES();
  for (int32_t i = 0; i < correcoes.GetCount(); ++i) {
    const auto& c = *correcoes.GetItems(i);
    // Corrections follow the same scheme, full and free. They get no object of their own here; one
    // is made for an area when a relation attaches it.
    for (auto* t : {&qryCorrecoes, &qryCorrecoesDisponiveis})
      Linha(*t, {{"CODIGO", c.CODIGO}, {"DESCRICAO", c.DESCRICAO}, {"DATA", c.DATA}, {"TIPO_MAPA", c.TIPO_MAPA}});
  }
  const auto& parametros = g.GetCORRECOES_COORDENADAS();
  for (int32_t i = 0; i < parametros.GetCount(); ++i) {
    const auto& c = *parametros.GetItems(i);
    qryCorrecoes_Coordenadas.Acrescentar();
    qryCorrecoes_Coordenadas.DefinirValor("CODIGO", c.CODIGO);
    qryCorrecoes_Coordenadas.DefinirValor("CODIGO_CORRECAO", c.CODIGO_CORRECAO);
    for (int k = 0; k < 10; ++k) qryCorrecoes_Coordenadas.DefinirValor(kParametros[k], ParametroContrato(c, k));
    qryCorrecoes_Coordenadas.Gravar();
  }
  const auto& relacoes = g.GetCORRECAOAREA();
  for (int32_t i = 0; i < relacoes.GetCount(); ++i) {
    const auto& r = *relacoes.GetItems(i);
    // Stay empty when the code is not found, so a relation to a missing area or correction is
    // still listed, without a name.
    std::string descricaoArea, descricaoCorrecao;
    LerLinha(qryAreas, "CODIGO", r.CODIGO_AREA,
             [&](const tabelas::Tabela& t) { descricaoArea = t.ValorCampo("DESCRICAO").ComoTexto(); });
    LerLinha(qryCorrecoes, "CODIGO", r.CODIGO_CORRECAO,
             [&](const tabelas::Tabela& t) { descricaoCorrecao = t.ValorCampo("DESCRICAO").ComoTexto(); });
    Linha(qryRelacionarCorrecao_Area, {{"CODIGO", r.CODIGO},
                                       {"CODIGO_AREA", r.CODIGO_AREA},
                                       {"CODIGO_CORRECAO", r.CODIGO_CORRECAO},
                                       {"TIPO_MAPA", r.TIPO_MAPA},
                                       {"DESCRICAO_AREA", descricaoArea},
                                       {"DESCRICAO_CORRECAO", descricaoCorrecao}});
    // Whatever is in a relation is no longer offered for a new one.
    ExcluirCodigo(qryAreasDisponiveis, r.CODIGO_AREA);
    ExcluirCodigo(qryCorrecoesDisponiveis, r.CODIGO_CORRECAO);
  }
  // Attaches the corrections once all relations are listed. Should an area appear in several
  // relations, the last one with stored parameters wins, because attaching replaces what was
  // there.
  for (int32_t i = 0; i < relacoes.GetCount(); ++i) {
    const auto& r = *relacoes.GetItems(i);
    AnexarCorrecao(r.CODIGO_AREA, r.CODIGO_CORRECAO);
  }
  // Filling leaves each cursor on the last row it wrote, so all are set back to the first.
  for (auto* t : {&qryAreas, &qryAreasDisponiveis, &qryAreas_Coordenadas, &qryCorrecoes, &qryCorrecoesDisponiveis,
                  &qryCorrecoes_Coordenadas, &qryRelacionarCorrecao_Area})
    t->Primeiro();
}

TAreasCorrecaoGoogle::~TAreasCorrecaoGoogle() {
  // Only the registered object clears the pointer; if a newer one has been registered in the
  // meantime, destroying the old one leaves it in place.
  if (gCorrecaoSessao == this) gCorrecaoSessao = nullptr;
}

bool TAreasCorrecaoGoogle::LerLinha(tabelas::Tabela& t, const char* campo, int64_t valor,
                                    const std::function<void(const tabelas::Tabela&)>& ler) {
  // The search runs on an unfiltered clone, so the cursor and the filter of `t`, which a grid may
  // be showing, are not disturbed. The row handed to `ler` belongs to the clone and must not be
  // kept after the call. When nothing matches, `ler` is not called; of several matches it gets the
  // one Localizar finds.
  auto c = t.Clonar();
  c->DefinirFiltrado(false);
  if (!c->Localizar(campo, {valor})) return false;
  ler(*c);
  return true;
}

// Gives the area its own correction object built from the stored parameters. It fails when the
// area is unknown or the correction has no parameters, and the area then keeps what it had.
bool TAreasCorrecaoGoogle::AnexarCorrecao(int32_t codigoArea, int32_t codigoCorrecao) {
  TAreaGoogle* area = Areas.Buscar(codigoArea);
  if (!area) return false;
  auto correcao = std::make_unique<TCorrecaoGoogle>();
  const bool achou =
      LerLinha(qryCorrecoes_Coordenadas, "CODIGO_CORRECAO", codigoCorrecao, [&](const tabelas::Tabela& t) {
        for (int k = 0; k < 10; ++k) *Parametro(*correcao, k) = t.ValorCampo(kParametros[k]).ComoDecimal();
      });
  if (!achou) return false;
  // The description is only informative: a missing row leaves it unset and does not stop the
  // correction.
  LerLinha(qryCorrecoes, "CODIGO", codigoCorrecao,
           [&](const tabelas::Tabela& t) { correcao->Descricao = t.ValorCampo("DESCRICAO").ComoTexto(); });
  // Assigned last, once the object is complete; an earlier correction of this area is released
  // here.
  area->Correcao = std::move(correcao);
  return true;
}

// Passes the point through the areas in list order, and each test uses the point as corrected so
// far. If the first area moves it into a second one of the same type, it is corrected twice.
// PontoCorrigido and PrimeiraArea work differently and stop at the first area.
GLatLng TAreasCorrecaoGoogle::CorrigirPonto(const GLatLng& p, const std::string& tipoMapa) const {
  GLatLng r = p;
  for (const auto& a : Areas.Itens)
    if (a->Correcao && a->TipoMapa == tipoMapa && a->Contem(r)) r = a->CorrigirGLatLng(r);
  return r;
}

// The new array belongs to the caller and has the same length and order as the input.
std::unique_ptr<GArrayLatLng> TAreasCorrecaoGoogle::CorrigirPontos(const GArrayLatLng& pontos,
                                                                   const std::string& tipoMapa) const {
  auto r = std::make_unique<GArrayLatLng>();
  r->Items.reserve(pontos.Items.size());
  for (const auto& p : pontos.Items) r->Items.push_back(CorrigirPonto(p, tipoMapa));
  return r;
}

// Gives the position for both map types at once. Each pair starts as the uncorrected position and
// is replaced by the first area of its type that contains the point. Both types test the original
// x and y, so a satellite correction does not influence the vector one.
std::unique_ptr<TPontoCorrigidoGoogle> TAreasCorrecaoGoogle::PontoCorrigido(double x, double y) const {
  auto r = std::make_unique<TPontoCorrigidoGoogle>();
  r->LatS = r->LatV = FormatarCoordenada(y);
  r->LngS = r->LngV = FormatarCoordenada(x);
  bool s = false, v = false;
  for (const auto& a : Areas.Itens) {
    if (s && v) break;
    if (!a->Correcao || !a->Contem(TCoordenada{x, y})) continue;
    const bool satelite = a->TipoMapa == "S";
    // This type already has its area, so later ones are skipped while the other type is still
    // being sought. Any type other than "S" counts as vector here.
    if (satelite ? s : v) continue;
    const TCoordenada c = a->Corrigir(x, y);
    (satelite ? r->LatS : r->LatV) = FormatarCoordenada(c.y);
    (satelite ? r->LngS : r->LngV) = FormatarCoordenada(c.x);
    (satelite ? s : v) = true;
  }
  return r;
}

// Areas without a correction are passed over, so one lying on top does not hide a corrected area
// further down the list. The pointer belongs to Areas; null means that the point needs no
// correction.
const TAreaGoogle* TAreasCorrecaoGoogle::PrimeiraArea(const std::string& tipoMapa, double x, double y) const {
  for (const auto& a : Areas.Itens)
    if (a->TipoMapa == tipoMapa && a->Correcao && a->Contem(TCoordenada{x, y})) return a.get();
  return nullptr;
}

TCoordenada TAreasCorrecaoGoogle::AjustarParaMapa(double x, double y) const {
  const TAreaGoogle* a = PrimeiraArea("V", x, y);
  return a ? a->Corrigir(x, y) : TCoordenada{x, y};
}
// The reverse of AjustarParaMapa. The area is chosen by the point as given, that is, by where it
// lies on the map and not by where it lay before the correction.
TCoordenada TAreasCorrecaoGoogle::CorrigirMapa(double x, double y) const {
  const TAreaGoogle* a = PrimeiraArea("V", x, y);
  return a ? a->Descorrigir(x, y) : TCoordenada{x, y};
}
TCoordenada TAreasCorrecaoGoogle::CorrigirSatelite(double x, double y) const {
  const TAreaGoogle* a = PrimeiraArea("S", x, y);
  return a ? a->Descorrigir(x, y) : TCoordenada{x, y};
}
// Goes by way of the uncorrected position: first the satellite correction is undone, then the
// vector one is applied. The second step picks its area anew from the intermediate point.
TCoordenada TAreasCorrecaoGoogle::CorrigirSateliteParaMapa(double x, double y) const {
  const TCoordenada c = CorrigirSatelite(x, y);
  return AjustarParaMapa(c.x, c.y);
}

// Rewrites the text of a route so that each point carries a satellite and a vector position. It
// works on the text itself, so it depends on the exact punctuation: objects parted by "},{" and
// members parted by a comma and a space.
std::string TAreasCorrecaoGoogle::CorrigirRota(const std::string& texto) const {
  try {
    if (texto.size() < 3) return "null";
    // Cuts the opening "[{" and the closing "]". From "[{a},{b}]" remains "a},{b}", which splits
    // into "a" and "b}"; the brace left on the last item is taken off afterwards.
    const std::string corpo = texto.substr(2, texto.size() - 3);
    std::vector<std::string> itens;
    size_t inicio = 0;
    for (size_t p; (p = corpo.find("},{", inicio)) != std::string::npos; inicio = p + 3)
      itens.push_back(corpo.substr(inicio, p - inicio));
    itens.push_back(corpo.substr(inicio));
    // An empty last item has no brace to remove, and pop_back on an empty string is undefined.
    if (itens.back().empty()) return "null";
    itens.back().pop_back();
    std::string r = "[";
    for (size_t i = 0; i < itens.size(); ++i) {
      const std::string& item = itens[i];
      auto membro = [&](int n) { return ExtrairCampo(item, n, ", "); };
      // Reads the value of member n: quotes are dropped and the text after the first space is
      // taken, so a member reading lat: "-23.5" gives -23.5. A member without a space raises an
      // error, and the whole route becomes "null".
      auto numero = [&](int n) {
        std::string m = membro(n);
        std::erase(m, '"');
        const size_t b = m.find(' ');
        if (b == std::string::npos) throw EConvertError("member without a value");
        return m.substr(b + 1);
      };
      const std::string lon = numero(4), lat = numero(5);
      const auto pc = PontoCorrigido(LerNumeroPonto(lon), LerNumeroPonto(lat));
      if (i) r += ",";
      // The first four members are copied unchanged. The satellite pair is the corrected one,
      // while the vector pair repeats the incoming text. A coordinate written as exactly 0 stays
      // 0.
      r += "{" + membro(0) + ", " + membro(1) + ", " + membro(2) + ", " + membro(3) + ", " +
           "latS: " + (lat == "0" ? lat : pc->LatS) + ", " + "lonS: " + (lon == "0" ? lon : pc->LngS) + ", " +
           "latV: " + lat + ", " + "lonV: " + lon + "}";
    }
    return r + "]";
  } catch (...) {
    // Any failure discards the list built so far, so the caller gets either the whole route or
    // "null", and no exception.
    return "null";
  }
}

// The text holds the colour and then the vertices, parted by semicolons, each as
// latitude,longitude. A vertex "-23.5,-46.6" is read as x -46.6 and y -23.5, and goes to the
// server as LAT -23500000 and LON -46600000. All of it is parsed before the server is called, so a
// malformed number stores nothing.
void TAreasCorrecaoGoogle::SalvarAreaCorrecao(const std::string& descricao, const std::string& tipoMapa,
                                              const std::string& texto) {
  const std::string cor = ExtrairCampo(texto, 0, ";");
  std::vector<TCoordenada> vertices;
  for (int i = 1;; ++i) {
    const std::string v = ExtrairCampo(texto, i, ";");
    // The first empty field ends the list, whether it is the end of the text or a gap between two
    // semicolons.
    if (v.empty()) break;
    vertices.push_back({LerNumeroPonto(ExtrairCampo(v, 1, ",")), LerNumeroPonto(ExtrairCampo(v, 0, ","))});
  }
  sdb::TGoogle_Areas area;
  area.DESCRICAO = descricao;
  area.TIPO_MAPA = tipoMapa;
  area.COR = cor;
  sdb::Google_ListaAreas_Coordenadas coordenadas;
  for (const auto& v : vertices) {
    auto& c = coordenadas.Add();
    c.LAT = v.y * 1e6;
    c.LON = v.x * 1e6;
  }
  // The server first: nothing local changes when it fails.
  const int32_t codigo = fServidor.InserirArea(&area, &coordenadas);
  // The area exists from here on under the server's code, but corrects nothing until
  // IncluirRelacao gives it a correction.
  TAreaGoogle* a = Areas.Add(std::make_unique<TAreaGoogle>(codigo, cor, descricao, tipoMapa));
  const TDateTime agora = plataforma::Agora();
  for (auto* t : {&qryAreas, &qryAreasDisponiveis})
    Linha(*t, {{"CODIGO", codigo}, {"DESCRICAO", descricao}, {"DATA", agora}, {"TIPO_MAPA", tipoMapa}, {"COR", cor}});
  for (const auto& v : vertices) {
    // The vertex rows carry only the area's code, because the server call returns no codes for the
    // vertices. The table takes the values times a million and the area takes degrees, as when
    // loading.
    Linha(qryAreas_Coordenadas, {{"CODIGO_AREA", codigo}, {"LAT", v.y * 1e6}, {"LON", v.x * 1e6}});
    a->AdicionarPonto(v.x, v.y);
  }
}

void TAreasCorrecaoGoogle::SalvarCalibracao(const std::string& descricao, const std::string& tipoMapa,
                                            const GCalibrador& correcao) {
  sdb::TGoogle_Correcoes c;
  c.DESCRICAO = descricao;
  c.TIPO_MAPA = tipoMapa;
  sdb::Google_ListaCorrecoes_Coordenadas parametros;
  auto& p = parametros.Add();
  // Parametro needs an object it may write to, and the one received is const.
  GCalibrador copia = correcao;
  double v[10];
  // Narrows the calibrator's long double values to double once. The server and the session's table
  // then get the same numbers, so a correction attached now uses the values that were sent.
  for (int k = 0; k < 10; ++k) v[k] = static_cast<double>(*Parametro(copia, k));
  // The indexes follow the order of kParametros; a slip here would store a parameter under
  // another's name without any error.
  p.B_LONGITUDE = v[0];
  p.B_LATITUDE = v[1];
  p.COS_BA = v[2];
  p.SEN_BA = v[3];
  p.ESCALA_LONGITUDE = v[4];
  p.ESCALA_LATITUDE = v[5];
  p.COS_MENOSRELATIVO = v[6];
  p.SEN_MENOSRELATIVO = v[7];
  p.M_LATITUDE = v[8];
  p.COS_M = v[9];
  // Every calibration is a correction of its own: given an earlier code, the server would add
  // these parameters to that correction instead (and the next relation would take the first
  // parameters it holds).
  const int32_t codigo = fServidor.InserirCorrecao(0, &c, &parametros);
  const TDateTime agora = plataforma::Agora();
  // In both lists, so the new correction can be chosen for a relation at once.
  for (auto* t : {&qryCorrecoes, &qryCorrecoesDisponiveis})
    Linha(*t, {{"CODIGO", codigo}, {"DESCRICAO", descricao}, {"DATA", agora}, {"TIPO_MAPA", tipoMapa}});
  qryCorrecoes_Coordenadas.Acrescentar();
  // AnexarCorrecao finds the parameters by this code; without it the correction could be related
  // but would never act.
  qryCorrecoes_Coordenadas.DefinirValor("CODIGO_CORRECAO", codigo);
  for (int k = 0; k < 10; ++k) qryCorrecoes_Coordenadas.DefinirValor(kParametros[k], v[k]);
  qryCorrecoes_Coordenadas.Gravar();
  // Comes last, so the user hears of success only after the server and the tables have taken the
  // calibration.
  Informar("Calibragem salva com sucesso!");
}

bool TAreasCorrecaoGoogle::Relacionada(const char* campo, int32_t codigo) {
  // Only the existence of a row matters, so the reader does nothing. The search ignores the filter
  // and also finds relations of the map type not on screen.
  return LerLinha(qryRelacionarCorrecao_Area, campo, codigo, [](const tabelas::Tabela&) {});
}

// Relates an area to a correction and returns the server's code for the relation. The descriptions
// are copied into the relation's row, so renaming the area or correction later does not change
// them there.
int32_t TAreasCorrecaoGoogle::IncluirRelacao(int32_t codigoArea, int32_t codigoCorrecao, const std::string& tipoMapa) {
  std::string descricaoArea, descricaoCorrecao;
  LerLinha(qryAreas, "CODIGO", codigoArea,
           [&](const tabelas::Tabela& t) { descricaoArea = t.ValorCampo("DESCRICAO").ComoTexto(); });
  LerLinha(qryCorrecoes, "CODIGO", codigoCorrecao,
           [&](const tabelas::Tabela& t) { descricaoCorrecao = t.ValorCampo("DESCRICAO").ComoTexto(); });
  // The server first: a relation it did not write never corrects a position here.
  const int32_t codigo = fServidor.InserirAreaCorrecao(codigoArea, codigoCorrecao, tipoMapa);
  // From now on the area corrects positions, without a new login.
  AnexarCorrecao(codigoArea, codigoCorrecao);
  Linha(qryRelacionarCorrecao_Area, {{"CODIGO", codigo},
                                     {"CODIGO_AREA", codigoArea},
                                     {"CODIGO_CORRECAO", codigoCorrecao},
                                     {"TIPO_MAPA", tipoMapa},
                                     {"DESCRICAO_AREA", descricaoArea},
                                     {"DESCRICAO_CORRECAO", descricaoCorrecao}});
  // Taken out of the free lists, so the combos stop offering either of them for a second relation.
  ExcluirCodigo(qryAreasDisponiveis, codigoArea);
  ExcluirCodigo(qryCorrecoesDisponiveis, codigoCorrecao);
  return codigo;
}

bool TAreasCorrecaoGoogle::RemoverRelacao(int32_t codigoRelacao) {
  // Both codes are read out first, because they are still needed after the relation's row is gone.
  // An unknown relation returns false without calling the server.
  int64_t area = 0, correcao = 0;
  if (!LerLinha(qryRelacionarCorrecao_Area, "CODIGO", codigoRelacao, [&](const tabelas::Tabela& t) {
        area = t.ValorCampo("CODIGO_AREA").ComoInteiro();
        correcao = t.ValorCampo("CODIGO_CORRECAO").ComoInteiro();
      }))
    return false;
  // A relation the server kept stays, and keeps correcting: the session shows what is stored.
  if (!fServidor.RemoverAreaCorrecao(codigoRelacao, "AC")) return false;
  // The area stays in the list, and its points are left uncorrected from here on.
  if (TAreaGoogle* a = Areas.Buscar(static_cast<int32_t>(area))) a->LiberarCorrecao();
  // The area and the correction are free again, each listed once.
  auto devolver = [](tabelas::Tabela& origem, tabelas::Tabela& disponiveis, int64_t codigo) {
    // Already free, so adding it again would list it twice.
    if (LerLinha(disponiveis, "CODIGO", codigo, [](const tabelas::Tabela&) {})) return;
    // The row comes from the full list, so a name changed during the session comes along. If the
    // full list no longer has the code, nothing is added.
    LerLinha(origem, "CODIGO", codigo, [&](const tabelas::Tabela& t) {
      disponiveis.Acrescentar();
      // Copies every field by name, which works because both tables were created from the same
      // field list.
      for (const auto& c : t.Campos()) disponiveis.DefinirValor(c.Nome, t.ValorCampo(c.Nome));
      disponiveis.Gravar();
    });
  };
  devolver(qryAreas, qryAreasDisponiveis, area);
  devolver(qryCorrecoes, qryCorrecoesDisponiveis, correcao);
  ExcluirCodigo(qryRelacionarCorrecao_Area, codigoRelacao);
  return true;
}

// The relation is checked first, then the server deletes, and only then does the session's copy
// go; with any result but Excluida nothing has changed here. The second argument tells the server
// what the code refers to: "A" an area, "C" a correction, "AC" a relation.
TAreasCorrecaoGoogle::TExclusao TAreasCorrecaoGoogle::ExcluirArea(int32_t codigo) {
  if (Relacionada("CODIGO_AREA", codigo)) return TExclusao::Relacionada;
  if (!fServidor.RemoverAreaCorrecao(codigo, "A")) return TExclusao::Falhou;
  Areas.Remover(codigo);
  ExcluirCodigo(qryAreas, codigo);
  ExcluirCodigo(qryAreasDisponiveis, codigo);
  return TExclusao::Excluida;
}

// Same order as ExcluirArea. No correction object has to be released, since an area holds one only
// while it is related, and a related correction is refused.
TAreasCorrecaoGoogle::TExclusao TAreasCorrecaoGoogle::ExcluirCorrecao(int32_t codigo) {
  if (Relacionada("CODIGO_CORRECAO", codigo)) return TExclusao::Relacionada;
  if (!fServidor.RemoverAreaCorrecao(codigo, "C")) return TExclusao::Falhou;
  ExcluirCodigo(qryCorrecoes, codigo);
  ExcluirCodigo(qryCorrecoesDisponiveis, codigo);
  return TExclusao::Excluida;
}

// Gives the stops as an object with the single list "pp". Each entry has both map positions along
// with start, end and duration as ready text; without stops the list is empty but present.
std::string TAreasCorrecaoGoogle::ParadasToJS(const GListaPontosParada& paradas) const {
  Json pp = Json::array();
  for (const auto& p : paradas.Itens) {
    Json o = PontoCorrigido(p->Longitude, p->Latitude)->ToJSON();
    o["dataInicio"] = DataCurta(p->Inicio);
    o["horaInicio"] = HoraLonga(p->Inicio);
    o["dataFim"] = DataCurta(p->Fim);
    o["horaFim"] = HoraLonga(p->Fim);
    o["tempo"] = TempoToStrHMS(p->Tempo);
    pp.push_back(std::move(o));
  }
  Json j = Json::object();
  j["pp"] = std::move(pp);
  return j.dump();
}

std::string TAreasCorrecaoGoogle::HistoricoToJS(const TTrajeto& trajeto) const {
  // An empty track gives an empty text, not an empty JSON object, so the caller must test for it
  // before parsing.
  if (trajeto.Pontos.empty()) return {};
  Json pontos = Json::array();
  for (const auto& p : trajeto.Pontos) {
    Json o = PontoCorrigido(p.Longitude, p.Latitude)->ToJSON();
    // A point without a time carries its positions only; the page must not expect the other
    // members on every point.
    if (p.DataHora != 0) {
      std::string distancia;
      // Above 1000 metres the distance is shown in kilometres: 1500 gives "1.50 Km", while exactly
      // 1000 is still "1000 m".
      if (p.Distancia > 1000)
        distancia = fmt::format("{:.2f} Km", p.Distancia / 1000);
      else if (p.Distancia > 0) {
        const double m = std::round(p.Distancia);
        distancia = (m == 0 ? std::string() : fmt::format("{:.0f}", m)) + " m";
      } else
        distancia = "0 m";
      o["data"] = DataCurta(p.DataHora);
      o["hora"] = HoraLonga(p.DataHora);
      o["velocidade"] = std::to_string(p.Velocidade) + " Km/h";
      o["distancia"] = distancia;
      o["tempo"] = TempoToStrHMS(p.Tempo);
    }
    pontos.push_back(std::move(o));
  }
  Json h = Json::object();
  // The total is kept in days, and 1440 minutes make a day: 0.5 becomes 720.
  h["tempo"] = trajeto.TempoTotal * 1440;
  h["pontos"] = std::move(pontos);
  Json j = Json::object();
  j["h"] = std::move(h);
  // The member "f" is left out altogether when there are no markers.
  if (!trajeto.Marcadores.empty()) {
    Json f = Json::array();
    for (const auto& m : trajeto.Marcadores) {
      // Rounds the angle to the nearest multiple of 3, then takes off 120 until it is below 120.
      // An angle of 200 becomes 201 and then 81; 119 becomes 120 and then 0.
      int a = static_cast<int>(std::nearbyint(m.Angulo / 3.0)) * 3;
      while (a >= 120) a -= 120;
      Json o = PontoCorrigido(m.Longitude, m.Latitude)->ToJSON();
      o["angulo"] = a;
      f.push_back(std::move(o));
    }
    j["f"] = std::move(f);
  }
  return j.dump();
}

std::string TAreasCorrecaoGoogle::FormatarHora(TDateTime t) {
  // Times are fractions of a day, so 1/24 is one hour: half an hour gives "30m00s" and an hour and
  // a half "01h30m". A value a hair under the hour can already print as 01:00:00; the second test
  // sends it to the hour form, since the minute form would show it as "00m00s".
  if (t < 1.0 / 24 && HoraLonga(t) != "01:00:00")
    return plataforma::FormatarDataHora("nn", t) + "m" + plataforma::FormatarDataHora("ss", t) + "s";
  return plataforma::FormatarDataHora("hh", t) + "h" + plataforma::FormatarDataHora("nn", t) + "m";
}

// Puts the whole days in front and formats the rest as a time of day: 1.5 gives "1 dia 12h00m" and
// 2.25 gives "2 dias 06h00m".
std::string TAreasCorrecaoGoogle::FormatarDuracao(double dias) {
  if (dias < 1) return FormatarHora(dias);
  const auto inteiros = static_cast<int64_t>(std::trunc(dias));
  return std::to_string(inteiros) + (inteiros == 1 ? " dia " : " dias ") + FormatarHora(dias - std::trunc(dias));
}

// Turns a colour into lower-case text for the page: a listed colour loses its "cl" prefix, so
// clRed becomes "red", and one without a name goes through ColorToHTML.
std::string TAreasCorrecaoGoogle::ColorToWeb(TColor cor) {
  std::string nome;
  for (const auto& n : kNomesCores)
    if (n.Cor == cor) nome = n.Nome;
  // System colours have the high byte set and are therefore negative. 0xFF00000F leaves index 15,
  // clBtnFace, and ends as "btnface". An index beyond the list, or the unnamed place 25, falls
  // through to ColorToHTML.
  if (nome.empty() && cor < 0) {
    const uint32_t indice = static_cast<uint32_t>(cor) & 0xFFFFFF;
    if ((static_cast<uint32_t>(cor) & 0xFF000000u) == 0xFF000000u && indice < std::size(kNomesSistema) &&
        kNomesSistema[indice])
      nome = kNomesSistema[indice];
  }
  if (nome.empty()) {
    nome = ColorToHTML(cor);
  } else {
    for (size_t p; (p = nome.find("cl")) != std::string::npos;) nome.erase(p, 2);
  }
  std::transform(nome.begin(), nome.end(), nome.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return nome;
}

}  // namespace cliente::web
