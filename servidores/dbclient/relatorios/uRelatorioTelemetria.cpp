// The telemetry report: per vehicle, driver or grouping value, the statistics records of a
// period cut into one stretch per vehicle, each stretch turned into a statistics row by the
// telemetry engine, rows merged for the synthetic report. Progress is published per company
// while it runs; where the time went is written at the end.
#include "servidores/dbclient/relatorios/uRelatorioTelemetria.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;
using namespace estatistico;
using Relogio = std::chrono::steady_clock;

namespace telemetria {

std::vector<TTrecho> CalcularTrechos(const std::vector<TRegistroTelemetria>& regs) {
  std::vector<TTrecho> r;
  for (size_t i = 0; i < regs.size(); ++i) {
    if (i == 0 || regs[i].CodigoVeiculo != regs[i - 1].CodigoVeiculo) {
      if (i > 0) r.back().Fim = regs[i - 1].DataHora;
      r.push_back({regs[i].CodigoVeiculo, regs[i].DataHora, regs[i].DataHora});
    }
    if (i + 1 == regs.size()) r.back().Fim = regs[i].DataHora;
  }
  return r;
}

std::string FormatarDuracao(std::chrono::nanoseconds d, bool milissegundos) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  const long long s = ms / 1000;
  std::string r = fmt::format("{:02}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
  if (milissegundos) r += fmt::format(".{:03}", ms % 1000);
  return r;
}

}  // namespace telemetria

using namespace telemetria;

namespace {

std::string Maiusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int32_t SegundosDoDiaDe(TDateTime hora) {
  const double f = hora - std::floor(hora);
  return static_cast<int32_t>(std::llround(f * 86400.0)) % 86400;
}

const char* Sufixo(sdb::TipoRelatorioTelemetria tipo) {
  switch (tipo) {
    case sdb::TipoRelatorioTelemetria_Motorista:
    case sdb::TipoRelatorioTelemetria_Vinculacao_Motorista: return "Motorista";
    case sdb::TipoRelatorioTelemetria_Grupo_1: return "Agrupamento1";
    case sdb::TipoRelatorioTelemetria_Grupo_2: return "Agrupamento2";
    default: return "Veiculos";
  }
}

}  // namespace

namespace {

std::mutex& MutexEtapa() {
  static std::mutex m;
  return m;
}
TEtapaTelemetria& EtapaTelemetria() {
  static TEtapaTelemetria e;
  return e;
}
// Called outside the lock: the step may wait as long as it likes.
void Etapa(int32_t item, int32_t total) {
  TEtapaTelemetria e;
  {
    std::lock_guard g(MutexEtapa());
    e = EtapaTelemetria();
  }
  if (e) e(item, total);
}

}  // namespace

void DefinirEtapaTelemetria(TEtapaTelemetria etapa) {
  std::lock_guard g(MutexEtapa());
  EtapaTelemetria() = std::move(etapa);
}

TMotorTelemetria::TMotorTelemetria(TServidorRelatorio& servico) : fServico(servico) {}
TMotorTelemetria::~TMotorTelemetria() = default;

TDatasetRelatorio& TMotorTelemetria::Consulta(const std::string& nome) {
  auto it = fPreparadas.find(nome);
  if (it == fPreparadas.end())
    it = fPreparadas.emplace(nome, std::make_unique<TDatasetRelatorio>(fServico.Dataset(nome))).first;
  return *it->second;
}

void TMotorTelemetria::FimDoItem(bool desfazer) {
  // The prepared statements belong to the transaction that ends here.
  fPreparadas.clear();
  if (desfazer)
    fServico.fConexao.Desfazer();
  else
    fServico.fConexao.Commit();
}

