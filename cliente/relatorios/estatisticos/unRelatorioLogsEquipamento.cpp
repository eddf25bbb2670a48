/*
 * Fetches the messages logged for one device between two dates and shows them as text lines in a
 * read-only memo, which can then be saved to a file. btnExibirRelatorioClick validates the
 * filters, asks the server and passes the answer to Texto, which formats it message by message
 * with Linha. A message that fails to format is logged and left out, and the rest are still shown.
 * The export writes what the memo holds, so its button is enabled only after an answer with rows.
 */
#include "cliente/relatorios/estatisticos/unRelatorioLogsEquipamento.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes_logicas.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr const char* kTitulo = "Relatório de Logs do Equipamento";
constexpr const char* kErroLinha = "Erro no Relatório de Logs de Equipamentos";

// Starts at today, so without changes both edits ask for the current day.
QLineEdit* Data(QWidget* dono, const char* nome) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask("99/99/9999; ");
  e->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  return e;
}

// The message's length in bytes, each pair of hexadecimal digits one byte.
size_t BytesDaMensagem(const std::string& hex) {
  // Each character is checked before the length is used, and a bad one throws; Texto catches that
  // and drops only this message. An empty text gives 0 bytes and "0A1B2C" gives 3.
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      throw EArgumentException(fmt::format("'{}' is not hexadecimal text", hex));
  return hex.size() / 2;
}

