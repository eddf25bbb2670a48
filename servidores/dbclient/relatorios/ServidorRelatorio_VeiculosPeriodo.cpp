// TServidorRelatorio: the vehicle-visits report. For each vehicle and period: its driver scales,
// its alarms, its positions, the places it visited (from its entry and exit alarms matched against
// the rectangles around the customers and reference points of its operation) and the places it
// was planned to visit (of its areas, routes or itineraries).
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

namespace {

// A customer or reference point of the operation with the rectangle of 9 millionths of a degree
// per metre of radius around it; a point without coordinates or radius has no rectangle.
struct TLugar {
  int32_t Codigo = 0;
  std::string Descricao;
  int32_t Raio = 0, Latitude = 0, Longitude = 0;
  bool Retangulo = false;
  int64_t LatMin = 0, LatMax = 0, LonMin = 0, LonMax = 0;
  std::string Endereco;
  int32_t Numero = 0;
  std::string Bairro, Cidade, UF, Chave;
};

std::vector<TLugar> LerLugares(TDatasetRelatorio& q) {
  std::vector<TLugar> r;
  q.Abrir();
  while (q.Proximo()) {
    TLugar l;
    l.Codigo = q.Campo("CODIGO").AsInteger();
    l.Descricao = q.Campo("DESCRICAO").AsString();
    l.Raio = q.Campo("RAIO").AsInteger();
    l.Latitude = q.Campo("LATITUDE").AsInteger();
    l.Longitude = q.Campo("LONGITUDE").AsInteger();
    l.Retangulo = !q.Campo("LATITUDE_MIN").IsNull() && !q.Campo("LONGITUDE_MIN").IsNull();
    if (l.Retangulo) {
      l.LatMin = q.Campo("LATITUDE_MIN").AsInt64();
      l.LatMax = q.Campo("LATITUDE_MAX").AsInt64();
      l.LonMin = q.Campo("LONGITUDE_MIN").AsInt64();
      l.LonMax = q.Campo("LONGITUDE_MAX").AsInt64();
    }
    l.Endereco = q.Campo("ENDERECO").AsString();
    l.Numero = q.Campo("NUMERO").AsInteger();
    l.Bairro = q.Campo("BAIRRO").AsString();
    l.Cidade = q.Campo("CIDADE").AsString();
    l.UF = q.Campo("UF").AsString();
    l.Chave = q.Campo("CHAVEESTRANGEIRA").AsString();
    r.push_back(std::move(l));
  }
  return r;
}

// Every place whose rectangle holds the point, borders included, in the table's order.
std::vector<const TLugar*> Lugares(const std::vector<TLugar>& tabela, int64_t latitude, int64_t longitude) {
  std::vector<const TLugar*> r;
  for (const auto& l : tabela)
    if (l.Retangulo && l.LonMax >= longitude && l.LonMin <= longitude && l.LatMax >= latitude && l.LatMin <= latitude)
      r.push_back(&l);
  return r;
}

// A stop of an itinerary, or an area or route holding a customer (only the names then).
struct TRegiao {
  bool ApelidoNulo = true;
  std::string Apelido, Descricao;
  int32_t Posicao = 0;
  std::string TipoPonto;
  TDateTime JanelaInicio = 0, JanelaTermino = 0, Chegada = 0, Saida = 0;
  double Tolerancia = 0;
};

std::vector<TRegiao> LerRegioes(TDatasetRelatorio& q, bool paradas) {
  std::vector<TRegiao> r;
  q.Abrir();
  while (q.Proximo()) {
    TRegiao g;
    g.ApelidoNulo = q.Campo("APELIDO").IsNull();
    g.Apelido = q.Campo("APELIDO").AsString();
    g.Descricao = q.Campo("DESCRICAO").AsString();
    if (paradas) {
      g.Posicao = q.Campo("POSICAO").AsInteger();
      g.TipoPonto = q.Campo("TIPO_PONTO").AsString();
      g.JanelaInicio = q.Campo("JANELA_INICIO").AsDateTime();
      g.JanelaTermino = q.Campo("JANELA_TERMINO").AsDateTime();
      g.Chegada = q.Campo("DATAHORA_CHEGADA").AsDateTime();
      g.Saida = q.Campo("DATAHORA_SAIDA").AsDateTime();
      g.Tolerancia = q.Campo("TEMPO_TOLERANCIA").AsDouble();
    }
    r.push_back(std::move(g));
  }
  return r;
}

bool OrigemOuDestino(const std::string& tipo) { return tipo == "O" || tipo == "D"; }

// The time of day in milliseconds: windows are compared on it alone.
int64_t HoraDoDia(TDateTime dt) {
  const int64_t ms = std::llround(dt * 86400000.0);
  const int64_t dia = 86400000;
  return ((ms % dia) + dia) % dia;
}

// The first stop (after `inicio`, skipping origins and destinations when asked) whose window
// holds the moment's time of day, both bounds excluded; -1: none.
int32_t ParadaDaJanela(const std::vector<TRegiao>& paradas, TDateTime momento, bool pularOrigemDestino) {
  const int64_t h = HoraDoDia(momento);
  for (size_t i = 0; i < paradas.size(); ++i) {
    const auto& p = paradas[i];
    if (pularOrigemDestino && OrigemOuDestino(p.TipoPonto)) continue;
    if (HoraDoDia(p.JanelaInicio) < h && h < HoraDoDia(p.JanelaTermino)) return static_cast<int32_t>(i);
  }
  return -1;
}

sdb::TRelReferencias* Listada(const sdb::ListaRelReferencias& refs, int32_t codigo) {
  for (int32_t i = 0; i < refs.GetCount(); ++i)
    if (refs.GetItems(i)->CodigoReferencia == codigo) return refs.GetItems(i);
  return nullptr;
}

void Passagem(sdb::TRelReferencias& ref, TDateTime quando, sdb::TipoHorario tipo) {
  auto& h = ref.GetListaHorariosCumpridos().Add();
  h.DataHora = quando;
  h.Tipo = tipo;
  h.CodigoProgramacaoHorario = 0;
}

// An entry alarm or an exit alarm no place holds: a place of its own, named after the alarm.
void LugarDoAlarme(sdb::ListaRelReferencias& refs, const sdb::TRelAlarmes& a, bool entrada) {
  auto& r = refs.Add();
  r.CodigoReferencia = a.CodigoPlanoAlarmeEvento;
  r.Longitude = a.Longitude;
  r.Latitude = a.Latitude;
  r.Referencia = a.Descricao;
  r.Tipo = "A";
  if (entrada) {
    r.Observacao = a.ObsAlarme;
    Passagem(r, a.DataHora, sdb::TipoHorario_EntradaPC);
  }
  Passagem(r, a.DataHoraTermino, sdb::TipoHorario_SaidaPC);
}

// The visits of one vehicle item: everything of one item lives here, the operation's places come
// from the call.
class TVisitasVeiculo {
public:
  TVisitasVeiculo(const sdb::TVeiculosPeriodo& v, const std::vector<TLugar>& clientes,
                  const std::vector<TLugar>& referencias, sdb::ListaRelReferencias& refs,
                  std::function<TDatasetRelatorio&(std::string_view)> dataset,
                  std::map<std::string, std::vector<TRegiao>>& regioesLidas)
      : fV(v),
        fClientes(clientes),
        fReferencias(referencias),
        fRefs(refs),
        fDataset(std::move(dataset)),
        fRegioesLidas(regioesLidas) {
    fOperacao = v.TVeiculosPeriodo::CodigoOperacao;
    fItinerario = v.TipoCliente == "I" && v.GetRegioes().GetCount() > 0;
    fComRegioes = v.GetRegioes().GetCount() > 0;
  }

