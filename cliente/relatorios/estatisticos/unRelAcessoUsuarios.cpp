#include "cliente/relatorios/estatisticos/unRelAcessoUsuarios.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>
#include <cmath>

#include <fmt/format.h>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

namespace {

QLineEdit* Dia(QWidget* dono, const char* nome) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask("99/99/0000; ");
  e->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  return e;
}

}  // namespace

std::string TfrmRelUsuarios::TextoDuracao(double dias) {
  const std::string hora = plataforma::FormatDateTime("hh:nn:ss", dias);
  return dias >= 1 ? fmt::format("{}d ", static_cast<int64_t>(std::floor(dias))) + hora : hora;
}

TfrmRelUsuarios::TfrmRelUsuarios(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelUsuarios"),
      dm_(dm),
      usuarios_(std::make_unique<sdb::ListaUsuarios>()),
      logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Relatório de Acessos de Usuários");
  auto fonte = dm_.RemoteAdapterRelatorios();
  auto* raiz = new QVBoxLayout(this);
  auto* busca = new QHBoxLayout;
  edtBusca = new QLineEdit(this);
  edtBusca->setObjectName("edtBusca");
  btnFiltrarVeiculo = new QPushButton("Filtrar Usuários", this);
  btnFiltrarVeiculo->setObjectName("btnFiltrarVeiculo");
  busca->addWidget(edtBusca);
  busca->addWidget(btnFiltrarVeiculo);
  raiz->addLayout(busca);
  grdUsuarios = new QTableView(this);
  grdUsuarios->setObjectName("grdUsuarios");
  grdUsuarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdUsuarios->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdUsuarios->verticalHeader()->hide();
  grdUsuarios->setItemDelegate(new relatorios::TDelegadoMarcacao(this, [this](int linha) { return Marcado(linha); }));
  raiz->addWidget(grdUsuarios, 1);

  auto* periodo = new QGroupBox(this);
  auto* gp = new QGridLayout(periodo);
  crbNoDia = new QRadioButton("No dia de", this);
  crbNoDia->setObjectName("crbNoDia");
  crbNoDia->setChecked(true);
  edtDia = Dia(this, "edtDia");
  cmbDiaHoraIni = relatorios::NovaListaHoras(this, "cmbDiaHoraIni", 23, 0);
  edtDiaHoraIni = relatorios::NovoCampoHora(this, "edtDiaHoraIni", 23, 0);
  cmbDiaHoraFim = relatorios::NovaListaHoras(this, "cmbDiaHoraFim", 24, 24);
  edtDiaHoraFim = relatorios::NovoCampoHora(this, "edtDiaHoraFim", 24, 24);
  crbPeriodoDatas = new QRadioButton("No período de", this);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtDataIni = Dia(this, "edtDataIni");
  cmbPeriodoHoraIni = relatorios::NovaListaHoras(this, "cmbPeriodoHoraIni", 23, 0);
  edtPeriodoHoraIni = relatorios::NovoCampoHora(this, "edtPeriodoHoraIni", 23, 0);
  edtDataFim = Dia(this, "edtDataFim");
  cmbPeriodoHoraFim = relatorios::NovaListaHoras(this, "cmbPeriodoHoraFim", 24, 24);
  edtPeriodoHoraFim = relatorios::NovoCampoHora(this, "edtPeriodoHoraFim", 24, 24);
  int coluna = 0;
  for (QWidget* w : {static_cast<QWidget*>(crbNoDia), static_cast<QWidget*>(edtDia),
                     static_cast<QWidget*>(new QLabel("das", this)), static_cast<QWidget*>(cmbDiaHoraIni),
                     static_cast<QWidget*>(edtDiaHoraIni), static_cast<QWidget*>(new QLabel("até", this)),
                     static_cast<QWidget*>(cmbDiaHoraFim), static_cast<QWidget*>(edtDiaHoraFim)})
    gp->addWidget(w, 0, coluna++);
  coluna = 0;
  for (QWidget* w : {static_cast<QWidget*>(crbPeriodoDatas), static_cast<QWidget*>(edtDataIni),
                     static_cast<QWidget*>(new QLabel("às ", this)), static_cast<QWidget*>(cmbPeriodoHoraIni),
                     static_cast<QWidget*>(edtPeriodoHoraIni), static_cast<QWidget*>(new QLabel("até", this)),
                     static_cast<QWidget*>(edtDataFim), static_cast<QWidget*>(cmbPeriodoHoraFim),
                     static_cast<QWidget*>(edtPeriodoHoraFim)})
    gp->addWidget(w, 1, coluna++);
  raiz->addWidget(periodo);
  auto habilitar = [this] {
    const bool dia = crbNoDia->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(edtDia), static_cast<QWidget*>(cmbDiaHoraIni), static_cast<QWidget*>(cmbDiaHoraFim),
          static_cast<QWidget*>(edtDiaHoraIni), static_cast<QWidget*>(edtDiaHoraFim)})
      w->setEnabled(dia);
    for (QWidget* w : {static_cast<QWidget*>(edtDataIni), static_cast<QWidget*>(edtDataFim),
                       static_cast<QWidget*>(cmbPeriodoHoraIni), static_cast<QWidget*>(cmbPeriodoHoraFim),
                       static_cast<QWidget*>(edtPeriodoHoraIni), static_cast<QWidget*>(edtPeriodoHoraFim)})
      w->setEnabled(!dia);
  };
  habilitar();
  connect(crbNoDia, &QRadioButton::toggled, this, habilitar);
  // Each drop-down copies its hour into its spin edit.
  for (auto [c, s] : {std::pair{cmbDiaHoraIni, edtDiaHoraIni}, std::pair{cmbDiaHoraFim, edtDiaHoraFim},
                      std::pair{cmbPeriodoHoraIni, edtPeriodoHoraIni}, std::pair{cmbPeriodoHoraFim, edtPeriodoHoraFim}})
    connect(c, qOverload<int>(&QComboBox::currentIndexChanged), s, [s](int i) { s->setValue(i); });

  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);

  cdsRelatorio_.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                            {"NOME", TipoCampo::Texto, 250},
                            {"DATAINICIO", TipoCampo::DataHora},
                            {"DATAFIM", TipoCampo::DataHora}});
  qryUsuarios_ = std::make_unique<tabelas::Tabela>("AcessoUsuarios.MostrarUsuarios", fonte);
  qryUsuarios_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryUsuarios_->Abrir();
  modelo_ = std::make_unique<ModeloTabela>(*qryUsuarios_);
  grdUsuarios->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdUsuarios);
  grdUsuarios->setColumnWidth(0, 22);

  connect(btnFiltrarVeiculo, &QPushButton::clicked, this, [this] { btnFiltrarVeiculoClick(); });
  connect(grdUsuarios, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdUsuariosCellClick(i.row(), i.column()); });
  connect(grdUsuarios->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdUsuariosTitleClick(c); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

TfrmRelUsuarios::~TfrmRelUsuarios() { grdUsuarios->setModel(nullptr); }

int TfrmRelUsuarios::UsuariosMarcados() const { return usuarios_->GetCount(); }

int32_t TfrmRelUsuarios::CodigoDaLinha(int linha) const {
  const int c = qryUsuarios_->IndiceCampo("CODIGO");
  if (c < 0) return 0;
  const auto& v = qryUsuarios_->ValorNaLinha(linha + 1, c);
  return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro());
}

