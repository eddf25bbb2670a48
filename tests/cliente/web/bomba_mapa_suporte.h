#pragma once
// A receiver standing for the tracking screens' pump in map tests: the positions the client's data
// module hands it move the vehicles' markers on a map page, as the screens do.
#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/modelo/unGoogle.h"
#include "cliente/web/uPaginaMapa.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "tests/cliente/web/paginas_suporte.h"

namespace teste_paginas {

namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;

// The pump's side: events arrive on the event receiver's thread and go to the main thread, where
// the vehicle is updated and its new position sent to the page as one batch.
struct TBombaMapa : cliente::IBombaEventosVeiculos {
  QPointer<cliente::web::PaginaMapa> pagina;
  cliente::web::TListaVeiculosGoogle* veiculos = nullptr;
  std::atomic<int> movidos{0};

  void AoReceberPeriodicos(const tgr::TPontoPeriodico* p) override {
    if (!p) return;
    auto copia = std::make_shared<tgr::TPontoPeriodico>();
    copia->Assign(*p);
    QMetaObject::invokeMethod(
        qApp,
        [this, copia] {
          cliente::web::TVeiculoGoogle* v = veiculos->Buscar(copia->CodigoVeiculo);
          if (!v || !pagina) return;
          v->AtualizarDados(*copia);
          const cliente::web::GLatLng pos = v->GetPosicao();
          cliente::web::Json lote = cliente::web::Json::array(
              {"veiculos", cliente::web::Json::array(
                               {cliente::web::Json::array({v->Codigo, cliente::web::SeisDecimais(pos.Latitude),
                                                           cliente::web::SeisDecimais(pos.Longitude)})})});
          pagina->Chamar("moverMarcadores", QString::fromStdString(lote.dump())).then(qApp, [this](const QString&) {
            ++movidos;
          });
        },
        Qt::QueuedConnection);
  }
  void AoReceberListaPeriodicos(const tgr::ListaPontoPeriodico* l) override {
    if (!l) return;
    for (int i = 0; i < l->GetCount(); ++i) AoReceberPeriodicos(l->GetItems(i));
  }
  void AoAlterarDadosOperacao() override {}
  void AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos*) override {}
  void AoAtualizarComandos(const sdb::ListaNovasPendencias*) override {}
  void AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo*) override {}
  void AoAtualizarPlanos() override {}
  void AoAtualizarSetor(const sdb::TListaSetores*) override {}
  void AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo*) override {}
  void AoFinalizarSetor(const sdb::TListaSetores*) override {}
  void AoIniciarSetor(const sdb::TListaSetores*) override {}
  void AoReceberAlarmes(const sdb::ListaAlarmesPendentes*) override {}
  void AoReceberMensagem(const sdb::ListaMensagens*) override {}
  void AoTratarMsg(const DataAbstract_Intf::StringArray*) override {}
  void AoAbrirSetor(const sdb::TListaSetores*) override {}
  void AoReceberNovaExportacao() override {}
  void AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman*) override {}
  void AoAtualizarParciaisSetores(const sdb::TListaParciais*) override {}
};

// What a tracking screen sets up before positions come: the session enlisted for the positions
// of its user's vehicles (asking for the user's operations does that), the map page with
// vehicles 1-10 at (-25.43, -49.27) and the pump that moves their markers. Call under
// ASSERT_NO_FATAL_FAILURE.
struct TMapaComBomba {
  TPaginaCarregada p;
  cliente::web::TListaVeiculosGoogle veiculos;
  std::shared_ptr<TBombaMapa> bomba = std::make_shared<TBombaMapa>();

  void Preparar(cliente::TdmPrincipal& dm) {
    dm.RegistrarEventoRastreamento();
    const auto operacoes = dm.ServidorDB().GetOperacoes(0);
    ASSERT_TRUE(operacoes);
    ASSERT_GT(operacoes->GetCount(), 0);
    ASSERT_TRUE(p.Pronta());
    for (int i = 1; i <= 10; ++i) {
      auto v = std::make_unique<cliente::web::TVeiculoGoogle>(i, 0);
      v->Latitude = -25.43;
      v->Longitude = -49.27;
      ASSERT_GE(veiculos.Add(std::move(v)), 0);
    }
    ASSERT_EQ(p.Chamar("adicionarMarcadores",
                       QString::fromStdString(cliente::web::Json::array({"veiculos", veiculos.ToJSON()}).dump()))
                  .Texto,
              "10");
    bomba->pagina = &p.pagina;
    bomba->veiculos = &veiculos;
    dm.DefinirBombaEventos(bomba);
  }
};

}  // namespace teste_paginas