  // Entry ("NPI") and exit ("NPF") alarms become visits and leave the alarm list.
  void Visitas(sdb::ListaRelAlarmes& alarmes) {
    bool primeiraSaida = true;
    int32_t i = 0;
    while (i < alarmes.GetCount()) {
      sdb::TRelAlarmes& a = *alarmes.GetItems(i);
      if (a.TipoEvento == "NPI") {
        primeiraSaida = false;
        const auto cs = Lugares(fClientes, a.Latitude, a.Longitude);
        const auto rs = Lugares(fReferencias, a.Latitude, a.Longitude);
        if (!cs.empty()) Casar(a, cs, "C");
        if (!rs.empty()) Casar(a, rs, "R");
        if (cs.empty() && rs.empty()) LugarDoAlarme(fRefs, a, true);
        alarmes.Delete(i);
      } else if (a.TipoEvento == "NPF") {
        if (primeiraSaida) {
          primeiraSaida = false;
          SaidaSemEntrada(a);
        }
        alarmes.Delete(i);
      } else {
        ++i;
      }
    }
  }

  // The rules of the remaining alarms: only outside, or only inside, customers or reference points.
  void RegrasDeLugar(sdb::ListaRelAlarmes& alarmes) {
    int32_t i = 0;
    while (i < alarmes.GetCount()) {
      const sdb::TRelAlarmes& a = *alarmes.GetItems(i);
      const bool emCliente = !Lugares(fClientes, a.Latitude, a.Longitude).empty();
      bool remover = (a.ExcetoClientes && emCliente) || (a.SomenteDentroCliente && !emCliente);
      if (!remover) {
        const bool emReferencia = !Lugares(fReferencias, a.Latitude, a.Longitude).empty();
        remover = (a.ExcetoReferencia && emReferencia) || (a.SomenteDentroReferencia && !emReferencia);
      }
      if (remover)
        alarmes.Delete(i);
      else
        ++i;
    }
  }

