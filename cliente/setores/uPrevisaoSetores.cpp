#include "cliente/setores/uPrevisaoSetores.h"

#include <cmath>

#include <fmt/format.h>

#include "cliente/setores/uSetoresDia.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/cp1252.h"

namespace cliente::setores {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

constexpr TipoCampo I = TipoCampo::Inteiro, T = TipoCampo::Texto, D = TipoCampo::Decimal, B = TipoCampo::Booleano,
                    DH = TipoCampo::DataHora;

DefCampo Campo(std::string nome, TipoCampo tipo, const char* rotulo = nullptr, const char* formato = "") {
  DefCampo c;
  c.Nome = std::move(nome);
  c.Tipo = tipo;
  if (tipo == T) c.Tamanho = kTamanhoTextoPrevisao;
  if (rotulo) {
    c.Rotulo = rotulo;
    c.Formato = formato;
  } else {
    c.Largura = 0;
  }
  return c;
}

// "08h05m": the date-time format reads a lone "h" and "m" as themselves.
const char* const kTempo = "hh\"h\"nn\"m\"";

// The first n characters of a UTF-8 text.
std::string Cortar(const std::string& s, int n) {
  size_t pos = 0;
  for (int i = 0; i < n && pos < s.size(); ++i) plataforma::ProximoCodigoUtf8(s, pos);
  return s.substr(0, pos);
}

const Valor& Coluna(const Tabela& t, std::string_view nome) { return t.ValorCampo(nome); }
double Decimal(const Tabela& t, std::string_view nome) { return Coluna(t, nome).ComoDecimal(); }
std::string Texto(const Tabela& t, std::string_view nome) { return Coluna(t, nome).ComoTexto(); }

// A date-time's time of day; null stays null.
Valor Hora(const Valor& v) {
  if (v.Nulo()) return {};
  const double d = v.ComoDecimal();
  return d - std::floor(d);
}

// The 1 January 2008 below which a last update is not shown.
constexpr double k2008 = 39448;

std::string Parcial(int k, const char* sufixo) { return fmt::format("Parcial{}{}", k, sufixo); }

}  // namespace

std::vector<DefCampo> CamposPrevisao() {
  std::vector<DefCampo> c = {
      Campo("Codigo", I),
      Campo("Setor", T, "Setor"),
      Campo("CodigoVeiculo", I),
      Campo("Controle", T),
      Campo("Identificador", T, "Veiculo"),
      Campo("Placa", T, "Placa"),
      Campo("Ignicao", T, "Status Ignição"),
      Campo("DataCumprimento", DH),
      Campo("DatahoraInicio", DH),
      Campo("DatahoraFim", DH),
      Campo("Situacao", T),
      Campo("TempoTotalCalc", DH, "Tempo Previsto", kTempo),
      Campo("TempoExec", DH, "Tempo Transcorrido", kTempo),
      Campo("DistTotal", D, "Dist. Prevista", "0.00 km"),
      Campo("DistPerc", D, "Dist. Percorrida", "0.00 km"),
      Campo("Latitude", D),
      Campo("Longitude", D),
      Campo("TolerTmpMin", DH),
      Campo("TolerTmpMax", DH),
      Campo("TolerDistMin", I),
      Campo("TolerDistMax", I),
      Campo("CorTmpMin", T),
      Campo("CorTmpMax", T),
      Campo("CorDistMin", T),
      Campo("CorDistMax", T),
      Campo("AtrasoMin", B),
      Campo("AtrasoMax", B),
      Campo("CorPadrao", T),
      Campo("DataHoraVeiculo", DH),
      Campo("CodigoSetorCumprimento", I),
      Campo("CodigoDispositivo", I),
      Campo("CodigoRota", I),
      Campo("CodigoOperacao", I),
  };
  for (int k = 1; k <= 4; ++k) c.push_back(Campo(Parcial(k, "Atrasada"), B));
  for (int k = 1; k <= 4; ++k) c.push_back(Campo(Parcial(k, "Fechada"), B));
  c.push_back(Campo("CorAtual", T));
  c.push_back(Campo("Alarmes", I));
  for (const char* s : {"TmpExec", "TmpCalc"})
    for (int k = 1; k <= 4; ++k) c.push_back(Campo(Parcial(k, s), DH));
  for (const char* s : {"DistExec", "DistCalc"})
    for (int k = 1; k <= 4; ++k) c.push_back(Campo(Parcial(k, s), D));
  c.push_back(Campo("PorcDist", D, "% Dist. Percorrida", "0.00 %"));
  c.push_back(Campo("Atraso", T, "Atraso \\ Adiantamento"));
  c.push_back(Campo("UltimaAtualizacao", DH, "Ultima Atualização", "hh:nn dd/mm"));
  c.push_back(Campo("CodigoSetorRealizado", I));
  for (int k = 1; k <= 4; ++k) c.push_back(Campo(fmt::format("Atraso{}", k), T));
  c.push_back(Campo("ParcialAtual", T, "Parcial Atual"));
  c.push_back(Campo("AtrasoFloat", D));
  return c;
}

