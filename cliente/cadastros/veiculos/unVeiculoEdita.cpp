#include "cliente/cadastros/veiculos/unVeiculoEdita.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using tabelas::Valor;

namespace {

long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }

}  // namespace

TfrmVeiculoEdita::TfrmVeiculoEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmVeiculoEdita") { Montar(); }

TfrmVeiculoEdita::~TfrmVeiculoEdita() = default;

void TfrmVeiculoEdita::Montar() {
  setWindowTitle("Edição de Veículo");
  qryVeiculo_ = std::make_unique<tabelas::Tabela>("Veiculos.Edita", FonteCadastros());
  qryFator_ = std::make_unique<tabelas::Tabela>("Veiculos.FatorCalibragem", FonteCadastros());
  qryFator_->DefinirMestre(*qryVeiculo_, "CODIGO", "CODIGOVEICULO");
  qryTipos_ = std::make_unique<tabelas::Tabela>("Veiculos.Tipos", FonteCadastros());
  DefinirTabela(qryVeiculo_.get());
  // A new vehicle takes a temporary key its factor row links to; the server gives both its own.
  qryVeiculo_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
    t.DefinirValor("APAGADO", Valor("F"));
    t.DefinirValor("MACRO2", Valor("T"));
  };

  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  int linha = 0;
  auto edit = [&](const char* nome, const char* rotulo, int tamanho, bool maiusculas) {
    g->addWidget(new QLabel(rotulo, corpo), linha, 0);
    auto* e = new QLineEdit(corpo);
    e->setObjectName(nome);
    if (tamanho > 0) e->setMaxLength(tamanho);
    if (maiusculas) Maiusculas(e);
    g->addWidget(e, linha++, 1);
    return e;
  };
  edtPlaca = edit("edtPlaca", "Placa", 10, true);
  edtChassi = edit("edtChassi", "Chassi", 64, true);
  g->addWidget(new QLabel("Tipo", corpo), linha, 0);
  cbxTipo = new QComboBox(corpo);
  cbxTipo->setObjectName("cbxTipo");
  g->addWidget(cbxTipo, linha++, 1);
  edtMarca = edit("edtMarca", "Marca", 64, true);
  edtFabricacao = edit("edtFabricacao", "Fabricação", 4, false);
  edtFabricacao->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,4}"), edtFabricacao));
  edtModelo = edit("edtModelo", "Modelo", 64, true);
  edtCor = edit("edtCor", "Cor", 64, true);
  g->addWidget(new QLabel("Observação", corpo), linha, 0);
  memObservacao = new QPlainTextEdit(corpo);
  memObservacao->setObjectName("memObservacao");
  g->addWidget(memObservacao, linha++, 1);
  edtIdentificador = edit("edtIdentificador", "Identificador", 10, true);
  edtConsumoMedio = edit("edtConsumoMedio", "Consumo Médio", 6, false);
  edtCapacidadeTanque = edit("edtCapacidadeTanque", "Capacidade Tanque", 7, false);
  edtVelocidadeMedia = edit("edtVelocidadeMedia", "Velocidade Média", 6, false);
  edtFatorCalibragem = edit("edtFatorCalibragem", "Fator de Calibragem", 0, false);
  btnFatorCalibragem = new QPushButton("Calcular Fator", corpo);
  btnFatorCalibragem->setObjectName("btnFatorCalibragem");
  g->addWidget(btnFatorCalibragem, linha - 1, 2);
  connect(btnFatorCalibragem, &QPushButton::clicked, this, [this] { btnFatorCalibragemClick(); });
  edtChaveEstrangeira = edit("edtChaveEstrangeira", "Chave Estrangeira", 20, false);
  edtDVR = edit("edtDVR", "DVR", 20, false);
  chkManutencao = new QCheckBox("Manutenção", corpo);
  chkManutencao->setObjectName("chkManutencao");
  g->addWidget(chkManutencao, linha++, 1);
  // Kept hidden: it only carries the stored value back.
  chkMacro2 = new QCheckBox("Utiliza Macro2", corpo);
  chkMacro2->setObjectName("chkMacro2");
  chkMacro2->hide();
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);

  Ligar(edtPlaca, "PLACA");
  Ligar(edtChassi, "CHASSI");
  Ligar(edtMarca, "MARCA");
  Ligar(edtFabricacao, "ANO_FABRICACAO");
  Ligar(edtModelo, "MODELO");
  Ligar(edtCor, "COR");
  Ligar(edtIdentificador, "IDENTIFICADOR");
  Ligar(edtConsumoMedio, "CONSUMOMEDIO");
  Ligar(edtCapacidadeTanque, "CAPACIDADETANQUE");
  Ligar(edtVelocidadeMedia, "VELOCIDADEMEDIA");
  Ligar(edtChaveEstrangeira, "CHAVE_ESTRANGEIRA");
  Ligar(edtDVR, "DVR");
  // The remarks are shown and written by the editor itself (cleaned at the save): a bound memo
  // would put a just-opened vehicle in edit as its text is shown.
  connect(memObservacao, &QPlainTextEdit::textChanged, this, [this] {
    if (!exibindo_ && Modo != 2 && qryVeiculo_->Ativa() && !qryVeiculo_->Vazia()) GarantirEdicao(*qryVeiculo_);
  });
}

void TfrmVeiculoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

void TfrmVeiculoEdita::FormShow() {
  try {
    qryTipos_->Abrir();
    cbxTipo->clear();
    for (qryTipos_->Primeiro(); !qryTipos_->Eof(); qryTipos_->Proximo())
      cbxTipo->addItem(QString::fromStdString(qryTipos_->ValorCampo("DESCRICAO").ComoTexto()),
                       QVariant::fromValue(Inteiro(qryTipos_->ValorCampo("CODIGO"))));
    qryVeiculo_->Fechar();
    qryVeiculo_->DefinirParametro("CODIGO", Valor(Codigo));
    qryVeiculo_->Abrir();
    if (Modo == 0 && qryVeiculo_->Vazia()) qryVeiculo_->Acrescentar();
    ExibirCampos();
    exibindo_ = true;
    memObservacao->setPlainText(QString::fromStdString(qryVeiculo_->ValorCampo("OBSERVACAO").ComoTexto()));
    exibindo_ = false;
    cbxTipo->setCurrentIndex(cbxTipo->findData(QVariant::fromValue(Inteiro(qryVeiculo_->ValorCampo("CODIGOTIPO")))));
    chkManutencao->setChecked(qryVeiculo_->ValorCampo("MANUTENCAO").ComoTexto() == "T");
    chkMacro2->setChecked(qryVeiculo_->ValorCampo("MACRO2").ComoTexto() != "F");
    if (!qryFator_->Ativa()) qryFator_->Abrir();
    const auto& fator = qryFator_->Vazia() ? Valor() : qryFator_->ValorCampo("FATORCALIBRAGEM");
    edtFatorCalibragem->setText(fator.Nulo() ? QString() : QString::number(fator.ComoDecimal(), 'f', 7));
    if (Modo == 2) {
      edtFatorCalibragem->setEnabled(false);
      btnFatorCalibragem->setEnabled(false);
    }
    cbxTipo->setFocus();
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmVeiculoEdita.FormShow", &e);
    TratarErroConexao(e);
  }
}

int TfrmVeiculoEdita::CodigoTipo() const {
  return cbxTipo->currentIndex() < 0 ? 0 : static_cast<int>(cbxTipo->currentData().toLongLong());
}

bool TfrmVeiculoEdita::ValidarPlacaEChave() {
  const long long proprio = Inteiro(qryVeiculo_->ValorCampo("CODIGO"));
  const QString placa = edtPlaca->text();
  const QString chave = edtChaveEstrangeira->text().trimmed();
  // The server answers only the vehicles with this plate or this key; the rest is narrowed here.
  tabelas::Tabela todos("Veiculos.Todos", FonteCadastros());
  todos.DefinirParametro("PLACA", Valor(placa.toStdString()));
  todos.DefinirParametro("CHAVE_ESTRANGEIRA", Valor(chave.toStdString()));
  todos.Abrir();
  QString placaDaChave;
  bool placaUsada = false, chaveUsada = false;
  for (todos.Primeiro(); !todos.Eof(); todos.Proximo()) {
    if (Inteiro(todos.ValorCampo("CODIGO")) == proprio || todos.ValorCampo("APAGADO").ComoTexto() == "T") continue;
    const QString outra = QString::fromStdString(todos.ValorCampo("PLACA").ComoTexto());
    if (outra.compare(placa, Qt::CaseInsensitive) == 0) placaUsada = true;
    if (!chave.isEmpty() && !chaveUsada &&
        QString::fromStdString(todos.ValorCampo("CHAVE_ESTRANGEIRA").ComoTexto()) == chave) {
      chaveUsada = true;
      placaDaChave = outra;
    }
  }
  todos.Fechar();
  if (placaUsada) {
    Mensagem(QString("Já foi cadastrado um veículo com a placa %1").arg(placa), this);
    edtPlaca->setFocus();
    return false;
  }
  if (!ValidarCamposObrigatorios()) return false;
  if (chaveUsada) {
    Mensagem(QString("O veículo com placa %1 já foi cadastrado com a chave estrangeira %2.").arg(placaDaChave, chave),
             this);
    edtChaveEstrangeira->setFocus();
    return false;
  }
  return true;
}

