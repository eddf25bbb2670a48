#include "cliente/administracao/unEnvioComandos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"

namespace cliente {

namespace tgr = TipoGeoReferenciamento_Intf;

std::string DadosComando(const std::string& cabecalho, const std::string& comandoHex) {
  return cabecalho.substr(0, 1) + HexParaTexto(comandoHex);
}

std::string DescricaoComando(const std::string& identificadorDispositivo, const std::string& dados) {
  const std::string inicio = identificadorDispositivo == "00" ? "Cmd Sem K (" : "Cmd Sem P (";
  return inicio + TextoParaHex(std::string_view(dados).substr(0, 2)) + ")";
}

TfrmEnvioComandos::TfrmEnvioComandos(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmEnvioComandos"), dm_(dm) {
  setWindowTitle("Envio de Comandos");
  qryVeiculos_ = std::make_unique<tabelas::Tabela>("Veiculos.GetVeiculos", dm_.RemoteAdapterDB());
  qryTiposDispositivos_ =
      std::make_unique<tabelas::Tabela>("Tecnologias.TiposDispositivosDescricao", dm_.RemoteAdapterDB());
  qryDispositivosComandos_ = std::make_unique<tabelas::Tabela>("IdentificarDispositivoEComando", dm_.RemoteAdapterDB());

  auto* form = new QFormLayout;
  cbxNumeroSerieZORO = new QComboBox(this);
  cbxNumeroSerieZORO->setObjectName("cbxNumeroSerieZORO");
  btnAtualizarVeiculos = new QPushButton("Atualizar Veículos", this);
  btnAtualizarVeiculos->setObjectName("btnAtualizarVeiculos");
  cbxIdentificador = new QComboBox(this);
  cbxIdentificador->setObjectName("cbxIdentificador");
  edtComando = new QLineEdit("0A", this);
  edtComando->setObjectName("edtComando");
  btnEnviarComando = new QPushButton("Enviar Comando", this);
  btnEnviarComando->setObjectName("btnEnviarComando");
  form->addRow("Nº Série ZORO :", cbxNumeroSerieZORO);
  form->addRow(QString(), btnAtualizarVeiculos);
  form->addRow("Tipos de Dispositivos", cbxIdentificador);
  form->addRow("Comando", edtComando);
  form->addRow(QString(), btnEnviarComando);
  auto* l = qobject_cast<QVBoxLayout*>(layout());
  if (!l) l = new QVBoxLayout(this);
  l->addLayout(form);

  // The edit keeps upper case as it is typed ("0a" is "0A").
  connect(edtComando, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t == t.toUpper()) return;
    const int pos = edtComando->cursorPosition();
    edtComando->setText(t.toUpper());
    edtComando->setCursorPosition(pos);
  });
  connect(btnAtualizarVeiculos, &QPushButton::clicked, this, [this] { btnAtualizarVeiculosClick(); });
  connect(cbxNumeroSerieZORO, &QComboBox::activated, this, [this] { cbxNumeroSerieZOROChange(); });
  connect(cbxIdentificador, &QComboBox::activated, this, [this] { cbxIdentificadorChange(); });
  connect(btnEnviarComando, &QPushButton::clicked, this, [this] {
    try {
      btnEnviarComandoClick();
    } catch (const std::exception& e) {
      dm_.TratarExcecao(e);
    }
  });
  FormCreate();
}

TfrmEnvioComandos::~TfrmEnvioComandos() = default;

void TfrmEnvioComandos::FormCreate() {
  CarregarVeiculos();
  servidorAsync_ = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
}

void TfrmEnvioComandos::AoFechar() {
  servidorAsync_.reset();
  TfrmFormSkin::AoFechar();
}

void TfrmEnvioComandos::btnAtualizarVeiculosClick() { CarregarVeiculos(); }

void TfrmEnvioComandos::CarregarVeiculos() {
  try {
    qryVeiculos_->Fechar();
    qryVeiculos_->Abrir();
    cbxNumeroSerieZORO->clear();
    cbxIdentificador->clear();
    for (qryVeiculos_->Primeiro(); !qryVeiculos_->Eof(); qryVeiculos_->Proximo())
      cbxNumeroSerieZORO->addItem(QString::fromStdString(qryVeiculos_->ValorCampo("NUMEROSERIE").ComoTexto()));
    cbxNumeroSerieZORO->setCurrentIndex(-1);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmEnvioComandos.CarregarVeiculos", false);
  }
}

