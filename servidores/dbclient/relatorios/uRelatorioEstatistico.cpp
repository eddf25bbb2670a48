// The statistics engine of the tracking units and the unit, day and driver statistics reports.
#include "servidores/dbclient/relatorios/uRelatorioEstatistico.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

namespace estatistico {

double SegundosParaHora(int64_t n) { return static_cast<double>(n) / 86400.0; }

void AdicionarSegundos(TDateTime& span, int64_t n) {
  if (n < 0) return;
  span += SegundosParaHora(n);
}

TDateTime ArredondarHora(TDateTime t) {
  // Whole minutes of the day, seconds dropped.
  const double dia = std::floor(t);
  const int64_t minutos = static_cast<int64_t>(std::floor((t - dia) * 1440.0 + 1e-6));
  int64_t hora = minutos / 60;
  if (minutos % 60 >= 30) ++hora;
  return dia + static_cast<double>(hora) / 24.0;
}

int32_t SegundosDoDia(const std::string& valor) {
  int h = 0, m = 0, s = 0;
  char sobra = 0;
  const int n = std::sscanf(valor.c_str(), "%d:%d:%d%c", &h, &m, &s, &sobra);
  if ((n != 2 && n != 3) || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 ||
      valor.find_first_not_of("0123456789: ") != std::string::npos)
    throw EConvertError(fmt::format("'{}' is not a valid time", valor));
  return h * 3600 + m * 60 + (n == 3 ? s : 0);
}

int32_t InteiroFaixa(const std::string& valor) {
  size_t usados = 0;
  long long v = 0;
  try {
    v = std::stoll(valor, &usados);
  } catch (const std::exception&) {
    usados = 0;
  }
  if (usados == 0 || usados != valor.size() || v < INT32_MIN || v > INT32_MAX)
    throw EConvertError(fmt::format("'{}' is not a valid integer value", valor));
  return static_cast<int32_t>(v);
}

std::vector<TFaixaDef> MontarDefinicoes(const std::vector<TFaixaDef>& veiculo, const std::vector<TFaixaDef>& grupo,
                                        const std::vector<TFaixaDef>& padroes) {
  auto linha = [](const std::vector<TFaixaDef>& l, size_t k) -> TFaixaDef {
    if (l.empty()) return {};
    return l[std::min(k, l.size() - 1)];
  };
  std::vector<TFaixaDef> r;
  for (size_t k = 0; k < padroes.size(); ++k) {
    const TFaixaDef v = linha(veiculo, k), g = linha(grupo, k);
    TFaixaDef d;
    d.Descricao = !v.Descricao.empty() ? v.Descricao : !g.Descricao.empty() ? g.Descricao : padroes[k].Descricao;
    auto vale = [](const std::string& s) { return !s.empty() && s != "0"; };
    d.Valor = vale(v.Valor) ? v.Valor : vale(g.Valor) ? g.Valor : padroes[k].Valor;
    r.push_back(std::move(d));
  }
  return r;
}

std::string DescricaoEventoEstatistico(const std::string& identificador) {
  switch (InteiroFaixa(identificador)) {
    case 14:
    case 15: return "Sensor 3";
    case 28:
    case 29: return "Sensor 1";
    case 30:
    case 31: return "Sensor 2";
    case 38:
    case 39: return "Excesso Velocidade Sem Chuva";
    case 40:
    case 41: return "Excesso Velocidade Com Chuva";
    case 42:
    case 43: return "Excesso RPM Geral";
    case 44:
    case 45: return "Excesso RPM com Veículo Parado";
    case 46:
    case 47: return "Tempo Considerado Para Análise Faixa Verde";
    case 48:
    case 49: return "Tempo Dentro Da Faixa Verde";
    case 50:
    case 51: return "Banguela";
    case 52:
    case 53: return "Exceder Aceleração Máxima";
    case 54:
    case 55: return "Exceder Frenagem Máxima";
    default: return "----------";
  }
}

const std::vector<TFaixaDef>& PadraoHorarios() {
  static const std::vector<TFaixaDef> p = {
      {"00:00-06:00", "00:00"}, {"06:00-12:00", "06:00"}, {"12:00-18:00", "12:00"}, {"18:00-00:00", "18:00"}};
  return p;
}
const std::vector<TFaixaDef>& PadraoGiro() {
  static const std::vector<TFaixaDef> p = {{"500-1000 rpm", "500"},
                                           {"1000-1500 rpm", "1000"},
                                           {"1500-2000 rpm", "1500"},
                                           {"2000-2500 rpm", "2000"},
                                           {"2500-3000 rpm", "2500"}};
  return p;
}
const std::vector<TFaixaDef>& PadraoVelocidade() {
  static const std::vector<TFaixaDef> p = {{"0-20 km/h", "0"},   {"20-40 km/h", "20"},  {"40-60 km/h", "40"},
                                           {"60-80 km/h", "60"}, {"80-100 km/h", "80"}, {"100-120 km/h", "100"}};
  return p;
}

namespace {

template <class Lista>
auto* BandaPorDescricao(Lista& l, const std::string& descricao) {
  for (int32_t i = 0; i < l.GetCount(); ++i)
    if (l.GetItems(i)->Descricao == descricao) return l.GetItems(i);
  return static_cast<decltype(l.GetItems(0))>(nullptr);
}

template <class Lista>
void MesclarBandas(Lista& d, const Lista& x) {
  for (int32_t i = 0; i < x.GetCount(); ++i) {
    const auto* b = x.GetItems(i);
    if (auto* e = BandaPorDescricao(d, b->Descricao)) {
      e->TempoTotal += b->TempoTotal;
    } else {
      auto& n = d.Add();
      n.Descricao = b->Descricao;
      n.Minimo = b->Minimo;
      n.Maximo = b->Maximo;
      n.TempoTotal = b->TempoTotal;
    }
  }
}

}  // namespace

void Mesclar(sdb::TEstatistico& d, const sdb::TEstatistico& x) {
  if (x.DataHoraInicio < d.DataHoraInicio) d.DataHoraInicio = x.DataHoraInicio;
  if (x.DataHoraTermino > d.DataHoraTermino) d.DataHoraTermino = x.DataHoraTermino;
  auto& dl = d.GetEstatisticos();
  const auto& xl = x.GetEstatisticos();
  for (int32_t i = 0; i < dl.GetCount(); ++i) {
    auto& dd = *dl.GetItems(i);
    for (int32_t j = 0; j < xl.GetCount(); ++j) {
      const auto& xd = *xl.GetItems(j);
      dd.KmTotal += xd.KmTotal;
      dd.NumeroFrenagem += xd.NumeroFrenagem;
      dd.TempoTotalMovimento += xd.TempoTotalMovimento;
      dd.TempoTotalPeriodo += xd.TempoTotalPeriodo;
      dd.VelocidadeMaxima = std::max(dd.VelocidadeMaxima, xd.VelocidadeMaxima);
      dd.VelocidadeMedia = (dd.VelocidadeMedia + xd.VelocidadeMedia) / 2;
      dd.GiroMotorMedio = (dd.GiroMotorMedio + xd.GiroMotorMedio) / 2;
      for (int32_t k = 0; k < xd.GetEventos().GetCount(); ++k) {
        const auto* ev = xd.GetEventos().GetItems(k);
        sdb::TEstatisticoEventos* alvo = nullptr;
        for (int32_t m = 0; m < dd.GetEventos().GetCount() && !alvo; ++m)
          if (dd.GetEventos().GetItems(m)->Identificador == ev->Identificador) alvo = dd.GetEventos().GetItems(m);
        if (alvo) {
          alvo->Total += ev->Total;
          alvo->TempoTotal += ev->TempoTotal;
        } else {
          auto& n = dd.GetEventos().Add();
          n.Descricao = ev->Descricao;
          n.Identificador = ev->Identificador;
          n.Percentual = ev->Percentual;
          n.Peso = ev->Peso;
          n.Total = ev->Total;
          n.TempoTotal = ev->TempoTotal;
          n.Abreviatura = ev->Abreviatura;
        }
      }
      MesclarBandas(dd.GetFaixaVelocidade(), xd.GetFaixaVelocidade());
      MesclarBandas(dd.GetFaixaGiroMotor(), xd.GetFaixaGiroMotor());
      MesclarBandas(dd.GetFaixaHorarioMov(), xd.GetFaixaHorarioMov());
    }
  }
}

}  // namespace estatistico

