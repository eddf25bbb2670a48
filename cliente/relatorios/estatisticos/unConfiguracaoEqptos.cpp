/*
 * Window that prints the equipment configuration, with one report for AVL and one for keyboards,
 * for all companies or a chosen one. The constructor builds the controls and loads the company
 * list; the two equipment tables stay closed until their first print. Each print goes through
 * `Imprimir`, which filters the table by the combo's current company, binds it to a report
 * template and hands the report to the presentation function.
 */
#include "cliente/relatorios/estatisticos/unConfiguracaoEqptos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/impressao/uRelatorio.h"

namespace cliente {

TfrmConfiguracaoEqptos::TfrmConfiguracaoEqptos(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmConfiguracaoEqptos"), dm_(dm) {
  setWindowTitle("Configuração dos Equipamentos");
  auto* raiz = new QVBoxLayout(this);
  auto* filtros = new QHBoxLayout;
  cmbEmpresa = new QComboBox(this);
  cmbEmpresa->setObjectName("cmbEmpresa");
  chkAvl = new QCheckBox("AVL", this);
  chkAvl->setObjectName("chkAvl");
  chkTeclado = new QCheckBox("Teclado", this);
  chkTeclado->setObjectName("chkTeclado");
  filtros->addWidget(new QLabel("Selecione a Empresa", this));
  filtros->addWidget(cmbEmpresa, 1);
  filtros->addWidget(chkAvl);
  filtros->addWidget(chkTeclado);
  raiz->addLayout(filtros);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);

  auto fonte = dm_.RemoteAdapterRelatorios();
  cdsEmpresas_ = std::make_unique<tabelas::Tabela>("ConfiguracaoEqpto.Empresas", fonte);
  cdsEquipamentos_ = std::make_unique<tabelas::Tabela>("ConfiguracaoEqpto.Equipamentos", fonte);
  cdsTeclados_ = std::make_unique<tabelas::Tabela>("ConfiguracaoEqpto.EquipamentosTeclado", fonte);
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor when the block ends, even if opening the companies
    // throws.
    struct Restaurar {
      ~Restaurar() { QApplication::restoreOverrideCursor(); }
    } restaurar;
    // Must come first and carry no data: `Imprimir` takes index 0 to mean no company filter.
    cmbEmpresa->addItem("TODAS");
    cdsEmpresas_->Abrir();
    for (cdsEmpresas_->Primeiro(); !cdsEmpresas_->Eof(); cdsEmpresas_->Proximo())
      cmbEmpresa->addItem(QString::fromStdString(cdsEmpresas_->ValorCampo("DESCRICAO").ComoTexto()),
                          QVariant::fromValue(cdsEmpresas_->ValorCampo("CODIGO").ComoInteiro()));
    cmbEmpresa->setCurrentIndex(0);
  }
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

TfrmConfiguracaoEqptos::~TfrmConfiguracaoEqptos() = default;

// Template callback that shows a "T" flag as an "X" and any other value as blank.
void TfrmConfiguracaoEqptos::ppDBText2GetText(TEvento& e) { e.Texto = e.Texto == "T" ? "X" : ""; }

void TfrmConfiguracaoEqptos::Imprimir(tabelas::Tabela& t, const char* modelo, const char* pipeline) {
  // The first print fetches the rows; later prints show the same rows under the company of the moment.
  if (!t.Ativa()) t.Abrir();
  // The table outlives each print, so the filter of the previous one is switched off first;
  // otherwise choosing "TODAS" after a company would still show that company alone.
  t.DefinirFiltrado(false);
  const QVariant empresa = cmbEmpresa->currentData();
  if (cmbEmpresa->currentIndex() > 0 && empresa.isValid()) {
    // A company with code 7 gives "CODIGOEMPRESA = 7".
    t.DefinirFiltro("CODIGOEMPRESA = " + std::to_string(empresa.toLongLong()));
    t.DefinirFiltrado(true);
  }
  // Comes after the filter, so the report starts at the first row that passes it.
  t.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmConfiguracaoEqptos", modelo);
  rel->VincularPipeline(pipeline, t);
  // Registered under the name given here before the report is presented, so that the callback is
  // in place when texts are produced.
  rel->Registrar("ppDBText2GetText", &TfrmConfiguracaoEqptos::ppDBText2GetText);
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

void TfrmConfiguracaoEqptos::btnImprimirClick() {
  // The boxes are independent: with both ticked the AVL report is presented first and then the
  // keyboard one, and with neither nothing happens.
  if (chkAvl->isChecked()) Imprimir(*cdsEquipamentos_, "pprRelatorioConfigEqpto", "ppDBPipeline1");
  if (chkTeclado->isChecked()) Imprimir(*cdsTeclados_, "pprRelatorioConfigEqptoTeclado", "ppDBPipeline2");
}

}  // namespace cliente
