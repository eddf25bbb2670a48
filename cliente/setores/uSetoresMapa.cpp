/*
 * Builds and keeps the sector objects, polygons, colours and vehicle markers that the map page
 * draws from grid rows. TMapaSetores owns the objects and finds them by code; AplicarCoresLinha
 * then refreshes an object's colours from its row and writes the resulting colour back to the row.
 * Polygons come either from a sector's own area tables or from the points TAreasSetores read for
 * many sectors at once. Colours travel as HTML text that includes its own double quotes, because
 * they are pasted into the page's option texts.
 */
#include "cliente/setores/uSetoresMapa.h"

#include <fmt/format.h>

namespace cliente::setores {

using tabelas::Tabela;

namespace {

std::string Texto(const Tabela& t, std::string_view campo) { return t.ValorCampo(campo).ComoTexto(); }

// The fixed greys of a sector without a status colour: waiting (a button face) and executed (a
// dark shadow).
constexpr const char* kCorAguardando = "\"#F0F0F0\"";
constexpr const char* kCorExecutado = "\"#696969\"";

// Strips one pair of enclosing quotes for HTMLToColor: "\"#696969\"" becomes "#696969". Text
// without both quotes comes back unchanged.
std::string SemAspas(const std::string& cor) {
  if (cor.size() >= 2 && cor.front() == '"' && cor.back() == '"') return cor.substr(1, cor.size() - 2);
  return cor;
}

}  // namespace

TSetorMapa* TMapaSetores::Buscar(int32_t codigo) const {
  const auto i = porCodigo_.find(codigo);
  return i == porCodigo_.end() ? nullptr : i->second;
}

// The map holds plain pointers into objects owned by itens_; they stay valid as the vector grows
// because the objects themselves do not move. With a repeated code, Buscar finds the last one
// added while the list keeps both.
TSetorMapa* TMapaSetores::Adicionar(std::unique_ptr<TSetorMapa> s) {
  TSetorMapa* p = s.get();
  porCodigo_[p->Objeto.Codigo] = p;
  itens_.push_back(std::move(s));
  return p;
}

// Destroys the objects, so pointers obtained earlier from Item, Buscar or Adicionar must not be
// used after it.
void TMapaSetores::Limpar() {
  porCodigo_.clear();
  itens_.clear();
}

web::GBounds TMapaSetores::LimitesPassando() const {
  web::GBounds b;
  for (const auto& s : itens_)
    if (s->Passa) b.Union(*s->Objeto.GetBounds());
  return b;
}

// cor must carry its own quotes, as it is joined in unchanged: "\"#F0F0F0\"" gives
// {fillColor:"#F0F0F0",clickable:1,...}.
std::string OpcoesPoligono(const std::string& cor) {
  // Without a colour the page fills with its own: an empty value would leave the options
  // unreadable, and the sector out of the map.
  if (cor.empty()) return "{clickable:1,add:0,zIndex: POLYGON_ZINDEX}";
  return "{fillColor:" + cor + ",clickable:1,add:0,zIndex: POLYGON_ZINDEX}";
}

std::string InfoSetor(const Tabela& linha, const std::function<bool(std::string_view)>& permitida) {
  const auto valor = [&](std::string_view campo) { return web::EscaparHTML(Texto(linha, campo)); };
  // An empty permitida lets each line through. The sector's name is not subject to it.
  const auto pode = [&](std::string_view rotulo) { return !permitida || permitida(rotulo); };
  std::string s = "Setor: <b>" + valor("Setor") + "</b><br/>";
  if (pode("Apelido") && !Texto(linha, "Apelido").empty()) s += "Apelido: <b>" + valor("Apelido") + "</b><br/>";
  if (pode("Macro Setor")) s += fmt::format("{}: <b>{}</b><br/>", "Macro Setor", valor("MacroSetor"));
  if (pode("Agenda")) s += "Agenda: <b>" + valor("Agenda") + "</b><br/>";
  if (pode("Operação")) s += "Operação: <b>" + valor("Operacao") + "</b>";
  return s;
}

void LerAreas(web::GSetor& setor, Tabela& areas, Tabela& coordenadas, const std::string& opcoes) {
  for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
    // coordenadas follows the current row of areas, so an area without points is skipped instead
    // of becoming an empty polygon.
    if (coordenadas.Vazia()) continue;
    auto p = std::make_unique<web::GPolygon>(coordenadas, opcoes);
    p->Codigo = static_cast<int32_t>(areas.ValorCampo("CODIGO").ComoInteiro());
    setor.Areas.Add(std::move(p));
  }
  setor.Bounds = *setor.GetBounds();
}