  // The planned points not yet listed, in the order of the regions and of their rows.
  void Planejados(const std::vector<std::array<std::string, 9>>& periodos) {
    const auto& regioes = fV.GetRegioes();
    for (int32_t k = 0; k < regioes.GetCount(); ++k) {
      const int32_t codigo = regioes.GetItems(k);
      std::string nome;
      std::string_view param;
      if (fV.TipoCliente == "A") {
        nome = "VisitasVeiculos.IdentificarClientesArea";
        param = "CODIGOAREA";
      } else if (fV.TipoCliente == "I") {
        nome = "VisitasVeiculos.IdentificarClientesItinerario";
        param = "CODIGOROTEIRO";
      } else if (fV.TipoCliente == "R") {
        nome = "VisitasVeiculos.IdentificarClientesRoteiro";
        param = "CODIGOROTEIRO";
      } else {
        continue;
      }
      auto& q = fDataset(nome);
      q.Param("CODIGOOPERACAO", fOperacao).Param(param, codigo);
      q.Abrir();
      while (q.Proximo()) {
        const int32_t cod = q.Campo("CODIGO").AsInteger();
        if (Listada(fRefs, cod)) continue;
        auto& r = fRefs.Add();
        r.CodigoReferencia = cod;
        r.Longitude = q.Campo("LONGITUDE").AsInteger();
        r.Latitude = q.Campo("LATITUDE").AsInteger();
        r.Raio = q.Campo("RAIO").AsInteger();
        r.Referencia = q.Campo("DESCRICAO").AsString();
        r.Posicao = q.Campo("POSICAO").AsInteger();
        r.Tipo = q.Campo("TIPO").AsString();
        r.Regiao =
            q.Campo("APELIDOREGIAO").IsNull() ? q.Campo("REGIAO").AsString() : q.Campo("APELIDOREGIAO").AsString();
        auto& i = r.GetInfoReferencia();
        i.Endereco = q.Campo("ENDERECO").AsString();
        i.Numero = q.Campo("NUMERO").AsInteger();
        i.Bairro = q.Campo("BAIRRO").AsString();
        i.Cidade = q.Campo("CIDADE").AsString();
        i.UF = q.Campo("UF").AsString();
        auto& d = r.GetDiasVisitas();
        if (fV.TipoCliente == "I") {
          r.JanelaInicio = q.Campo("JANELA_INICIO").AsDateTime();
          r.JanelaTermino = q.Campo("JANELA_TERMINO").AsDateTime();
          if (r.JanelaTermino < r.JanelaInicio) r.JanelaTermino += 1;
          r.ChegadaPrevista = q.Campo("DATAHORA_CHEGADA").AsDateTime();
          r.SaidaPrevista = q.Campo("DATAHORA_SAIDA").AsDateTime();
          if (r.SaidaPrevista < r.ChegadaPrevista) r.SaidaPrevista += 1;
          r.Tolerancia = q.Campo("TEMPO_TOLERANCIA").AsDouble();
          d.Domingo = d.Segunda = d.Terca = d.Quarta = d.Quinta = d.Sexta = d.Sabado = true;
        } else if (fV.CodigoPeriodoVisita >= 0 && !q.Campo("CODIGOPERIODOVISITA").IsNull()) {
          const std::string periodo = std::to_string(fV.CodigoPeriodoVisita);
          const std::string visita = std::to_string(q.Campo("CODIGOPERIODOVISITA").AsInteger());
          for (const auto& p : periodos) {
            if (p[0] != periodo || p[1] != visita) continue;
            d.Domingo = p[2] == "T";
            d.Segunda = p[3] == "T";
            d.Terca = p[4] == "T";
            d.Quarta = p[5] == "T";
            d.Quinta = p[6] == "T";
            d.Sexta = p[7] == "T";
            d.Sabado = p[8] == "T";
            break;
          }
        }
      }
    }
  }

private:
  // An exit alarm before any entry of the period: the place of the vehicle's latest entry before it.
  void SaidaSemEntrada(sdb::TRelAlarmes& a) {
    auto& q = fDataset("VisitasVeiculos.IdentificarUltimaEntradaVeiculoAlarme");
    q.Param("DATAHORA", a.DataHoraTermino).Param("CODIGOVEICULO", fV.CodigoVeiculo);
    q.Abrir();
    bool casou = false;
    if (q.Proximo()) {
      const int64_t lat = q.Campo("LATITUDE").AsInt64(), lon = q.Campo("LONGITUDE").AsInt64();
      const auto cs = Lugares(fClientes, lat, lon);
      if (!cs.empty()) {
        Casar(a, cs, "C");
        casou = true;
      } else {
        const auto rs = Lugares(fReferencias, lat, lon);
        if (!rs.empty()) {
          Casar(a, rs, "R");
          casou = true;
        }
      }
      if (!casou) {
        a.DataHora = 0;
        if (!q.Campo("DESCRICAO_USUARIO").IsNull())
          a.Descricao = q.Campo("DESCRICAO_USUARIO").AsString();
        else if (!q.Campo("DESCRICAO").IsNull())
          a.Descricao = q.Campo("DESCRICAO").AsString();
      }
    }
    if (!casou) LugarDoAlarme(fRefs, a, false);
  }

