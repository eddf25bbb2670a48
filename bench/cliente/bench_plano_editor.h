#pragma once
// The travel-plan editor with its map tab shown and no server, for the plan map's benchmarks: a
// pages folder of their own, a data module reading it, the editor (its loading fails without a
// server, and the box that says so is answered as it opens) and the map once its page is up.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <string>

#include "bench/cliente/bench_paginas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "cliente/planejamento/planos/unPlanoViagemMapa.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/config/ini.h"

namespace bench_plano {

struct TEditorSemServidor {
  explicit TEditorSemServidor(const std::string& nome)
      : paginas(nome, {}), dm(Opcoes(paginas)), editor(nullptr, 0, {1, 1}, 1) {
    dm.Iniciar();
    caixas.setInterval(5);
    QObject::connect(&caixas, &QTimer::timeout, [] {
      if (auto* c = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); c && !c->buttons().isEmpty())
        c->buttons().first()->click();
    });
    caixas.start();
    mapa = cliente::InstalarMapaPlano(editor, dm);
    editor.resize(1000, 700);
    editor.show();
    editor.pgcPlano->setCurrentWidget(editor.tsMapa);
  }
  // False when the page never came up.
  bool Pronto() {
    return bench_paginas::Esperar([&] { return mapa->wbMapa && mapa->wbMapa->Pronta() && mapa->Desenhado(); });
  }

  bench_paginas::TPastaPaginas paginas;
  cliente::TdmPrincipal dm;
  QTimer caixas;
  cliente::TfrmPlanoViagemEdita editor;
  cliente::TPlanoViagemMapa* mapa = nullptr;

private:
  static cliente::TOpcoesDM Opcoes(const bench_paginas::TPastaPaginas& paginas) {
    const auto pasta = paginas.Html().parent_path();
    plataforma::config::ArquivoIni dat(pasta / "CentralFrota.dat");
    dat.GravarTexto("WebGoogle", "Host", paginas.Html().string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = pasta / "CentralFrota.dat";
    o.PastaPrograma = pasta;
    return o;
  }
};

}  // namespace bench_plano
