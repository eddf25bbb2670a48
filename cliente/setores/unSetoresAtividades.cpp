#include "cliente/setores/unSetoresAtividades.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"

namespace cliente {

QPointer<TfrmSetoresAtividades> frmSetoresAtividades;

namespace {

// The activity grid: the duration as hours and minutes ("00h40m", every hour of a day or more),
// the distance, a whole number of kilometres, as "25.00", the code centred.
class ModeloAtividades : public ModeloTabela {
public:
  using ModeloTabela::ModeloTabela;
  QVariant data(const QModelIndex& indice, int papel) const override {
    if (!indice.isValid() || indice.row() >= rowCount()) return {};
    const QString campo = Campo(indice.column());
    if (papel == Qt::TextAlignmentRole && campo == "VALOR") return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (papel == Qt::DisplayRole && (campo == "DURACAO" || campo == "DISTANCIA")) {
      const tabelas::Valor& v = Tabela().ValorNaLinha(indice.row() + 1, indice.column());
      if (v.Nulo()) return QString();
      if (campo == "DURACAO") return QString::fromStdString(setores::HorasMinutos(v.ComoDecimal()));
      return QString::fromStdString(fmt::format("{:.2f}", v.ComoDecimal()));
    }
    return ModeloTabela::data(indice, papel);
  }
};

}  // namespace

TfrmSetoresAtividades::TfrmSetoresAtividades(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, QStringLiteral("TfrmSetoresAtividades")), dm_(dm) {
  setObjectName("frmSetoresAtividades");
  legenda_ = QStringLiteral("Atividades » Veículo ");
  setWindowTitle(legenda_);
  setModal(true);
  auto* v = new QVBoxLayout(this);
  grdAtividades = new QTableView(this);
  grdAtividades->setObjectName("grdAtividades");
  grdAtividades->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdAtividades->setSelectionMode(QAbstractItemView::SingleSelection);
  grdAtividades->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdAtividades->verticalHeader()->hide();
  v->addWidget(grdAtividades);
  auto* rodape = new QHBoxLayout;
  auto* totais = new QVBoxLayout;
  lblTempoOperacao = new QLabel(this);
  lblTempoOperacao->setObjectName("lblTempoOperacao");
  lblTempoForaOperacao = new QLabel(this);
  lblTempoForaOperacao->setObjectName("lblTempoForaOperacao");
  totais->addWidget(lblTempoOperacao);
  totais->addWidget(lblTempoForaOperacao);
  rodape->addLayout(totais);
  rodape->addStretch();
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName("btnOK");
  rodape->addWidget(btnOK);
  v->addLayout(rodape);
  connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(grdAtividades, &QTableView::clicked, this, [this](const QModelIndex& i) { grdAtividadesCellClick(i.row()); });
  connect(grdAtividades, &QTableView::doubleClicked, this,
          [this](const QModelIndex& i) { grdAtividadesDblClick(i.row()); });
  resize(640, 360);
  frmSetoresAtividades = this;
}

TfrmSetoresAtividades::~TfrmSetoresAtividades() {
  // The model reads the table, which goes before the grid (a child of the dialog).
  grdAtividades->setModel(nullptr);
  delete modelo_;
  if (frmSetoresAtividades == this) frmSetoresAtividades = nullptr;
}

void TfrmSetoresAtividades::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmSetoresAtividades::FormShow() {
  setWindowTitle(legenda_ + Veiculo + QStringLiteral(" » Controle ") + Controle);
  try {
    grdAtividades->setUpdatesEnabled(false);
    grdAtividades->setModel(nullptr);
    delete modelo_;
    modelo_ = nullptr;
    atividades_ = setores::AbrirAtividades(dm_.RemoteAdapterDB(), CodigoVeiculo, Controle.toStdString(), totais_);
    modelo_ = new ModeloAtividades(*atividades_, this);
    grdAtividades->setModel(modelo_);
    modelo_->ConfigurarColunas(*grdAtividades);
    grdAtividades->setUpdatesEnabled(true);
  } catch (const std::exception& e) {
    grdAtividades->setUpdatesEnabled(true);
    dm_.Log().Adicionar(std::string("Erro em TfrmSetoresAtividades.FormShow -> ") + e.what(), false, {}, stError);
    Mensagem(QString::fromStdString(e.what()), this);
  }
  lblTempoOperacao->setText(
      QStringLiteral("Tempo em Operação: %1").arg(QString::fromStdString(setores::HorasMinutos(totais_.EmOperacao))));
  lblTempoForaOperacao->setText(QStringLiteral("Tempo fora de operação: %1")
                                    .arg(QString::fromStdString(setores::HorasMinutos(totais_.ForaOperacao))));
}

void TfrmSetoresAtividades::done(int resultado) {
  // The table in use and its model go with the dialog's close.
  grdAtividades->setModel(nullptr);
  delete modelo_;
  modelo_ = nullptr;
  atividades_.reset();
  TfrmFormSkin::done(resultado);
}

bool TfrmSetoresAtividades::PontoDaLinha(int linha, double& latitude, double& longitude, std::string& balao) {
  if (!atividades_ || linha < 0 || linha >= atividades_->QuantidadeRegistros()) return false;
  atividades_->IrParaRegistro(linha + 1);
  const tabelas::Valor& lat = atividades_->ValorCampo("LATITUDE");
  const tabelas::Valor& lng = atividades_->ValorCampo("LONGITUDE");
  if (lat.Nulo() || lng.Nulo()) return false;
  latitude = lat.ComoDecimal() / 1e6;
  longitude = lng.ComoDecimal() / 1e6;
  const tabelas::Valor& quando = atividades_->ValorCampo("DATAHORA");
  const tabelas::Valor& descricao = atividades_->ValorCampo("DESCRICAO");
  balao = "Veículo: <b>" + web::EscaparHTML(Veiculo.toStdString()) + "</b><br/>Atividade: <b>" +
          web::EscaparHTML(descricao.Nulo() ? std::string() : descricao.ComoTexto()) + "</b><br/>Data e Hora: <b>" +
          (quando.Nulo() ? std::string() : plataforma::FormatarDataHora("dd/mm hh:nn", quando.ComoDecimal())) + "</b>";
  return true;
}

void TfrmSetoresAtividades::grdAtividadesCellClick(int linha) {
  auto* dono = dynamic_cast<setores::IDonoAtividades*>(parentWidget());
  double latitude = 0, longitude = 0;
  std::string balao;
  if (!dono || !PontoDaLinha(linha, latitude, longitude, balao)) return;
  dono->PlotarAtividade(latitude, longitude, balao);
}

void TfrmSetoresAtividades::grdAtividadesDblClick(int linha) {
  auto* dono = dynamic_cast<setores::IDonoAtividades*>(parentWidget());
  double latitude = 0, longitude = 0;
  std::string balao;
  if (!dono || !PontoDaLinha(linha, latitude, longitude, balao)) return;
  dono->CentralizarAtividade(latitude, longitude);
}

void RegistrarSetoresAtividades(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmSetoresAtividades", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmSetoresAtividades(dono, *modulo);
  });
}

}  // namespace cliente
