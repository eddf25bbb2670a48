// The web-map model's objects: sectors, pacman points, routes, tracks and their stops, vehicle
// markers and vehicle types.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "cliente/web/modelo/unGoogle.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/excecoes_logicas.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::web {

namespace {

std::string DataHoraBalao(TDateTime t) { return plataforma::FormatarDataHora("dd/mm/yy hh:nn:ss", t); }

}  // namespace

// ---------------------------------------------------------------- sectors

std::unique_ptr<GBounds> GSetor::GetBounds() const {
  auto b = std::make_unique<GBounds>();
  for (const auto& a : Areas.Itens) b->Union(a->Bounds);
  return b;
}

bool GSetor::Contem(const GLatLng& p) const {
  return std::any_of(Areas.Itens.begin(), Areas.Itens.end(), [&](const auto& a) { return a->Contem(p); });
}

bool GSetor::ContemPonto(double latitude, double longitude) const {
  GLatLng p;
  SetarGLatLng(p, latitude, longitude);
  return Contem(p);
}

double GSetor::MenorDistancia(const GLatLng& p) const {
  if (Areas.Itens.empty()) throw EListError("List index out of bounds (0)");
  double menor = Areas.Itens.front()->Pontos.DistanciaPonto(p);
  for (const auto& a : Areas.Itens) menor = std::min(menor, a->Pontos.DistanciaPonto(p));
  return menor;
}

Json GSetor::ToJSON(int tolerancia) {
  Exibido = true;
  Json areas = Json::array();
  for (auto& a : Areas.Itens) areas.push_back(a->ToJSON(tolerancia));
  Json j = Json::object();
  j["codigo"] = Codigo;
  j["areas"] = std::move(areas);
  return j;
}

std::unique_ptr<GBounds> GArraySetor::GetBounds() const {
  auto b = std::make_unique<GBounds>();
  for (const auto& s : Itens) b->Union(*s->GetBounds());
  return b;
}

// ---------------------------------------------------------------- pacman points

GPacman::GPacman(const tabelas::Tabela& t) {
  Codigo = static_cast<int32_t>(t.ValorCampo("CODIGO").ComoInteiro());
  CodigoRota = static_cast<int32_t>(t.ValorCampo("CODIGOROTA").ComoInteiro());
  Sequencia = static_cast<int32_t>(t.ValorCampo("SEQUENCIA").ComoInteiro());
  Tipo = t.ValorCampo("TIPO").ComoTexto();
  Rua = t.ValorCampo("RUA").ComoTexto();
  TransversalInicio = t.ValorCampo("TRANSVERSAL_INICIO").ComoTexto();
  TransversalFim = t.ValorCampo("TRANSVERSAL_FIM").ComoTexto();
  Posicao.Latitude = t.ValorCampo("LATITUDE").ComoDecimal() / 1e6;
  Posicao.Longitude = t.ValorCampo("LONGITUDE").ComoDecimal() / 1e6;
  Raio = static_cast<int32_t>(t.ValorCampo("RAIO").ComoInteiro());
  Queimado = t.ValorCampo("QUEIMADO").ComoTexto() == "T";
}

std::string GPacman::InfoHTML() const {
  const char* tipo = Tipo == "DS" ? "Coleta" : Tipo == "DN" ? "Deslocamento" : "Manual";
  return std::string("Rua") + ": " + EscaparHTML(Rua) + "<br/>" + "Transversal início" + ": " +
         EscaparHTML(TransversalInicio) + "<br/>" + "Transversal fim" + ": " + EscaparHTML(TransversalFim) + "<br/>" +
         "Tipo" + ": " + tipo + "<br/>" + "Sequência" + ": " + std::to_string(Sequencia);
}

std::string GPacman::CorTexto(bool porQueimado) const {
  if (porQueimado) return Queimado ? "yellow" : "red";
  if (Tipo == "DS") return "blue";
  if (Tipo == "DN") return "red";
  return "green";
}

