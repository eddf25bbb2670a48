#pragma once
// Shared pieces of the server windows (Qt 6 Widgets). The cores include none of this: a program
// links its `*/janela/` library only when Qt 6 Widgets is found, and --janela then runs its window
// on the main thread beside the program's timers (plataforma/servico, ModoJanela).
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QMessageBox>

namespace plataforma::janela {

// Registers Qt as the toolkit of window mode (QApplication made on the main thread when --janela
// starts, its pending events run from the main loop and by Aguarde). Call before ExecutarServico.
void InstalarModoJanela();

// Every server window calls JanelaCriada(itself) once it is made and shown; the programs' test
// builds hook the test driver there (DefinirAoCriarJanela(InstalarRoteiro), roteiro.h).
void JanelaCriada(QWidget* janela);
void DefinirAoCriarJanela(std::function<void(QWidget*)> gancho);

// Log page: the logger's screen echo (the lines the program's main thread logs), at most
// `maxLinhas` lines; detaches from the logger when destroyed. Any logger that mirrors its lines
// into a list the page owns (SetStringsTela, as the programs' logger does) will do: the window
// layer lies below the programs' components and names none of them.
class TPaginaLog : public QPlainTextEdit {
  using Espelho = std::function<void(std::vector<std::string>*)>;

public:
  template <class Registro>
  TPaginaLog(Registro* logger, QWidget* pai = nullptr, int maxLinhas = 1000)
      : TPaginaLog(logger ? Espelho([logger](std::vector<std::string>* l) { logger->SetStringsTela(l); }) : Espelho(),
                   pai, maxLinhas) {}
  ~TPaginaLog() override;

private:
  TPaginaLog(Espelho espelho, QWidget* pai, int maxLinhas);
  void Descarregar();
  Espelho espelho_;
  std::vector<std::string> linhas_;
  QTimer timer_;
};

// Colour of a worker label: a label whose first number after ":" or whose number after ";" is
// above 0 shows activity and turns green; one without activity turns from green to yellow and from
// yellow back to the normal colour.
enum class CorMonitor { Normal, Verde, Amarelo };
bool TemAtividade(const std::string& texto);
CorMonitor ProximaCor(bool atividade, CorMonitor atual);

// Worker monitor: "Verificar Threads" / "Parar Verificação", a number field (1..60), the time of
// the last check and one label per worker. While checking is on the labels take the texts of
// `fonte` every number × 1010 ms (5 when the field is not a number), otherwise the timer runs every
// 10 × 1010 ms; `sempre` runs on every tick (a status-bar statistic, for one). First tick after
// 10000 ms.
class TMonitorTrabalhadores : public QWidget {
public:
  TMonitorTrabalhadores(std::vector<QString> textosIniciais, std::function<std::vector<std::string>()> fonte,
                        std::function<void()> sempre = {}, QWidget* pai = nullptr);
  bool Verificando() const { return verificando_; }
  int ProximoIntervaloMs() const;
  const std::vector<QLabel*>& Rotulos() const { return rotulos_; }
  CorMonitor Cor(size_t i) const { return cores_.at(i); }
  QPushButton* Botao() const { return botao_; }
  QSpinBox* Numero() const { return numero_; }
  // One check now (the timer's tick).
  void Verificar();

private:
  std::function<std::vector<std::string>()> fonte_;
  std::function<void()> sempre_;
  std::vector<QLabel*> rotulos_;
  std::vector<CorMonitor> cores_;
  QLabel* hora_;
  QPushButton* botao_;
  QSpinBox* numero_;
  QTimer timer_;
  bool verificando_ = false;
};

// "Apply"/"restore" enabling: every editing signal of the controls under `raiz` calls `aoAlterar`.
void LigarAlteracoes(QWidget* raiz, std::function<void()> aoAlterar);

// POSICIONAMENTO/TOP and LEFT of the settings file: placed at start (both -1: left where it is;
// other values at or below 0 become 0), written when the window goes.
void PosicionarJanela(QWidget& janela, const std::filesystem::path& arquivoDat);
void GravarPosicao(const QWidget& janela, const std::filesystem::path& arquivoDat);

// Ctrl+D (only Ctrl held) shows or hides `pagina` among the tabs; `aoAlternar(visivel)` after.
void InstalarPaginaDebug(QWidget* janela, QTabWidget* abas, QWidget* pagina,
                         std::function<void(bool visivel)> aoAlternar = {});
void MostrarAba(QTabWidget* abas, QWidget* pagina, bool visivel);
bool AbaVisivel(QTabWidget* abas, QWidget* pagina);

// Dialogs that do not block the main loop (the program's timers go on while they are open); the
// answer arrives in the callback.
void Perguntar(QWidget* pai, const QString& titulo, const QString& texto, QMessageBox::StandardButtons botoes,
               std::function<void(QMessageBox::StandardButton)> resposta,
               QMessageBox::Icon icone = QMessageBox::Question);
void Informar(QWidget* pai, const QString& titulo, const QString& texto,
              QMessageBox::Icon icone = QMessageBox::Warning);
void PedirTexto(QWidget* pai, const QString& titulo, const QString& rotulo, const QString& inicial, bool senha,
                std::function<void(bool ok, const QString& texto)> resposta);

}  // namespace plataforma::janela