bool TfrmRelUsuarios::Marcado(int linha) const {
  const int32_t codigo = CodigoDaLinha(linha);
  for (int32_t i = 0; i < usuarios_->GetCount(); ++i)
    if (usuarios_->GetItems(i)->Codigo == codigo) return true;
  return false;
}

void TfrmRelUsuarios::Alternar(int32_t codigo) {
  for (int32_t i = 0; i < usuarios_->GetCount(); ++i)
    if (usuarios_->GetItems(i)->Codigo == codigo) {
      usuarios_->Delete(i);
      return;
    }
  usuarios_->Add().Codigo = codigo;
}

void TfrmRelUsuarios::grdUsuariosCellClick(int linha, int coluna) {
  if (coluna != 0 || !qryUsuarios_->Ativa() || linha < 0 || linha >= modelo_->rowCount()) return;
  Alternar(CodigoDaLinha(linha));
  grdUsuarios->viewport()->update();
}

void TfrmRelUsuarios::grdUsuariosTitleClick(int coluna) {
  if (!qryUsuarios_->Ativa()) return;
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    modelo_->OrdenarPeloTitulo(coluna);
    return;
  }
  const bool algum = usuarios_->GetCount() > 0;
  usuarios_->Clear();
  if (!algum) {
    grdUsuarios->setEnabled(false);
    for (int i = 0; i < modelo_->rowCount(); ++i) Alternar(CodigoDaLinha(i));
    grdUsuarios->setEnabled(true);
  }
  grdUsuarios->viewport()->update();
}

void TfrmRelUsuarios::btnFiltrarVeiculoClick() {
  if (!qryUsuarios_->Ativa()) return;
  const std::string t = edtBusca->text().toStdString();
  modelo_->DefinirFiltro(t.empty() ? QString() : QString::fromStdString("NOME LIKE " + tabelas::CitarContem(t)));
  grdUsuarios->viewport()->update();
}

