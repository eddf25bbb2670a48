#include "ferramentas/leitorlogs/janela.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "ferramentas/leitorlogs/fusos.h"
#include "plataforma/base/datahora.h"

namespace fs = std::filesystem;

namespace leitorlogs {

namespace {
const char* kTipos[4] = {"Macro", "Histórico", "Eventos (Alarmes)", "Telemetria"};

// "dd/mm/yyyy" and "hh:nn:ss" (time optional) to a date-time; false when they do not make one.
bool LerData(const QString& data, const QString& hora, double& r) {
  const QString d = data.trimmed();
  if (d.size() != 10 || d[2] != '/' || d[5] != '/') return false;
  bool ok1, ok2, ok3;
  const int dia = d.mid(0, 2).toInt(&ok1), mes = d.mid(3, 2).toInt(&ok2), ano = d.mid(6, 4).toInt(&ok3);
  if (!ok1 || !ok2 || !ok3 || !plataforma::DataValida(ano, mes, dia)) return false;
  int h = 0, m = 0, s = 0;
  const QString t = hora.trimmed();
  if (!t.isEmpty()) {
    const QStringList p = t.split(':');
    if (p.size() != 3) return false;
    h = p[0].toInt(&ok1);
    m = p[1].toInt(&ok2);
    s = p[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || h > 23 || m > 59 || s > 59) return false;
  }
  r = plataforma::CodificarDataHora(ano, mes, dia, h, m, s);
  return true;
}
}  // namespace

TfrmLeitorLogs::TfrmLeitorLogs(plataforma::config::ArquivoIni& ini, TNorvaleLogger& log, QWidget* pai)
    : QDialog(pai), fIni(ini), fLog(log), fCfg(LerConfiguracao(ini)) {
  setWindowTitle("Processador de Logs");
  Mensagem = [this](const QString& s) { QMessageBox::information(this, "Processador de Logs", s); };
  Confirmar = [this](const QString& s) {
    return QMessageBox::question(this, "Processador de Logs", s, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  auto* geral = new QVBoxLayout(this);
  auto* linhaLogs = new QHBoxLayout;
  edtLogs = new QLineEdit;
  edtLogs->setReadOnly(true);
  btnSelecionar = new QPushButton(" &Selecionar Logs...");
  linhaLogs->addWidget(edtLogs);
  linhaLogs->addWidget(btnSelecionar);
  geral->addLayout(linhaLogs);
  auto* meio = new QHBoxLayout;
  auto* esquerda = new QVBoxLayout;
  edtFiltro = new QLineEdit;
  edtFiltro->setPlaceholderText("Filtrar:");
  lstPastas = new QListWidget;
  chkTodos = new QCheckBox("Selecionar todos");
  esquerda->addWidget(new QLabel("Filtrar:"));
  esquerda->addWidget(edtFiltro);
  esquerda->addWidget(lstPastas);
  esquerda->addWidget(chkTodos);
  meio->addLayout(esquerda);
  auto* direita = new QVBoxLayout;
  auto* grupo = new QGroupBox("Tipos de Pacote:");
  auto* gl = new QVBoxLayout(grupo);
  for (int i = 0; i < 4; ++i) gl->addWidget(chkTipos[i] = new QCheckBox(QString::fromUtf8(kTipos[i])));
  direita->addWidget(grupo);
  chkHodometro = new QCheckBox(QString::fromUtf8("Hodômetro Metros"));
  chkHodometro->setChecked(true);
  chkOrdenar = new QCheckBox(QString::fromUtf8("Ordenar Histórico"));
  chkExecutar = new QCheckBox("E&xecutar Script Gerado");
  direita->addWidget(chkHodometro);
  direita->addWidget(chkOrdenar);
  direita->addWidget(chkExecutar);
  auto* datas = new QGroupBox(QString::fromUtf8("Data das Informações"));
  auto* dl = new QGridLayout(datas);
  edtDataIni = new QLineEdit(QString::fromStdString(fCfg.DataIni.substr(0, 10)));
  edtHoraIni =
      new QLineEdit(fCfg.DataIni.size() > 11 ? QString::fromStdString(fCfg.DataIni.substr(11, 8)) : "00:00:00");
  edtDataFim = new QLineEdit(QString::fromStdString(fCfg.DataFim.substr(0, 10)));
  edtHoraFim =
      new QLineEdit(fCfg.DataFim.size() > 11 ? QString::fromStdString(fCfg.DataFim.substr(11, 8)) : "23:59:59");
  dl->addWidget(edtDataIni, 0, 0);
  dl->addWidget(edtHoraIni, 0, 1);
  dl->addWidget(edtDataFim, 1, 0);
  dl->addWidget(edtHoraFim, 1, 1);
  direita->addWidget(datas);
  chkHabilitarData = new QCheckBox("Habilitar data");
  auto* arqs = new QGroupBox("Data dos Arquivos");
  auto* al = new QHBoxLayout(arqs);
  al->addWidget(edtArqIni = new QLineEdit);
  al->addWidget(edtArqFim = new QLineEdit);
  arqs->setEnabled(false);
  direita->addWidget(chkHabilitarData);
  direita->addWidget(arqs);
  direita->addWidget(new QLabel("Caminho Banco:"));
  direita->addWidget(edtBanco = new QLineEdit(QString::fromStdString(fCfg.CaminhoBanco)));
  btnTestar = new QPushButton(QString::fromUtf8(" &Testar Conexão"));
  btnProcessar = new QPushButton(" &Processar");
  direita->addWidget(btnTestar);
  direita->addWidget(btnProcessar);
  meio->addLayout(direita);
  geral->addLayout(meio);
  lblGeral = new QLabel;
  barGeral = new QProgressBar;
  barDispositivo = new QProgressBar;
  geral->addWidget(lblGeral);
  geral->addWidget(barGeral);
  geral->addWidget(barDispositivo);
  barGeral->hide();
  barDispositivo->hide();

  connect(btnSelecionar, &QPushButton::clicked, this, [this] {
    const QString d = QFileDialog::getExistingDirectory(
        this, QString::fromUtf8("Selecione o diretório de logs do Túnel"), QString::fromStdString(fCfg.CaminhoLogs));
    if (d.isEmpty()) return;
    edtLogs->setText(d);
    MostrarPasta();
    if (lstPastas->count() > 0) chkTodos->setChecked(false);
  });
  connect(edtFiltro, &QLineEdit::returnPressed, this, &TfrmLeitorLogs::Filtrar);
  connect(chkTodos, &QCheckBox::clicked, this, [this](bool marcado) {
    for (int i = 0; i < lstPastas->count(); ++i)
      lstPastas->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    edtFiltro->setEnabled(!marcado);
    lstPastas->setEnabled(!marcado);
  });
  connect(chkHabilitarData, &QCheckBox::toggled, this, [this, arqs](bool on) {
    arqs->setEnabled(on);
    edtArqIni->setText(on ? edtDataIni->text() : QString());
    edtArqFim->setText(on ? edtDataFim->text() : QString());
  });
  for (QLineEdit* e : {edtDataIni, edtDataFim, edtArqIni, edtArqFim})
    connect(e, &QLineEdit::editingFinished, this, [e] {
      if (e->text().trimmed().size() != 10) e->clear();
    });
  connect(btnTestar, &QPushButton::clicked, this, [this] {
    btnTestar->setEnabled(false);
    if (edtBanco->text().trimmed().isEmpty())
      Aviso("Insira o caminho do Banco de Dados. Ex: 127.0.0.1:C:\\BD.FDB");
    else
      TestarConexao(true);
    btnTestar->setEnabled(true);
  });
  connect(btnProcessar, &QPushButton::clicked, this, &TfrmLeitorLogs::Processar);
  if (!fCfg.CaminhoLogs.empty()) {
    edtLogs->setText(QString::fromStdString(fCfg.CaminhoLogs));
    MostrarPasta();
  }
}

TfrmLeitorLogs::~TfrmLeitorLogs() {
  if (fExecucao) fExecucao->Cancelar = true;
  if (fThread.joinable()) fThread.join();
}

void TfrmLeitorLogs::MostrarPasta() {
  std::error_code ec;
  if (fs::is_directory(edtLogs->text().toStdString(), ec)) {
    btnProcessar->setEnabled(true);
    LerPastasLogs();
    if (fTodas.isEmpty()) Aviso("Nenhuma pasta de log de equipamento encontrada!");
  } else {
    Aviso(QString::fromUtf8("Selecione algum diretório válido!"));
    btnSelecionar->setFocus();
    btnProcessar->setEnabled(false);
  }
}

void TfrmLeitorLogs::LerPastasLogs() {
  lstPastas->setEnabled(false);
  lstPastas->clear();
  fTodas.clear();
  try {
    for (auto& e : fs::directory_iterator(edtLogs->text().toStdString()))
      if (e.is_directory()) fTodas << QString::fromStdString(e.path().filename().string());
  } catch (const std::exception& e) {
    fLog.Adicionar(std::string("LerPastasLogs: ") + e.what(), false, {}, stError);
  }
  QStringList ordenadas = fTodas;
  ordenadas.sort();
  for (auto& n : ordenadas) {
    auto* it = new QListWidgetItem(n, lstPastas);
    it->setCheckState(Qt::Unchecked);
  }
  lstPastas->setEnabled(true);
}

void TfrmLeitorLogs::Filtrar() {
  const QString f = edtFiltro->text().trimmed();
  lstPastas->clear();
  for (auto& n : fTodas)
    if (f.isEmpty() || n.contains(f)) (new QListWidgetItem(n, lstPastas))->setCheckState(Qt::Unchecked);
}

std::vector<TTipoPacote> TfrmLeitorLogs::TiposSelecionados() const {
  std::vector<TTipoPacote> r;
  for (int i = 0; i < 4; ++i)
    if (chkTipos[i]->isChecked())
      for (auto& t : TiposDoNome(kTipos[i])) r.push_back(t);
  return r;
}

bool TfrmLeitorLogs::TestarConexao(bool comMensagens) {
  const std::string caminho = edtBanco->text().trimmed().toStdString();
  if (caminho.empty()) {
    fLog.Adicionar("O caminho do banco de dados não pode estar vazio!", false);
    return false;
  }
  auto cfg = fCfg;
  cfg.CaminhoBanco = caminho;
  try {
    plataforma::bd::TBancoDados b(ParametrosBanco(cfg));
    if (comMensagens) Aviso(QString::fromUtf8("Conexão estabelecida com sucesso!"));
    return true;
  } catch (const std::exception& e) {
    // The error text of the database layer never holds the password.
    if (comMensagens)
      Aviso(QString::fromUtf8("Erro ao estabelecer conexão com o Banco de dados.\r\n\r\nErro = ") +
            QString::fromStdString(e.what()));
    return false;
  }
}

void TfrmLeitorLogs::HabilitarControles(bool h) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{edtDataIni, edtHoraIni, edtDataFim, edtHoraFim, chkTodos, chkHodometro,
                                       chkOrdenar, chkHabilitarData, btnSelecionar, btnTestar, edtBanco, chkExecutar})
    w->setEnabled(h);
  for (auto* c : chkTipos) c->setEnabled(h);
  edtArqIni->parentWidget()->setEnabled(h && chkHabilitarData->isChecked());
  if (!chkTodos->isChecked()) {
    edtFiltro->setEnabled(h);
    lstPastas->setEnabled(h);
  }
  barGeral->setVisible(!h);
  barDispositivo->setVisible(!h);
  lblGeral->setVisible(!h);
}

void TfrmLeitorLogs::Processar() {
  if (!Confirmar(QString::fromUtf8("Confirma o reprocessamento dos apontamentos dos dispositivos selecionados?")))
    return;
  if (fExecucao) {
    btnProcessar->setEnabled(false);
    fExecucao->Cancelar = true;
    return;
  }
  if (!TestarConexao(false)) return Aviso("Verifique o caminho do banco de dados!");
  std::vector<std::string> pastas;
  for (int i = 0; i < lstPastas->count(); ++i)
    if (lstPastas->item(i)->checkState() == Qt::Checked) pastas.push_back(lstPastas->item(i)->text().toStdString());
  if (pastas.empty()) {
    lstPastas->setFocus();
    return Aviso("Selecione algum Veículo!");
  }
  double ini = 0, fim = 0, arqIni = 0, arqFim = 0;
  if (!LerData(edtDataIni->text(), edtHoraIni->text(), ini) || !LerData(edtDataFim->text(), edtHoraFim->text(), fim) ||
      fim <= ini) {
    edtDataIni->setFocus();
    return Aviso(QString::fromUtf8("Defina uma data válida!"));
  }
  if (chkHabilitarData->isChecked() &&
      (!LerData(edtArqIni->text(), {}, arqIni) || !LerData(edtArqFim->text(), {}, arqFim) || arqFim < arqIni)) {
    edtArqIni->setFocus();
    return Aviso(QString::fromUtf8("Defina uma data válida!"));
  }
  auto tipos = TiposSelecionados();
  if (tipos.empty()) return Aviso("Selecione ao menos um tipo de pacote!");

  fInicio = plataforma::Agora();
  barGeral->setValue(0);
  HabilitarControles(false);
  btnProcessar->setText("Parar");
  fLog.Adicionar("--> Abrindo Conexão com servidor", false);
  auto cfg = fCfg;
  cfg.CaminhoBanco = edtBanco->text().trimmed().toStdString();
  try {
    fBanco = std::make_unique<plataforma::bd::TBancoDados>(ParametrosBanco(cfg));
  } catch (const std::exception& e) {
    HabilitarControles(true);
    btnProcessar->setText("&Processar");
    return Aviso(QString::fromStdString(e.what()));
  }
  fLog.Adicionar("--> Processamento de logs iniciado", false);
  TParametrosExecucao p;
  p.CaminhoLogs = edtLogs->text().toStdString();
  p.DataInicio = ini;
  p.DataFim = fim;
  p.DataArquivoInicio = arqIni;
  p.DataArquivoFim = arqFim;
  p.Arquivos = pastas;
  p.TiposPacote = tipos;
  p.HodometroMetros = chkHodometro->isChecked();
  p.OrdenarHistorico = chkOrdenar->isChecked();
  p.ExecutarScript = chkExecutar->isChecked();
  p.VerificaServicos = fCfg.VerificaServicos;
  p.SeparadorDecimal = fCfg.SeparadorDecimal;
  p.TabelaServicos = fCfg.TabelaServicos;
  p.Opcoes7z.Programa = fCfg.Programa7z;
  p.Opcoes7z.TempoLimite = std::chrono::seconds(fCfg.TempoLimite7zSeg);
  TEventosExecucao ev;
  ev.Log = [this](const std::string& s) { fLog.Adicionar(s, false); };
  ev.Geral = [this](int v, int m, const std::string& t) {
    QMetaObject::invokeMethod(
        this,
        [this, v, m, t] {
          if (m >= 0) barGeral->setMaximum(m);
          if (v >= 0) barGeral->setValue(v);
          if (!t.empty()) lblGeral->setText(QString::fromStdString(t));
        },
        Qt::QueuedConnection);
  };
  ev.Dispositivo = [this](int v, int m) {
    QMetaObject::invokeMethod(
        this,
        [this, v, m] {
          barDispositivo->setMaximum(m);
          barDispositivo->setValue(v);
        },
        Qt::QueuedConnection);
  };
  const int fuso = fCfg.FusoHorarioPadrao;
  fLog.Adicionar("Abrir GMT por mapas", false);
  TTabelaFusos mapa =
      CarregarHorariosGMT(*fBanco, &fLog, fuso, [this](const std::string& s) { fLog.Adicionar(s, false); });
  ev.RetornaFusoServidor = [mapa, fuso](const std::string& s, int32_t lat, int32_t lon, double gmt, int origem) {
    return RetornaFusoServidor(mapa, fuso, s, lat, lon, gmt, origem);
  };
  if (ServicoGravadorEmExecucao) ev.ServicoGravadorEmExecucao = ServicoGravadorEmExecucao;
  fExecucao = std::make_unique<TReprocessamento>(*fBanco, std::move(p), std::move(ev));
  SalvarConfiguracoes();
  fThread = std::thread([this] {
    if (AntesDeExecutar) AntesDeExecutar();
    const bool feito = fExecucao->Executar();
    QMetaObject::invokeMethod(
        this, [this, feito] { ProcessamentoTerminado(!feito); }, Qt::QueuedConnection);
  });
}

void TfrmLeitorLogs::ProcessamentoTerminado(bool recusado) {
  if (fThread.joinable()) fThread.join();
  barGeral->setValue(barGeral->maximum());
  btnProcessar->setText("&Processar");
  const bool cancelado = fExecucao->Cancelar;
  const int total = fExecucao->TotalProcessados();
  fExecucao.reset();
  fBanco.reset();
  QString m;
  if (recusado) {
    m = QString::fromUtf8("Processo não realizado, serviço DBDispositivo em execução!");
  } else if (cancelado) {
    m = QString::fromUtf8("Processamento de logs Cancelado. [%1 registro(s) inserido(s)]").arg(total);
    fLog.Adicionar(m.toStdString(), false);
    fLog.Adicionar("-- Processamento Cancelado --", false);
    lblGeral->setText("Processamento Cancelado!");
  } else {
    m = QString::fromUtf8("Processamento de logs Finalizado. [%1 registro(s) inserido(s)]").arg(total);
    if (total > 0) m += "\rATUALIZE A LISTA DO DBDISPOSITIVOS!!!";
    const double d = plataforma::Agora() - fInicio;
    const auto p = plataforma::Decodificar(d - std::floor(d));
    m += QString::fromStdString(
        fmt::format("\r\rTempo Total de execução: {:02}H {:02}M {:02}S", p.hora, p.minuto, p.segundo));
    fLog.Adicionar(m.toStdString(), false);
    fLog.Adicionar("<-- Processamento Finalizado", false);
    lblGeral->setText("Processamento Finalizado!");
  }
  Aviso(m);
  btnProcessar->setEnabled(true);
  HabilitarControles(true);
  lblGeral->clear();
}

void TfrmLeitorLogs::SalvarConfiguracoes() {
  fCfg.CaminhoBanco = edtBanco->text().trimmed().toStdString();
  fCfg.CaminhoLogs = edtLogs->text().toStdString();
  fCfg.DataIni = (edtDataIni->text() + " " + edtHoraIni->text()).toStdString();
  fCfg.DataFim = (edtDataFim->text() + " " + edtHoraFim->text()).toStdString();
  GravarConfiguracao(fIni, fCfg);
  try {
    fIni.Salvar();
  } catch (const std::exception& e) {
    fLog.Adicionar(std::string("SalvarConfiguracoes: ") + e.what(), false, {}, stError);
  }
}

void TfrmLeitorLogs::closeEvent(QCloseEvent* e) {
  if (fExecucao) {
    e->ignore();
    return;
  }
  SalvarConfiguracoes();
  QDialog::closeEvent(e);
}

}  // namespace leitorlogs