std::vector<TRegistroTelemetria> TMotorTelemetria::LerListagem(const std::string& nome, TDateTime ini, TDateTime fim,
                                                               const char* chave, tabelas::Valor valor) {
  auto& q = Consulta(nome);
  q.Param("DATAINICIO", ini).Param("DATAFIM", fim).Param(chave, std::move(valor));
  q.Abrir();
  ++fConsultas;
  std::vector<TRegistroTelemetria> r;
  while (q.Proximo()) {
    TRegistroTelemetria g;
    g.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
    g.CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
    g.DataHora = q.Campo("DATAHORA").AsDateTime();
    g.Motorista = q.Campo("MOTORISTA").AsString();
    g.Agrupamento1 = q.Campo("AGRUPAMENTO_1").AsString();
    g.Agrupamento2 = q.Campo("AGRUPAMENTO_2").AsString();
    g.HodometroParcial = q.Campo("HODOMETRO_PARCIAL").AsInt64();
    g.Hora = SegundosDoDiaDe(q.Campo("HORA").AsDateTime());
    g.PulsosAcumulados = q.Campo("PULSOS_ACUMULADOS").IsNull() ? 0 : q.Campo("PULSOS_ACUMULADOS").AsInt64();
    g.HodometroPulsos = q.Campo("HODOMETRO_PULSOS").IsNull() ? 0 : q.Campo("HODOMETRO_PULSOS").AsDouble();
    g.Frenagem = q.Campo("QTDE_ACIONAMENTOSFREIO_PE").IsNull() ? 0 : q.Campo("QTDE_ACIONAMENTOSFREIO_PE").AsInt64();
    g.VelocidadeMaxima = q.Campo("VELOCIDADE_MAXIMA").IsNull() ? 0 : q.Campo("VELOCIDADE_MAXIMA").AsInt64();
    g.Codigo = q.Campo("CODIGO").AsInt64();
    g.Hodometro = q.Campo("HODOMETRO").IsNull() ? 0 : q.Campo("HODOMETRO").AsInt64();
    g.Fator = q.Campo("FATORCALIBRAGEM").IsNull() ? 0 : q.Campo("FATORCALIBRAGEM").AsDouble();
    g.TempoMovimento = q.Campo("TEMPO_MOVIMENTO").IsNull() ? 0 : q.Campo("TEMPO_MOVIMENTO").AsInt64();
    g.Intervalo = q.Campo("INTERVALO").IsNull() ? 0 : q.Campo("INTERVALO").AsInt64();
    r.push_back(std::move(g));
  }
  return r;
}

std::vector<std::string> TMotorTelemetria::LerTextos(const std::string& nome, TDateTime ini, TDateTime fim,
                                                     const char* chave, const std::string& valor, const char* campo) {
  auto& q = Consulta(nome);
  q.Param("DATAINICIO", ini).Param("DATAFIM", fim).Param(chave, valor);
  q.Abrir();
  ++fConsultas;
  std::vector<std::string> r;
  while (q.Proximo()) r.push_back(q.Campo(campo).AsString());
  return r;
}

void TMotorTelemetria::Tempo(const char* total, Relogio::time_point inicio) {
  fTotais[total] += Relogio::now() - inicio;
}

std::vector<estatistico::TFaixaDef> TMotorTelemetria::Definicoes(const char* veiculo, const char* grupo, int32_t codigo,
                                                                 const std::vector<estatistico::TFaixaDef>& padroes) {
  auto ler = [&](const char* nome) {
    std::vector<TFaixaDef> r;
    auto& q = Consulta(nome);
    q.Param("CODIGOVEICULO", codigo);
    q.Abrir();
    ++fConsultas;
    while (q.Proximo()) r.push_back({q.Campo("DESCRICAO").AsString(), q.Campo("VALOR").AsString()});
    return r;
  };
  return MontarDefinicoes(ler(veiculo), ler(grupo), padroes);
}