using namespace estatistico;

TEntradaEstatistico EntradaDe(const sdb::TVeiculosEstatistico& v) {
  TEntradaEstatistico e;
  e.CodigoVeiculo = v.CodigoVeiculo;
  e.CodigoDispositivo = v.CodigoDispositivo;
  // The operation the statistics entry declares, not the vehicle's.
  e.CodigoOperacao = v.TVeiculosEstatistico::CodigoOperacao;
  e.Descricao = v.Descricao;
  e.Identificador = v.Identificador;
  e.Placa = v.Placa;
  e.Inicio = v.DataHoraInicio;
  e.Fim = v.DataHoraFim;
  return e;
}

// A statistics record of the window as the engine reads it.
struct TRegistroEstatistico {
  int32_t Hora = 0;  // seconds of the day
  int64_t Codigo = 0, Hodometro = 0, Frenagem = 0, VelocidadeMaxima = 0, TempoMovimento = 0, Intervalo = 0;
  bool Parcial = false;
};
struct TLinhaEventoEstatistico {
  std::string Identificador;
  int32_t Posicao;
  std::optional<int64_t> Tempo, Total;
};

namespace {

// The rows a driver's stint keeps: the first when it is partial, every final one, the last when
// it is partial (a lone partial row twice); then the first kept row is the baseline taken off the
// second and dropped.
template <class T, class Descontar>
std::vector<T> Manter(const std::vector<T>& linhas, bool (*parcial)(const T&), Descontar descontar) {
  std::vector<T> k;
  if (linhas.empty()) return k;
  if (parcial(linhas.front())) k.push_back(linhas.front());
  for (const auto& l : linhas)
    if (!parcial(l)) k.push_back(l);
  if (parcial(linhas.back())) k.push_back(linhas.back());
  if (k.size() >= 2) {
    descontar(k[1], k[0]);
    k.erase(k.begin());
  }
  return k;
}

std::string Maiusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int32_t SegundosDe(TDateTime hora) {
  const double f = hora - std::floor(hora);
  return static_cast<int32_t>(std::llround(f * 86400.0)) % 86400;
}

}  // namespace

TMotorEstatistico::TMotorEstatistico(TServidorRelatorio& servico) : fServico(servico) {}
TMotorEstatistico::~TMotorEstatistico() = default;

TDatasetRelatorio& TMotorEstatistico::Consulta(const char* nome) {
  auto it = fPreparadas.find(nome);
  if (it == fPreparadas.end())
    it = fPreparadas.emplace(nome, std::make_unique<TDatasetRelatorio>(fServico.Dataset(nome))).first;
  return *it->second;
}

std::vector<TFaixaDef> TMotorEstatistico::LerDefinicoes(const char* nome, int32_t veiculo) {
  std::vector<TFaixaDef> r;
  auto& q = Consulta(nome);
  q.Param("CODIGOVEICULO", veiculo);
  q.Abrir();
  ++fConsultas;
  while (q.Proximo()) r.push_back({q.Campo("DESCRICAO").AsString(), q.Campo("VALOR").AsString()});
  return r;
}

std::unique_ptr<sdb::ListaEstatisticos> TMotorEstatistico::CorrerEntradas(
    size_t n, const std::function<const TEntradaEstatistico&(size_t)>& entrada,
    const std::function<void(size_t, sdb::TEstatistico&)>& processar) {
  auto r = std::make_unique<sdb::ListaEstatisticos>();
  fPasso = "CorrerLista";
  std::map<int32_t, sdb::TEstatistico*> porVeiculo;
  for (size_t k = 0; k < n; ++k) {
    const TEntradaEstatistico& e = entrada(k);
    fPasso = "InicializarEstatistico";
    auto*& item = porVeiculo[e.CodigoVeiculo];
    if (!item) {
      item = &r->Add();
      item->CodigoVeiculo = e.CodigoVeiculo;
      item->Placa = e.Placa;
      item->Veiculo = e.Descricao;
      item->Identificador = e.Identificador;
      item->DataHoraInicio = e.Inicio;
      item->DataHoraTermino = e.Fim;
    }
    try {
      processar(k, *item);
    } catch (const std::exception& x) {
      // This entry ends here; the others still run.
      fServico.fDM.Log().AdicionarErroCritico(&x, "MontarRelatorioEstatistico." + fPasso, false);
    }
  }
  return r;
}

std::unique_ptr<sdb::ListaEstatisticos> TMotorEstatistico::Executar(const std::vector<TEntradaEstatistico>& entradas,
                                                                    bool estatisticoParcial) {
  const auto inicio = std::chrono::steady_clock::now();
  auto r = CorrerEntradas(
      entradas.size(), [&](size_t k) -> const TEntradaEstatistico& { return entradas[k]; },
      [&](size_t k, sdb::TEstatistico& item) { ProcessarEntrada(entradas[k], item); });
  fServico.fDM.Log().Adicionar(
      fmt::format(
          "TServidorRelatorio.MontarRelatorioEstatisticoSintetico ListaVeiculos({}) EstatisticoParcial({}) Tempo Total {}",
          entradas.size(), estatisticoParcial ? "T" : "F", TempoDecorrido(inicio)),
      false, {}, stError);
  // How many statements the run opened: a few per entry, whatever the number of records.
  fServico.fDM.Log().Adicionar(
      fmt::format("TServidorRelatorio.MontarRelatorioEstatisticoSintetico Consultas({})", fConsultas), false, {},
      stDebug);
  return r;
}

