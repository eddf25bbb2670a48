// TServidorRelatorio: alarm rows (shared pairing of opening and closing events) and the alarm report.
#include <map>
#include <optional>

#include <fmt/format.h>

#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

namespace {

// Copies the columns that both kinds of alarm list use. MontarAlarmes calls it first and then
// overwrites the times or the description where pairing requires it.
void CamposComuns(const TDatasetRelatorio& q, sdb::TRelAlarmes& a) {
  a.CodigoPlanoAlarmeEvento = q.Campo("CODIGO").AsInt64();
  a.CodigoDispositivoEvento = q.Campo("CODIGO_DISPOSITIVOEVENTO").AsInteger();
  // The end starts equal to the beginning, so an alarm that never takes part in a pair reads as a
  // single moment.
  a.DataHora = a.DataHoraTermino = q.Campo("DATAHORA_ALARME").AsDateTime();
  // The first non-null text wins: justification, then the user's description, then the alarm's own
  // name. The test is for null, so a justification that is empty but not null still wins.
  if (!q.Campo("JUSTIFICATIVA").IsNull())
    a.Descricao = q.Campo("JUSTIFICATIVA").AsString();
  else if (!q.Campo("DESCRICAO_USUARIO").IsNull())
    a.Descricao = q.Campo("DESCRICAO_USUARIO").AsString();
  else
    a.Descricao = q.Campo("ALARME").AsString();
  // Only an exact "T" counts as true for this flag and the three after it.
  a.ExcetoClientes = q.Campo("EXCETO_CLIENTE").AsString() == "T";
  a.ExcetoReferencia = q.Campo("EXCETO_REFERENCIA").AsString() == "T";
  a.SomenteDentroCliente = q.Campo("SOMENTE_CLIENTE").AsString() == "T";
  a.SomenteDentroReferencia = q.Campo("SOMENTE_REFERENCIA").AsString() == "T";
  auto& e = a.GetInfoEndereco();
  e.Endereco = q.Campo("ENDERECO").AsString();
  e.Bairro = q.Campo("BAIRRO").AsString();
  e.Cidade = q.Campo("CIDADE").AsString();
  e.UF = q.Campo("UF").AsString();
  a.Latitude = q.Campo("LATITUDE").AsInteger();
  a.Longitude = q.Campo("LONGITUDE").AsInteger();
  a.TipoEvento = q.Campo("TIPOEVENTO").AsString();
  a.Identificador = q.Campo("IDENTIFICADOR").AsString();
  a.ObsAlarme = q.Campo("OBSERVACAO").AsString();
  a.Status = q.Campo("STATUS").AsString();
  a.Veiculo = q.Campo("VEICULO").AsString();
  // The speed is passed on only when the alarm is set to show it; otherwise 0 is sent, which looks
  // the same as a measured speed of 0.
  a.Velocidade = q.Campo("MOSTRARVELOCIDADE_ALARME").AsString() == "T" ? q.Campo("VELOCIDADE").AsInteger() : 0;
}

}  // namespace