std::unique_ptr<sdb::ListaEstatisticos> TMotorTelemetria::Motor(const std::vector<TRegistroTelemetria>& regs,
                                                                int32_t codigoOperacao, int32_t qtdeTrechos,
                                                                TDateTime dataIni, TDateTime dataFim,
                                                                const sdb::TTelemetria& telemetria) {
  auto r = std::make_unique<sdb::ListaEstatisticos>();
  if (regs.empty()) return r;
  const auto tipo = telemetria.TipoRelatorio;
  const bool casoMotorista = tipo == sdb::TipoRelatorioTelemetria_Motorista ||
                             telemetria.GetTipoProcessamento().tipoAnalitico == sdb::TipoRelatorioAnalitico_Motorista;
  const auto& primeiro = regs.front();
  std::string passo = "InicializarEstatistico";
  auto& item = r->Add();
  item.CodigoVeiculo = primeiro.CodigoVeiculo;
  item.Motorista = primeiro.Motorista;
  item.Grupo_1 = primeiro.Agrupamento1;
  item.Grupo_2 = primeiro.Agrupamento2;
  item.QtdeVeiculosMotoristas = qtdeTrechos;
  item.DataHoraInicio = dataIni;
  item.DataHoraTermino = dataFim;
  try {
    const std::string sufixo = Sufixo(tipo);
    auto abrir = [&](TDatasetRelatorio& q, bool eventos) {
      q.Param("DATAINICIO", dataIni)
          .Param("DATAFIM", dataFim)
          .Param("CODIGOVEICULO", primeiro.CodigoVeiculo)
          .Param("CODIGODISPOSITIVO", primeiro.CodigoDispositivo);
      if (sufixo == "Motorista") q.Param("MOTORISTA", primeiro.Motorista);
      if (sufixo == "Agrupamento1") q.Param("AGRUPAMENTO_1", primeiro.Agrupamento1);
      if (sufixo == "Agrupamento2") q.Param("AGRUPAMENTO_2", primeiro.Agrupamento2);
      if (eventos) q.Param("CODIGO_OPERACAO", codigoOperacao);
      q.Abrir();
      ++fConsultas;
    };
    struct TLinhaEvento {
      std::string Identificador;
      int32_t Posicao;
      std::optional<int64_t> Tempo, Total;
    };
    std::vector<TLinhaEvento> eventos;
    passo = "CriarQryEstatisticosEventos";
    {
      const auto t0 = Relogio::now();
      auto& q = Consulta("Relatorios.Telemetria.Eventos." + sufixo);
      abrir(q, true);
      const auto aberta = Relogio::now() - t0;
      fTotais["tempoTotalAbrirqryTelemetria_ZORO_Eventos"] += aberta;
      fServico.fDM.Log().Adicionar(
          "tempoTotalAbrirqryTelemetria_ZORO_Eventos - Parcial : " + FormatarDuracao(aberta, true), true, {}, stDebug);
      const auto t1 = Relogio::now();
      while (q.Proximo()) {
        TLinhaEvento l{q.Campo("IDENTIFICADOR_EVENTO").AsString(),
                       q.Campo("POSICAO").IsNull() ? 0 : q.Campo("POSICAO").AsInteger(),
                       {},
                       {}};
        if (!q.Campo("TEMPO_TOTAL").IsNull()) l.Tempo = q.Campo("TEMPO_TOTAL").AsInt64();
        if (!q.Campo("TOTAL").IsNull()) l.Total = q.Campo("TOTAL").AsInt64();
        eventos.push_back(std::move(l));
      }
      if (casoMotorista) Tempo("tempoTotalEventosTelemetria", t1);
    }
    // The band seconds of the stretch, summed; a band no record fills stays null.
    auto somar = [&](const char* kind, const char* prefixo, int n, const char* abertura, const char* copia) {
      std::vector<std::optional<int64_t>> s(static_cast<size_t>(n));
      const auto t0 = Relogio::now();
      auto& q = Consulta(std::string("Relatorios.Telemetria.") + kind + "." + sufixo);
      abrir(q, false);
      Tempo(abertura, t0);
      const auto t1 = Relogio::now();
      while (q.Proximo())
        for (int k = 0; k < n; ++k) {
          auto c = q.Campo(fmt::format("{}{}", prefixo, k + 1));
          if (!c.IsNull()) s[static_cast<size_t>(k)] = s[static_cast<size_t>(k)].value_or(0) + c.AsInt64();
        }
      if (casoMotorista) Tempo(copia, t1);
      return s;
    };
    passo = "CriarQryFaixaGiro";
    const auto giro =
        somar("FaixaGiro", "FAIXAGIRO", 5, "tempoTotalAbrirqryTelemetria_ZOROFaixaGiro", "tempoTotalFaixaGiro");
    passo = "CriarQryFaixaVelocidade";
    const auto velocidade = somar("FaixaVelocidade", "FAIXAVELOCIDADE", 6,
                                  "tempoTotalAbrirqryTelemetria_ZOROFaixaVelocidade", "tempoTotalFaixaVelocidade");

    passo = "CriarQryEventoNome";
    struct TNomeEvento {
      std::string Descricao;
      double Percentual;
      int32_t Peso;
    };
    std::map<std::string, TNomeEvento> nomes;
    {
      const auto t0 = Relogio::now();
      auto& q = Consulta("Estatisticos_ZORO.EventosNomes");
      q.Param("CODIGOOPERACAO", codigoOperacao);
      q.Abrir();
      ++fConsultas;
      Tempo("tempoTotalqryEventosNomes", t0);
      while (q.Proximo())
        nomes.emplace(
            Maiusculas(q.Campo("IDENTIFICADOR").AsString()),
            TNomeEvento{q.Campo("DESCRICAO_USUARIO").AsString(),
                        q.Campo("PERCENTUAL_PERMITIDO").IsNull() ? 0 : q.Campo("PERCENTUAL_PERMITIDO").AsDouble(),
                        q.Campo("PESO").IsNull() ? 0 : q.Campo("PESO").AsInteger()});
    }

    // The time-of-day bands, read once for the stretch, before the records are walked.
    auto t0 = Relogio::now();
    const auto defsHorario =
        Definicoes("Estatisticos_ZORO.DescricaoFaixaHorarios", "Estatisticos_ZORO_CG.DescricaoFaixaHorarios",
                   primeiro.CodigoVeiculo, PadraoHorarios());
    Tempo("tempoTotalqryFaixasHorariosDescricaoCG", t0);
    t0 = Relogio::now();
    passo = "MontarFaixaHorariosMovimento";
    struct TBanda {
      std::string Descricao;
      int32_t Minimo, Maximo;
    };
    std::vector<TBanda> horarios;
    for (size_t k = 0; k < defsHorario.size(); ++k) {
      auto corte = [](std::string v) { return v.substr(0, v.find('.')); };
      const std::string minimo = corte(defsHorario[k].Valor);
      passo = "valor minimo = " + minimo;
      const std::string maximo = k + 1 < defsHorario.size() ? corte(defsHorario[k + 1].Valor) : "23:59:59";
      passo = "valor maximo = " + maximo;
      horarios.push_back({defsHorario[k].Descricao, SegundosDoDia(minimo), SegundosDoDia(maximo)});
    }
    Tempo("tempoTotalInserirFaixaPadrao", t0);

    auto& d = item.GetEstatisticos().Add();
    auto faixaHorario = [&](const TBanda& b) -> sdb::TEstatisticoFaixaHorarioMov& {
      auto& l = d.GetFaixaHorarioMov();
      for (int32_t i = 0; i < l.GetCount(); ++i)
        if (SegundosDoDiaDe(l.GetItems(i)->Minimo) == b.Minimo) return *l.GetItems(i);
      auto& n = l.Add();
      n.Descricao = b.Descricao;
      n.Minimo = SegundosParaHora(b.Minimo);
      n.Maximo = SegundosParaHora(b.Maximo);
      return n;
    };
    int32_t lembrada = 0;
    for (size_t i = 0; i < regs.size(); ++i) {
      const auto& g = regs[i];
      passo = "MontarDetalhes";
      d.Codigo = g.Codigo;
      d.KmTotal += static_cast<double>(g.HodometroParcial);
      if (i + 1 == regs.size())
        d.HodometroTotal = static_cast<double>(static_cast<int64_t>(g.HodometroPulsos)) +
                           static_cast<double>(g.Hodometro - g.PulsosAcumulados) / (g.Fator != 0 ? g.Fator : 1.0);
      d.NumeroFrenagem += static_cast<int32_t>(g.Frenagem);
      AdicionarSegundos(d.TempoTotalMovimento, g.TempoMovimento);
      AdicionarSegundos(d.TempoTotalPeriodo, g.Intervalo * 3600);
      if (g.VelocidadeMaxima > d.VelocidadeMaxima) d.VelocidadeMaxima = static_cast<int32_t>(g.VelocidadeMaxima);
      if (d.KmTotal != 0) d.VelocidadeMedia += static_cast<double>(g.TempoMovimento);
      passo = "percorrelista faixa horario";
      for (const auto& b : horarios) {
        const bool casa = (b.Minimo <= g.Hora && g.Hora <= b.Maximo) || (b.Minimo < g.Hora && b.Maximo < b.Minimo);
        auto& f = faixaHorario(b);
        if (casa) {
          if (g.Hora != lembrada) AdicionarSegundos(f.TempoTotal, g.TempoMovimento);
          lembrada = g.Hora;
        }
      }
    }
    // Distance: the partial pulses over the pulses per kilometre; a vehicle without a factor
    // keeps the raw pulse sum.
    if (d.KmTotal != 0 && regs.back().Fator != 0) d.KmTotal /= regs.back().Fator;
    if (d.KmTotal != 0 && d.VelocidadeMedia != 0) d.VelocidadeMedia = d.KmTotal / (d.VelocidadeMedia / 3600);

    passo = "MontarEventos";
    t0 = Relogio::now();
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
      }
      if (l.Tempo) AdicionarSegundos(ev->TempoTotal, *l.Tempo);
      if (l.Total) ev->Total += static_cast<int32_t>(*l.Total);
    }
    Tempo("tempoTotalMontarEventos", t0);

    t0 = Relogio::now();
    const auto defsGiro = Definicoes("Estatisticos_ZORO.DescricaoFaixaGiro", "Estatisticos_ZORO_CG.DescricaoFaixaGiro",
                                     primeiro.CodigoVeiculo, PadraoGiro());
    Tempo("tempoTotalAdicionarGiroMotor", t0);
    passo = "MontarGiroMotor";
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
    double total = 0;
    std::vector<double> meio(defsGiro.size());
    for (size_t k = 0; k < defsGiro.size(); ++k) {
      const int32_t maximo = k + 1 < defsGiro.size() ? InteiroFaixa(defsGiro[k + 1].Valor) : 3000;
      const int64_t valor = giro[k].value_or(0);
      const int32_t minimo = banda(d.GetFaixaGiroMotor(), defsGiro[k], maximo, valor);
      total += static_cast<double>(valor);
      meio[k] = (static_cast<double>(minimo) + maximo) / 2;
    }
    passo = "GiroMédioMotor";
    // With no rpm seconds at all the mean is 0, not a division by zero.
    if (total != 0)
      for (size_t k = 0; k + 1 < defsGiro.size(); ++k)
        if (giro[k]) d.GiroMotorMedio += static_cast<double>(*giro[k]) / total * meio[k];

    t0 = Relogio::now();
    const auto defsVel = Definicoes("Estatisticos_ZORO.DescricaoFaixaVel", "Estatisticos_ZORO_CG.DescricaoFaixaVel",
                                    primeiro.CodigoVeiculo, PadraoVelocidade());
    Tempo("tempoTotalAdicionarVelocidade", t0);
    passo = "MontarFaixaVelocidade";
    for (size_t k = 0; k < defsVel.size(); ++k) {
      const int32_t maximo = k + 1 < defsVel.size() ? InteiroFaixa(defsVel[k + 1].Valor) : 120;
      banda(d.GetFaixaVelocidade(), defsVel[k], maximo, velocidade[k].value_or(0));
    }
    passo = "FecharDataSets";
  } catch (const std::exception& x) {
    // The row goes back as far as it got; the report goes on with the next stretch.
    fFalhou = true;
    fServico.fDM.Log().AdicionarErroCritico(&x, "MontarRelatorioTelemetria." + passo, false);
  }
  return r;
}