void TMotorEstatistico::ProcessarEntrada(const TEntradaEstatistico& e, sdb::TEstatistico& item) {
  fPasso = "CriarQryEstatistico";
  auto& listagem = Consulta("Estatisticos_ZORO.Listagem");
  auto abrirListagem = [&](TDateTime inicio) {
    listagem.Param("CODIGOVEICULO", e.CodigoVeiculo)
        .Param("CODIGODISPOSITIVO", e.CodigoDispositivo)
        .Param("DATAINICIO", inicio)
        .Param("DATAFIM", e.Fim);
    listagem.Abrir();
    ++fConsultas;
  };
  abrirListagem(e.Inicio);
  std::vector<TRegistroEstatistico> regs;
  std::optional<double> fator;
  int64_t pulsosAcumulados = 0, hodometroPulsos = 0;
  while (listagem.Proximo()) {
    if (regs.empty()) {
      if (!listagem.Campo("FATORCALIBRAGEM").IsNull()) fator = listagem.Campo("FATORCALIBRAGEM").AsDouble();
      pulsosAcumulados = listagem.Campo("PULSOS_ACUMULADOS").AsInt64();
      hodometroPulsos = static_cast<int64_t>(listagem.Campo("HODOMETRO_PULSOS").AsDouble());
    }
    TRegistroEstatistico g;
    g.Hora = SegundosDe(listagem.Campo("HORA").AsDateTime());
    g.Codigo = listagem.Campo("CODIGO").AsInt64();
    g.Hodometro = listagem.Campo("HODOMETRO").AsInt64();
    g.Frenagem = listagem.Campo("QTDE_ACIONAMENTOSFREIO_PE").AsInt64();
    g.VelocidadeMaxima = listagem.Campo("VELOCIDADE_MAXIMA").AsInt64();
    g.TempoMovimento = listagem.Campo("TEMPO_MOVIMENTO").AsInt64();
    g.Intervalo = listagem.Campo("INTERVALO").AsInt64();
    regs.push_back(g);
  }
  if (regs.empty()) return;

  // The listing's HODOMETRO is the unit's own pulse count as the store keeps it (HODOMETRO_BK):
  // the store's HODOMETRO column already holds kilometres converted by the unit's '$51' factor,
  // and the report reads distance and odometer through the vehicle's calibration instead.
  const int64_t pulsosFinais = regs.back().Hodometro;
  int64_t pulsosIniciais = regs.front().Hodometro;
  // A window of one clock hour takes its first pulses from the record before it, so that its
  // distance covers the hour.
  const int horaInicio = static_cast<int>(std::floor((e.Inicio - std::floor(e.Inicio)) * 24 + 1e-9));
  const int horaFim = static_cast<int>(std::floor((e.Fim - std::floor(e.Fim)) * 24 + 1e-9));
  if (horaFim == horaInicio + 1) {
    abrirListagem(e.Inicio - 1.0 / 24);
    if (listagem.Proximo()) pulsosIniciais = listagem.Campo("HODOMETRO").AsInt64();
    while (listagem.Proximo()) {
    }
  }
  if (!fator || *fator == 0) throw Exception(fmt::format("vehicle {} has no calibration factor", e.CodigoVeiculo));
  const double distancia = static_cast<double>(pulsosFinais - pulsosIniciais) / *fator;
  const double hodometro =
      static_cast<double>(hodometroPulsos) + static_cast<double>(pulsosFinais - pulsosAcumulados) / *fator;

  auto janela = [&](TDatasetRelatorio& q) {
    q.Param("CODIGOVEICULO", e.CodigoVeiculo)
        .Param("CODIGODISPOSITIVO", e.CodigoDispositivo)
        .Param("DATAINICIO", e.Inicio)
        .Param("DATAFIM", e.Fim);
  };
  std::vector<TLinhaEventoEstatistico> eventos;
  fPasso = "CriarQryEstatisticosEventos";
  {
    auto& q = Consulta("Estatisticos_ZORO.Eventos.Janela");
    janela(q);
    q.Param("CODIGO_OPERACAO", e.CodigoOperacao);
    q.Abrir();
    ++fConsultas;
    while (q.Proximo()) {
      TLinhaEventoEstatistico l{q.Campo("IDENTIFICADOR_EVENTO").AsString(), q.Campo("POSICAO").AsInteger(), {}, {}};
      if (!q.Campo("TEMPO_TOTAL").IsNull()) l.Tempo = q.Campo("TEMPO_TOTAL").AsInt64();
      if (!q.Campo("TOTAL").IsNull()) l.Total = q.Campo("TOTAL").AsInt64();
      eventos.push_back(std::move(l));
    }
  }
  // Band seconds summed over every record of the window; a band no record fills stays null.
  auto somarBandas = [&](const char* nome, const char* prefixo, int n) {
    std::vector<std::optional<int64_t>> s(static_cast<size_t>(n));
    auto& q = Consulta(nome);
    janela(q);
    q.Abrir();
    ++fConsultas;
    while (q.Proximo())
      for (int k = 0; k < n; ++k) {
        auto c = q.Campo(fmt::format("{}{}", prefixo, k + 1));
        if (!c.IsNull()) s[static_cast<size_t>(k)] = s[static_cast<size_t>(k)].value_or(0) + c.AsInt64();
      }
    return s;
  };
  fPasso = "CriarQryFaixaGiro";
  const auto giro = somarBandas("Estatisticos_ZORO.FaixaGiro.Janela", "FAIXAGIRO", 5);
  fPasso = "CriarQryFaixaVelocidade";
  const auto velocidade = somarBandas("Estatisticos_ZORO.FaixaVelocidade.Janela", "FAIXAVELOCIDADE", 6);

  MontarDetalhe(e, item, regs, distancia, hodometro, eventos, giro, velocidade);
}