  // The stops of a point in the operation's itineraries of the vehicle's first day.
  std::vector<TRegiao> Paradas(int32_t codigo, const std::string& tipo) {
    const bool cliente = tipo == "C";
    const char* nome =
        cliente ? "VisitasVeiculos.IdentificarItinerarioCliente" : "VisitasVeiculos.IdentificarItinerarioReferencia";
    const double dia = std::floor(fV.DataHoraInicial);
    const std::string chave = fmt::format("{}|{}|{}|{}", nome, fOperacao, codigo, dia);
    if (auto it = fRegioesLidas.find(chave); it != fRegioesLidas.end()) return it->second;
    auto& q = fDataset(nome);
    q.Param(cliente ? "CODIGOCLIENTE" : "CODIGOREFERENCIA", codigo)
        .Param("CODIGOOPERACOES", fOperacao)
        .Param("DATA", dia)
        .Param("DIA_SEMANA", plataforma::DiaDaSemana(fV.DataHoraInicial) - 1);
    return fRegioesLidas[chave] = LerRegioes(q, true);
  }

  // The alarm's passages go to every place of the filtered table.
  void Casar(const sdb::TRelAlarmes& a, const std::vector<const TLugar*>& lugares, const std::string& tipo) {
    for (const TLugar* l : lugares) {
      sdb::TRelReferencias* listada = Listada(fRefs, l->Codigo);
      std::vector<TRegiao> paradas;
      if (fItinerario) paradas = Paradas(l->Codigo, tipo);
      // The current stop of the region rows: the first, or the one a window scan stopped on;
      // -1 when a scan ran past the last.
      int32_t atual = 0;
      sdb::TRelReferencias* escolhida = listada;
      bool nova = listada == nullptr;
      // The vehicle follows an itinerary: a point listed already may be another stop of it, the
      // one whose window holds the alarm's time.
      if (listada && fItinerario && !paradas.empty()) {
        const bool od = OrigemOuDestino(paradas.front().TipoPonto);
        if (paradas.size() > (od ? 2u : 1u)) {
          atual = ParadaDaJanela(paradas, a.DataHora, od);
          if (atual >= 0) {
            escolhida = nullptr;
            const int32_t pos = paradas[static_cast<size_t>(atual)].Posicao;
            for (int32_t i = 0; i < fRefs.GetCount() && !escolhida; ++i)
              if (fRefs.GetItems(i)->Posicao == pos) escolhida = fRefs.GetItems(i);
            nova = escolhida == nullptr;
          } else if (!od) {
            nova = true;
          }
        }
      }
      if (nova) escolhida = &NovaEntrada(*l, tipo, paradas, atual);
      if (a.TipoEvento != "NPF") Passagem(*escolhida, a.DataHora, sdb::TipoHorario_EntradaPC);
      if (a.DataHoraTermino > 0) Passagem(*escolhida, a.DataHoraTermino, sdb::TipoHorario_SaidaPC);
    }
  }