std::unique_ptr<sdb::ListaEstatisticos> TMotorTelemetria::CalcularVeiculo(const std::vector<TRegistroTelemetria>& regs,
                                                                          const sdb::TTelemetria& telemetria,
                                                                          const std::vector<TTrecho>& trechos) {
  auto r = std::make_unique<sdb::ListaEstatisticos>();
  const bool sintetico = telemetria.GetTipoProcessamento().sintetico;
  for (size_t k = 0; k < trechos.size(); ++k) {
    const auto t0 = Relogio::now();
    std::vector<TRegistroTelemetria> filtrados;
    for (const auto& g : regs)
      if (g.CodigoVeiculo == trechos[k].Codigo) filtrados.push_back(g);
    Tempo("tempoTotalFiltraVeiculos", t0);
    auto linhas = Motor(filtrados, telemetria.CodigoOperacao, static_cast<int32_t>(trechos.size()), trechos[k].Inicio,
                        trechos[k].Fim, telemetria);
    for (int32_t i = 0; i < linhas->GetCount(); ++i) {
      const auto* linha = linhas->GetItems(i);
      if (!sintetico) {
        r->Add().Assign(*linha);
      } else if (r->GetCount() == 1) {
        Mesclar(*r->GetItems(0), *linha);
      } else if (linha->GetEstatisticos().GetCount() > 0) {
        auto& n = r->Add();
        n.Assign(*linha);
        n.GetEstatisticos().GetItems(0)->Codigo = static_cast<int32_t>(k);
      }
    }
  }
  return r;
}