void TMotorEstatistico::ProcessarParcial(const TEntradaEstatistico& e, int32_t estatisticoMotorista,
                                         sdb::TEstatistico& item) {
  fPasso = "CriarQryEstatistico";
  auto& listagem = Consulta("EstatisticoMotoristaParcial.ListagemEstatistico");
  listagem.Param("CODIGOESTATISTICO_MOTORISTA", estatisticoMotorista).Param("DATAFIM", e.Fim);
  listagem.Abrir();
  ++fConsultas;
  std::vector<TRegistroEstatistico> todos;
  std::optional<double> fator;
  int64_t pulsosAcumulados = 0;
  double hodometroPulsos = 0;
  while (listagem.Proximo()) {
    if (todos.empty()) {
      if (!listagem.Campo("FATORCALIBRAGEM").IsNull()) fator = listagem.Campo("FATORCALIBRAGEM").AsDouble();
      pulsosAcumulados = listagem.Campo("PULSOS_ACUMULADOS").AsInt64();
      hodometroPulsos = std::nearbyint(listagem.Campo("HODOMETRO_PULSOS").AsDouble());
    }
    TRegistroEstatistico g;
    g.Hora = SegundosDe(listagem.Campo("HORA").AsDateTime());
    g.Codigo = listagem.Campo("CODIGO").AsInt64();
    g.Hodometro = listagem.Campo("HODOMETRO").AsInt64();
    g.Frenagem = listagem.Campo("QTDE_ACIONAMENTOSFREIO_PE").AsInt64();
    g.VelocidadeMaxima = listagem.Campo("VELOCIDADE_MAXIMA").AsInt64();
    g.TempoMovimento = listagem.Campo("TEMPO_MOVIMENTO").AsInt64();
    g.Intervalo = listagem.Campo("INTERVALO").AsInt64();
    g.Parcial = listagem.Campo("ESTATISTICO_PARCIAL").AsString() == "T";
    todos.push_back(g);
  }
  const auto regs = Manter<TRegistroEstatistico>(
      todos, [](const TRegistroEstatistico& r) { return r.Parcial; },
      [](TRegistroEstatistico& b, const TRegistroEstatistico& a) {
        b.Frenagem -= a.Frenagem;
        b.TempoMovimento -= a.TempoMovimento;
      });
  if (regs.empty()) return;
  if (!fator || *fator == 0) throw Exception(fmt::format("vehicle {} has no calibration factor", e.CodigoVeiculo));
  const double distancia = static_cast<double>(todos.back().Hodometro - todos.front().Hodometro) / *fator;
  const double hodometro = hodometroPulsos + static_cast<double>(todos.back().Hodometro - pulsosAcumulados) / *fator;

  fPasso = "CriarQryEstatisticosEventos";
  struct TLinhaParcial {
    TLinhaEventoEstatistico L;
    int64_t Codigo;
    bool Parcial;
  };
  std::vector<int32_t> posicoes;
  std::map<int32_t, std::vector<TLinhaParcial>> porPosicao;
  {
    auto& q = Consulta("EstatisticoMotoristaParcial.Eventos");
    q.Param("CODIGOESTATISTICO_MOTORISTA", estatisticoMotorista).Param("CODIGO_OPERACAO", e.CodigoOperacao);
    q.Abrir();
    ++fConsultas;
    while (q.Proximo()) {
      TLinhaParcial l{{q.Campo("IDENTIFICADOR_EVENTO").AsString(), q.Campo("POSICAO").AsInteger(),
                       q.Campo("TEMPO_TOTAL").AsInt64(), q.Campo("TOTAL").AsInt64()},
                      q.Campo("CODIGO").AsInt64(),
                      q.Campo("ESTATISTICO_PARCIAL").AsString() == "T"};
      if (!porPosicao.count(l.L.Posicao)) posicoes.push_back(l.L.Posicao);
      porPosicao[l.L.Posicao].push_back(std::move(l));
    }
  }
  // One event per position: its kept rows summed, under the identifier of the first of them.
  std::vector<TLinhaEventoEstatistico> eventos;
  for (int32_t p : posicoes) {
    const auto mantidas = Manter<TLinhaParcial>(
        porPosicao[p], [](const TLinhaParcial& l) { return l.Parcial && l.Codigo != 0; },
        [](TLinhaParcial& b, const TLinhaParcial& a) {
          b.L.Tempo = b.L.Tempo.value_or(0) - a.L.Tempo.value_or(0);
          b.L.Total = b.L.Total.value_or(0) - a.L.Total.value_or(0);
        });
    if (mantidas.empty()) continue;
    TLinhaEventoEstatistico g = mantidas.front().L;
    for (size_t i = 1; i < mantidas.size(); ++i) {
      g.Tempo = g.Tempo.value_or(0) + mantidas[i].L.Tempo.value_or(0);
      g.Total = g.Total.value_or(0) + mantidas[i].L.Total.value_or(0);
    }
    eventos.push_back(std::move(g));
  }

  // Band rows: kept rows, baseline taken off, summed.
  auto somarBandas = [&](const char* nome, const char* prefixo, int n) {
    struct TLinhaBanda {
      std::vector<int64_t> V;
      bool Parcial;
    };
    std::vector<TLinhaBanda> linhas;
    auto& q = Consulta(nome);
    q.Param("CODIGOESTATISTICO_MOTORISTA", estatisticoMotorista);
    q.Abrir();
    ++fConsultas;
    while (q.Proximo()) {
      TLinhaBanda b{{}, q.Campo("ESTATISTICO_PARCIAL").AsString() == "T"};
      for (int k = 0; k < n; ++k) b.V.push_back(q.Campo(fmt::format("{}{}", prefixo, k + 1)).AsInt64());
      linhas.push_back(std::move(b));
    }
    const auto mantidas = Manter<TLinhaBanda>(
        linhas, [](const TLinhaBanda& b) { return b.Parcial; },
        [](TLinhaBanda& b, const TLinhaBanda& a) {
          for (size_t k = 0; k < b.V.size(); ++k) b.V[k] -= a.V[k];
        });
    std::vector<std::optional<int64_t>> s(static_cast<size_t>(n));
    for (const auto& b : mantidas)
      for (int k = 0; k < n; ++k)
        s[static_cast<size_t>(k)] = s[static_cast<size_t>(k)].value_or(0) + b.V[static_cast<size_t>(k)];
    return s;
  };
  fPasso = "CriarQryFaixaGiro";
  const auto giro = somarBandas("EstatisticoMotoristaParcial.FaixaGiro", "FAIXAGIRO", 5);
  fPasso = "CriarQryFaixaVelocidade";
  const auto velocidade = somarBandas("EstatisticoMotoristaParcial.FaixaVelocidade", "FAIXAVELOCIDADE", 6);
  MontarDetalhe(e, item, regs, distancia, hodometro, eventos, giro, velocidade);
}

std::unique_ptr<sdb::ListaEstatisticos> TMotorEstatistico::ExecutarParcial(
    const std::vector<std::pair<TEntradaEstatistico, int32_t>>& entradas) {
  const auto inicio = std::chrono::steady_clock::now();
  auto r = CorrerEntradas(
      entradas.size(), [&](size_t k) -> const TEntradaEstatistico& { return entradas[k].first; },
      [&](size_t k, sdb::TEstatistico& item) { ProcessarParcial(entradas[k].first, entradas[k].second, item); });
  fServico.fDM.Log().Adicionar(
      fmt::format("TServidorRelatorio.MontarRelatorioEstatistico_AVLParcial ListaVeiculos({}) Tempo Total {}",
                  entradas.size(), TempoDecorrido(inicio)),
      false, {}, stError);
  return r;
}

