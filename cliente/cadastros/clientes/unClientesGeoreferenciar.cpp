#include "cliente/cadastros/clientes/unClientesGeoreferenciar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uSeguranca.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/clientes/uGeoreferenciamento.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente {

namespace {

using tabelas::TipoCampo;

tabelas::DefCampo Campo(const char* nome, TipoCampo tipo, int tamanho, const char* rotulo, int largura) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  c.Rotulo = rotulo;
  c.Largura = largura;
  return c;
}

}  // namespace

TfrmClientesGeoreferenciar::TfrmClientesGeoreferenciar(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmClientesGeoreferenciar") {
  setWindowTitle("Georeferenciamento de Clientes/ Referencias");
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel("Selecione :", this), 0, 0);
  cbxSelecao = new QComboBox(this);
  cbxSelecao->addItems({"CLIENTES", "REFERENCIAS"});
  g->addWidget(cbxSelecao, 0, 1);
  btnGeoreferenciar = new QPushButton("&Georeferenciar", this);
  g->addWidget(btnGeoreferenciar, 0, 2);
  grdDados = new QTableView(this);
  g->addWidget(grdDados, 1, 0, 1, 3);
  pbProgresso = new QProgressBar(this);
  pbProgresso->setTextVisible(false);
  g->addWidget(pbProgresso, 2, 0, 1, 3);
  lblStatus = new QLabel(this);
  g->addWidget(lblStatus, 3, 0, 1, 3);
  qryClientes_ = std::make_unique<tabelas::Tabela>("Clientes.Georeferenciar", FonteCadastros());
  qryReferencias_ = std::make_unique<tabelas::Tabela>("Referencias.Georeferenciar", FonteCadastros());
  local_ = std::make_unique<tabelas::Tabela>("cdsGeoreferenciar");
  connect(cbxSelecao, &QComboBox::currentIndexChanged, this, [this] {
    if (mostrado_) CarregarDados();
  });
  connect(btnGeoreferenciar, &QPushButton::clicked, this, [this] { Georeferenciar(); });
}

TfrmClientesGeoreferenciar::~TfrmClientesGeoreferenciar() = default;

bool TfrmClientesGeoreferenciar::Clientes() const { return cbxSelecao->currentIndex() != 1; }

tabelas::Tabela& TfrmClientesGeoreferenciar::Remota() { return Clientes() ? *qryClientes_ : *qryReferencias_; }

void TfrmClientesGeoreferenciar::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  cbxSelecao->setCurrentIndex(0);
  CarregarDados();
}

void TfrmClientesGeoreferenciar::CarregarDados() {
  auto* dm = ServicosListas().Modulo;
  auto& remota = Remota();
  if (remota.Ativa()) remota.Fechar();
  remota.DefinirParametro("CODIGOEMPRESA", dm ? dm->CodigoEmpresa() : 0);
  remota.DefinirParametro("CODIGO", 0);
  remota.Abrir();
  grdDados->setModel(nullptr);
  modelo_.reset();
  if (local_->Ativa()) local_->Fechar();
  local_->CriarLocal(
      {Campo("CODIGO", TipoCampo::Inteiro, 0, "Código", 0), Campo("CODIGOEMPRESA", TipoCampo::Inteiro, 0, "", 0),
       Campo("NOME", TipoCampo::Texto, 250, Clientes() ? "Cliente" : "Referencia", 200),
       Campo("UF", TipoCampo::Texto, 3, "UF", 30), Campo("CIDADE", TipoCampo::Texto, 64, "Cidade", 120),
       Campo("ENDERECO", TipoCampo::Texto, 64, "Endereço", 200), Campo("NUMERO", TipoCampo::Inteiro, 0, "Número", 60),
       Campo("COMPLEMENTO", TipoCampo::Texto, 64, "", 0), Campo("CEP", TipoCampo::Texto, 10, "Cep", 80),
       Campo("LATITUDE", TipoCampo::Inteiro, 0, "Latitude", 80),
       Campo("LONGITUDE", TipoCampo::Inteiro, 0, "Longitude", 80)});
  const int total = remota.QuantidadeRegistros();
  pbProgresso->setMinimum(0);
  pbProgresso->setMaximum(total);
  pbProgresso->setValue(0);
  lblStatus->setText(QString("%1 registros encontrados").arg(total));
  for (remota.Primeiro(); !remota.Eof(); remota.Proximo()) {
    local_->Acrescentar();
    for (const char* c : {"CODIGO", "CODIGOEMPRESA", "UF", "CIDADE", "ENDERECO", "NUMERO", "COMPLEMENTO", "CEP",
                          "LATITUDE", "LONGITUDE"})
      local_->DefinirValor(c, remota.ValorCampo(c));
    local_->DefinirValor("NOME", remota.ValorCampo("DESCRICAO"));
    local_->Gravar();
  }
  local_->Primeiro();
  modelo_ = std::make_unique<ModeloTabela>(*local_);
  grdDados->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdDados);
}

bool TfrmClientesGeoreferenciar::Georeferenciar() {
  CarregarDados();
  auto* dm = ServicosListas().Modulo;
  auto& remota = Remota();
  const int64_t empresa = dm ? dm->CodigoEmpresa() : 0;
  TGeoreferenciador g;
  g.Geocodificar = [dm](const TEnderecoGeocode& e) -> std::string {
    if (!dm) return {};
    ServidorDataBase_Intf::TEndereco endereco;
    endereco.Estado = e.Estado;
    endereco.Cidade = e.Cidade;
    endereco.Endereco = e.Endereco;
    endereco.Numero = e.Numero;
    return dm->ServidorMapLink().BuscarGeocode(&endereco, false, "TfrmClientesGeoreferenciar.Processar");
  };
  g.Gravar = [&](int64_t codigo, int32_t longitude, int32_t latitude) {
    remota.Fechar();
    remota.DefinirParametro("CODIGOEMPRESA", static_cast<long long>(empresa));
    remota.DefinirParametro("CODIGO", static_cast<long long>(codigo));
    remota.Abrir();
    if (remota.Vazia()) return;
    remota.Editar();
    remota.DefinirValor("LONGITUDE", longitude);
    remota.DefinirValor("LATITUDE", latitude);
    remota.Gravar();
    remota.AplicarAtualizacoes();
  };
  g.Progresso = [this](int linha, const std::string& status) {
    pbProgresso->setValue(linha);
    lblStatus->setText(QString::fromStdString(status));
    lblStatus->repaint();
  };
  if (g.Processar(*local_) == TFimGeoreferenciamento::FalhaComunicacao) {
    Mensagem("Falha na comunicação com o servidor MapLink", this);
    return false;
  }
  return true;
}

bool AbrirGeoreferenciamento(QWidget* dono, const std::function<std::optional<QString>()>& pedirSenha) {
  const auto senha = pedirSenha ? pedirSenha() : std::nullopt;
  std::string guardada;
  if (auto* m = ServicosListas().Modulo)
    guardada = m->AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaGeoreferenciamento");
  if (!senha || !SenhaSegurancaConfere(senha->toStdString(), guardada)) {
    Mensagem("Acesso Negado!", dono);
    return false;
  }
  TfrmClientesGeoreferenciar janela(dono);
  janela.exec();
  return true;
}

}  // namespace cliente