std::vector<std::string> TMotorTelemetria::TotaisEmOrdem() {
  static const char* const rotulos[] = {"tempoTotalMotorLimpaLista",
                                        "tempoTotalMotorCalculaParcial",
                                        "tempoTotalMotorCalculaTelemetria",
                                        "tempoTotalFiltraVeiculos",
                                        "tempoTotalAbrirqryTelemetria_ZORO_Eventos",
                                        "tempoTotalEventosTelemetria",
                                        "tempoTotalAbrirqryTelemetria_ZOROFaixaGiro",
                                        "tempoTotalFaixaGiro",
                                        "tempoTotalAbrirqryTelemetria_ZOROFaixaVelocidade",
                                        "tempoTotalFaixaVelocidade",
                                        "tempoTotalqryEventosNomes",
                                        "tempoTotalqryFaixasHorariosDescricaoCG",
                                        "tempoTotalInserirFaixaPadrao",
                                        "tempoTotalMontarEventos",
                                        "tempoTotalAdicionarGiroMotor",
                                        "tempoTotalAdicionarVelocidade"};
  std::vector<std::string> r;
  for (const char* n : rotulos) r.push_back(fmt::format("{} : {}", n, FormatarDuracao(fTotais[n], false)));
  return r;
}

std::unique_ptr<sdb::ListaEstatisticos> TMotorTelemetria::Executar(const sdb::TTelemetria& pedido) {
  auto resultado = std::make_unique<sdb::ListaEstatisticos>();
  auto& progresso = ProgressoRelatorios(fServico.Empresa());
  progresso.TotalProgressoTelemetria = 0;
  progresso.ProgressoTelemetria = 0;
  Etapa(-1, 0);
  // The working copy: items are dropped and the processing flags may change on it only.
  sdb::TTelemetria w;
  w.Assign(pedido);
  const auto tipo = w.TipoRelatorio;
  const bool porMotorista =
      tipo == sdb::TipoRelatorioTelemetria_Motorista || tipo == sdb::TipoRelatorioTelemetria_Vinculacao_Motorista;
  std::string passo = "Limpa lista de itens selecionados";
  try {
    const auto t0 = Relogio::now();
    const char* distintos =
        tipo == sdb::TipoRelatorioTelemetria_Veiculo   ? "Relatorios.Telemetria.Listagem.Veiculos.Distintos"
        : porMotorista                                 ? "Relatorios.Telemetria.Listagem.Motoristas.Distintos"
        : tipo == sdb::TipoRelatorioTelemetria_Grupo_1 ? "Relatorios.Telemetria.Listagem.Grupo_1.Distintos"
                                                       : "Relatorios.Telemetria.Listagem.Grupo_2.Distintos";
    std::set<std::string> presentes;
    {
      auto& q = Consulta(distintos);
      q.Param("DATAINICIO", w.DataHoraIni).Param("DATAFIM", w.DataHoraFim);
      q.Abrir();
      ++fConsultas;
      while (q.Proximo())
        presentes.insert(q.Campo(tipo == sdb::TipoRelatorioTelemetria_Veiculo   ? "CODIGOVEICULO"
                                 : porMotorista                                 ? "MOTORISTA"
                                 : tipo == sdb::TipoRelatorioTelemetria_Grupo_1 ? "AGRUPAMENTO_1"
                                                                                : "AGRUPAMENTO_2")
                             .AsString());
    }
    auto chave = [&](const sdb::TItemTelemetria& it) {
      return tipo == sdb::TipoRelatorioTelemetria_Veiculo ? std::to_string(it.codigoVeiculo) : it.identificador;
    };
    auto& itens = w.GetItensTelemetria();
    std::vector<const sdb::TItemTelemetria*> manter;
    for (int32_t i = 0; i < itens.GetCount(); ++i)
      if (presentes.count(chave(*itens.GetItems(i)))) manter.push_back(itens.GetItems(i));
    sdb::ListaItensTelemetria copia;
    for (const auto* it : manter) copia.Add().Assign(*it);
    itens.Clear();
    for (int32_t i = 0; i < copia.GetCount(); ++i) itens.Add().Assign(*copia.GetItems(i));
    std::set<int32_t> grupoControle;
    if (porMotorista) {
      auto& q = Consulta("Relatorio.Telemetria.ListaVeiculosGruposdeControle");
      q.Abrir();
      ++fConsultas;
      while (q.Proximo()) grupoControle.insert(q.Campo("CODIGO").AsInteger());
    }
    Tempo("tempoTotalMotorLimpaLista", t0);

    passo = "busca os dados da telemetria";
    const int32_t n = itens.GetCount();
    for (int32_t i = 0; i < n; ++i) {
      const auto& item = *itens.GetItems(i);
      const TDateTime ini = item.DtIni != 0 ? item.DtIni : w.DataHoraIni;
      const TDateTime fim = item.DtFim != 0 ? item.DtFim : w.DataHoraFim;
      fFalhou = false;
      // One listing: its stretches, its rows.
      auto calcular = [&](const std::string& listagem, TDateTime a, TDateTime b, const char* param,
                          tabelas::Valor valor) {
        auto regs = LerListagem(listagem, a, b, param, std::move(valor));
        progresso.TotalProgressoTelemetria = n;
        auto tp = Relogio::now();
        auto trechos = CalcularTrechos(regs);
        if (tipo == sdb::TipoRelatorioTelemetria_Veiculo) Tempo("tempoTotalMotorCalculaParcial", tp);
        if (porMotorista)
          trechos.erase(std::remove_if(trechos.begin(), trechos.end(),
                                       [&](const TTrecho& t) { return !grupoControle.count(t.Codigo); }),
                        trechos.end());
        tp = Relogio::now();
        auto linhas = CalcularVeiculo(regs, w, trechos);
        if (tipo == sdb::TipoRelatorioTelemetria_Veiculo) Tempo("tempoTotalMotorCalculaTelemetria", tp);
        progresso.ProgressoTelemetria = i;
        return linhas;
      };
      auto anexar = [&](const sdb::ListaEstatisticos& l, const std::string* pai) {
        for (int32_t k = 0; k < l.GetCount(); ++k) {
          auto& novo = resultado->Add();
          novo.Assign(*l.GetItems(k));
          if (pai) novo.Codigo_Pai = *pai;
        }
      };
      const auto& proc = w.GetTipoProcessamento();
      switch (tipo) {
        case sdb::TipoRelatorioTelemetria_Veiculo: {
          auto l = calcular("Relatorios.Telemetria.Listagem.Veiculos", ini, fim, "CODIGOVEICULO", item.codigoVeiculo);
          anexar(*l, nullptr);
          break;
        }
        case sdb::TipoRelatorioTelemetria_Motorista:
        case sdb::TipoRelatorioTelemetria_Vinculacao_Motorista: {
          auto l = calcular("Relatorios.Telemetria.Listagem.Motoristas", ini, fim, "MOTORISTA", item.identificador);
          sdb::TEstatistico* alvo = nullptr;
          if (proc.sintetico && l->GetCount() > 0) {
            // The driver's own row, never a row found by position.
            if (tipo == sdb::TipoRelatorioTelemetria_Motorista) {
              if (i > 0 && itens.GetItems(i - 1)->identificador == item.identificador)
                for (int32_t k = resultado->GetCount() - 1; k >= 0 && !alvo; --k)
                  if (resultado->GetItems(k)->Motorista == item.identificador) alvo = resultado->GetItems(k);
            } else {
              for (int32_t k = 0; k < resultado->GetCount() && !alvo; ++k)
                if (resultado->GetItems(k)->Codigo_Pai == item.Codigo_Pai) alvo = resultado->GetItems(k);
            }
          }
          if (alvo)
            Mesclar(*alvo, *l->GetItems(0));
          else
            anexar(*l, &item.Codigo_Pai);
          break;
        }
        case sdb::TipoRelatorioTelemetria_Grupo_1:
        case sdb::TipoRelatorioTelemetria_Grupo_2: {
          const bool g1 = tipo == sdb::TipoRelatorioTelemetria_Grupo_1;
          const char* col = g1 ? "AGRUPAMENTO_1" : "AGRUPAMENTO_2";
          if (proc.tipoAnalitico == sdb::TipoRelatorioAnalitico_Veiculo || proc.sintetico) {
            auto l = calcular(g1 ? "Relatorios.Telemetria.Listagem.Grupo1" : "Relatorios.Telemetria.Listagem.Grupo2",
                              ini, w.DataHoraFim, col, item.identificador);
            anexar(*l, nullptr);
          }
          if (g1 && (proc.tipoAnalitico == sdb::TipoRelatorioAnalitico_Motorista ||
                     proc.tipoAnalitico == sdb::TipoRelatorioAnalitico_Motorista_Veiculo)) {
            // The breakdown sets the flags for this item only, and its rows are the group's.
            const bool analitico = proc.analitico, sintetico = proc.sintetico;
            auto& pm = w.GetTipoProcessamento();
            pm.analitico = proc.tipoAnalitico == sdb::TipoRelatorioAnalitico_Motorista_Veiculo;
            pm.sintetico = proc.tipoAnalitico == sdb::TipoRelatorioAnalitico_Motorista;
            for (const auto& m : LerTextos("Relatorios.Telemetria.TipoRel.Grupo1.Motoristas", ini, w.DataHoraFim,
                                           "AGRUPAMENTO_1", item.identificador, "MOTORISTA")) {
              auto regs = LerListagem("Relatorios.Telemetria.Listagem.Motoristas", ini, w.DataHoraFim, "MOTORISTA", m);
              regs.erase(
                  std::remove_if(regs.begin(), regs.end(),
                                 [&](const TRegistroTelemetria& g) { return g.Agrupamento1 != item.identificador; }),
                  regs.end());
              progresso.TotalProgressoTelemetria = n;
              auto l = CalcularVeiculo(regs, w, CalcularTrechos(regs));
              progresso.ProgressoTelemetria = i;
              anexar(*l, nullptr);
            }
            pm.analitico = analitico;
            pm.sintetico = sintetico;
          }
          if (!g1 && proc.tipoAnalitico == sdb::TipoRelatorioAnalitico_Motorista)
            for (const auto& m : LerTextos("Relatorios.Telemetria.TipoRel.Grupo2.Motoristas", ini, w.DataHoraFim,
                                           "AGRUPAMENTO_2", item.identificador, "MOTORISTA"))
              anexar(*calcular("Relatorios.Telemetria.Listagem.Motoristas", ini, w.DataHoraFim, "MOTORISTA", m),
                     nullptr);
          if (!g1 && proc.tipoAnalitico == sdb::TipoRelatorioAnalitico_Grupo_1)
            for (const auto& g : LerTextos("Relatorios.Telemetria.TipoRel.Grupo2.Grupo1", ini, w.DataHoraFim,
                                           "AGRUPAMENTO_2", item.identificador, "AGRUPAMENTO_1"))
              anexar(*calcular("Relatorios.Telemetria.Listagem.Grupo1", ini, w.DataHoraFim, "AGRUPAMENTO_1", g),
                     nullptr);
          break;
        }
        default: break;
      }
      FimDoItem(fFalhou);
      Etapa(i, n);
    }
  } catch (const std::exception& x) {
    fServico.fDM.Log().AdicionarErroCritico(&x, "MontarRelatorioTelemetria." + passo, false);
    return resultado;
  }
  for (const auto& linha : TotaisEmOrdem()) fServico.fDM.Log().Adicionar(linha, true, {}, stDebug);
  return resultado;
}

std::unique_ptr<sdb::ListaEstatisticos> TServidorRelatorio::MontarRelatorioTelemetria(
    const sdb::TTelemetria* Telemetria) {
  return Operacao([&] {
    return Telemetria ? TMotorTelemetria(*this).Executar(*Telemetria) : std::make_unique<sdb::ListaEstatisticos>();
  });
}

}  // namespace dbclient