void TMotorEstatistico::MontarDetalhe(const TEntradaEstatistico& e, sdb::TEstatistico& item,
                                      const std::vector<TRegistroEstatistico>& regs, double distancia, double hodometro,
                                      const std::vector<TLinhaEventoEstatistico>& eventos,
                                      const std::vector<std::optional<int64_t>>& giro,
                                      const std::vector<std::optional<int64_t>>& velocidade) {
  fPasso = "CriarQryEventoNome";
  struct TNomeEvento {
    std::string Descricao, Abreviatura;
    double Percentual;
    int32_t Peso;
  };
  std::map<std::string, TNomeEvento> nomes;
  {
    auto& q = Consulta("Estatisticos_ZORO.EventosNomes");
    q.Param("CODIGOOPERACAO", e.CodigoOperacao);
    q.Abrir();
    ++fConsultas;
    while (q.Proximo())
      nomes.emplace(Maiusculas(q.Campo("IDENTIFICADOR").AsString()),
                    TNomeEvento{q.Campo("DESCRICAO_USUARIO").AsString(), q.Campo("ABREVIATURA").AsString(),
                                q.Campo("PERCENTUAL_PERMITIDO").AsDouble(), q.Campo("PESO").AsInteger()});
  }

  auto& detalhes = item.GetEstatisticos();
  sdb::TEstatisticoDetalhes& d = detalhes.GetCount() > 0 ? *detalhes.GetItems(0) : detalhes.Add();

  // The time-of-day bands do not change during the call: read once for the entry.
  fPasso = "MontarFaixaHorariosMovimento";
  fPasso = "InserirFaixaPadrao";
  const auto defsHorario =
      MontarDefinicoes(LerDefinicoes("Estatisticos_ZORO.DescricaoFaixaHorarios", e.CodigoVeiculo),
                       LerDefinicoes("Estatisticos_ZORO_CG.DescricaoFaixaHorarios", e.CodigoVeiculo), PadraoHorarios());
  struct TBandaHorario {
    std::string Descricao;
    int32_t Minimo, Maximo;
  };
  std::vector<TBandaHorario> horarios;
  fPasso = "percorrelista faixa horario";
  for (size_t k = 0; k < defsHorario.size(); ++k) {
    const std::string& minimo = defsHorario[k].Valor;
    fPasso = "valor minimo = " + minimo;
    const std::string maximo = k + 1 < defsHorario.size() ? defsHorario[k + 1].Valor : "23:59:59";
    fPasso = "valor maximo = " + maximo;
    horarios.push_back({defsHorario[k].Descricao, SegundosDoDia(minimo), SegundosDoDia(maximo)});
  }
  auto faixaHorario = [&](const TBandaHorario& b) -> sdb::TEstatisticoFaixaHorarioMov& {
    fPasso = "MontarFaixasVelocidade";
    auto& l = d.GetFaixaHorarioMov();
    for (int32_t i = 0; i < l.GetCount(); ++i)
      if (SegundosDe(l.GetItems(i)->Minimo) == b.Minimo) return *l.GetItems(i);
    auto& n = l.Add();
    n.Descricao = b.Descricao;
    n.Minimo = SegundosParaHora(b.Minimo);
    n.Maximo = SegundosParaHora(b.Maximo);
    return n;
  };

  int32_t lembrada = 0;
  for (const auto& g : regs) {
    fPasso = "MontarDetalhes";
    d.Codigo = g.Codigo;
    d.KmTotal = distancia;
    d.HodometroTotal = hodometro;
    d.NumeroFrenagem += static_cast<int32_t>(g.Frenagem);
    AdicionarSegundos(d.TempoTotalMovimento, g.TempoMovimento);
    AdicionarSegundos(d.TempoTotalPeriodo, g.Intervalo * 3600);
    if (g.VelocidadeMaxima > d.VelocidadeMaxima) d.VelocidadeMaxima = static_cast<int32_t>(g.VelocidadeMaxima);
    if (d.KmTotal != 0) d.VelocidadeMedia += static_cast<double>(g.TempoMovimento);
    for (const auto& b : horarios) {
      const bool casa = (b.Minimo <= g.Hora && g.Hora <= b.Maximo) || (b.Minimo < g.Hora && b.Maximo < b.Minimo);
      auto& f = faixaHorario(b);
      if (casa) {
        if (g.Hora != lembrada) AdicionarSegundos(f.TempoTotal, g.TempoMovimento);
        lembrada = g.Hora;
      }
    }
  }
  if (d.KmTotal != 0 && d.VelocidadeMedia != 0) d.VelocidadeMedia = d.KmTotal / (d.VelocidadeMedia / 3600);

  fPasso = "MontarEventos";
  for (const auto& l : eventos) {
    auto it = nomes.find(Maiusculas(l.Identificador));
    if (it == nomes.end()) continue;
    sdb::TEstatisticoEventos* ev = nullptr;
    auto& lista = d.GetEventos();
    for (int32_t i = 0; i < lista.GetCount() && !ev; ++i)
      if (lista.GetItems(i)->Identificador == l.Identificador) ev = lista.GetItems(i);
    if (!ev) {
      ev = &lista.Add();
      ev->Identificador = l.Identificador;
      ev->Posicao = l.Posicao;
      ev->Descricao = it->second.Descricao.empty() ? l.Identificador : it->second.Descricao;
      ev->Percentual = it->second.Percentual;
      ev->Peso = it->second.Peso;
      ev->Abreviatura = it->second.Abreviatura;
    }
    if (l.Tempo) AdicionarSegundos(ev->TempoTotal, *l.Tempo);
    if (l.Total) ev->Total += static_cast<int32_t>(*l.Total);
  }

  fPasso = "MontarGiroMotor";
  fPasso = "InserirFaixaPadrao";
  const auto defsGiro =
      MontarDefinicoes(LerDefinicoes("Estatisticos_ZORO.DescricaoFaixaGiro", e.CodigoVeiculo),
                       LerDefinicoes("Estatisticos_ZORO_CG.DescricaoFaixaGiro", e.CodigoVeiculo), PadraoGiro());
  fPasso = "MontarGiroMotor";
  double total = 0;
  std::vector<double> meio(defsGiro.size());
  auto banda = [&](auto& lista, const TFaixaDef& def, int32_t maximo, int64_t segundos) {
    const int32_t minimo = InteiroFaixa(def.Valor);
    decltype(lista.GetItems(0)) b = nullptr;
    for (int32_t i = 0; i < lista.GetCount() && !b; ++i)
      if (lista.GetItems(i)->Minimo == minimo) b = lista.GetItems(i);
    if (!b) {
      b = &lista.Add();
      b->Descricao = def.Descricao;
      b->Minimo = minimo;
      b->Maximo = maximo;
    }
    AdicionarSegundos(b->TempoTotal, segundos);
    return minimo;
  };
  for (size_t k = 0; k < defsGiro.size(); ++k) {
    const int32_t maximo = k + 1 < defsGiro.size() ? InteiroFaixa(defsGiro[k + 1].Valor) : 3000;
    const int64_t valor = giro[k].value_or(0);
    const int32_t minimo = banda(d.GetFaixaGiroMotor(), defsGiro[k], maximo, valor);
    total += static_cast<double>(valor);
    meio[k] = (static_cast<double>(minimo) + maximo) / 2;
  }
  fPasso = "GiroMédioMotor";
  // With no rpm seconds at all the mean is 0, not a division by zero.
  if (total != 0)
    for (size_t k = 0; k + 1 < defsGiro.size(); ++k)
      if (giro[k]) d.GiroMotorMedio += static_cast<double>(*giro[k]) / total * meio[k];

  fPasso = "InserirFaixaPadrao";
  const auto defsVel =
      MontarDefinicoes(LerDefinicoes("Estatisticos_ZORO.DescricaoFaixaVel", e.CodigoVeiculo),
                       LerDefinicoes("Estatisticos_ZORO_CG.DescricaoFaixaVel", e.CodigoVeiculo), PadraoVelocidade());
  fPasso = "MontarFaixaVelocidade";
  for (size_t k = 0; k < defsVel.size(); ++k) {
    const int32_t maximo = k + 1 < defsVel.size() ? InteiroFaixa(defsVel[k + 1].Valor) : 120;
    banda(d.GetFaixaVelocidade(), defsVel[k], maximo, velocidade[k].value_or(0));
  }
  fPasso = "FecharDataSets";
}

// ---- Operations ----