void TAreasSetores::Carregar(Tabela& pontos) {
  setores_.clear();
  // Points into a value of setores_. Elements of an unordered_map keep their address when it
  // grows, so the pointer outlives later insertions.
  std::vector<TArea>* areas = nullptr;
  int32_t setorAtual = 0;
  for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo()) {
    const auto setor = static_cast<int32_t>(pontos.ValorCampo("CODIGOSETOR").ComoInteiro());
    const auto area = static_cast<int32_t>(pontos.ValorCampo("CODIGOAREA").ComoInteiro());
    if (!areas || setor != setorAtual) {
      areas = &setores_[setor];
      setorAtual = setor;
    }
    // A new area starts when the code differs from the last one stored, which is why the rows must
    // come ordered. Sector and area pairs (7,1), (7,1), (7,2), (9,5) give sector 7 two areas, the
    // first with two points, and sector 9 one.
    if (areas->empty() || areas->back().Codigo != area) areas->push_back(TArea{area, {}});
    web::GLatLng p;
    p.Latitude = pontos.ValorCampo("LATITUDE").ComoDecimal() / 1e6;
    p.Longitude = pontos.ValorCampo("LONGITUDE").ComoDecimal() / 1e6;
    p.Codigo = static_cast<int32_t>(pontos.ValorCampo("CODIGO").ComoInteiro());
    areas->back().Pontos.Items.push_back(std::move(p));
  }
}

bool TAreasSetores::LerAreas(web::GSetor& setor, const std::string& opcoes) const {
  const auto i = setores_.find(setor.Codigo);
  if (i == setores_.end()) return false;
  for (const TArea& a : i->second) {
    auto p = std::make_unique<web::GPolygon>(a.Pontos, opcoes);
    p->Codigo = a.Codigo;
    setor.Areas.Add(std::move(p));
  }
  setor.Bounds = *setor.GetBounds();
  return true;
}

void AplicarCoresLinha(TSetorMapa& s, Tabela& linha, bool direitoCores) {
  // An empty Cor in a situation other than the two tested below leaves the object's previous base
  // colour in place, so the result can depend on earlier calls.
  const std::string cor = Texto(linha, "Cor");
  const std::string situacao = Texto(linha, "Situacao");
  if (!cor.empty())
    s.Cores.Cor = cor;
  else if (situacao == "AGUARDANDO")
    s.Cores.Cor = kCorAguardando;
  else if (situacao == "EXECUTADO")
    s.Cores.Cor = kCorExecutado;
  // A sector that never had a colour (running in a status without one) takes its default colour.
  if (s.Cores.Cor.empty()) s.Cores.Cor = Texto(linha, "CorPadrao");
  s.Cores.CorPeriodicoFora = Texto(linha, "CorPeriodicoFora");
  s.Cores.CorPeriodicoDentro = Texto(linha, "CorPeriodicoDentro");
  s.Cores.VerificaPeriodicoFora = linha.ValorCampo("VerificaPeriodicoFora").ComoBooleano();
  s.Cores.VerificaPeriodicoDentro = linha.ValorCampo("VerificaPeriodicoDentro").ComoBooleano();
  const bool dentro =
      s.Objeto.ContemPonto(linha.ValorCampo("Latitude").ComoDecimal(), linha.ValorCampo("Longitude").ComoDecimal());
  // The current colour depends on whether the row's position lies inside the sector, so the
  // object's areas must be loaded before this runs.
  std::string atual = CorAtualSetor(s.Cores, dentro);
  if (!direitoCores) atual = Texto(linha, "CorPadrao");
  s.Objeto.Cor = s.Cores.Cor;
  s.Objeto.CorAtual = atual;
  // With no colour to show, the row and the polygons keep what they had.
  if (!atual.empty()) {
    linha.DefinirValor("CorAtual", static_cast<int64_t>(web::HTMLToColor(SemAspas(atual))));
    linha.DefinirValor("CorSetor", atual);
    for (auto& a : s.Objeto.Areas.Itens) a->Opcoes = OpcoesPoligono(atual);
  }
}

nlohmann::ordered_json TextosSetor(TSetorMapa& s, const int niveis[4]) {
  auto textos = nlohmann::ordered_json::array();
  for (int i = 0; i < 4; ++i) textos.push_back(s.Objeto.ToJSON(niveis[i]));
  // Set as soon as the texts are built, so a caller that asks for them is expected to send them.
  s.Enviado = true;
  return textos;
}

std::unique_ptr<web::TVeiculoGoogle> MarcadorDaLinha(const Tabela& linha, const std::string& icone, int largura,
                                                     int altura) {
  auto m =
      std::make_unique<web::TVeiculoGoogle>(static_cast<int32_t>(linha.ValorCampo("CodigoVeiculo").ComoInteiro()), 0);
  m->Operacoes.Add(linha.ValorCampo("CodigoOperacao").ComoInteiro());
  // largura and altura count only together with a given icon; the ignition icons have their own
  // fixed size.
  if (!icone.empty()) {
    m->Icone = icone;
    m->IconeLargura = largura;
    m->IconeAltura = altura;
  } else {
    const std::string ignicao = Texto(linha, "StatusIgnicao");
    m->Icone = ignicao == "Desconhecida" ? "gray" : ignicao == "Ligada" ? "green" : "red";
    m->IconeLargura = 12;
    m->IconeAltura = 20;
  }
  m->DataHora = linha.ValorCampo("DataHoraVeiculo").ComoDecimal();
  m->Latitude = linha.ValorCampo("Latitude").ComoDecimal();
  m->Longitude = linha.ValorCampo("Longitude").ComoDecimal();
  m->Identificacao = Texto(linha, "Identificador");
  m->Placa = Texto(linha, "Placa");
  m->Velocidade = static_cast<int32_t>(linha.ValorCampo("Velocidade").ComoInteiro());
  m->Logradouro = Texto(linha, "Logradouro");
  return m;
}

}  // namespace cliente::setores