std::string CorFechadoPrevisao() { return CorDecimalRGB("cl3DDkShadow").value_or("0"); }
std::string CorPadraoPrevisao() { return CorDecimalRGB("clGreen").value_or("0"); }

void PreencherLinhaPrevisao(Tabela& s, const Tabela& o) {
  const auto texto = [&](const char* campo, const char* coluna) {
    s.DefinirValor(campo, Cortar(Texto(o, coluna), kTamanhoTextoPrevisao));
  };
  const auto copia = [&](const char* campo, const char* coluna) { s.DefinirValor(campo, Coluna(o, coluna)); };
  const auto km = [&](const std::string& campo, const std::string& coluna) {
    s.DefinirValor(campo, Decimal(o, coluna) / 1000);
  };
  copia("Codigo", "CODIGO");
  texto("Setor", "DESCRICAO");
  copia("CodigoVeiculo", "CODIGO_VEICULO");
  texto("Controle", "CONTROLE");
  texto("Identificador", "IDENTIFICADOR");
  texto("Placa", "PLACA");
  s.DefinirValor("Ignicao", TextoIgnicao(Texto(o, "STATUS_IGNICAO")));
  copia("DataCumprimento", "DATA_CUMPRIMENTO");
  s.DefinirValor("Situacao", SituacaoPrevisao(Texto(o, "SITUACAO")));
  s.DefinirValor("TempoTotalCalc", Hora(Coluna(o, "TPO_TOTAL_CALC")));
  s.DefinirValor("TempoExec", Hora(Coluna(o, "TPO_TOTAL_EXEC")));
  km("DistTotal", "DIST_TOTAL_PREV");
  km("DistPerc", "DIST_TOTAL_EXEC");
  s.DefinirValor("Latitude", Decimal(o, "LATITUDE") / 1e6);
  s.DefinirValor("Longitude", Decimal(o, "LONGITUDE") / 1e6);
  s.DefinirValor("TolerTmpMin", Hora(Coluna(o, "TOLERANCIA_TPO_MIN")));
  s.DefinirValor("TolerTmpMax", Hora(Coluna(o, "TOLERANCIA_TPO_MAX")));
  copia("TolerDistMin", "TOLERANCIA_DIST_MIN");
  copia("TolerDistMax", "TOLERANCIA_DIST_MAX");
  for (const auto& [campo, coluna] : {std::pair{"CorTmpMin", "COR_TPO_MIN"}, std::pair{"CorTmpMax", "COR_TPO_MAX"},
                                      std::pair{"CorDistMin", "COR_DIST_MIN"}, std::pair{"CorDistMax", "COR_DIST_MAX"}})
    if (auto cor = CorDecimalRGB(Texto(o, coluna))) s.DefinirValor(campo, *cor);
  s.DefinirValor("CorPadrao", CorPadraoPrevisao());
  copia("CodigoSetorCumprimento", "CODIGO_CUMPRIMENTO");
  copia("CodigoDispositivo", "CODIGODISPOSITIVO");
  copia("CodigoRota", "CODIGO_ROTA");
  copia("CodigoOperacao", "CODIGOOPERACAO");
  copia("CodigoSetorRealizado", "CODIGOSETORREALIZADO");
  for (int k = 1; k <= 4; ++k) {
    s.DefinirValor(Parcial(k, "Atrasada"), Texto(o, fmt::format("PARCIAL{}_ATRASADA", k)) == "T");
    s.DefinirValor(Parcial(k, "Fechada"), Texto(o, fmt::format("PARCIAL{}_FECHADA", k)) == "T");
    s.DefinirValor(Parcial(k, "TmpExec"), Hora(Coluna(o, fmt::format("PARCIAL{}_TPOEXEC", k))));
    s.DefinirValor(Parcial(k, "TmpCalc"), Hora(Coluna(o, fmt::format("PARCIAL{}_TPOPREV", k))));
    km(Parcial(k, "DistExec"), fmt::format("PARCIAL{}_DISTEXEC", k));
    km(Parcial(k, "DistCalc"), fmt::format("PARCIAL{}_DISTPREV", k));
  }
  s.DefinirValor("PorcDist",
                 PorcentagemDistancia(s.ValorCampo("DistPerc").ComoDecimal(), s.ValorCampo("DistTotal").ComoDecimal()));
  const Valor& ultima = Coluna(o, "ULTIMA_ATUALIZACAO");
  s.DefinirValor("UltimaAtualizacao", !ultima.Nulo() && ultima.ComoDecimal() >= k2008 ? ultima : Valor());
  std::array<double, 4> atrasos{};
  for (int k = 1; k <= 4; ++k) atrasos[k - 1] = Decimal(o, fmt::format("ATRASO_TEMPO{}", k));
  AplicarAtrasos(s, atrasos);
}