namespace {

// A driver's rows of one engine run: each kept apart when analytic; when synthetic, merged into
// the driver's own item (never another driver's), which the first row with statistics becomes,
// numbered `codigo`.
void JuntarAoMotorista(sdb::ListaEstatisticos& r, const sdb::ListaEstatisticos& parcial, bool sintetico,
                       sdb::TEstatistico*& doMotorista, int32_t codigo) {
  for (int32_t i = 0; i < parcial.GetCount(); ++i) {
    const auto* x = parcial.GetItems(i);
    if (sintetico && doMotorista) {
      estatistico::Mesclar(*doMotorista, *x);
    } else if (!sintetico || x->GetEstatisticos().GetCount() > 0) {
      auto c = std::make_unique<sdb::TEstatistico>();
      c->Assign(*x);
      if (sintetico) {
        c->GetEstatisticos().GetItems(0)->Codigo = codigo;
        doMotorista = c.get();
      }
      r.Add(std::move(c));
    }
  }
}

}  // namespace

std::unique_ptr<sdb::ListaEstatisticos> TServidorRelatorio::MontarRelatorioEstatisticoSintetico(
    const sdb::ListaVeiculosEstatistico* Veiculos, bool EstatisticoParcial) {
  std::vector<TEntradaEstatistico> entradas;
  ParaCadaItem(Veiculos, [&](const sdb::TVeiculosEstatistico& v, int32_t) { entradas.push_back(EntradaDe(v)); });
  return Operacao([&] { return TMotorEstatistico(*this).Executar(entradas, EstatisticoParcial); });
}

std::unique_ptr<sdb::ListaEstatisticos> TServidorRelatorio::MontarRelatorioEstatistico(
    const sdb::ListaVeiculosEstatistico* Veiculos) {
  ExigirSessao();
  auto r = std::make_unique<sdb::ListaEstatisticos>();
  std::string passo = "CorrerLista";
  std::map<int32_t, sdb::TEstatistico*> porVeiculo;
  std::map<std::string, std::unique_ptr<TDatasetRelatorio>, std::less<>> preparadas;
  auto consulta = [&](const char* nome) -> TDatasetRelatorio& {
    auto& q = preparadas[nome];
    if (!q) q = std::make_unique<TDatasetRelatorio>(Dataset(nome));
    return *q;
  };
  struct TLinhaEventoEstatistico {
    std::string Identificador;
    bool Nulo;
    double Tempo;
    int32_t Total;
  };
  struct TLinhaFaixa {
    std::string Descricao;
    double Minimo, Maximo, Tempo;
  };
  struct TNome {
    std::string Descricao, DescricaoUsuario;
    bool DescricaoNula;
    double Percentual;
    int32_t Peso;
  };
  for (int32_t i = 0; Veiculos && i < Veiculos->GetCount(); ++i) {
    const auto* v = Veiculos->GetItems(i);
    if (!v) continue;
    passo = "InicializarEstatistico";
    auto*& item = porVeiculo[v->CodigoVeiculo];
    if (!item) {
      item = &r->Add();
      item->CodigoVeiculo = v->CodigoVeiculo;
      item->Placa = v->Placa;
      item->Veiculo = v->Descricao;
      item->DataHoraInicio = v->DataHoraInicio;
      item->DataHoraTermino = v->DataHoraFim;
    }
    try {
      auto abrir = [&](const char* nome) -> TDatasetRelatorio& {
        auto& q = consulta(nome);
        q.Param("DATAINICIO", v->DataHoraInicio)
            .Param("DATAFIM", v->DataHoraFim)
            .Param("CODIGOVEICULO", v->CodigoVeiculo)
            .Param("CODIGOOPERACAO", v->TVeiculosEstatistico::CodigoOperacao)
            .Param("CODIGODISPOSITIVO", v->CodigoDispositivo);
        q.Abrir();
        return q;
      };
      passo = "CriarQryEstatistico";
      struct TRegistroEstatistico {
        int64_t Codigo;
        int32_t Operacao, Frenagem, VelocidadeMaxima;
        TDateTime Periodo;
        double Giro, Km, VelocidadeMedia, VelocidadePonderada, Movimento, ParadoPeriodo, TotalPeriodo, ParadoTrajeto,
            Trajeto;
        bool Processado;
      };
      std::vector<TRegistroEstatistico> regs;
      {
        auto& q = abrir("Estatisticos.Listagem");
        while (q.Proximo())
          regs.push_back({q.Campo("CODIGO").AsInt64(), q.Campo("CODIGOOPERACAO").AsInteger(),
                          q.Campo("NUMEROFRENAGEM").AsInteger(), q.Campo("VELOCIDADEMAXIMA").AsInteger(),
                          q.Campo("DATAPERIODO").AsDateTime(), q.Campo("GIROMOTORMEDIO").AsDouble(),
                          q.Campo("KMTOTAL").AsDouble(), q.Campo("VELOCIDADEMEDIA").AsDouble(),
                          q.Campo("VELOCIDADEMEDIAPONDERADA").AsDouble(), q.Campo("TEMPOTOTAL_MOVIMENTO").AsDouble(),
                          q.Campo("TEMPOTOTAL_PARADOPERIODO").AsDouble(), q.Campo("TEMPOTOTAL_PERIODO").AsDouble(),
                          q.Campo("TEMPOTOTAL_PARADOTRAJETO").AsDouble(), q.Campo("TEMPOTOTAL_TRAJETO").AsDouble(),
                          q.Campo("PROCESSADO").AsString() == "T"});
      }
      if (regs.empty()) continue;
      std::map<int64_t, std::vector<TLinhaEventoEstatistico>> eventos;
      passo = "CriarQryEventos";
      {
        auto& q = abrir("Estatisticos.Eventos");
        while (q.Proximo())
          eventos[q.Campo("CODIGOESTATISTICO").AsInt64()].push_back(
              {q.Campo("IDENTIFICADOR_EVENTO").AsString(), q.Campo("TEMPO_TOTAL").IsNull() || q.Campo("TOTAL").IsNull(),
               q.Campo("TEMPO_TOTAL").AsDouble(), q.Campo("TOTAL").AsInteger()});
      }
      auto lerFaixas = [&](const char* nome, bool horario) {
        std::map<int64_t, std::vector<TLinhaFaixa>> m;
        auto& q = abrir(nome);
        while (q.Proximo())
          m[q.Campo("CODIGOESTATISTICO").AsInt64()].push_back(
              {q.Campo("DESCRICAO").AsString(),
               horario ? q.Campo("MINIMO").AsDateTime() : static_cast<double>(q.Campo("MINIMO").AsInteger()),
               horario ? q.Campo("MAXIMO").AsDateTime() : static_cast<double>(q.Campo("MAXIMO").AsInteger()),
               q.Campo("TEMPO").AsDouble()});
        return m;
      };
      passo = "CriarQryFaixaGiro";
      auto giro = lerFaixas("Estatisticos.FaixaGiro", false);
      passo = "CriarQryFaixaHorario";
      auto horario = lerFaixas("Estatisticos.FaixaHorario", true);
      passo = "CriarQryFaixaVelocidade";
      auto velocidade = lerFaixas("Estatisticos.FaixaVelocidade", false);
      passo = "CriarQryEventoNome";
      std::map<std::string, TNome> nomes;
      int32_t operacaoNomes = 0;
      bool nomesAbertos = false;
      const double n = static_cast<double>(regs.size());
      for (const auto& g : regs) {
        passo = "FiltrarTabelas";
        if (!nomesAbertos || operacaoNomes != g.Operacao) {
          nomes.clear();
          auto& q = consulta("Estatisticos.EventosNomes");
          q.Param("CODIGOOPERACAO", g.Operacao);
          q.Abrir();
          while (q.Proximo())
            nomes.emplace(Maiusculas(q.Campo("IDENTIFICADOR").AsString()),
                          TNome{q.Campo("DESCRICAO").AsString(), q.Campo("DESCRICAO_USUARIO").AsString(),
                                q.Campo("DESCRICAO").IsNull(), q.Campo("PERCENTUAL_PERMITIDO").AsDouble(),
                                q.Campo("PESO").AsInteger()});
          nomesAbertos = true;
          operacaoNomes = g.Operacao;
        }
        passo = "MontarDetalhes";
        auto& lista = item->GetEstatisticos();
        sdb::TEstatisticoDetalhes* d = lista.GetCount() > 0 ? lista.GetItems(0) : nullptr;
        if (!d) {
          d = &lista.Add();
          d->Codigo = g.Codigo;
          d->DataPeriodo = g.Periodo;
        }
        d->GiroMotorMedio += g.Giro / n;
        d->KmTotal += std::trunc(g.Km);
        d->NumeroFrenagem += g.Frenagem;
        d->Processado = g.Processado;
        d->TempoTotalMovimento += g.Movimento;
        d->TempoTotalParadoPeriodo += g.ParadoPeriodo;
        d->TempoTotalParadoTrajeto += g.ParadoTrajeto;
        d->TempoTotalPeriodo += g.TotalPeriodo > 0 ? g.TotalPeriodo : 1;
        d->TempoTotalTrajeto += g.Trajeto;
        if (g.VelocidadeMaxima > d->VelocidadeMaxima) d->VelocidadeMaxima = g.VelocidadeMaxima;
        d->VelocidadeMedia += g.VelocidadeMedia / n;
        d->VelocidadeMediaPonderada += g.VelocidadePonderada / n;
        passo = "MontarEventos";
        for (const auto& l : eventos[g.Codigo]) {
          auto it = nomes.find(Maiusculas(l.Identificador));
          if (it == nomes.end()) continue;
          sdb::TEstatisticoEventos* ev = nullptr;
          for (int32_t k = 0; k < d->GetEventos().GetCount() && !ev; ++k)
            if (d->GetEventos().GetItems(k)->Identificador == l.Identificador) ev = d->GetEventos().GetItems(k);
          if (!ev) {
            ev = &d->GetEventos().Add();
            ev->Identificador = l.Identificador;
            if (!it->second.DescricaoUsuario.empty())
              ev->Descricao = it->second.DescricaoUsuario;
            else if (!it->second.DescricaoNula)
              ev->Descricao = DescricaoEventoEstatistico(l.Identificador);
            ev->Percentual = it->second.Percentual;
            ev->Peso = it->second.Peso;
            if (ev->Descricao.empty()) ev->Descricao = ev->Identificador;
          }
          if (l.Nulo) throw Exception(fmt::format("event {} of record {} has no total", l.Identificador, g.Codigo));
          ev->TempoTotal += l.Tempo;
          ev->Total += l.Total;
        }
        auto somar = [](auto& bandas, const std::vector<TLinhaFaixa>& linhas, auto conv) {
          for (const auto& f : linhas) {
            decltype(bandas.GetItems(0)) b = nullptr;
            for (int32_t k = 0; k < bandas.GetCount() && !b; ++k)
              if (bandas.GetItems(k)->Minimo == conv(f.Minimo)) b = bandas.GetItems(k);
            if (!b) {
              b = &bandas.Add();
              b->Descricao = f.Descricao;
              b->Minimo = conv(f.Minimo);
              b->Maximo = conv(f.Maximo);
            }
            b->TempoTotal += f.Tempo;
          }
        };
        const auto inteiro = [](double x) { return static_cast<int32_t>(x); };
        const auto hora = [](double x) { return x; };
        passo = "MontarGiroMotor";
        somar(d->GetFaixaGiroMotor(), giro[g.Codigo], inteiro);
        passo = "MontarHorarioMovimentacao";
        somar(d->GetFaixaHorarioMov(), horario[g.Codigo], hora);
        passo = "MontarFaixaVelocidade";
        somar(d->GetFaixaVelocidade(), velocidade[g.Codigo], inteiro);
      }
      passo = "FecharDataSets";
    } catch (const std::exception& e) {
      // This vehicle ends here; the next ones still run.
      fDM.Log().AdicionarErroCritico(&e, "MontarRelatorioEstatistico." + passo, false);
    }
  }
  try {
    fConexao.Commit();
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
  }
  return r;
}

