// The travel plan's driver on the editor's "Geral" tab: a fixed driver chosen through the lookup
// frame over the company's drivers, or the drivers' roster (no fixed driver). The four controls
// are hidden as delivered; the drivers are created and edited in the partner editor as partners
// of type 7.
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVariantList>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFrameLookUp.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/parceiros/unParceirosBrowse.h"
#include "cliente/planejamento/parceiros/unParceirosEdita.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {
constexpr int kTipoParceiroMotorista = 7;
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
}  // namespace

void TfrmPlanoViagemEdita::MontarMotorista(QGridLayout* grade, int linha) {
  auto* dm = ServicosListas().Modulo;
  tabelas_.push_back(std::make_unique<Tabela>(
      "PlanoViagem.Motoristas",
      dm ? std::static_pointer_cast<tabelas::FonteDados>(dm->RemoteAdapterPlanoViagem()) : nullptr));
  qryMotoristas = tabelas_.back().get();
  qryMotoristas->DefinirRegistrarAlteracoes(false);
  lblMotorista = new QLabel("Motorista", tsGeral);
  lblMotorista->setObjectName("lblMotorista");
  bscMotorista = new TfrmBusca(tsGeral);
  bscMotorista->setObjectName("bscMotorista");
  cbxUtilizarEscalas = new QCheckBox("Utilizar Escala de Motoristas", tsGeral);
  cbxUtilizarEscalas->setObjectName("cbxUtilizarEscalas");
  cbxMotoristaFixo = new QCheckBox("Utilizar Motorista Fixo", tsGeral);
  cbxMotoristaFixo->setObjectName("cbxMotoristaFixo");
  grade->addWidget(lblMotorista, linha, 0);
  grade->addWidget(bscMotorista, linha, 1);
  grade->addWidget(cbxUtilizarEscalas, linha + 1, 1);
  grade->addWidget(cbxMotoristaFixo, linha + 2, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{lblMotorista, bscMotorista, cbxUtilizarEscalas, cbxMotoristaFixo})
    w->hide();
  connect(cbxUtilizarEscalas, &QCheckBox::clicked, this, [this] { cbxUtilizarEscalasClick(cbxUtilizarEscalas); });
  connect(cbxMotoristaFixo, &QCheckBox::clicked, this, [this] { cbxUtilizarEscalasClick(cbxMotoristaFixo); });
  connect(bscMotorista->actEditar, &QAction::triggered, this, [this] { bscMotoristaactEditarExecute(); });
  connect(bscMotorista->actInserir, &QAction::triggered, this, [this] { bscMotoristaactInserirExecute(); });
}

void TfrmPlanoViagemEdita::CarregarMotorista() {
  // Before opening: the user's company.
  if (auto* dm = ServicosListas().Modulo) qryMotoristas->DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
  bscMotorista->DataSource = qryPlanos;
  bscMotorista->ListSource = qryMotoristas;
  bscMotorista->SetDataField("CODIGOMOTORISTA");
  bscMotorista->SetKeyField("CODIGO");
  bscMotorista->SetListField("DESCRICAO");
  const bool escala = Texto(qryPlanos->ValorCampo("UTILIZAR_ESCALAS")) != "F";
  cbxUtilizarEscalas->setChecked(escala);
  cbxMotoristaFixo->setChecked(!escala);
  if (!escala) {
    const auto& m = qryPlanos->ValorCampo("CODIGOMOTORISTA");
    bscMotorista->Carregar(m.Nulo() ? 0 : m.ComoInteiro(), Modo != 2);
  } else {
    bscMotorista->Carregar(0, false);
  }
  for (auto* c : {cbxUtilizarEscalas, cbxMotoristaFixo}) c->setEnabled(Modo != 2);
}

void TfrmPlanoViagemEdita::cbxUtilizarEscalasClick(QCheckBox* caixa) {
  if (Modo == 2) return;
  if (qryPlanos->Estado() == tabelas::EstadoTabela::Navegacao) qryPlanos->Editar();
  bscMotorista->edtDescricao->clear();
  const bool fixo = caixa == cbxMotoristaFixo;
  cbxMotoristaFixo->setChecked(fixo);
  cbxUtilizarEscalas->setChecked(!fixo);
  if (fixo) {
    qryPlanos->DefinirValor("UTILIZAR_ESCALAS", Valor("F"));
    bscMotorista->Carregar(0, true);
  } else {
    // The roster picks the driver: the plan keeps none of its own.
    qryPlanos->DefinirValor("UTILIZAR_ESCALAS", Valor("T"));
    qryPlanos->DefinirValor("CODIGOMOTORISTA", Valor());
    bscMotorista->Carregar(0, false);
  }
}

namespace {

// The partner editor on a driver (codigo 0: a new one); the saved partner's code, or 0. The
// driver's type becomes the session's current partner type, as a partner list's tab leaves it.
int EditarMotorista(QWidget* dono, int codigo) {
  TipoParceiroSessao() = kTipoParceiroMotorista;
  TfrmParceirosEdita editor(dono, codigo, QVariantList{QString(), kTipoParceiroMotorista}, codigo > 0 ? 1 : 0);
  if (editor.exec() != QDialog::Accepted) return 0;
  const auto& v = editor.tbl_Parceiros().Ativa() ? editor.tbl_Parceiros().ValorCampo("CODIGO") : Valor();
  return v.Nulo() ? editor.Codigo : static_cast<int>(v.ComoInteiro());
}

}  // namespace

void TfrmPlanoViagemEdita::bscMotoristaactEditarExecute() {
  const auto& atual = qryPlanos->ValorCampo("CODIGOMOTORISTA");
  const int codigo = atual.Nulo() ? 0 : static_cast<int>(atual.ComoInteiro());
  const int salvo = EditarMotorista(this, codigo);
  if (salvo <= 0) return;
  if (qryPlanos->Estado() == tabelas::EstadoTabela::Navegacao) qryPlanos->Editar();
  qryPlanos->DefinirValor("CODIGOMOTORISTA", Valor(salvo));
  bscMotorista->Carregar(salvo, Modo != 2);
}

void TfrmPlanoViagemEdita::bscMotoristaactInserirExecute() {
  const int salvo = EditarMotorista(this, 0);
  if (salvo <= 0) return;
  if (qryPlanos->Estado() == tabelas::EstadoTabela::Navegacao) qryPlanos->Editar();
  qryPlanos->DefinirValor("CODIGOMOTORISTA", Valor(salvo));
  bscMotorista->Carregar(salvo, Modo != 2);
}

}  // namespace cliente
