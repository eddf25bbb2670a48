/*
 * Asks for the vehicles' alarms in batches and builds the report's rows from the answers.
 * OrdenarEntradasPorOperacao comes first, then PedirAlarmesEmLotes, then MontarLinhas, which fills
 * the vehicle, alarm and detail rows, and last MontarDistancias, which sorts the detail rows and
 * completes their distances and intervals. Results and inputs are matched by position, so their
 * order must be kept between the steps. The server call, the places, the geocoding and the storing
 * of addresses come in as functions from the caller.
 */
#include "cliente/relatorios/operacionais/uMontagemRelatorioAlarmes.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/texto.h"

namespace cliente::relalarmes {

namespace sdb = ServidorDataBase_Intf;

namespace {

// Alarm coordinates are integers in millionths of a degree: -23550000 becomes -23.55.
constexpr double kMicro = 1000000.0;

// Zero or a negative value means no date, and becomes an empty optional so that it neither prints
// nor sorts as a real one.
std::optional<TDateTime> SePositivo(TDateTime t) {
  if (t > 0) return t;
  return std::nullopt;
}

}  // namespace

// Highest operation code first, keeping the given order inside each operation. Bringing equal
// operations together lets MontarLinhas load each one's places once instead of at every switch.
void OrdenarEntradasPorOperacao(sdb::ListaVeiculosPeriodo& entradas) {
  std::vector<const sdb::TVeiculosPeriodo*> ordem;
  for (int32_t i = 0; i < entradas.GetCount(); ++i)
    if (const auto* e = entradas.GetItems(i)) ordem.push_back(e);
  std::stable_sort(ordem.begin(), ordem.end(), [](const auto* a, const auto* b) {
    return a->TVeiculosPeriodo::CodigoOperacao > b->TVeiculosPeriodo::CodigoOperacao;
  });
  // The sorted pointers still point into entradas, so the copies are gathered in a separate list
  // and assigned back only at the end. Null items were skipped, so the list may come back shorter.
  sdb::ListaVeiculosPeriodo nova;
  for (const auto* e : ordem) {
    auto& n = nova.Add();
    n.Assign(*e);
    // The visit period, the regions and the schedule flag are cleared on every copy, so the
    // request goes by vehicle and dates without them.
    n.CodigoPeriodoVisita = 0;
    n.GetRegioes().Clear();
    n.UtilizarEscala = false;
  }
  entradas.Assign(nova);
}

std::unique_ptr<sdb::ListaRelatorioReferencias> PedirAlarmesEmLotes(const sdb::ListaVeiculosPeriodo& entradas,
                                                                    const TMontarAlarmes& montar,
                                                                    const std::function<void()>& pendentes) {
  auto r = std::make_unique<sdb::ListaRelatorioReferencias>();
  // Batches run in sequence and their answers are appended in the same order, which keeps results
  // in the order of the inputs. A null answer adds nothing.
  for (const auto& [inicio, quantidade] : LotesChamadas(static_cast<size_t>(entradas.GetCount()))) {
    // Called before and after each request so the caller can do its waiting work between them; it
    // may be empty.
    if (pendentes) pendentes();
    sdb::ListaVeiculosPeriodo lote;
    for (size_t i = inicio; i < inicio + quantidade; ++i)
      lote.Add().Assign(*entradas.GetItems(static_cast<int32_t>(i)));
    const auto resposta = montar(lote);
    if (resposta)
      for (int32_t k = 0; k < resposta->GetCount(); ++k) r->Add().Assign(*resposta->GetItems(k));
    if (pendentes) pendentes();
  }
  return r;
}

TRelatorioAlarmesMontado MontarLinhas(const sdb::ListaRelatorioReferencias& resultado,
                                      const std::vector<TEntradaRelatorio>& entradas,
                                      const std::set<std::string>& tiposMarcados, bool georreferenciar,
                                      const TServicosMontagem& servicos) {
  TRelatorioAlarmesMontado m;
  TLocaisOperacao locais;
  for (int32_t i = 0; i < resultado.GetCount(); ++i) {
    const sdb::TRelatorioReferencia* r = resultado.GetItems(i);
    if (!r) continue;
    const size_t iu = static_cast<size_t>(i);
    // The input at the same position decides the operation; the result's own is used only when
    // there are more results than inputs.
    const int32_t operacao = iu < entradas.size() ? entradas[iu].CodigoOperacao : r->CodigoOperacao;
    TVeiculoRelatorio v;
    v.CodigoVeiculo = r->CodigoVeiculo;
    v.Motorista = r->Motorista;
    v.Placa = r->Placa;
    v.Veiculo = r->Veiculo;
    v.Identificador = r->Identificador;
    v.CodigoOperacao = operacao;
    // The dates, unlike the operation, are looked up by vehicle: the first input with this code
    // wins, and without one they keep their defaults.
    for (const auto& e : entradas)
      if (e.CodigoVeiculo == r->CodigoVeiculo) {
        v.DataHoraInicial = e.DataHoraInicial;
        v.DataHoraFinal = e.DataHoraFinal;
        break;
      }
    const auto& alarmes = r->GetListaAlarmes();
    v.TotalAlarmes = alarmes.GetCount();

    // The places are the operation's: loaded again only when the operation changes.
    if (i == 0 || (iu < entradas.size() && iu > 0 && entradas[iu - 1].CodigoOperacao != operacao)) {
      // Emptied before loading so that an alarm is never described by a place of the previous
      // operation. Without the service the list stays empty.
      locais.Limpar();
      if (servicos.LocaisOperacao)
        for (auto& l : servicos.LocaisOperacao(operacao)) locais.Adicionar(std::move(l));
    }

    int32_t linhas = 0;
    for (int32_t k = 0; k < alarmes.GetCount(); ++k) {
      const sdb::TRelAlarmes* a = alarmes.GetItems(k);
      // Types not checked are dropped here; each alarm that passes yields one row in Alarmes and
      // one in Referencias.
      if (!a || !tiposMarcados.count(a->Identificador)) continue;
      ++linhas;
      TAlarmeRelatorio al;
      al.CodigoVeiculo = r->CodigoVeiculo;
      al.Codigo = a->CodigoPlanoAlarmeEvento;
      al.Descricao = a->Descricao;
      al.DataHora = a->DataHora;
      al.DataHoraTermino = a->DataHoraTermino;
      al.Latitude = a->Latitude;
      al.Longitude = a->Longitude;
      al.Velocidade = a->Velocidade;
      al.Endereco = a->GetInfoEndereco().Endereco;
      al.Bairro = a->GetInfoEndereco().Bairro;
      al.Observacao = a->ObsAlarme;
      al.Status = a->Status;
      al.InfoAdicionais = a->InfoAdicionais;
      al.Alarme = TextoAlarme(a->Descricao, a->DataHora, a->Velocidade);
      m.Alarmes.push_back(std::move(al));

      TReferenciaRelatorio d;
      d.CodigoVeiculo = r->CodigoVeiculo;
      d.CodigoReferencia = a->CodigoPlanoAlarmeEvento;
      d.CodigoOperacao = r->CodigoOperacao;
      d.Chegada = SePositivo(a->DataHora);
      // The end time is preferred, then the termination time; with neither positive the departure
      // is empty.
      d.Saida = a->DataHoraFim > 0 ? SePositivo(a->DataHoraFim) : SePositivo(a->DataHoraTermino);
      d.Latitude = a->Latitude;
      d.Longitude = a->Longitude;
      d.LatitudeFim = CoordenadaFim(a->LatitudeFim);
      d.LongitudeFim = CoordenadaFim(a->LongitudeFim);
      d.DataHoraFim = SePositivo(a->DataHoraFim);
      d.Distancia = a->Distancia;
      d.Referencia = "* * " + plataforma::MaiusculasPt(a->Descricao);
      // Speed is shown only when positive: "Excesso" at 92 gives "* * EXCESSO (Vel=92 km/h)".
      if (a->Velocidade > 0) d.Referencia += fmt::format(" (Vel={} km/h)", a->Velocidade);
      d.Motorista = a->Motorista;
      d.Veiculo = PrimeirosCaracteres(a->Veiculo, 20);
      d.Observacao = a->ObsAlarme;
      d.Status = a->Status;
      d.EventoSincronizado = a->Evento_Sincronizado == "T";
      d.Agrupamento1 = a->Agrupamento_1;
      d.Agrupamento2 = a->Agrupamento_2;
      d.InfoAdicionais = a->InfoAdicionais;

      const auto& ie = a->GetInfoEndereco();
      const TInfoEndereco info{ie.UF, ie.Cidade, ie.Bairro, ie.Endereco};
      const double lat = a->Latitude / kMicro, lon = a->Longitude / kMicro;
      const std::string proximo = locais.DescreverLocalProximo(lat, lon);
      // The geocoder is passed as a function, so it runs only if EnderecoAlarme calls it; with no
      // service the answer is "Erro".
      const auto e = EnderecoAlarme(info, proximo, georreferenciar, [&](const std::string& entreColchetes) {
        return servicos.Geocodificar ? servicos.Geocodificar(entreColchetes, lat, lon) : std::string("Erro");
      });
      d.Endereco = e.Endereco;
      d.Bairro = ie.Bairro;
      d.Georreferenciado = e.Georreferenciado;
      // Only an address that EnderecoAlarme marks for storing is sent back, under the alarm's
      // code.
      if (e.Armazenar && servicos.InserirAlarmeEndereco)
        servicos.InserirAlarmeEndereco(a->CodigoPlanoAlarmeEvento, *e.Armazenar);
      m.Referencias.push_back(std::move(d));
    }
    // The total becomes the rows kept: 10 alarms with 4 of checked types give 4. A vehicle left
    // with 0 still gets its row.
    if (v.TotalAlarmes != linhas) v.TotalAlarmes = linhas;
    m.Veiculos.push_back(std::move(v));
  }
  return m;
}

// Reorders m.Referencias in place, so positions taken before this call no longer hold.
void MontarDistancias(const sdb::ListaRelatorioReferencias& resultado, TRelatorioAlarmesMontado& m) {
  std::stable_sort(m.Referencias.begin(), m.Referencias.end(),
                   [](const TReferenciaRelatorio& a, const TReferenciaRelatorio& b) {
                     if (a.CodigoVeiculo != b.CodigoVeiculo) return a.CodigoVeiculo < b.CodigoVeiculo;
                     // Rows without an arrival come first within their vehicle. Past this line
                     // both have one or both lack it, so reading b's below is valid.
                     if (a.Chegada.has_value() != b.Chegada.has_value()) return !a.Chegada.has_value();
                     if (a.Chegada && *a.Chegada != *b.Chegada) return *a.Chegada < *b.Chegada;
                     return a.Referencia < b.Referencia;
                   });
  // Each vehicle's track is its first result's.
  std::map<int32_t, std::vector<TPosicaoTrajeto>> trajetos;
  for (int32_t i = 0; i < resultado.GetCount(); ++i) {
    const sdb::TRelatorioReferencia* r = resultado.GetItems(i);
    if (!r || trajetos.count(r->CodigoVeiculo)) continue;
    auto& t = trajetos[r->CodigoVeiculo];
    const auto& ps = r->GetListaPosicoes();
    for (int32_t k = 0; k < ps.GetCount(); ++k)
      if (const auto* p = ps.GetItems(k)) t.push_back({p->DataHora, p->Latitude, p->Longitude});
  }
  // A working copy parallel to m.Referencias: line i belongs to row i. Neither may be reordered
  // before the values are copied back, or distances would land on other alarms.
  std::vector<TLinhaAlarme> linhas;
  linhas.reserve(m.Referencias.size());
  for (const auto& d : m.Referencias) {
    TLinhaAlarme l;
    l.CodigoVeiculo = d.CodigoVeiculo;
    l.Chegada = d.Chegada;
    l.Saida = d.Saida;
    l.Latitude = d.Latitude;
    l.Longitude = d.Longitude;
    l.LatitudeFim = d.LatitudeFim;
    l.LongitudeFim = d.LongitudeFim;
    l.Sincronizado = d.EventoSincronizado;
    l.Distancia = d.Distancia;
    linhas.push_back(l);
  }
  // Works on the sorted lines with each vehicle's track and writes its results into linhas; only
  // the distance and the interval return to the rows.
  m.DistanciaIncompleta = CalcularDistancias(linhas, trajetos);
  for (size_t i = 0; i < linhas.size(); ++i) {
    m.Referencias[i].Distancia = linhas[i].Distancia;
    m.Referencias[i].Intervalo = linhas[i].Intervalo;
  }
}

}  // namespace cliente::relalarmes
