#include "ferramentas/leitorlogs/historico.h"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/datahora.h"

using namespace DBDispositivos_Intf;
namespace bd = plataforma::bd;

namespace leitorlogs {

namespace {
int64_t Segundo(double t) { return std::llround(t * 86400.0); }
std::string Texto(double t) { return plataforma::FormatarDataHora("dd.mm.yy hh:nn:ss", t); }
}  // namespace

TReconstrucaoHistorico::TReconstrucaoHistorico(bd::TBancoDados& banco, TOpcoesReprocessamento opcoes,
                                               std::function<void(const std::string&)> log, std::atomic<bool>& cancelar,
                                               std::function<double()> agora)
    : fBanco(banco),
      fOpcoes(std::move(opcoes)),
      fLog(std::move(log)),
      fCancelar(cancelar),
      fAgora(agora ? std::move(agora) : std::function<double()>([] { return plataforma::Agora(); })) {}

void TReconstrucaoHistorico::FiltrarPacotesJaInseridos(const TVeiculo& v, TListaHistorico& pontos) {
  struct Guardado {
    double local = 0, gmt = 0;
  };
  std::vector<Guardado> guardados;
  try {
    bd::TTransacao t(fBanco, {.SomenteLeitura = true});
    bd::TComando q(t, fOpcoes.HodometroMetros
                          ? "SELECT DISTINCT DATAHORA_GMT, DATAHORA FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = "
                            ":V AND CODIGODISPOSITIVO = :D AND DATAHORA BETWEEN :I AND :F ORDER BY DATAHORA_GMT"
                          : "SELECT DISTINCT DATAHORA FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = :V AND "
                            "CODIGODISPOSITIVO = :D AND DATAHORA BETWEEN :I AND :F ORDER BY DATAHORA");
    q.SetInteger("V", v.CodigoVeiculo);
    q.SetInteger("D", v.CodigoDispositivo);
    q.SetDateTime("I", fOpcoes.DataInicio);
    q.SetDateTime("F", fOpcoes.DataFim);
    q.Executar();
    while (q.Proximo())
      guardados.push_back(fOpcoes.HodometroMetros
                              ? Guardado{q.Campo("DATAHORA").AsDateTime(), q.Campo("DATAHORA_GMT").AsDateTime()}
                              : Guardado{q.Campo("DATAHORA").AsDateTime(), 0});
    t.Commit();
  } catch (const std::exception& e) {
    Log(fmt::format("CarregarHistoricosDoBanco [NumeroSerie = {}][CodigoVeiculo = {}][CodigoDispositivo = {}]: {}",
                    v.NumeroSerie, v.CodigoVeiculo, v.CodigoDispositivo, e.what()));
  }
  Log(fmt::format("Dispositivo [{}] - Históricos em banco [{}]", v.NumeroSerie, guardados.size()));
  Log(fmt::format("Total de pocotes de histórico em Logs [{}] - Aguarde filtro...", pontos.size()));
  for (auto& g : guardados) {
    const int64_t alvo = Segundo(fOpcoes.HodometroMetros ? g.gmt : g.local);
    for (auto it = pontos.begin(); it != pontos.end(); ++it) {
      const double t = fOpcoes.HodometroMetros ? it->second->DataHoraGMT : it->second->DataHora;
      if (Segundo(t) != alvo) continue;
      Log("Ponto de histórico já inserido [" + Texto(g.local) + "] GMT [" + Texto(g.gmt) + "] ");
      pontos.erase(it);
      break;
    }
  }
  Log(fmt::format("Total de pocotes de histórico ainda não inseridos [{}]", pontos.size()));
}

TPontosBaixaRastreamento& TReconstrucaoHistorico::BuscarPontoAnterior(const std::string& serial, int32_t veiculo,
                                                                      double gmt) {
  auto& a = fAnteriores[serial];
  if (a) return *a;
  a = std::make_unique<TPontosBaixaRastreamento>();
  a->Codigo = 0;
  if (veiculo <= 0 || gmt <= 0) return *a;
  bd::TTransacao t(fBanco, {.SomenteLeitura = true});
  bd::TComando q(t, fOpcoes.HodometroMetros
                        ? "SELECT FIRST 1 DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, HODOMETRO, HODOMETRO_SOBRA, "
                          "HORIMETRO, CONSUMO_ABSOLUTO FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = :V AND "
                          "DATAHORA_GMT BETWEEN :I AND :F ORDER BY DATAHORA_GMT DESC"
                        : "SELECT FIRST 1 DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, HODOMETRO, HODOMETRO_SOBRA, "
                          "HORIMETRO, CONSUMO_ABSOLUTO FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = :V AND "
                          "DATAHORA BETWEEN :I AND :F ORDER BY CODIGO DESC");
  q.SetInteger("V", veiculo);
  q.SetDateTime("I", gmt - 10);
  q.SetDateTime("F", gmt);
  q.Executar();
  if (!q.Proximo()) {
    a->Codigo = -1;
  } else {
    a->Codigo = 1;
    a->DataHora = q.Campo("DATAHORA").AsDateTime();
    if (fOpcoes.HodometroMetros) a->DataHoraGMT = q.Campo("DATAHORA_GMT").AsDateTime();
    a->Latitude = q.Campo("LATITUDE").AsInteger();
    a->Longitude = q.Campo("LONGITUDE").AsInteger();
    a->Hodometro = q.Campo("HODOMETRO").AsInt64();
    a->HodometroSobra = q.Campo("HODOMETRO_SOBRA").AsInteger();
    a->Horimetro = q.Campo("HORIMETRO").AsInteger() * 60;
    a->ConsumoAbsoluto = q.Campo("CONSUMO_ABSOLUTO").AsInteger();
    q.Fechar();
  }
  t.Commit();
  return *a;
}

bool TReconstrucaoHistorico::ProcessarHodometroHorimetro(TPontosBaixaRastreamento& p,
                                                         TPontosBaixaRastreamento& a) const {
  bool absoluto = false;
  // The unit's own reading is in metres whether or not a point came before it: without one it
  // would be stored as kilometres, a thousand times too far.
  if (p.Hodometro != 0) {
    if (fOpcoes.HodometroMetros) {
      const int64_t m = p.Hodometro;
      p.Hodometro = m / 1000;
      p.HodometroSobra = static_cast<int32_t>(m % 1000);
    }
    absoluto = true;
  }
  if (a.Codigo >= 0) {
    if (absoluto) {
    } else if (a.Latitude != 0 && a.Longitude != 0 && a.Hodometro > 0) {
      const auto d = static_cast<int64_t>(
          std::floor(DistanciaPontosGPS(p.Longitude / 1e6, p.Latitude / 1e6, a.Longitude / 1e6, a.Latitude / 1e6)));
      if (fOpcoes.HodometroMetros) {
        const int64_t t = a.Hodometro * 1000 + a.HodometroSobra + d;
        p.Hodometro = t / 1000;
        p.HodometroSobra = static_cast<int32_t>(t % 1000);
      } else {
        p.Hodometro = a.Hodometro + d;
        p.HodometroSobra = 0;
      }
    }
    if (p.Horimetro > 0)
      p.Horimetro *= 60;
    else if (a.Latitude != 0 && a.Longitude != 0 && a.Horimetro > 0)
      p.Horimetro = static_cast<int32_t>(std::floor((p.DataHoraGMT - a.DataHoraGMT) * 1440.0 + 1e-9)) + a.Horimetro;
  }
  const int64_t codigo = a.Codigo;
  a.Assign(p);
  a.Codigo = codigo < 0 ? 0 : codigo;  // a point followed from now on, whatever its origin
  return absoluto;
}

TComandoSQL TReconstrucaoHistorico::ComandoPonto(const TVeiculo& v, const TPontosBaixaRastreamento& p,
                                                 bool absoluto) const {
  static const std::vector<std::string> kParametros = {"CODIGOVEICULO",
                                                       "CODIGODISPOSITIVO",
                                                       "DATAHORA",
                                                       "DATAHORA_GMT",
                                                       "CONSUMO",
                                                       "IGNICAO",
                                                       "LONGITUDE",
                                                       "LATITUDE",
                                                       "VELOCIDADE",
                                                       "SINALCELULAR",
                                                       "SINALGPS",
                                                       "CODIGO_PENDENCIA",
                                                       "PARADO",
                                                       "FRENAGEM",
                                                       "GIROMOTOR",
                                                       "TEMPERATURA",
                                                       "TEMPOMOVIMENTO",
                                                       "CHUVA",
                                                       "ABERTURA_PORTA",
                                                       "FECHAMENTO_PORTA",
                                                       "HODOMETRO",
                                                       "HODOMETRO_SOBRA",
                                                       "HORIMETRO",
                                                       "ABSOLUTO",
                                                       "PESO_IDENTIFICADOR",
                                                       "PESO_VALOR",
                                                       "PESO_UNIDADE_MEDIDA",
                                                       "CONSUMO_ABSOLUTO",
                                                       "TRENA",
                                                       "TRENA_DELTA"};
  TComandoSQL c = TComandoSQL::Procedimento("SYS_INSERIRHISTORICO_REPROC", kParametros);
  using I = int64_t;
  c.Set("CODIGOVEICULO", I{v.CodigoVeiculo});
  c.Set("CODIGODISPOSITIVO", I{v.CodigoDispositivo});
  c.Set("CODIGO_PENDENCIA", I{999});
  c.Set("DATAHORA", TDataHoraSQL{p.DataHora});
  c.Set("DATAHORA_GMT", TDataHoraSQL{p.DataHoraGMT});
  c.Set("LATITUDE", I{p.Latitude});
  c.Set("LONGITUDE", I{p.Longitude});
  c.Set("VELOCIDADE", I{p.Velocidade});
  c.Set("SINALCELULAR", I{p.SinalCelular});
  c.Set("SINALGPS", I{p.SinalGPS});
  c.Set("TEMPOMOVIMENTO", double{p.TempoMovimento});
  c.Set("CONSUMO", p.Consumo);
  c.Set("IGNICAO", p.Ignicao);
  c.Set("PARADO", p.Parado);
  c.Set("CHUVA", p.Chuva);
  c.Set("ABERTURA_PORTA", p.AberturaPorta);
  c.Set("FECHAMENTO_PORTA", p.FechamentoPorta);
  if (p.Frenagem >= 0) c.Set("FRENAGEM", I{p.Frenagem});
  if (p.GiroMotor >= 0) c.Set("GIROMOTOR", I{p.GiroMotor});
  if (p.Temperatura >= -40) c.Set("TEMPERATURA", double{p.Temperatura});
  if (fOpcoes.HodometroMetros && p.Hodometro > 0) {
    c.Set("HODOMETRO", I{p.Hodometro});
    c.Set("HODOMETRO_SOBRA", I{p.HodometroSobra});
  }
  if (p.Horimetro > 0) c.Set("HORIMETRO", I{p.Horimetro / 60});
  c.Set("ABSOLUTO", std::string(absoluto ? "T" : "F"));
  if (p.Peso && !p.Peso->Identificador.empty()) {
    c.Set("PESO_IDENTIFICADOR", p.Peso->Identificador);
    c.Set("PESO_VALOR", double{p.Peso->Valor});
    c.Set("PESO_UNIDADE_MEDIDA", I{p.Peso->Unidade_Medida});
  }
  if (p.ConsumoAbsoluto >= 1) c.Set("CONSUMO_ABSOLUTO", I{p.ConsumoAbsoluto});
  if (p.Trena >= 0) c.Set("TRENA", I{p.Trena});
  return c;
}

std::optional<std::filesystem::path> TReconstrucaoHistorico::Processar(const TVeiculo& v, TListaHistorico& pontos,
                                                                       int& processados) {
  FiltrarPacotesJaInseridos(v, pontos);
  Log("Iniciando processo de inserção de histórico [Buscando Lista]");
  TListaComandos lista;
  bool houveInsercao = false;
  if (pontos.empty()) {
    Log("Lista de históricos vazia!");
  } else {
    Log(fmt::format("Históricos encontrados em log: {} - ", pontos.size()));
    auto& anterior = BuscarPontoAnterior(v.NumeroSerie, v.CodigoVeiculo, pontos.begin()->second->DataHoraGMT);
    for (auto& [k, ponto] : pontos) {
      if (fCancelar) break;
      auto& p = *ponto;
      try {
        Log(fmt::format("Inserindo Apontamento - NumeroSerie = [{}] CodigoDispositivo [{}] DataHora [{}]",
                        v.NumeroSerie, v.CodigoDispositivo, Texto(p.DataHora)));
        if (p.RFIDs) p.RFIDs->Clear();
        const bool absoluto = ProcessarHodometroHorimetro(p, anterior);
        lista.Gerar(ComandoPonto(v, p, absoluto));
        ++processados;
        houveInsercao = true;
      } catch (const std::exception& e) {
        houveInsercao = false;
        fCancelar = true;
        Log(fmt::format("InserirHistoricosNoBanco [NumeroSerie = {} CodigoVeiculo = {} CodigoDispositivo = {}]: {}",
                        v.NumeroSerie, v.CodigoVeiculo, v.CodigoDispositivo, e.what()));
      }
    }
  }
  std::optional<std::filesystem::path> arquivo;
  try {
    arquivo = GravarArquivoComandos(lista, fOpcoes.CaminhoLogs, "ComandosHistoricos", v.NumeroSerie, fAgora());
    if (arquivo) Log("Gerando arquivo de comandos: " + arquivo->string());
  } catch (const std::exception& e) {
    Log(std::string("GravarArquivoComandos: ") + e.what());
  }
  if (arquivo && fOpcoes.ExecutarScript) {
    const size_t linhas = lista.Entradas().size();
    Log(fmt::format("Preparando para executar arquivo \"{}\" cpm {} linhas", arquivo->string(), linhas));
    try {
      bd::TTransacao t(fBanco);
      const uint64_t n = SalvarEmBanco(lista, t);
      Log(fmt::format("Atualizados/Inseridos {} registros do arquivo \"{}\"", n, arquivo->string()));
    } catch (const std::exception& e) {
      houveInsercao = false;
      Log(fmt::format("Tentar SalvarEmBanco o arquivo \"{}\" com {} linhas: {}", arquivo->string(), linhas, e.what()));
    }
  }
  // The key order is corrected after the points are in: the rebuilt rows are the ones that
  // arrive with keys out of their time order.
  if (houveInsercao && fOpcoes.OrdenarHistorico) {
    Log(
        fmt::format("Atualizando PKs [NumeroSerie = {} CodigoVeiculo = {} CodigoDispositivo = {}] - Entre {} e Data "
                    "Atual (Linux)",
                    v.NumeroSerie, v.CodigoVeiculo, v.CodigoDispositivo, Texto(fOpcoes.DataInicio)));
    try {
      bd::TTransacao t(fBanco);
      bd::TComando q(t,
                     "EXECUTE PROCEDURE SP_AJUSTA_DATA_HORA_HISTORICO (:DATA_INI, CURRENT_TIMESTAMP, :COD_VEIC, "
                     ":COD_DISPOSITIVO)");
      q.SetDateTime("DATA_INI", fOpcoes.DataInicio);
      q.SetInteger("COD_VEIC", v.CodigoVeiculo);
      q.SetInteger("COD_DISPOSITIVO", v.CodigoDispositivo);
      q.Executar();
      Log("Houve ajuste de PK? [" + q.Campo("CORRECAO").AsString() + "]");
      t.Commit();
    } catch (const std::exception& e) {
      Log(
          fmt::format("qryProcedureAjustaDataHoraHistorico [NumeroSerie = {} CodigoVeiculo = {} CodigoDispositivo = "
                      "{}]: {}",
                      v.NumeroSerie, v.CodigoVeiculo, v.CodigoDispositivo, e.what()));
    }
  } else if (houveInsercao) {
    Log("Não setado para reordenação de histórico!");
  } else {
    Log("Não houve inserção de histórico!");
  }
  return arquivo;
}

}  // namespace leitorlogs