bool TfrmVeiculoEdita::ValidarCamposObrigatorios() {
  struct TObrigatorio {
    bool vazio;
    const char* mensagem;
    QWidget* foco;
  };
  const TObrigatorio campos[] = {
      {CodigoTipo() == 0, "O campo \"Tipo\" deve ser preenchido", cbxTipo},
      {edtPlaca->text().trimmed().isEmpty(), "O campo \"Placa\" precisa ser preenchido.", edtPlaca},
      {edtMarca->text().trimmed().isEmpty(), "O campo \"Marca\" precisa ser preenchido.", edtMarca},
      {edtModelo->text().trimmed().isEmpty(), "O campo \"Modelo\" precisa ser preenchido.", edtModelo},
  };
  for (const auto& c : campos)
    if (c.vazio) {
      Mensagem(c.mensagem, this);
      c.foco->setFocus();
      return false;
    }
  return true;
}

void TfrmVeiculoEdita::btnFatorCalibragemClick() {
  try {
    tabelas::Tabela fator("VeiculoEdita.FatorCalibragem", FonteCadastros());
    fator.DefinirParametro("CODIGOVEICULO", Valor(static_cast<long long>(Codigo)));
    fator.Abrir();
    const Valor resultado = fator.Vazia() ? Valor() : fator.ValorCampo("RESULTADO");
    const QString mensagem =
        fator.Vazia() ? QString() : QString::fromStdString(fator.ValorCampo("MENSAGEM").ComoTexto());
    fator.Fechar();
    if (!resultado.Nulo() && resultado.ComoDecimal() > 0) {
      Mensagem("Fator de calibragem gerado com sucesso: " + QString::number(resultado.ComoDecimal()), this);
      edtFatorCalibragem->setText(QString::number(resultado.ComoDecimal(), 'f', 7));
      GarantirEdicao(*qryVeiculo_);
    } else {
      Mensagem(mensagem, this);
    }
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmVeiculoEdita.btnFatorCalibragemClick", &e);
    TratarErroConexao(e);
  }
}

void TfrmVeiculoEdita::actGravarExecute() {
  if (!ValidarPlacaEChave()) return;
  GarantirEdicao(*qryVeiculo_);
  auto texto = [](QLineEdit* e) { return e->text().toStdString(); };
  auto& v = *qryVeiculo_;
  v.DefinirValor("CODIGOTIPO", Valor(static_cast<long long>(CodigoTipo())));
  v.DefinirValor("DESCRICAO",
                 Valor(texto(edtMarca) + " " + texto(edtModelo) + " " + texto(edtCor) + " " + texto(edtFabricacao)));
  v.DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
  v.DefinirValor("APAGADO", Valor("F"));
  v.DefinirValor("MACRO2", Valor(chkMacro2->isChecked() ? "T" : "F"));
  v.DefinirValor("MANUTENCAO", Valor(chkManutencao->isChecked() ? "T" : "F"));
  v.DefinirValor("OBSERVACAO", Valor(LimparTextoJS(memObservacao->toPlainText().toStdString())));
  for (const char* campo : {"FIRMWARE_VERSAONOVA", "CG_VISIVEL"})
    if (v.ValorCampo(campo).Nulo() || v.ValorCampo(campo).ComoTexto().empty()) v.DefinirValor(campo, Valor("F"));
  // The factor row: the typed factor, 1.0 when none was typed; stamped at every post.
  if (!qryFator_->Ativa()) qryFator_->Abrir();
  const QString textoFator = edtFatorCalibragem->text().trimmed();
  bool lido = false;
  const double fator = QString(textoFator).replace(',', '.').toDouble(&lido);
  const double valorFator = textoFator.isEmpty() || !lido ? 1.0 : fator;
  const auto& atual = qryFator_->Vazia() ? Valor() : qryFator_->ValorCampo("FATORCALIBRAGEM");
  if (qryFator_->Vazia() || atual.Nulo() || atual.ComoDecimal() != valorFator) {
    if (qryFator_->Vazia())
      qryFator_->Acrescentar();
    else
      qryFator_->Editar();
    if (qryFator_->Estado() == tabelas::EstadoTabela::Insercao)
      qryFator_->DefinirValor("CODIGO", Valor(static_cast<long long>(qryFator_->ProximaChaveTemporaria())));
    qryFator_->DefinirValor("FATORCALIBRAGEM", Valor(valorFator));
    qryFator_->DefinirValor("DATAHORA", Valor(plataforma::Agora()));
    qryFator_->Gravar();
  }
  TfrmFormSkinEdit::actGravarExecute();
  if (!Salvou) return;
  if (auto* dm = ServicosListas().Modulo) dm->NotificarAlterouVeiculo(Codigo);
}

}  // namespace cliente
