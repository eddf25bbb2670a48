#pragma once
// Pieces the server windows share: the log page fed by the main logger's screen echo, the
// worker-monitor colours, the interval of the monitor and the window's saved position.
#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/servico/servico.h"

namespace janela_servidores {

// Read-only memo that shows what the logger echoes to the screen (the logger only echoes lines
// written on the main thread, where the window lives). At most 1000 lines are kept.
class TPaginaLog : public QPlainTextEdit {
public:
  TPaginaLog(TNorvaleLogger& log, QWidget* pai = nullptr);
  ~TPaginaLog() override;
  // Moves the lines echoed so far into the memo (the timer does it every 100 ms).
  void Atualizar();

private:
  TNorvaleLogger& log_;
  std::vector<std::string> linhas_;
  QTimer timer_;
};

// A worker summary "Nome....: 001 [X]; 002 [W]" shows activity when the number after its ":" or
// the one after its ";" is above 0.
bool ResumoMostraAtividade(const QString& texto);

// Monitor colours of a status label: active turns it green; without activity green turns
// yellow and yellow turns back to the normal colour. Kept in the label's property "cor"
// ("verde", "amarelo" or empty).
void ColorirRotulo(QLabel& rotulo);
QString CorRotulo(const QLabel& rotulo);

// The number typed in the interval field (padrao when it is not one) times 1010 ms.
int IntervaloMonitor(const QString& campo, int padrao = 5);

// The whole number in the text, or padrao when the text is not one.
int NumeroOu(const QString& texto, int padrao);

// [POSICIONAMENTO] TOP/LEFT of the settings file: both -1 leave the window where it is; values at
// or below 0 become 0.
void PosicionarJanela(QWidget& janela, const std::filesystem::path& arquivoDat, int padrao = -1);
void GravarPosicaoJanela(const QWidget& janela, const std::filesystem::path& arquivoDat);

// What the frame keeps of a program's window (--janela): the window and what it needs of the core,
// destroyed together (window first).
class TJanelaHospedada : public plataforma::servico::IJanela {
public:
  TJanelaHospedada(std::unique_ptr<QWidget> janela, std::shared_ptr<void> apoio = {})
      : janela_(std::move(janela)), apoio_(std::move(apoio)) {}
  ~TJanelaHospedada() override {
    janela_.reset();
    apoio_.reset();
  }
  QWidget* Janela() const { return janela_.get(); }

private:
  std::unique_ptr<QWidget> janela_;
  std::shared_ptr<void> apoio_;
};

}  // namespace janela_servidores
