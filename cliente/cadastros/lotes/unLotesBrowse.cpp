#include "cliente/cadastros/lotes/unLotesBrowse.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/uSeguranca.h"
#include "cliente/cadastros/lotes/unLotesEdita.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/base/unConfirmarSenhaTecnologia.h"
#include "plataforma/config/ini.h"

namespace cliente {

TfrmLotesBrowse::TfrmLotesBrowse(QWidget* dono) : TfrmFormSkinBrowse(dono, "TfrmLotesBrowse", "Lotes.Browse") {
  setWindowTitle("Lotes");
  TituloRelatorio = "Lotes";
  SetFormEdicao([](QWidget* d) { return new TfrmLotesEdita(d); });
  PedirSenha = [this]() -> std::optional<QString> {
    TfrmConfirmarSenhaTecnologia dlg(this);
    dlg.setWindowTitle("Acesso ao Cadastro de Dispositivos");
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.EdtSenha->text();
  };
  auto guardar = [this](QAction* acao, void (TfrmFormSkinBrowse::*executar)()) {
    disconnect(acao, &QAction::triggered, this, nullptr);
    connect(acao, &QAction::triggered, this, [this, executar] {
      if (VerificarAcesso()) (this->*executar)();
    });
  };
  guardar(actNovo, &TfrmLotesBrowse::actNovoExecute);
  guardar(actEdita, &TfrmLotesBrowse::actEditaExecute);
  disconnect(grdLista, &QTableView::doubleClicked, this, nullptr);
  connect(grdLista, &QTableView::doubleClicked, actEdita, &QAction::trigger);
  // The delete stays on its shortcut only; it asks more when devices are installed.
  btnApaga->setEnabled(false);
  btnApaga->DefinirPermitido(false);
  // Installed devices come off their vehicles first, after one more question.
  AntesDeApagar = [this] {
    const int codigo = static_cast<int>(tblLista().ValorCampo("CODIGO").ComoInteiro());
    auto* dm = ServicosListas().Modulo;
    if (!dm || !dm->ServidorDB().HaDispositivosInstaladosLote(codigo)) return true;
    if (Confirmar("Remover o lote irá retirar os dispositivos destes veículos!\rDeseja continuar assim mesmo?", this) !=
        1) {
      Mensagem("O lote não foi removido", this);
      return false;
    }
    dm->ServidorDB().RemoverDispositivosLote(codigo);
    return true;
  };

  // The second page: the company's tracking units.
  tsConectados = new QWidget(pgcPrincipal);
  auto* v = new QVBoxLayout(tsConectados);
  cbxAssociados = new QComboBox(tsConectados);
  cbxAssociados->setObjectName("cbxAssociados");
  cbxAssociados->addItems({"Sem Veículos Associados", "Somente com Veículos Associados"});
  grdConectados = new QTableView(tsConectados);
  grdConectados->setObjectName("grdConectados");
  grdConectados->verticalHeader()->hide();
  grdConectados->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdConectados->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->addWidget(cbxAssociados);
  v->addWidget(grdConectados, 1);
  pgcPrincipal->addTab(tsConectados, "Dispositivos Associados / Conectados ");
  qryConectados_ = std::make_unique<tabelas::Tabela>("Lotes.ListaDispositivosConectados", FonteCadastros());
  connect(cbxAssociados, &QComboBox::currentIndexChanged, this, [this] { AplicarEscolha(); });
  // On the devices page the search adds its condition; on the batches page the common one applies.
  disconnect(btProcurar, &QPushButton::clicked, this, nullptr);
  connect(btProcurar, &QPushButton::clicked, this, [this] {
    if (pgcPrincipal->currentWidget() == tsConectados)
      PesquisarConectados(edtProcurar->text());
    else
      Pesquisar();
  });
  // The batch number is printed, never shown in the grid, also after the user chose columns.
  connect(Selecionarcolunas1, &QAction::triggered, this, [this] { EsconderNumeroLote(); });
  TitulosColunasRelatorio.insert("NUMEROLOTE", "Lote Nº");
  TitulosColunasRelatorio.insert("DATAHORA_CADASTRO", "Data de Cadastro");
}

TfrmLotesBrowse::~TfrmLotesBrowse() { grdConectados->setModel(nullptr); }

void TfrmLotesBrowse::showEvent(QShowEvent* e) {
  const bool primeira = !mostrada_;
  mostrada_ = true;
  TfrmFormSkinBrowse::showEvent(e);
  if (!primeira) return;
  EsconderNumeroLote();
  AbrirConectados();
}

void TfrmLotesBrowse::EsconderNumeroLote() {
  if (const int c = Modelo().Coluna("NUMEROLOTE"); c >= 0) grdLista->setColumnHidden(c, true);
}

bool TfrmLotesBrowse::VerificarAcesso() {
  const auto senha = PedirSenha ? PedirSenha() : std::nullopt;
  if (!senha) return false;
  std::string guardada;
  if (auto* m = ServicosListas().Modulo)
    guardada = m->AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaCadastroDispositivos");
  if (SenhaSegurancaConfere(senha->toStdString(), guardada)) return true;
  Mensagem("Acesso Negado!", this);
  return false;
}

void TfrmLotesBrowse::AbrirConectados() {
  try {
    qryConectados_->Fechar();
    qryConectados_->Abrir();
    modeloConectados_ = std::make_unique<ModeloTabela>(*qryConectados_);
    grdConectados->setModel(modeloConectados_.get());
    modeloConectados_->ConfigurarColunas(*grdConectados);
    AplicarEscolha();
  } catch (const std::exception& e) {
    Logar("TfrmLotesBrowse.AbrirConectados", &e);
    TratarErroConexao(e);
  }
}

void TfrmLotesBrowse::AplicarEscolha() {
  if (!modeloConectados_) return;
  filtroConectados_ = cbxAssociados->currentIndex() == 1 ? "VEICULO <> ''" : "VEICULO = ''";
  modeloConectados_->DefinirFiltro(QString::fromStdString(filtroConectados_));
}

void TfrmLotesBrowse::PesquisarConectados(const QString& texto) {
  if (!modeloConectados_ || texto.trimmed().isEmpty()) return;
  const std::string t = texto.trimmed().toStdString();
  const std::string contem = tabelas::CitarContem(t);
  filtroConectados_ = "(" + filtroConectados_ + ") AND (NUMERO_SERIE = " + tabelas::Citar(t) + " OR VEICULO LIKE " +
                      contem + " OR TECNOLOGIA LIKE " + contem + ")";
  modeloConectados_->DefinirFiltro(QString::fromStdString(filtroConectados_));
  if (modeloConectados_->rowCount() == 0) Mensagem("Nenhum registro encontrado!", this);
}

void RegistrarLotes() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmLotesBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmLotesBrowse(dono); });
}

void RemoverLotes() { TfrmFormSkinMDI::RemoverClasse("TfrmLotesBrowse"); }

}  // namespace cliente
