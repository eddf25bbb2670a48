#include "servidores/dbdispositivos/janela/comum_janela.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QVariant>

#include "plataforma/config/ini.h"

namespace janela_servidores {

TPaginaLog::TPaginaLog(TNorvaleLogger& log, QWidget* pai) : QPlainTextEdit(pai), log_(log) {
  setReadOnly(true);
  setMaximumBlockCount(1000);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  log_.SetMaximoLinhasTela(1000);
  log_.SetStringsTela(&linhas_);
  timer_.setInterval(100);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Atualizar(); });
  timer_.start();
}

TPaginaLog::~TPaginaLog() {
  if (log_.StringsTela() == &linhas_) log_.SetStringsTela(nullptr);
}

void TPaginaLog::Atualizar() {
  if (linhas_.empty()) return;
  std::vector<std::string> novas;
  novas.swap(linhas_);
  for (const auto& l : novas) appendPlainText(QString::fromStdString(l));
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool ResumoMostraAtividade(const QString& texto) {
  static const QRegularExpression apos(R"([:;]\s*(\d+))");
  auto it = apos.globalMatch(texto);
  while (it.hasNext())
    if (it.next().captured(1).toLongLong() > 0) return true;
  return false;
}

void ColorirRotulo(QLabel& rotulo) {
  const QString cor = CorRotulo(rotulo);
  QString nova;
  if (ResumoMostraAtividade(rotulo.text()))
    nova = "verde";
  else if (cor == "verde")
    nova = "amarelo";
  rotulo.setProperty("cor", nova);
  rotulo.setStyleSheet(nova == "verde" ? "color: #008000;" : nova == "amarelo" ? "color: #c8a000;" : "");
}

QString CorRotulo(const QLabel& rotulo) { return rotulo.property("cor").toString(); }

int NumeroOu(const QString& texto, int padrao) {
  bool ok = false;
  const int n = texto.trimmed().toInt(&ok);
  return ok ? n : padrao;
}

int IntervaloMonitor(const QString& campo, int padrao) { return NumeroOu(campo, padrao) * 1010; }

void PosicionarJanela(QWidget& janela, const std::filesystem::path& arquivoDat, int padrao) {
  plataforma::config::ArquivoIni ini(arquivoDat);
  const int topo = static_cast<int>(ini.LerInteiro("POSICIONAMENTO", "TOP", padrao));
  const int esquerda = static_cast<int>(ini.LerInteiro("POSICIONAMENTO", "LEFT", padrao));
  if (topo == -1 && esquerda == -1) return;
  janela.move(std::max(esquerda, 0), std::max(topo, 0));
}

void GravarPosicaoJanela(const QWidget& janela, const std::filesystem::path& arquivoDat) {
  plataforma::config::ArquivoIni ini(arquivoDat);
  ini.GravarInteiro("POSICIONAMENTO", "TOP", janela.y());
  ini.GravarInteiro("POSICIONAMENTO", "LEFT", janela.x());
  ini.SalvarSeModificado();
}

}  // namespace janela_servidores