std::unique_ptr<sdb::ListaEstatisticos> TServidorRelatorio::MontarRelatorioEstatisticoMotoristaPelarno(
    const sdb::ListaVeiculosEstatistico* Motorista) {
  return Operacao([&] {
    auto r = std::make_unique<sdb::ListaEstatisticos>();
    TMotorEstatistico motor(*this);
    // Every entry adds into one item, numbered 0.
    sdb::TEstatistico* unico = nullptr;
    ParaCadaItem(Motorista, [&](const sdb::TVeiculosEstatistico& v, int32_t k) {
      TEntradaEstatistico e = EntradaDe(v);
      // The request's first entry carries its driver as the plate.
      if (k == 0) e.Placa = v.Motorista;
      JuntarAoMotorista(*r, *motor.Executar({e}, false), true, unico, 0);
    });
    return r;
  });
}

std::unique_ptr<sdb::ListaEstatisticos> TServidorRelatorio::MontarRelatorioEstatisticoMotoristaIntegracao(
    const sdb::ListaVeiculosEstatistico* Motoristas) {
  InicioOperacao = std::chrono::steady_clock::now();
  ExigirSessao();
  auto r = std::make_unique<sdb::ListaEstatisticos>();
  const int32_t n = Motoristas ? Motoristas->GetCount() : 0;
  std::string passo;
  try {
    // The drivers in the order they first appear, each with its entries in input order.
    std::vector<std::string> motoristas;
    std::map<std::string, std::vector<TEntradaEstatistico>> entradas;
    std::map<std::string, std::vector<bool>> sinteticos;
    for (int32_t i = 0; i < n; ++i) {
      const auto* v = Motoristas->GetItems(i);
      if (!v) continue;
      const std::string motorista = v->Motorista.substr(0, 150);
      if (!entradas.count(motorista)) motoristas.push_back(motorista);
      TEntradaEstatistico e = EntradaDe(*v);
      e.Identificador = e.Identificador.substr(0, 50);
      e.Descricao.clear();
      entradas[motorista].push_back(e);
      sinteticos[motorista].push_back(v->Sintetico);
    }
    TMotorEstatistico motor(*this);
    for (size_t d = 0; d < motoristas.size(); ++d) {
      const std::string& motorista = motoristas[d];
      auto& lista = entradas[motorista];
      const auto& sint = sinteticos[motorista];
      if (sint.front()) lista.front().Descricao = fmt::format("{} Veiculos", lista.size());
      // The driver's own merged item: never another driver's.
      sdb::TEstatistico* doMotorista = nullptr;
      passo = "for z := 0 to ListaMotoristaTemp.Count -1 do - ini";
      for (size_t z = 0; z < lista.size(); ++z) {
        passo = "for z := 0 to ListaMotoristaTemp.Count -1 do - fim";
        TEntradaEstatistico e = lista[z];
        if (!sint[z]) e.Descricao = e.Identificador;
        e.Placa = motorista;
        auto parcial = motor.Executar({e}, false);
        for (int32_t i = 0; i < parcial->GetCount(); ++i) {
          const auto* x = parcial->GetItems(i);
          if (sint[z] && doMotorista) {
            estatistico::Mesclar(*doMotorista, *x);
          } else if (x->GetEstatisticos().GetCount() > 0) {
            auto c = std::make_unique<sdb::TEstatistico>();
            c->Assign(*x);
            if (sint[z]) {
              c->GetEstatisticos().GetItems(0)->Codigo = static_cast<int32_t>(d + 1);
              doMotorista = c.get();
            }
            r->Add(std::move(c));
          }
        }
      }
    }
    fConexao.Commit();
    LogTempo(fmt::format("TServidorRelatorio.MontarRelatorioEstatisticoMotoristaIntegracao ListaMotorista({})", n));
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "MontarRelatorioEstatisticoMotoristaIntegracao." + passo, false);
    fConexao.Falhou(e);
  }
  return r;
}

