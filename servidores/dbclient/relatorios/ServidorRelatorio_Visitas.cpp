// TServidorRelatorio: visits received by chosen customers and reference points, and the driver scales.
#include <cstdlib>
#include <set>

#include <fmt/format.h>

#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

void TServidorRelatorio::MontarEscalas(int32_t veiculo, TDateTime inicio, TDateTime fim,
                                       sdb::ListaRelEscalas& escalas) {
  auto q = Dataset("VisitasVeiculos.EscalasVeiculoPeriodo");
  q.Param("CODIGOVEICULO", veiculo).Param("DATAHORA_INI", inicio).Param("DATAHORA_FIM", fim);
  q.Abrir();
  while (q.Proximo()) {
    auto& e = escalas.Add();
    e.Motorista = q.Campo("APELIDO").IsNull() ? q.Campo("MOTORISTA").AsString() : q.Campo("APELIDO").AsString();
    e.DataHoraInicio = q.Campo("INICIO").AsDateTime();
    e.DataHoraFim = q.Campo("TERMINO").AsDateTime();
  }
}

namespace {

void NovaReferencia(sdb::ListaRelReferencias& l, const sdb::TRelClientesCompleto& c) {
  // A requested customer: its code twice (the client keys its rows by the second) and the kind "C";
  // the radius only served the matching.
  auto& r = l.Add();
  r.CodigoReferencia = c.Codigo;
  r.CodigoTipo = c.Codigo;
  r.Tipo = "C";
  r.Referencia = c.Nome;
  r.Latitude = c.Latitude;
  r.Longitude = c.Longitude;
  auto& i = r.GetInfoReferencia();
  i.Endereco = c.Endereco;
  i.Numero = c.Numero;
  i.Bairro = c.Bairro;
  i.Cidade = c.Cidade;
  i.UF = c.UF;
  i.CNPJ = c.CNPJ;
}

sdb::TRelReferencias* Referencia(const sdb::ListaRelReferencias& l, int32_t codigo) {
  for (int32_t i = 0; i < l.GetCount(); ++i)
    if (l.GetItems(i)->CodigoReferencia == codigo) return l.GetItems(i);
  return nullptr;
}

}  // namespace