void AplicarAtrasos(Tabela& s, const std::array<double, 4>& atrasos) {
  double total = 0;
  for (int k = 1; k <= 4; ++k) {
    s.DefinirValor(fmt::format("Atraso{}", k), TextoAtraso(atrasos[k - 1]));
    total += atrasos[k - 1];
  }
  s.DefinirValor("AtrasoFloat", total);
  s.DefinirValor("Atraso", TextoAtrasoTotal(total));
  s.DefinirValor("ParcialAtual", TextoParcialAtual(ParcialAtualLinha(s)));
}

void AplicarParciais(Tabela& s, const TParciaisPush& p) {
  s.DefinirValor("TempoExec", p.TempoExecutado);
  for (int k = 1; k <= 4; ++k) {
    s.DefinirValor(Parcial(k, "Atrasada"), p.Atrasada[k - 1]);
    s.DefinirValor(Parcial(k, "Fechada"), p.Fechada[k - 1]);
    s.DefinirValor(Parcial(k, "TmpExec"), p.Tempo[k - 1]);
    s.DefinirValor(Parcial(k, "DistExec"), p.Distancia[k - 1] / 1000);
  }
  s.DefinirValor("DistPerc", p.DistanciaPercorrida / 1000);
  s.DefinirValor("PorcDist",
                 PorcentagemDistancia(p.DistanciaPercorrida / 1000, s.ValorCampo("DistTotal").ComoDecimal()));
}

int ParcialAtualLinha(const Tabela& s) {
  std::array<bool, 4> fechadas{};
  for (int k = 1; k <= 4; ++k) fechadas[k - 1] = s.ValorCampo(Parcial(k, "Fechada")).ComoBooleano();
  return CalcularParcialAtual(s.ValorCampo("Situacao").ComoTexto() == kSituacaoFechado, fechadas);
}

TCoresPrevisao CoresDaLinha(const Tabela& s) {
  const auto cor = [&](const char* campo) {
    const Valor& v = s.ValorCampo(campo);
    return v.Nulo() ? int64_t{0} : v.ComoInteiro();
  };
  TCoresPrevisao c;
  c.Padrao = cor("CorPadrao");
  c.TmpMin = cor("CorTmpMin");
  c.TmpMax = cor("CorTmpMax");
  c.TolerTmpMin = s.ValorCampo("TolerTmpMin").ComoDecimal();
  c.TolerTmpMax = s.ValorCampo("TolerTmpMax").ComoDecimal();
  c.Fechado = std::stoll(CorFechadoPrevisao());
  return c;
}

std::string CorSetorLinha(const Tabela& s) {
  const bool fechado = s.ValorCampo("Situacao").ComoTexto() == kSituacaoFechado;
  return std::to_string(CorSetor(CoresDaLinha(s), s.ValorCampo("AtrasoFloat").ComoDecimal(), fechado));
}

namespace {

std::string Escapado(const Tabela& s, std::string_view campo) {
  return web::EscaparHTML(s.ValorCampo(campo).ComoTexto());
}
std::string Data(const Tabela& s, std::string_view campo, std::string_view formato) {
  const Valor& v = s.ValorCampo(campo);
  return v.Nulo() ? std::string() : plataforma::FormatarDataHora(formato, v.ComoDecimal());
}
std::string SemSinal(std::string t) {
  std::erase(t, '-');
  return t;
}
// An open partial: in execution when the run is open and the partials before it are closed.
std::string SituacaoAberta(const Tabela& s, int k) {
  if (s.ValorCampo("Situacao").ComoTexto() == kSituacaoFechado) return "Não Executada";
  for (int j = 1; j < k; ++j)
    if (!s.ValorCampo(Parcial(j, "Fechada")).ComoBooleano()) return "Não Executada";
  return "Em Execução";
}

}  // namespace