Json GPacman::ToJSON(bool porQueimado) const {
  Json j = Json::object();
  j["posicao"] = PosicaoJSON(Posicao);
  j["html"] = InfoHTML();
  j["cor"] = CorTexto(porQueimado);
  j["raio"] = Raio;
  j["tipo"] = Tipo;
  j["sequencia"] = std::to_string(Sequencia);
  return j;
}

Json GArrayPacman::ToJSON() const {
  Json a = Json::array();
  for (const auto& p : Itens) a.push_back(p->ToJSON(ColorirQueimados));
  return a;
}

// ---------------------------------------------------------------- stops

Json GPontoParada::ToJSON() const {
  const std::string tempo = TempoToStrHMS(Tempo);
  Json j = Json::object();
  j["latlng"] = PosicaoJSON(Latitude, Longitude);
  j["html"] = std::string("<b>") + "Ponto de Parada" + "</b><br />" + "Início" + ": <b>" + DataHoraBalao(Inicio) +
              "</b><br/>" + "Fim" + ": <b>" + DataHoraBalao(Fim) + "</b><br/>" + "Tempo" + ": <b>" + tempo + "</b>";
  j["title"] = tempo;
  return j;
}

void CopiarCoordenadas(const GPontoParada& de, GPontoParada& para) {
  para.Latitude = de.Latitude;
  para.Longitude = de.Longitude;
}

void SetarCoordenadas(GPontoParada& parada, const GLatLng& p) {
  parada.Latitude = p.Latitude;
  parada.Longitude = p.Longitude;
}

bool GListaPontosParada::Adicionar(std::unique_ptr<GPontoParada>& parada) {
  if (!parada) return false;
  if (parada->Inicio < JanelaInicio || parada->Inicio > JanelaFim) return false;
  for (const auto& p : Itens)
    if (p->Inicio == parada->Inicio && p->Fim == parada->Fim && p->Tempo == parada->Tempo) return false;
  Itens.push_back(std::move(parada));
  return true;
}

Json GListaPontosParada::ToJSON() const {
  Json a = Json::array();
  for (const auto& p : Itens) a.push_back(p->ToJSON());
  return a;
}

std::unique_ptr<GListaPontosParada> GListaPontosParada::Clone() const {
  auto l = std::make_unique<GListaPontosParada>(JanelaInicio, JanelaFim);
  for (const auto& p : Itens) {
    auto c = p->Clone();
    l->Adicionar(c);
  }
  return l;
}

bool GListaPontosParada::Igual(const GListaPontosParada& o) const {
  if (Count() != o.Count()) return false;
  for (size_t i = 0; i < Itens.size(); ++i)
    if (Itens[i]->Latitude != o.Itens[i]->Latitude || Itens[i]->Longitude != o.Itens[i]->Longitude) return false;
  return true;
}

double GListaPontosParada::TempoTotal() const {
  double t = 0;
  for (const auto& p : Itens) t += p->Tempo;
  return t;
}

// ---------------------------------------------------------------- tracks

std::string GHistorico::DistanciaToStr() const { return fmt::format("{:.2f}Km", Distancia() / 1000); }

double GHistorico::Duracao() const {
  if (Pontos.Items.empty()) return 0;
  return Pontos.Items.back().DataHora - Pontos.Items.front().DataHora;
}

double GHistorico::TempoParado() const {
  double t = 0;
  for (const auto& p : Pontos.Items) t += p.TempoParado;
  return t;
}

std::string GHistorico::TempoFormatado(const std::string& formato) const {
  std::string f = formato;
  std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (f == "HMS") return TempoToStrHMS(Duracao());
  if (f == "HM") return TempoToStrHM(Duracao());
  if (f == "DHM") return DuracaoToStrDHM(Duracao());
  return plataforma::FormatarDataHora(formato, Duracao());
}

std::unique_ptr<GPolyline> GHistorico::CorrigirPolyline() const {
  GArrayLatLng pontos;
  pontos.Items.reserve(Pontos.Items.size());
  for (const auto& p : Pontos.Items) {
    if (Calibrador) {
      pontos.Items.push_back(Calibrador->Corrigir(p, false));
    } else {
      GLatLng c;
      SetarGLatLng(c, p.Latitude, p.Longitude);
      pontos.Items.push_back(c);
    }
  }
  return std::make_unique<GPolyline>(std::move(pontos), "");
}