std::unique_ptr<sdb::ListaRelatorioReferencias> TServidorRelatorio::MontarRelatorioVisitaClientePeriodo(
    const sdb::ListaRelClientesCompleto* Clientes, const sdb::ListaVeiculosPeriodo* Veiculos, TDateTime DataHoraIncio,
    TDateTime DataHoraTermino, int32_t CodigoOperacao, int32_t) {
  std::vector<const sdb::TRelClientesCompleto*> lugares;
  for (int32_t i = 0; Clientes && i < Clientes->GetCount(); ++i)
    if (Clientes->GetItems(i)) lugares.push_back(Clientes->GetItems(i));
  return Operacao(
      [&] {
        auto r = std::make_unique<sdb::ListaRelatorioReferencias>();
        std::set<int32_t> pedidos;
        for (int32_t i = 0; Veiculos && i < Veiculos->GetCount(); ++i)
          if (Veiculos->GetItems(i)) pedidos.insert(Veiculos->GetItems(i)->CodigoVeiculo);
        auto q = Dataset(CodigoOperacao != 0 ? "VisitasClientesReferencias.EventosPeriodo"
                                             : "VisitasClientesReferencias.EventosPeriodoTodos");
        if (CodigoOperacao != 0) q.Param("CODIGOOPERACAO", CodigoOperacao);
        q.Param("DATAHORA_INI", DataHoraIncio).Param("DATAHORA_FIM", DataHoraTermino);
        q.Abrir();
        int32_t dentro = -1;
        bool nenhum = true;
        const sdb::TRelClientesCompleto* atual = nullptr;
        // The first requested place (in request order) whose square of 9 × radius holds the point.
        auto lugar = [&](int64_t lat, int64_t lon) -> const sdb::TRelClientesCompleto* {
          for (const auto* c : lugares) {
            const int64_t lim = 9LL * c->Raio;
            if (std::llabs(c->Latitude - lat) <= lim && std::llabs(c->Longitude - lon) <= lim) return c;
          }
          return nullptr;
        };
        struct Linha {
          int32_t veiculo;
          std::string placa, descricao, evento, identificador;
          TDateTime quando;
          int64_t lat, lon;
        };
        std::vector<Linha> linhas;
        while (q.Proximo())
          linhas.push_back({q.Campo("CODIGOVEICULO").AsInteger(), q.Campo("PLACA").AsString(),
                            q.Campo("DESCRICAO").AsString(), q.Campo("EVENTO").AsString(),
                            q.Campo("IDENTIFICADOR").AsString(), q.Campo("DATAHORA").AsDateTime(),
                            q.Campo("LATITUDE").AsInt64(), q.Campo("LONGITUDE").AsInt64()});
        for (const auto& l : linhas) {
          const bool entrada = l.evento == "EPC" || l.evento == "NPI";
          auto testar = [&] {
            if (!pedidos.empty() && !pedidos.count(l.veiculo)) return false;
            const auto* c = lugar(l.lat, l.lon);
            if (!c) return false;
            atual = c;
            return true;
          };
          bool aceito;
          if (entrada)
            aceito = testar();
          else if (l.veiculo == dentro)
            aceito = atual != nullptr;
          else
            aceito = nenhum && testar();
          if (!aceito) continue;
          nenhum = false;
          sdb::TRelatorioReferencia* rel = nullptr;
          for (int32_t i = 0; i < r->GetCount(); ++i)
            if (r->GetItems(i)->CodigoVeiculo == l.veiculo) rel = r->GetItems(i);
          if (!rel) {
            rel = &r->Add();
            rel->CodigoVeiculo = l.veiculo;
            rel->Placa = l.placa;
            rel->Identificador = l.identificador;
            rel->Veiculo = l.descricao;
            MontarEscalas(l.veiculo, DataHoraIncio, DataHoraTermino, rel->GetListaEscalas());
          }
          auto& refs = rel->GetListaReferencias();
          sdb::TRelReferencias* ref = Referencia(refs, atual->Codigo);
          if (!ref) {
            NovaReferencia(refs, *atual);
            ref = refs.GetItems(refs.GetCount() - 1);
          }
          auto& h = ref->GetListaHorariosCumpridos().Add();
          h.DataHora = l.quando;
          h.CodigoProgramacaoHorario = 0;
          if (l.evento == "CPC") {
            h.Tipo = sdb::TipoHorario_CheckPoint;
          } else if (l.evento == "SPC" || l.evento == "NPF") {
            h.Tipo = sdb::TipoHorario_SaidaPC;
            dentro = -1;
          } else {
            h.Tipo = sdb::TipoHorario_EntradaPC;
            if (entrada) dentro = l.veiculo;
          }
        }
        if (r->GetCount() == 0) r->Add();
        for (int32_t i = 0; i < r->GetCount(); ++i) {
          auto& refs = r->GetItems(i)->GetListaReferencias();
          for (const auto* c : lugares)
            if (!Referencia(refs, c->Codigo)) NovaReferencia(refs, *c);
        }
        return r;
      },
      [&] {
        return fmt::format(
            "TServidorRelatorio.MontarRelatorioVisitaClientePeriodo ListaClientes({}) ListaVeiculos({}) "
            "DataHoraInicio({}) DataHoraTermino({}) CodigoOperacao({}) CodigoEmpresa({})",
            lugares.size(), Veiculos ? Veiculos->GetCount() : 0, TextoDataHoraLog(DataHoraIncio),
            TextoDataHoraLog(DataHoraTermino), CodigoOperacao, Empresa());
      });
}

}  // namespace dbclient