  sdb::TRelReferencias& NovaEntrada(const TLugar& l, const std::string& tipo, const std::vector<TRegiao>& paradas,
                                    int32_t atual) {
    auto& r = fRefs.Add();
    r.CodigoReferencia = l.Codigo;
    r.Longitude = l.Longitude;
    r.Latitude = l.Latitude;
    r.Raio = l.Raio;
    r.Referencia = l.Descricao;
    r.ChaveEstrangeira = l.Chave;
    r.Tipo = tipo;
    auto& i = r.GetInfoReferencia();
    i.Endereco = l.Endereco;
    i.Numero = l.Numero;
    i.Bairro = l.Bairro;
    i.Cidade = l.Cidade;
    i.UF = l.UF;
    if (!fComRegioes) return r;
    std::vector<TRegiao> regioes;
    const TRegiao* g = nullptr;
    if (fItinerario) {
      if (atual >= 0 && static_cast<size_t>(atual) < paradas.size()) g = &paradas[static_cast<size_t>(atual)];
    } else if (tipo == "C" && (fV.TipoCliente == "A" || fV.TipoCliente == "R")) {
      const char* nome = fV.TipoCliente == "A" ? "VisitasVeiculos.IdentificarAreaCliente"
                                               : "VisitasVeiculos.IdentificarRoteiroCliente";
      const std::string chave = fmt::format("{}|{}|{}", nome, fOperacao, l.Codigo);
      if (auto it = fRegioesLidas.find(chave); it != fRegioesLidas.end()) {
        regioes = it->second;
      } else {
        auto& q = fDataset(nome);
        q.Param("CODIGOOPERACOES", fOperacao).Param("CODIGOCLIENTE", l.Codigo);
        regioes = fRegioesLidas[chave] = LerRegioes(q, false);
      }
      if (!regioes.empty()) g = &regioes.front();
    }
    if (!g) return r;
    r.Regiao = g->ApelidoNulo ? g->Descricao : g->Apelido;
    if (fItinerario && !OrigemOuDestino(g->TipoPonto)) {
      r.Posicao = g->Posicao;
      r.JanelaInicio = g->JanelaInicio;
      r.JanelaTermino = g->JanelaTermino;
      r.ChegadaPrevista = g->Chegada;
      r.SaidaPrevista = g->Saida;
      r.Tolerancia = g->Tolerancia;
    }
    return r;
  }

