/*
 * Shows the settings file as a dialog with two tabs and writes it back on OK. The constructor
 * gives the controls their starting values and then lets Carregar lay the file's values over them,
 * so the controls must exist before it runs. OK saves, reloads and closes the dialog as accepted;
 * Cancel closes it without writing. The file is opened anew for each load and each save, and
 * failures go to stderr.
 */
#include "cliente/nucleo/unConfiguracao.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "plataforma/config/ini.h"

namespace cliente {

TfrmConfiguracao::TfrmConfiguracao(std::filesystem::path arquivoConfiguracao, QWidget* parent)
    : TfrmFormSkin(parent, "TfrmConfiguracao"), fArquivo(std::move(arquivoConfiguracao)) {
  setWindowTitle(tr("Configuração"));
  // The installation's name server until the file names one.
  edtDNSPrimario = new QLineEdit("127.0.0.1", this);
  spnPortaDNSPrimario = new QSpinBox(this);
  // The range comes before the value: a spin box stops at 99 by default and would cut 10100 down
  // to it. Port 0 is left out.
  spnPortaDNSPrimario->setRange(1, 65535);
  spnPortaDNSPrimario->setValue(10100);
  edtDNSSecundario = new QLineEdit("LOCALHOST", this);
  spnPortaDNSSecundario = new QSpinBox(this);
  spnPortaDNSSecundario->setRange(1, 65535);
  spnPortaDNSSecundario->setValue(10100);
  CKBUTILIZAGOOGLE = new QCheckBox(tr("Utiliza WebGoogle"), this);
  edtTempoTimeOutServidor = new QDoubleSpinBox(this);
  edtTempoTimeOutServidor->setDecimals(0);
  // The range also bounds what Carregar sets: 5 in the file shows as 10, and 400 as 300.
  edtTempoTimeOutServidor->setRange(10, 300);
  edtTempoTimeOutServidor->setValue(60);
  edtCaminhoMapa = new QLineEdit(this);
  edtMapaInicial = new QLineEdit(this);
  edtDNSPrimario->setObjectName("edtDNSPrimario");
  spnPortaDNSPrimario->setObjectName("spnPortaDNSPrimario");
  edtDNSSecundario->setObjectName("edtDNSSecundario");
  spnPortaDNSSecundario->setObjectName("spnPortaDNSSecundario");
  CKBUTILIZAGOOGLE->setObjectName("CKBUTILIZAGOOGLE");
  edtTempoTimeOutServidor->setObjectName("edtTempoTimeOutServidor");
  edtCaminhoMapa->setObjectName("edtCaminhoMapa");
  edtMapaInicial->setObjectName("edtMapaInicial");

  auto* paginas = new QTabWidget(this);
  // The pages start without a parent and are owned by the tab widget once added. The layouts
  // likewise move the fields from the dialog to their page.
  auto* geral = new QWidget;
  auto* g = new QFormLayout(geral);
  // The label is joined from separately translated pieces, so each piece must exist in the
  // catalogue on its own.
  g->addRow(tr("Servidor de Nomes") + " - " + tr("Primário"), edtDNSPrimario);
  g->addRow(tr("Porta TCP"), spnPortaDNSPrimario);
  g->addRow(tr("Secundário"), edtDNSSecundario);
  g->addRow(tr("Porta TCP"), spnPortaDNSSecundario);
  g->addRow(CKBUTILIZAGOOGLE);
  g->addRow(tr("TimeOut de Resposta do Servidor") + " (" + tr("Tempo em segundos") + ")", edtTempoTimeOutServidor);
  paginas->addTab(geral, tr("Geral"));
  auto* mapas = new QWidget;
  auto* m = new QFormLayout(mapas);
  auto* linhaPasta = new QHBoxLayout;
  auto* btnCaminhoMapa = new QPushButton("...", mapas);
  linhaPasta->addWidget(edtCaminhoMapa);
  linhaPasta->addWidget(btnCaminhoMapa);
  m->addRow(tr("Diretório"), linhaPasta);
  auto* linhaMapa = new QHBoxLayout;
  auto* btnMapa = new QPushButton("...", mapas);
  linhaMapa->addWidget(edtMapaInicial);
  linhaMapa->addWidget(btnMapa);
  m->addRow(tr("Mapa Inicial"), linhaMapa);
  paginas->addTab(mapas, tr("Opções de Mapas"));
  connect(btnCaminhoMapa, &QPushButton::clicked, this, [this] {
    // Cancelling the picker gives an empty string, and the field then keeps its text.
    const QString d = QFileDialog::getExistingDirectory(this, tr("Selecione o Diretório"), edtCaminhoMapa->text());
    if (!d.isEmpty()) edtCaminhoMapa->setText(d + "\\");
  });
  connect(btnMapa, &QPushButton::clicked, this, [this] {
    // Folder and file name are joined with nothing between them, so the folder field has to end in
    // a separator.
    const QString f = QFileDialog::getOpenFileName(this, QString(), edtCaminhoMapa->text() + edtMapaInicial->text(),
                                                   tr("Mapas *.SHP") + " (*.shp)");
    if (!f.isEmpty()) edtMapaInicial->setText(f);
  });

  auto* btnOK = new QPushButton(tr("&OK"), this);
  btnOK->setObjectName("btnOK");
  auto* btnCancelar = new QPushButton(tr("&Cancelar"), this);
  connect(btnOK, &QPushButton::clicked, this, [this] {
    // Saving precedes accept, so whoever waits for the dialog's result reads the file after the
    // save was tried.
    btnOKClick();
    accept();
  });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  auto* tudo = new QVBoxLayout(this);
  tudo->addWidget(paginas);
  tudo->addLayout(botoes);
  Carregar();
}

void TfrmConfiguracao::Carregar() {
  try {
    plataforma::config::ArquivoIni ini(fArquivo);
    edtDNSPrimario->setText(
        QString::fromStdString(ini.LerTexto("ServidorNomes", "PrimarioIP", edtDNSPrimario->text().toStdString())));
    // The spin box clamps a port outside its range: 0 becomes 1 and 70000 becomes 65535.
    spnPortaDNSPrimario->setValue(static_cast<int>(ini.LerInteiro("ServidorNomes", "PrimarioPorta", 10100)));
    edtDNSSecundario->setText(
        QString::fromStdString(ini.LerTexto("ServidorNomes", "SecundarioIP", edtDNSSecundario->text().toStdString())));
    spnPortaDNSSecundario->setValue(static_cast<int>(ini.LerInteiro("ServidorNomes", "SecundarioPorta", 10100)));
    const std::string utiliza = ini.LerTexto("WebGoogle", "Utiliza", "");
    // Anything but empty or an uppercase "N" ticks the box, so "S" and "1" both do. A missing key
    // leaves it unticked.
    CKBUTILIZAGOOGLE->setChecked(!utiliza.empty() && utiliza != "N");
    double tempo = ini.LerReal("TimeOut", "Tempo", 60);
    // 60000 becomes 60, while 45 is taken as seconds already.
    if (tempo > 1000) tempo /= 1000;  // milliseconds shown as seconds
    edtTempoTimeOutServidor->setValue(tempo);
    edtCaminhoMapa->setText(
        QString::fromStdString(ini.LerTexto("Mapa", "Caminho", "C:\\Projetos\\rastreamento\\Mapas\\DMF\\")));
    std::string mapa = ini.LerTexto("Mapa", "MapaInicial", "C:\\Projetos\\rastreamento\\Mapas\\DMF\\parana.dmf");
    const auto p = mapa.find_last_of("\\/");
    // Only the file name is shown, cut after the last separator of either kind:
    // "C:\Mapas\parana.dmf" gives "parana.dmf". A name without a separator is kept whole.
    edtMapaInicial->setText(QString::fromStdString(p == std::string::npos ? mapa : mapa.substr(p + 1)));
  } catch (const std::exception& e) {
    // An unreadable file leaves the controls as they are; saving writes a new one.
    std::fprintf(stderr, "CentralFrota: %s: %s\n", fArquivo.c_str(), e.what());
  }
}

void TfrmConfiguracao::btnOKClick() {
  try {
    plataforma::config::ArquivoIni ini(fArquivo);
    ini.GravarTexto("Mapa", "Caminho", edtCaminhoMapa->text().toStdString());
    ini.GravarTexto("Mapa", "MapaInicial", edtMapaInicial->text().toStdString());
    ini.GravarTexto("ServidorNomes", "PrimarioIP", edtDNSPrimario->text().toStdString());
    ini.GravarInteiro("ServidorNomes", "PrimarioPorta", spnPortaDNSPrimario->value());
    ini.GravarTexto("ServidorNomes", "SecundarioIP", edtDNSSecundario->text().toStdString());
    ini.GravarInteiro("ServidorNomes", "SecundarioPorta", spnPortaDNSSecundario->value());
    // Writes "N" rather than an empty value; Carregar reads both as unticked.
    ini.GravarTexto("WebGoogle", "Utiliza", CKBUTILIZAGOOGLE->isChecked() ? "S" : "N");
    // Saved in seconds. The control stops at 300, so a saved value never reaches the millisecond
    // division in Carregar, and a file that held 60000 now holds 60.
    ini.GravarReal("TimeOut", "Tempo", edtTempoTimeOutServidor->value());
    ini.Salvar();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "CentralFrota: %s: %s\n", fArquivo.c_str(), e.what());
  }
  // Runs after a failed save too, so the fields go back to what the file holds if it can be read.
  Carregar();
}

}  // namespace cliente
