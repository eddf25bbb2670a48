/*
 * Lists the import batches of one operation and opens the import screen on a new or an existing
 * one. The constructor asks for the operation in a modal chooser before the screen shows, and
 * keeps the answer in operacao_, where 0 means none was chosen. The first show then either closes
 * the screen or hands the operation to the list query before the base class takes over. Both ways
 * into the import screen run it modally, pass the operation on and reload the list once it is
 * gone.
 */
#include "cliente/roteirizacao/unItinerarioRoadShowBrowse.h"

#include <QAction>
#include <QTableView>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/unFiltroOperacoesPLV.h"
#include "cliente/roteirizacao/unItinerarioRoadShowEdit.h"

namespace cliente {

TfrmItinerarioRoadShowBrowse::TfrmItinerarioRoadShowBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmItinerarioRoadShowBrowse", "VeiculosItinerariosImport.Browse") {
  setWindowTitle("Selecione o Lote para visualizar a Importação");
  SetFormEdicao([](QWidget* d, int codigo, const QVariantList& valores, int modo) -> TfrmFormSkinEdit* {
    return new TfrmItinerarioRoadShow(d, codigo, valores, modo);
  });
  // Handlers already connected to this object on the two actions are dropped first; otherwise one
  // click would run them as well as the ones below.
  for (auto* a : {actNovo, actEdita}) disconnect(a, &QAction::triggered, this, nullptr);
  connect(actNovo, &QAction::triggered, this, [this] { actNovoImportacao(); });
  connect(actEdita, &QAction::triggered, this, [this] {
    auto& t = tblLista();
    if (t.Ativa() && !t.Vazia() && t.NumeroRegistro() > 0)
      AbrirImportacao(static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  });
  disconnect(grdLista, &QTableView::doubleClicked, this, nullptr);
  connect(grdLista, &QTableView::doubleClicked, this, [this] { actEdita->trigger(); });
  FormCreate();
}

TfrmItinerarioRoadShowBrowse::~TfrmItinerarioRoadShowBrowse() = default;

// A failure in the chooser ends like a cancel: operacao_ is 0, the error is reported, and
// showEvent closes the screen.
void TfrmItinerarioRoadShowBrowse::FormCreate() {
  try {
    TfrmFiltroOperacoesPLV filtro(this);
    filtro.AbrirOperacoes();
    AplicarSkin(&filtro);
    if (filtro.exec() == QDialog::Accepted) {
      operacao_ = filtro.CodigoOperacao();
      setWindowTitle(QString("%1 » %2").arg(windowTitle(), filtro.DescricaoOperacao()));
    } else {
      operacao_ = 0;
    }
    filtro.FecharOperacoes();
  } catch (const std::exception& e) {
    operacao_ = 0;
    TratarErroConexao(e);
  }
}

void TfrmItinerarioRoadShowBrowse::showEvent(QShowEvent* e) {
  if (!mostrado_) {
    mostrado_ = true;
    if (operacao_ == 0) {
      // A cancelled operation choice closes the screen as soon as it shows.
      QMetaObject::invokeMethod(
          this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
      return;
    }
    tblLista().DefinirParametro("CODIGOOPERACOES", operacao_);
    // A search word replaces the conditions on the server: the operation travels with it.
    DefinirAdicionalConsultas(std::to_string(operacao_), "CODIGOOPERACOES");
  }
  TfrmFormSkinBrowse::showEvent(e);
}

void TfrmItinerarioRoadShowBrowse::actNovoImportacao() {
  if (operacao_ == 0) return;
  try {
    {
      std::unique_ptr<TfrmItinerarioRoadShow> tela(new TfrmItinerarioRoadShow(this));
      // The shared QPointer turns null by itself when tela dies at the end of the block.
      // AbrirImportacao relies on that to accept the next batch.
      frmItinerarioRoadShow() = tela.get();
      tela->CodigoOperacao = operacao_;
      AplicarSkin(tela.get());
      tela->exec();
    }
    Recarregar();
  } catch (const std::exception& e) {
    Logar("TfrmItinerarioRoadShowBrowse.actNovoExecute", &e);
    Recarregar();
    TratarErroConexao(e);
  }
}

void TfrmItinerarioRoadShowBrowse::AbrirImportacao(int codigo) {
  if (operacao_ == 0 || !frmItinerarioRoadShow().isNull()) return;
  try {
    {
      std::unique_ptr<TfrmItinerarioRoadShow> tela(new TfrmItinerarioRoadShow(this, codigo, {}, codigo != 0 ? 1 : 0));
      frmItinerarioRoadShow() = tela.get();
      AplicarSkin(tela.get());
      // Both codes must be set before exec(), because the import screen reads them while it is
      // being shown.
      tela->CodigoImportacao = codigo;
      tela->CodigoOperacao = operacao_;
      tela->exec();
    }
    Recarregar();
  } catch (const std::exception& e) {
    Logar("TfrmItinerarioRoadShowBrowse.AbrirImportacao", &e);
    Recarregar();
    TratarErroConexao(e);
  }
}

void TfrmItinerarioRoadShowBrowse::Imprimir() {
  TituloRelatorio = "Listagem de Lotes Importados - Road Show";
  TfrmFormSkinBrowse::Imprimir();
}

void RegistrarTelasRoadShow() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmItinerarioRoadShowBrowse", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmItinerarioRoadShowBrowse(dono);
  });
}

}  // namespace cliente