// Turns event rows into alarms, folding an opening and its closing into one entry. If a row of
// type "1" names "E02" as its concatenated event, the key "1_E02" is kept; a later row of type "1"
// with identifier "E02" sets the end of that entry and adds none of its own. The query must return
// openings before their closings for this to work.
void TServidorRelatorio::MontarAlarmes(TDatasetRelatorio& q, int32_t operacao, sdb::ListaRelAlarmes& lista,
                                       bool relatorioAlarmes) {
  // Open pairs: "<device type>_<closing event>" → the opening alarm's place in the list.
  std::map<std::string, int32_t> abertos;
  // Created at the first lookup and then reused with new parameters, so a list that needs no
  // lookup never prepares this query.
  std::unique_ptr<TDatasetRelatorio> pai;
  // An empty optional records that the lookup found no description, which prevents the same search
  // from being repeated for later rows.
  std::map<std::string, std::optional<std::string>> descricaoPai;
  while (q.Proximo()) {
    // relatorioAlarmes is tested first, so the extra columns are read only for the alarm report
    // and other callers' queries need not supply them.
    const bool sincronizado = relatorioAlarmes && q.Campo("EVENTO_SINCRONIZADO").AsString() == "T";
    if (sincronizado) {
      // A synchronized alarm carries its own start and end: it never opens nor closes a pair.
      auto& a = lista.Add();
      CamposComuns(q, a);
      a.Evento_Sincronizado = "T";
      a.DataHoraFim = q.Campo("DATAHORA_FIM").AsDateTime();
      a.LatitudeFim = q.Campo("LATITUDE_FIM").AsInteger();
      a.LongitudeFim = q.Campo("LONGITUDE_FIM").AsInteger();
      a.Hodometro = q.Campo("HODOMETRO").AsInteger();
      a.HodometroFim = q.Campo("HODOMETRO_FIM").AsInteger();
      a.Distancia = static_cast<int32_t>(q.Campo("DISTANCIA").AsInt64());
      a.Motorista = q.Campo("MOTORISTA").AsString();
      a.Agrupamento_1 = q.Campo("AGRUPAMENTO_1").AsString();
      a.Agrupamento_2 = q.Campo("AGRUPAMENTO_2").AsString();
      a.InfoAdicionais = InfoAdicionais(q.Campo("CODIGO").AsInt64());
      continue;
    }
    const std::string tipo = q.Campo("TIPO_DISPOSITIVO").AsString();
    if (!abertos.empty()) {
      auto it = abertos.find(fmt::format("{}_{}", tipo, q.Campo("IDENTIFICADOR").AsString()));
      if (it != abertos.end()) {
        lista.GetItems(it->second)->DataHoraTermino = q.Campo("DATAHORA_ALARME").AsDateTime();
        // The pair is used up: a later row with the same identifier no longer matches it and is
        // handled as a new alarm.
        abertos.erase(it);
        continue;
      }
    }
    // The count before Add is the position the new alarm will take, which is what the open-pair
    // map stores.
    const int32_t indice = lista.GetCount();
    auto& a = lista.Add();
    CamposComuns(q, a);
    if (relatorioAlarmes) {
      a.Evento_Sincronizado = "F";
      a.Motorista = q.Campo("MOTORISTA").AsString();
      a.Agrupamento_1 = q.Campo("AGRUPAMENTO_1").AsString();
      a.Agrupamento_2 = q.Campo("AGRUPAMENTO_2").AsString();
    }
    if (!q.Campo("EVENTO_CONCATENADO").IsNull()) {
      // Zero marks an alarm still open, and it stays zero if no closing row arrives within the
      // data. A second opening with the same key takes over the map entry, leaving the first at
      // zero.
      a.DataHoraTermino = 0;
      abertos[fmt::format("{}_{}", tipo, q.Campo("EVENTO_CONCATENADO").AsString())] = indice;
    } else {
      // A closing event whose opening came before the period takes the opening's description
      // (looked up once per event identifier).
      auto it = descricaoPai.find(a.Identificador);
      if (it == descricaoPai.end()) {
        if (!pai) pai = std::make_unique<TDatasetRelatorio>(Dataset("VisitasVeiculos.IdentificarPaiEvento"));
        pai->Param("IDENTIFICADOR", a.Identificador).Param("CODIGOOPERACAO", operacao);
        pai->Abrir();
        std::optional<std::string> d;
        // Reads to the end of the result but keeps only the first description that is not null.
        while (pai->Proximo())
          if (!d && !pai->Campo("DESCRICAO_USUARIO").IsNull()) d = pai->Campo("DESCRICAO_USUARIO").AsString();
        it = descricaoPai.emplace(a.Identificador, std::move(d)).first;
      }
      // With an opening found, the start becomes 0 to show that it lies outside the data, while
      // the end keeps this row's own time. Without one, the row stays a single-moment alarm.
      if (it->second) {
        a.Descricao = *it->second;
        a.DataHora = 0;
      }
    }
  }
}

// Joins parameter names and values by position, so both queries must return their rows in matching
// order. Names "A" and "B" with the single value "8" give "A (8), B ()."; surplus values are
// dropped, and either list being empty gives an empty text.
std::string TServidorRelatorio::InfoAdicionais(int64_t codigoAlarme) {
  auto params = Dataset("Relatorios.Alarmes.InfEventosParam");
  auto valores = Dataset("Relatorios.Alarmes.InfDinamicas");
  params.Param("CODIGO_VEICULOS_ALARMES", static_cast<long long>(codigoAlarme));
  valores.Param("CODIGO_VEICULOS_ALARMES", static_cast<long long>(codigoAlarme));
  params.Abrir();
  valores.Abrir();
  std::vector<std::string> ds, vs;
  while (params.Proximo()) ds.push_back(params.Campo("DESCRICAO").AsString());
  while (valores.Proximo()) vs.push_back(valores.Campo("INFORMACAO").AsString());
  if (ds.empty() || vs.empty()) return {};
  std::string r;
  for (size_t i = 0; i < ds.size(); ++i) {
    r += ds[i] + " (" + (i < vs.size() ? vs[i] : std::string()) + ")";
    r += i + 1 == ds.size() ? "." : ", ";
  }
  return r;
}