  const sdb::TVeiculosPeriodo& fV;
  const std::vector<TLugar>& fClientes;
  const std::vector<TLugar>& fReferencias;
  sdb::ListaRelReferencias& fRefs;
  std::function<TDatasetRelatorio&(std::string_view)> fDataset;
  // The stops, areas and routes of a point read in this call, by dataset, operation, point and day.
  std::map<std::string, std::vector<TRegiao>>& fRegioesLidas;
  int32_t fOperacao = 0;
  bool fItinerario = false, fComRegioes = false;
};

}  // namespace

std::unique_ptr<sdb::ListaRelatorioReferencias> TServidorRelatorio::MontarRelatorioVeiculosPeriodo(
    const sdb::ListaVeiculosPeriodo* Veiculos, int32_t) {
  InicioOperacao = std::chrono::steady_clock::now();
  auto r = std::make_unique<sdb::ListaRelatorioReferencias>();
  ExigirSessao();
  // The look-ups of the call are prepared once and opened again with new values.
  std::map<std::string, std::unique_ptr<TDatasetRelatorio>, std::less<>> preparados;
  auto dataset = [&](std::string_view nome) -> TDatasetRelatorio& {
    auto it = preparados.find(nome);
    if (it == preparados.end())
      it = preparados.emplace(std::string(nome), std::make_unique<TDatasetRelatorio>(Dataset(nome))).first;
    return *it->second;
  };
  try {
    // The company's visit periods: CODIGOPERIODO, CODIGOPERIODOVISITA and the seven days.
    std::vector<std::array<std::string, 9>> periodos;
    {
      auto q = Dataset("VisitasVeiculos.PeriodosVisita");
      q.Abrir();
      static constexpr const char* kDias[] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"};
      while (q.Proximo()) {
        std::array<std::string, 9> p;
        p[0] = q.Campo("CODIGOPERIODO").IsNull() ? "" : std::to_string(q.Campo("CODIGOPERIODO").AsInteger());
        p[1] =
            q.Campo("CODIGOPERIODOVISITA").IsNull() ? "" : std::to_string(q.Campo("CODIGOPERIODOVISITA").AsInteger());
        for (int d = 0; d < 7; ++d) p[static_cast<size_t>(d + 2)] = q.Campo(kDias[d]).AsString();
        periodos.push_back(std::move(p));
      }
    }
    // The operation's places stay from one vehicle to the next while the operation is the same.
    std::map<std::string, std::vector<TRegiao>> regioesLidas;
    plataforma::bd::TComando dono(Transacao(),
                                  "SELECT COUNT(*) FROM VEICULOS WHERE CODIGO = :V AND CODIGOEMPRESA = :E");
    bool carregado = false;
    int32_t operacaoAnterior = 0;
    std::vector<TLugar> clientes, referencias;
    for (int32_t i = 0; Veiculos && i < Veiculos->GetCount(); ++i) {
      const sdb::TVeiculosPeriodo* v = Veiculos->GetItems(i);
      if (!v) continue;
      auto& rel = r->Add();
      rel.CodigoVeiculo = v->CodigoVeiculo;
      rel.Placa = v->Placa;
      rel.Veiculo = v->Descricao;
      rel.PorPeriodo = v->PorPeriodo;
      // A vehicle of another company gets its own row back and nothing of the database.
      dono.SetInteger("V", v->CodigoVeiculo);
      dono.SetInt64("E", Empresa());
      dono.Executar();
      if (!(dono.Proximo() && dono.Campo(0u).AsInt64() > 0)) {
        fDM.Log().Adicionar(
            fmt::format("TServidorRelatorio.MontarRelatorioVeiculosPeriodo CodigoVeiculo({}) fora da empresa {}",
                        v->CodigoVeiculo, Empresa()),
            false, {}, stError);
        continue;
      }
      const int32_t operacao = v->TVeiculosPeriodo::CodigoOperacao;
      {
        auto& q = dataset("VisitasVeiculos.EscalasVeiculoPeriodo");
        q.Param("CODIGOVEICULO", v->CodigoVeiculo)
            .Param("DATAHORA_INI", v->DataHoraInicial)
            .Param("DATAHORA_FIM", v->DataHoraFinal);
        q.Abrir();
        auto& escalas = rel.GetListaEscalas();
        while (q.Proximo()) {
          auto& e = escalas.Add();
          e.Motorista = q.Campo("APELIDO").IsNull() ? q.Campo("MOTORISTA").AsString() : q.Campo("APELIDO").AsString();
          e.DataHoraInicio = q.Campo("INICIO").AsDateTime();
          e.DataHoraFim = q.Campo("TERMINO").AsDateTime();
        }
      }
      // The alarms and the positions each keep what they read before a failure; the rest goes on.
      try {
        auto& q = dataset("VisitasVeiculos.AlarmesVeiculoOperacao");
        q.Param("CODIGOVEICULO", v->CodigoVeiculo)
            .Param("CODIGOOPERACAO", operacao)
            .Param("DATAHORA_INI", v->DataHoraInicial)
            .Param("DATAHORA_FIM", v->DataHoraFinal);
        q.Abrir();
        MontarAlarmes(q, operacao, rel.GetListaAlarmes(), false);
      } catch (const sdb::ExceptionSession&) {
        throw;
      } catch (const std::exception&) {
      }
      try {
        auto& q = dataset("VisitasVeiculos.HistoricoRastreamentoPeriodo");
        q.Param("CODIGOVEICULO", v->CodigoVeiculo)
            .Param("DATAHORA_INI", v->DataHoraInicial)
            .Param("DATAHORA_FIM", v->DataHoraFinal);
        q.Abrir();
        auto& pos = rel.GetListaPosicoes();
        while (q.Proximo()) {
          auto& p = pos.Add();
          p.DataHora = q.Campo("DATAHORA").AsDateTime();
          p.Longitude = q.Campo("LONGITUDE").AsInteger();
          p.Latitude = q.Campo("LATITUDE").AsInteger();
          p.Parado = q.Campo("PARADO").AsString() == "T";
          p.OrigemPonto = q.Campo("ORIGEM").AsString();
          p.Velocidade = q.Campo("VELOCIDADE").AsInteger();
          p.Frenagem = q.Campo("FRENAGEM").IsNull() ? -1 : q.Campo("FRENAGEM").AsInteger();
          p.GiroMotor = q.Campo("GIROMOTOR").IsNull() ? -1 : q.Campo("GIROMOTOR").AsInteger();
          p.Temperatura = q.Campo("TEMPERATURA").IsNull() ? -1 : q.Campo("TEMPERATURA").AsInteger();
        }
      } catch (const sdb::ExceptionSession&) {
        throw;
      } catch (const std::exception&) {
      }
      if (!carregado || operacao != operacaoAnterior) {
        operacaoAnterior = operacao;
        carregado = true;
        auto qc = Dataset("VisitasVeiculos.IdentificarClientesOperacao");
        qc.Param("CODIGOOPERACAO", operacao);
        clientes = LerLugares(qc);
        auto qr = Dataset("VisitasVeiculos.IdentificarReferenciasOperacao");
        qr.Param("CODIGOOPERACAO", operacao);
        referencias = LerLugares(qr);
      }
      TVisitasVeiculo visitas(*v, clientes, referencias, rel.GetListaReferencias(), dataset, regioesLidas);
      visitas.Visitas(rel.GetListaAlarmes());
      visitas.RegrasDeLugar(rel.GetListaAlarmes());
      visitas.Planejados(periodos);
    }
    fConexao.Commit();
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    throw;
  }
  return r;
}

}  // namespace dbclient