void TfrmRelUsuarios::btnImprimirClick() {
  if (usuarios_->GetCount() == 0) {
    Mensagem("É necessário informar ao menos um usuário para exibição do relatório", this);
    return;
  }
  // Whatever the outcome, the checks end with the click.
  struct Esvaziar {
    TfrmRelUsuarios& j;
    ~Esvaziar() {
      j.usuarios_->Clear();
      j.grdUsuarios->viewport()->update();
    }
  } esvaziar{*this};
  const bool dia = crbNoDia->isChecked();
  QSpinBox* fimHora = dia ? edtDiaHoraFim : edtPeriodoHoraFim;
  QSpinBox* iniHora = dia ? edtDiaHoraIni : edtPeriodoHoraIni;
  horaFim_ = fimHora->value() == 24 ? plataforma::CodificarHora(23, 59, 59)
                                    : plataforma::CodificarHora(fimHora->value(), 0, 0);
  horaIni_ = plataforma::CodificarHora(iniHora->value(), 0, 0);
  const auto d1 = relatorios::LerData((dia ? edtDia : edtDataIni)->text().toStdString());
  const auto d2 = relatorios::LerData((dia ? edtDia : edtDataFim)->text().toStdString());
  if (!d1 || !d2) {
    Mensagem("Data inicial não pode ser maior do que a data final!", this);
    return;
  }
  dataIni_ = *d1;
  dataFim_ = *d2;
  const TDateTime inicio = dataIni_ + horaIni_, fim = dataFim_ + horaFim_;
  if (dia ? iniHora->value() > fimHora->value() : fim < inicio) {
    Mensagem("Data inicial não pode ser maior do que a data final!", this);
    return;
  }
  cdsRelatorio_.DefinirIndice("");
  cdsRelatorio_.Fechar();
  cdsRelatorio_.CriarLocal(cdsRelatorio_.Campos());
  totais_.clear();
  tabelas::Tabela qryRelatorio("AcessoUsuarios.Relatorio", dm_.RemoteAdapterRelatorios());
  for (int32_t i = 0; i < usuarios_->GetCount(); ++i) {
    qryRelatorio.Fechar();
    qryRelatorio.DefinirParametro("CODIGO", usuarios_->GetItems(i)->Codigo);
    qryRelatorio.DefinirParametro("DATAHORAINICIO", inicio);
    qryRelatorio.DefinirParametro("DATAHORAFIM", fim);
    qryRelatorio.Abrir();
    for (qryRelatorio.Primeiro(); !qryRelatorio.Eof(); qryRelatorio.Proximo()) {
      const int32_t codigo = static_cast<int32_t>(qryRelatorio.ValorCampo("CODIGO_USUARIO").ComoInteiro());
      const TDateTime login = qryRelatorio.ValorCampo("DATAHORA_LOGIN").ComoDecimal();
      const TDateTime logout = qryRelatorio.ValorCampo("DATAHORA_LOGOUT").ComoDecimal();
      cdsRelatorio_.Acrescentar();
      cdsRelatorio_.DefinirValor("CODIGO", codigo);
      cdsRelatorio_.DefinirValor("NOME", qryRelatorio.ValorCampo("NOME").ComoTexto());
      cdsRelatorio_.DefinirValor("DATAINICIO", login);
      cdsRelatorio_.DefinirValor("DATAFIM", logout);
      cdsRelatorio_.Gravar();
      totais_[codigo] += logout - login;
    }
  }
  qryRelatorio.Fechar();
  cdsRelatorio_.AdicionarIndice("idxUsuario", "CODIGO;DATAINICIO");
  cdsRelatorio_.DefinirIndice("idxUsuario");
  cdsRelatorio_.Primeiro();
  if (cdsRelatorio_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelUsuarios", "pprUsuarios");
  rel->VincularPipeline("pplRelatorio", cdsRelatorio_);
  const auto& f = plataforma::FormatosPadrao();
  const std::string de = plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", dataIni_ + horaIni_, f);
  const std::string ate = plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", dataFim_ + horaFim_, f);
  rel->Registrar("ppLabel2GetText", [de](TEvento& e) { e.Texto = QString::fromStdString(de); });
  rel->Registrar("ppLabel4GetText", [ate](TEvento& e) { e.Texto = QString::fromStdString(ate); });
  // The printed row is the local table's current one.
  rel->Registrar("ppLabel9GetText", [this](TEvento& e) {
    if (cdsRelatorio_.Eof()) return;
    e.Texto = QString::fromStdString(TextoDuracao(cdsRelatorio_.ValorCampo("DATAFIM").ComoDecimal() -
                                                  cdsRelatorio_.ValorCampo("DATAINICIO").ComoDecimal()));
  });
  rel->Registrar("ppVariable1GetText", [this](TEvento& e) {
    if (cdsRelatorio_.Eof()) return;
    const auto t = totais_.find(static_cast<int32_t>(cdsRelatorio_.ValorCampo("CODIGO").ComoInteiro()));
    e.Texto = QString::fromStdString(TextoDuracao(t == totais_.end() ? 0 : t->second));
  });
  rel->Registrar("pprUsuariosBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