std::string InfoSetorPrevisao(const Tabela& s, const std::string& cabecalho) {
  std::string r = cabecalho;
  r += "Situação: <b>" + Escapado(s, "Situacao") + "</b><br/>";
  r += "Última Atualização: <b>" + Data(s, "UltimaAtualizacao", "hh:nn dd/mm") + "</b><br/><br/>";
  for (int k = 1; k <= 4; ++k) {
    const std::string atraso = web::EscaparHTML(s.ValorCampo(fmt::format("Atraso{}", k)).ComoTexto());
    if (s.ValorCampo(Parcial(k, "Fechada")).ComoBooleano()) {
      const bool adiantada = atraso.find('-') != std::string::npos;
      r += fmt::format("Parcial {}: <b> {} ({}) </b><br/>", k,
                       adiantada ? "Finalizada Adiantada" : "Finalizada Atrasada",
                       adiantada ? SemSinal(atraso) : atraso);
    } else {
      r += fmt::format("Parcial {}: <b> {} </b><br/>", k, SituacaoAberta(s, k));
    }
  }
  const std::string total = Escapado(s, "Atraso");
  const bool adiantada = total.find('-') != std::string::npos;
  r += fmt::format("<br/>Rota Total: <b> {} ({}) </b><br/>", adiantada ? "Adiantada" : "Atrasada",
                   adiantada ? SemSinal(total) : total);
  r += "<br/>Tempo de Coleta: <b>" + Data(s, "TempoExec", "hh:nn") + "</b><br/>";
  r += "Tempo Previsto: <b>" + Data(s, "TempoTotalCalc", "hh:nn") + "</b><br/>";
  r += fmt::format("Distância Percorrida: <b>{} km</b><br/>", s.ValorCampo("DistPerc").ComoDecimal());
  r += fmt::format("Distância Prevista: <b>{} km</b><br/><br/>", s.ValorCampo("DistTotal").ComoDecimal());
  return r;
}

std::string InfoVeiculoPrevisao(const Tabela& s, const std::string& titulo, const std::string& placa) {
  std::string r = "Veículo: <b>" + web::EscaparHTML(titulo) + "</b><br />";
  r += "Placa: <b>" + web::EscaparHTML(placa) + "</b><br />";
  r += "Data e Hora: <b>" + Data(s, "DataHoraVeiculo", "dd/mm hh:nn") + "</b><br /><br/>";
  r += "Executando o Setor: <b>" + Escapado(s, "Setor") + "</b><br />";
  for (int k = 1; k <= 4; ++k) {
    const std::string atraso = web::EscaparHTML(s.ValorCampo(fmt::format("Atraso{}", k)).ComoTexto());
    if (!s.ValorCampo(Parcial(k, "Fechada")).ComoBooleano())
      r += fmt::format("Parcial {}: <b> {} </b><br />", k, SituacaoAberta(s, k));
    else if (s.ValorCampo(Parcial(k, "Atrasada")).ComoBooleano())
      r += fmt::format("Parcial {}: <b> Finalizada Atrasada ({}) </b><br />", k, atraso);
    else
      r += fmt::format("Parcial {}: <b> Finalizada Adiantada ({}) </b><br/>", k, atraso);
  }
  return r;
}

std::array<web::GArrayLatLng, 4> CortarRotaParciais(const std::vector<web::GLatLng>& primeiros,
                                                    const std::array<double, 4>& distCalcKm) {
  std::array<web::GArrayLatLng, 4> partes;
  size_t i = 0;
  for (int k = 0; k < 4; ++k) {
    web::GArrayLatLng& parte = partes[static_cast<size_t>(k)];
    while (i < primeiros.size() &&
           (k == 3 || distCalcKm[static_cast<size_t>(k)] * 1000 > std::round(parte.Distancia())))
      parte.Add(primeiros[i++]);
  }
  return partes;
}

std::string CorParcialRota(int parcial) {
  static const char* const kCores[] = {"clGreen", "clPurple", "clBlue", "clAqua"};
  const auto rgb = CorDecimalRGB(kCores[(parcial - 1) & 3]);
  return CorHTMLAspas(rgb ? std::stoll(*rgb) : 0);
}

}  // namespace cliente::setores