// Produces one report line per non-null item in the request, each with its own query and its own
// error handling. The int32_t parameter is not used; the log takes the company from the session.
std::unique_ptr<sdb::ListaRelatorioReferencias> TServidorRelatorio::MontarRelatorioAlarmes(
    const sdb::ListaVeiculosPeriodo* Veiculos, int32_t) {
  InicioOperacao = std::chrono::steady_clock::now();
  auto r = std::make_unique<sdb::ListaRelatorioReferencias>();
  // Stands outside the try, so an exception from the session check goes straight to the caller
  // instead of to fConexao.Falhou.
  ExigirSessao();
  // A null list is treated as empty: the loop is skipped and the result has no lines.
  const int32_t n = Veiculos ? Veiculos->GetCount() : 0;
  try {
    for (int32_t i = 0; i < n; ++i) {
      const sdb::TVeiculosPeriodo* v = Veiculos->GetItems(i);
      if (!v) continue;
      const int32_t operacao = v->TVeiculosPeriodo::CodigoOperacao;
      // The line is added before its query runs, so if the query throws, the line is already in
      // the list with whatever alarms were read until then.
      auto& rel = r->Add();
      rel.CodigoVeiculo = v->CodigoVeiculo;
      rel.CodigoOperacao = operacao;
      rel.Placa = v->Placa;
      rel.Veiculo = v->Descricao;
      rel.PorPeriodo = v->PorPeriodo;
      rel.Identificador = v->Identificador;
      rel.RFID = v->RFID;
      const auto inicioItem = std::chrono::steady_clock::now();
      const std::string texto =
          fmt::format("CodigoVeiculo({}) CodigoOperacao({}) DataInicial({}) DataFinal({})", v->CodigoVeiculo, operacao,
                      TextoDataHoraLog(v->DataHoraInicial), TextoDataHoraLog(v->DataHoraFinal));
      try {
        std::unique_ptr<TDatasetRelatorio> q;
        switch (v->TipoRelatorio) {
          case sdb::TipoRelatorioAlarmes_Motorista:
            q = std::make_unique<TDatasetRelatorio>(Dataset("Relatorios.Alarmes.ReferenciasMotoristas"));
            // The RFID identifies the driver when there is one; the plain identifier is the
            // fallback.
            q->Param("CODIGOMOTORISTA", v->RFID.empty() ? v->Identificador : v->RFID);
            break;
          case sdb::TipoRelatorioAlarmes_Grupo_1:
            q = std::make_unique<TDatasetRelatorio>(Dataset("Relatorios.Alarmes.Agrupamento1"));
            q->Param("AGRUPAMENTO_1", v->Identificador);
            break;
          case sdb::TipoRelatorioAlarmes_Grupo_2:
            q = std::make_unique<TDatasetRelatorio>(Dataset("Relatorios.Alarmes.Agrupamento2"));
            q->Param("AGRUPAMENTO_2", v->Identificador);
            break;
          // Covers the vehicle report and any unrecognized type. Only this query filters by
          // vehicle and operation; the others filter by driver or group.
          default:
            q = std::make_unique<TDatasetRelatorio>(Dataset("VisitasVeiculos.AlarmesVeiculoOperacao"));
            q->Param("CODIGOVEICULO", v->CodigoVeiculo).Param("CODIGOOPERACAO", operacao);
            break;
        }
        q->Param("DATAHORA_INI", v->DataHoraInicial).Param("DATAHORA_FIM", v->DataHoraFinal);
        q->Abrir();
        MontarAlarmes(*q, operacao, rel.GetListaAlarmes(), true);
        // An empty vehicle report may mean that the vehicle belongs to another company. The
        // ownership check runs only in that case, and its outcome is just logged: the line stays
        // in the report.
        if (v->TipoRelatorio == sdb::TipoRelatorioAlarmes_Veiculo && rel.GetListaAlarmes().GetCount() == 0 &&
            !VeiculoDaEmpresa(v->CodigoVeiculo))
          fDM.Log().Adicionar(
              fmt::format("TServidorRelatorio.MontarRelatorioAlarmes CodigoVeiculo({}) fora da empresa {}",
                          v->CodigoVeiculo, Empresa()),
              false, {}, stError);
        fDM.Log().Adicionar(
            "TServidorRelatorio.AlarmesVeiculoOperacao " + texto + " Tempo Total " + TempoDecorrido(inicioItem), false,
            {}, stError);
      } catch (const std::exception& e) {
        fDM.Log().AdicionarErroCritico(
            &e, "TServidorRelatorio.AlarmesVeiculoOperacao -  " + texto + " Tempo Total " + TempoDecorrido(inicioItem),
            false);
        fConexao.Falhou(e);
      }
    }
    // One commit closes the whole run, after the loop rather than per line.
    fConexao.Commit();
    // The company of the line is the session's, whatever the client sent.
    LogTempo(
        fmt::format("TServidorRelatorio.MontarRelatorioAlarmes ListaVeiculos({}) CodigoEmpresa({})", n, Empresa()));
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
  }
  return r;
}

}  // namespace dbclient