int GArrayHistorico::AdicionarOrdenado(std::unique_ptr<GHistorico> historico, bool ordenado) {
  const auto inicio = [](const GHistorico& h) {
    return h.Pontos.Items.empty() ? 0.0 : h.Pontos.Items.front().DataHora;
  };
  if (ordenado && !Itens.empty()) {
    const double novo = inicio(*historico);
    for (size_t i = 0; i < Itens.size(); ++i) {
      if (inicio(*Itens[i]) > novo) {
        Itens.insert(Itens.begin() + static_cast<std::ptrdiff_t>(i), std::move(historico));
        return static_cast<int>(i);
      }
    }
  }
  Itens.push_back(std::move(historico));
  return Count() - 1;
}

// ---------------------------------------------------------------- vehicle markers

void TVeiculoGoogle::AtualizarDados(const TipoGeoReferenciamento_Intf::TPontoPeriodico& p) {
  DataHora = p.DataHora;
  Velocidade = p.Velocidade;
  Logradouro = p.Logradouro;
  Latitude = p.Latitude / 1e6;
  Longitude = p.Longitude / 1e6;
  Alterado = true;
}

void TVeiculoGoogle::SetarTexto(const std::string& texto) {
  Texto = texto;
  Alterado = !texto.empty();
}

GLatLng TVeiculoGoogle::GetPosicao() const {
  GLatLng p;
  SetarGLatLng(p, Latitude, Longitude);
  return p;
}

std::unique_ptr<TVeiculoGoogle> TVeiculoGoogle::Clone() const {
  auto c = std::make_unique<TVeiculoGoogle>(*this);
  c->Observacao.clear();
  c->CodigoTipo = 0;
  return c;
}

Json TVeiculoGoogle::ToJSON() {
  Exibido = true;
  Json operacoes = Json::array();
  for (int i = 0; i < Operacoes.Count(); ++i) operacoes.push_back(Operacoes.GetItem(i));
  Json j = Json::object();
  j["latlng"] = PosicaoJSON(Latitude, Longitude);
  j["id"] = Codigo;
  j["operacoes"] = std::move(operacoes);
  if (!Icone.empty()) {
    j["icone"] = Icone;
    j["iconeWidth"] = IconeLargura;
    j["iconeHeight"] = IconeAltura;
  }
  j["grupo"] = Grupo;
  j["title"] = Identificacao;
  if (CodigoTipo != 0) j["codigoTipo"] = CodigoTipo;
  return j;
}

std::string InfoVeiculoHTML(const TVeiculoGoogle& v) {
  std::string s = std::string("<b>") + "Veículo" + "</b><br />" + "Identificação" + ": <b>" +
                  EscaparHTML(v.Identificacao) + "</b><br />" + "Descrição" + ": <b>" + EscaparHTML(v.Descricao) +
                  "</b><br />" + "Placa" + ": <b>" + EscaparHTML(v.Placa) + "</b><br />" + "Data e Hora" + ": <b>" +
                  plataforma::FormatarDataHora("dd/mm hh:nn", v.DataHora) + "</b><br />" + "Velocidade" + ": <b>" +
                  std::to_string(v.Velocidade) + " Km/h</b><br />";
  const auto naoBranco =
      std::any_of(v.Observacao.begin(), v.Observacao.end(), [](unsigned char c) { return !std::isspace(c); });
  if (naoBranco) s += std::string("Observação") + ": <b>" + EscaparHTML(v.Observacao) + "</b><br />";
  for (size_t p; (p = s.find("\r\n")) != std::string::npos;) s.replace(p, 2, " ");
  return s;
}

int TListaVeiculosGoogle::Add(std::unique_ptr<TVeiculoGoogle> v) {
  try {
    if (!v) return -1;
    if (fCount == fCapacidade) {
      fCapacidade += fCapacidade > 3 ? fCapacidade / 4 : 1;
      fItens.resize(static_cast<size_t>(fCapacidade));
    }
    TVeiculoGoogle* p = v.get();
    fItens.at(static_cast<size_t>(fCount)) = std::move(v);
    const int indice = fCount++;
    fHash.Put(std::to_string(p->Codigo), p);
    return indice;
  } catch (...) {
    return -1;
  }
}