// Tied to the scope, so the wait cursor goes away on an early return or an exception too; Qt
// stacks override cursors, and each one set must be restored once.
struct TCursorBanco {
  TCursorBanco() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TCursorBanco() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Has three shapes. Without packets it is the time and the message. With packets it adds direction
// and packet number, and with both ORIGEM and DESTINO also those two and the byte count as four
// hexadecimal digits. After the time, a three-byte message from A to B reads "IN (A B 0003) 1/1
// (0A1B2C)" when it comes in and "OUT(A B 0003) 1/1>(0A1B2C)" when it goes out.
std::string TfrmRelLogsEquipamentos::Linha(const sdb::TRespostaRelLogsEquipamento& r) {
  const std::string t = plataforma::FormatDateTime("dd/mm/yy hh:nn:ss.nn ", r.DATAHORA);
  if (r.TOTAL_PACOTES == 0) return fmt::format("{} : {}", t, r.MENSAGEM);
  const char* direcao = r.IN_OUT ? "IN" : "OUT";
  const char* antesMensagem = r.IN_OUT ? " " : ">";
  // Only this shape measures the message, so a message that is not hexadecimal can still be
  // printed by the other two.
  if (!r.ORIGEM.empty() && !r.DESTINO.empty())
    return fmt::format("{} : {}{}({} {} {:04X}) {}/{}{}({})", t, direcao, r.IN_OUT ? " " : "", r.ORIGEM, r.DESTINO,
                       BytesDaMensagem(r.MENSAGEM), r.NUMERO_PACOTE, r.TOTAL_PACOTES, antesMensagem, r.MENSAGEM);
  return fmt::format("{} : {} {}/{}{}({})", t, direcao, r.NUMERO_PACOTE, r.TOTAL_PACOTES, antesMensagem, r.MENSAGEM);
}

TfrmRelLogsEquipamentos::TfrmRelLogsEquipamentos(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelLogsEquipamentos"), dm_(dm) {
  setWindowTitle(kTitulo);
  auto* raiz = new QVBoxLayout(this);
  auto* filtros = new QGridLayout;
  cbxPrefixo = new QComboBox(this);
  cbxPrefixo->setObjectName("cbxPrefixo");
  dteDataIni = Data(this, "dteDataIni");
  dteDataFim = Data(this, "dteDataFim");
  btnExibirRelatorio = new QPushButton("Gerar relatório", this);
  btnExibirRelatorio->setObjectName("btnExibirRelatorio");
  filtros->addWidget(new QLabel("Numero do ZORO:", this), 0, 0);
  filtros->addWidget(cbxPrefixo, 0, 1);
  filtros->addWidget(new QLabel("Data Inicial:", this), 0, 2);
  filtros->addWidget(dteDataIni, 0, 3);
  filtros->addWidget(new QLabel("Data Final:", this), 0, 4);
  filtros->addWidget(dteDataFim, 0, 5);
  filtros->addWidget(btnExibirRelatorio, 0, 6);
  raiz->addLayout(filtros);
  MemoDados = new QPlainTextEdit(this);
  MemoDados->setObjectName("MemoDados");
  MemoDados->setReadOnly(true);
  MemoDados->setLineWrapMode(QPlainTextEdit::NoWrap);
  raiz->addWidget(MemoDados, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnExportar = new QPushButton("Exportar para arquivo", this);
  btnExportar->setObjectName("btnExportar");
  btnExportar->setEnabled(false);
  botoes->addWidget(btnExportar);
  raiz->addLayout(botoes);

  cdsPrefixo_ =
      std::make_unique<tabelas::Tabela>("RelatorioLogsEquipamentos.GetPrefixos", dm_.RemoteAdapterRelatorios());
  // Each entry shows the serial number and carries the device's code as its data.
  cdsPrefixo_->Abrir();
  for (cdsPrefixo_->Primeiro(); !cdsPrefixo_->Eof(); cdsPrefixo_->Proximo())
    cbxPrefixo->addItem(QString::fromStdString(cdsPrefixo_->ValorCampo("NUMERO_SERIE").ComoTexto()),
                        QVariant::fromValue(cdsPrefixo_->ValorCampo("CODIGO").ComoInteiro()));
  // Adding the first item to an empty combo box makes it current, so the choice is cleared here
  // and the user has to pick a device.
  cbxPrefixo->setCurrentIndex(-1);

  connect(btnExibirRelatorio, &QPushButton::clicked, this, [this] { btnExibirRelatorioClick(); });
  connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
}

TfrmRelLogsEquipamentos::~TfrmRelLogsEquipamentos() = default;

void TfrmRelLogsEquipamentos::btnExibirRelatorioClick() {
  if (cbxPrefixo->currentIndex() < 0 || cbxPrefixo->currentText().isEmpty()) {
    Mensagem("Selecione um equipamento", this);
    cbxPrefixo->setFocus();
    return;
  }
  const auto ini = relatorios::LerData(dteDataIni->text().toStdString());
  const auto fim = relatorios::LerData(dteDataFim->text().toStdString());
  if (!ini || !fim) {
    Mensagem("Data Inválida!", this);
    (ini ? dteDataFim : dteDataIni)->setFocus();
    return;
  }
  // Whole days between the dates, whichever comes first.
  if (std::abs(std::trunc(*fim) - std::trunc(*ini)) >= 10) {
    // The 1st to the 10th differ by 9 and pass, which is ten calendar days; the 1st to the 11th
    // differ by 10 and stop here, with the old lines cleared.
    MemoDados->clear();
    Mensagem("O período máximo para geração do relatório é de 10 dias.", this);
    dteDataIni->setFocus();
    return;
  }
  TCursorBanco cursor;
  bool comLinhas = false;
  // Sets the export button on the way out, whichever way that is: after a failed request or an
  // empty answer comLinhas is still false and the button is disabled. comLinhas is declared first
  // because the destructor reads it.
  struct Exportar {
    QPushButton* botao;
    bool& comLinhas;
    ~Exportar() { botao->setEnabled(comLinhas); }
  } exportar{btnExportar, comLinhas};
  // The device goes by the serial number shown, not by its code. The end is taken to 23:59:59 so
  // that the last day is covered.
  auto resposta =
      dm_.ServidorRelatorio().MontarRelatorioLogsEquipamento(cbxPrefixo->currentText().toStdString(), std::trunc(*ini),
                                                             std::trunc(*fim) + plataforma::CodificarHora(23, 59, 59));
  // Cleared only once the answer has arrived, so a request that throws leaves the previous lines
  // on screen.
  MemoDados->clear();
  comLinhas = resposta && resposta->GetCount() > 0;
  if (!resposta) return;
  MemoDados->setPlainText(
      Texto(*resposta, [this](const std::exception& e) { dm_.Log().AdicionarErroCritico(&e, kErroLinha, false); }));
}

// Reports a failure through the callback instead of logging it itself, so the formatting needs no
// access to the form's data module.
QString TfrmRelLogsEquipamentos::Texto(const sdb::ListaRespostaRelLogsEquipamento& resposta,
                                       const std::function<void(const std::exception&)>& falhou) {
  QStringList linhas;
  linhas.reserve(resposta.GetCount());
  for (int32_t i = 0; i < resposta.GetCount(); ++i) {
    try {
      linhas << QString::fromStdString(Linha(*resposta.GetItems(i)));
    } catch (const std::exception& e) {
      // One message that cannot be shown must not hide the others.
      falhou(e);
    }
  }
  return linhas.join('\n');
}

void TfrmRelLogsEquipamentos::btnExportarClick() {
  // An empty name means no file was chosen. An empty memo also ends here, before any file is
  // created or truncated.
  const QString arquivo = EscolhaArquivoExportacao()(this, "Save file", QString(), "All files (*)");
  if (arquivo.isEmpty() || MemoDados->document()->isEmpty()) return;
  // UTF-8, one line per line of the memo.
  std::ofstream f(arquivo.toStdString(), std::ios::binary | std::ios::trunc);
  // The stream is tested at each block, so writing stops at the first failure.
  for (QTextBlock b = MemoDados->document()->begin(); f && b.isValid(); b = b.next())
    f << b.text().toStdString() << '\n';
  // Closing writes out what is still buffered, so the test comes after it: an error in that last
  // write, or a file that never opened, is reported as well.
  f.close();
  if (!f) Mensagem(QString("Não foi possível gravar o arquivo %1.").arg(arquivo), this);
}

}  // namespace cliente