void TfrmEnvioComandos::cbxNumeroSerieZOROChange() {
  cbxIdentificador->clear();
  if (!qryVeiculos_->Localizar("NUMEROSERIE", {cbxNumeroSerieZORO->currentText().toStdString()})) return;
  qryTiposDispositivos_->Fechar();
  qryTiposDispositivos_->DefinirParametro("CODIGOVEICULO", qryVeiculos_->ValorCampo("CODIGO"));
  qryTiposDispositivos_->Abrir();
  for (qryTiposDispositivos_->Primeiro(); !qryTiposDispositivos_->Eof(); qryTiposDispositivos_->Proximo())
    cbxIdentificador->addItem(QString::fromStdString(qryTiposDispositivos_->ValorCampo("DESCRICAO").ComoTexto()));
  cbxIdentificador->setCurrentIndex(-1);
}

void TfrmEnvioComandos::cbxIdentificadorChange() {
  qryTiposDispositivos_->Localizar("DESCRICAO", {cbxIdentificador->currentText().toStdString()});
}

void TfrmEnvioComandos::btnEnviarComandoClick() {
  const std::string serie = cbxNumeroSerieZORO->currentText().toStdString();
  const std::string comando = edtComando->text().toStdString();
  if (cbxNumeroSerieZORO->currentIndex() < 0 || serie.empty() || comando.empty()) {
    Mensagem("Favor preencher corretamente os campos", this);
    return;
  }
  auto& q = *qryDispositivosComandos_;
  q.Fechar();
  q.LimparParametros();
  q.DefinirParametro("TECNOLOGIA", "10");
  q.DefinirParametro("NUMERO_SERIE", serie);
  q.Abrir();
  const bool achou = !q.Vazia();
  q.Primeiro();
  const std::string dados = DadosComando(achou ? q.ValorCampo("CABECALHO").ComoTexto() : std::string(), comando);
  const std::string identificador = qryTiposDispositivos_->Ativa() && !qryTiposDispositivos_->Vazia()
                                        ? qryTiposDispositivos_->ValorCampo("IDENTIFICADOR").ComoTexto()
                                        : std::string();
  try {
    if (dm_.CanalTCP_DB().Conectado()) {
      const std::string descricao = DescricaoComando(identificador, dados);
      const auto codigo = [&](const char* campo) {
        return achou ? static_cast<int32_t>(q.ValorCampo(campo).ComoInteiro()) : 0;
      };
      if (cbxIdentificador->currentIndex() == 0) {
        if (achou) {
          tgr::TComandoDispositivo k;
          k.CodigoAVL = codigo("CODIGODISPOSITIVO");
          k.CodigoComando = codigo("CODIGOCOMANDO");
          k.CodigoDispositivo = codigo("CODIGODISPOSITIVO");
          k.DataHoraTimeOut = 0;
          k.Descricao = descricao;
          k.IdentificadorDispositivo = identificador;
          k.IdentificadorTecnologia = "10";
          k.NumeroSerie = serie;
          k.Parametros = dados;
          k.RespostaComando = "DIN";
          k.CodigoUsuario = dm_.CodigoUsuario();
          k.Status = "P";
          ServidorDataBase_Intf::TServidorDB_Proxy servidor(dm_.CanalTCP_DB());
          servidor.EnviarComandoDispositivo(&k);
        }
      } else {
        tgr::TComandoDispositivo k;
        k.CodigoComando = codigo("CODIGOCOMANDO");
        k.CodigoDispositivo = codigo("CODIGODISPOSITIVO");
        k.CodigoVeiculo = codigo("CODIGOVEICULO");
        k.CodigoAVL = 0;
        k.Descricao = descricao;
        k.IdentificadorDispositivo = identificador;
        k.IdentificadorTecnologia = "10";
        k.Parametros = dados;
        k.NumeroSerie = serie;
        k.AguardarReconexao = "0";
        k.DataHoraTimeOut = 0;
        k.RespostaComando = "DIN";
        k.Status = "P";
        try {
          servidorAsync_->Invoke_EnviarComandoDispositivo(&k);
          AguardarResposta(*servidorAsync_, std::chrono::milliseconds(100), EsperaMensagens::Com);
        } catch (const std::exception& e) {
          dm_.Log().AdicionarErroCritico(&e, "EnviarComandoServidor", false);
        }
      }
    }
    q.Fechar();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmEnvioComandos.EnviarComando", false);
  }
}

}  // namespace cliente