void TListaVeiculosGoogle::Delete(int32_t codigo) {
  try {
    for (int i = 0; i < fCount; ++i) {
      if (!fItens[static_cast<size_t>(i)] || fItens[static_cast<size_t>(i)]->Codigo != codigo) continue;
      fItens.erase(fItens.begin() + i);
      --fCount;
      // The array shrinks to the count (one place when empty) and the capacity follows it, so
      // that the next Add grows it before writing past the end.
      fItens.resize(static_cast<size_t>(std::max(fCount, 1)));
      fCapacidade = static_cast<int>(fItens.size());
      fHash.Remove(std::to_string(codigo));
      return;
    }
  } catch (const std::exception& e) {
    if (auto* log = LogModelo())
      log->AdicionarErroCritico(&e, std::string("Erro em TListaVeiculosGoogle.Delete -> ") + e.what(), false);
  }
}

TVeiculoGoogle* TListaVeiculosGoogle::GetItem(int i) const {
  if (i < 0 || i >= fCount) throw EListError(fmt::format("List index out of bounds ({})", i));
  return fItens[static_cast<size_t>(i)].get();
}

TVeiculoGoogle* TListaVeiculosGoogle::Buscar(int32_t codigo) const { return fHash.Get(std::to_string(codigo)); }

std::unique_ptr<GBounds> TListaVeiculosGoogle::GetBounds(int32_t operacao, int32_t grupo) const {
  auto b = std::make_unique<GBounds>();
  for (int i = 0; i < fCount; ++i) {
    const TVeiculoGoogle& v = *fItens[static_cast<size_t>(i)];
    const bool entra = operacao != 0 ? v.Operacoes.Exist(operacao) : grupo != 0 ? v.Grupo == grupo : true;
    if (entra) b->Extend(v.GetPosicao());
  }
  return b;
}

Json TListaVeiculosGoogle::ToJSON() {
  Json a = Json::array();
  if (fCount == 0) return a;
  for (int i = 0; i < fCount; ++i) a.push_back(fItens[static_cast<size_t>(i)]->ToJSON());
  fEscrita = true;
  return a;
}

std::unique_ptr<TListaVeiculosGoogle> TListaVeiculosGoogle::FiltrarOperacao(int32_t operacao) const {
  auto l = std::make_unique<TListaVeiculosGoogle>();
  for (int i = 0; i < fCount; ++i) {
    const TVeiculoGoogle& v = *fItens[static_cast<size_t>(i)];
    if (v.Operacoes.Exist(operacao)) l->Add(v.Clone());
  }
  return l;
}

Json TTipoVeiculoGoogle::ToJSON() const {
  Json j = Json::object();
  j["id"] = Codigo;
  j["icone"] = Icone;
  j["iconeWidth"] = IconeLargura;
  j["iconeHeight"] = IconeAltura;
  return j;
}

int TListaTipoVeiculosGoogle::Add(std::unique_ptr<TTipoVeiculoGoogle> t) {
  try {
    if (!t) return -1;
    if (fCount == fCapacidade) {
      fCapacidade += fCapacidade > 3 ? fCapacidade / 4 : 1;
      fItens.resize(static_cast<size_t>(fCapacidade));
    }
    TTipoVeiculoGoogle* p = t.get();
    fItens.at(static_cast<size_t>(fCount)) = std::move(t);
    const int indice = fCount++;
    fHash.Put(std::to_string(p->Codigo), p);
    return indice;
  } catch (...) {
    return -1;
  }
}

TTipoVeiculoGoogle* TListaTipoVeiculosGoogle::GetItem(int i) const {
  if (i < 0 || i >= fCount) throw EListError(fmt::format("List index out of bounds ({})", i));
  return fItens[static_cast<size_t>(i)].get();
}

}  // namespace cliente::web