std::unique_ptr<sdb::ListaEstatisticos> TServidorRelatorio::MontarRelatorioEstatisticoMotoristaParcial(
    const sdb::ListaEstatisticoMotorista* Motorista) {
  const int32_t n = Motorista ? Motorista->GetCount() : 0;
  return Operacao(
      [&] {
        auto r = std::make_unique<sdb::ListaEstatisticos>();
        TMotorEstatistico motor(*this);
        ParaCadaItem(Motorista, [&](const sdb::TEstatisticoMotorista& m, int32_t) {
          const auto& estints = m.GetVeiculosEstatistico();
          sdb::TEstatistico* doMotorista = nullptr;
          ParaCadaItem(&estints, [&](const auto& v, int32_t k) {
            TEntradaEstatistico e = EntradaDe(v);
            e.Descricao = m.Sintetico ? fmt::format("{} Veiculos", estints.GetCount()) : v.Identificador;
            e.Placa = m.Motorista;
            JuntarAoMotorista(*r, *motor.ExecutarParcial({{e, v.CodigoEstatisticoMotorista}}), m.Sintetico, doMotorista,
                              k);
          });
        });
        return r;
      },
      [&] {
        return fmt::format("TServidorRelatorio.MontarRelatorioEstatisticoMotoristaParcial ListaMotorista({}))", n);
      });
}

std::unique_ptr<sdb::ListaEstatisticos> TServidorRelatorio::MontarRelatorioEstatisticoAnalitico(
    const sdb::ListaVeiculosEstatistico* Veiculos) {
  const int32_t n = Veiculos ? Veiculos->GetCount() : 0;
  return Operacao(
      [&] {
        auto r = std::make_unique<sdb::ListaEstatisticos>();
        TMotorEstatistico motor(*this);
        ParaCadaItem(Veiculos, [&](const sdb::TVeiculosEstatistico& v, int32_t) {
          const TEntradaEstatistico base = EntradaDe(v);
          TDateTime ini = base.Inicio;
          const double horaFim = base.Fim - std::floor(base.Fim);
          // Whole seconds decide whether the end falls at midnight.
          TDateTime fim =
              std::llround(horaFim * 86400) % 86400 != 0 ? std::floor(base.Inicio) + horaFim : base.Inicio + 1;
          while (ini <= base.Fim + 1e-9) {
            TEntradaEstatistico dia = base;
            dia.Inicio = ini;
            dia.Fim = fim;
            auto parcial = motor.Executar({dia}, false);
            if (parcial->GetCount() > 0) {
              auto item = std::make_unique<sdb::TEstatistico>();
              item->Assign(*parcial->GetItems(0));
              r->Add(std::move(item));
            }
            ini += 1;
            fim += 1;
          }
        });
        return r;
      },
      [&] { return fmt::format("TServidorRelatorio.MontarRelatorioEstatisticoAnalitico ListaVeiculos({})", n); });
}

std::unique_ptr<sdb::ListaEstatisticos> TServidorRelatorio::MontarRelatorioEstatisticoMotorista(
    const sdb::ListaVeiculosEstatistico* Motorista) {
  const int32_t n = Motorista ? Motorista->GetCount() : 0;
  return Operacao(
      [&] {
        auto r = std::make_unique<sdb::ListaEstatisticos>();
        TMotorEstatistico motor(*this);
        ParaCadaItem(Motorista, [&](const sdb::TVeiculosEstatistico& item, int32_t) {
          const auto* v = &item;
          TEntradaEstatistico entrada = EntradaDe(*v);
          struct TPeriodo {
            int32_t Veiculo, Dispositivo;
            std::string Identificador;
            TDateTime Inicio, Fim;
          };
          std::vector<TPeriodo> periodos;
          {
            auto q = Dataset("EstatisticoMotorista.BuscaMotorista");
            q.Param("MOTORISTA", v->Motorista)
                .Param("DATA_INI", v->DataHoraInicio)
                .Param("DATA_FIM", v->DataHoraFim)
                .Param("CODIGOOPERACAO", entrada.CodigoOperacao);
            q.Abrir();
            while (q.Proximo())
              periodos.push_back({q.Campo("CODIGOVEICULO").AsInteger(), q.Campo("CODIGODISPOSITIVO").AsInteger(),
                                  q.Campo("IDENTIFICADOR").AsString(), q.Campo("DATA_INICIO").AsDateTime(),
                                  q.Campo("DATA_FIM").AsDateTime()});
          }
          if (v->Sintetico)
            entrada.Descricao = fmt::format("{}{}", periodos.size(), periodos.size() == 1 ? " Veiculo" : " Veiculos");
          // The driver's own merged item: never another driver's.
          sdb::TEstatistico* doMotorista = nullptr;
          for (size_t p = 0; p < periodos.size(); ++p) {
            const auto& per = periodos[p];
            entrada.CodigoVeiculo = per.Veiculo;
            entrada.CodigoDispositivo = per.Dispositivo;
            entrada.Inicio = estatistico::ArredondarHora(per.Inicio);
            entrada.Fim = estatistico::ArredondarHora(per.Fim);
            if (!v->Sintetico) entrada.Descricao = per.Identificador;
            entrada.Placa = v->Motorista;
            JuntarAoMotorista(*r, *motor.Executar({entrada}, false), v->Sintetico, doMotorista,
                              static_cast<int32_t>(p + 1));
          }
        });
        return r;
      },
      [&] { return fmt::format("TServidorRelatorio.MontarRelatorioEstatisticoMotorista ListaMotorista({})", n); });
}

}  // namespace dbclient
