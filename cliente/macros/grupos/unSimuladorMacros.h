#pragma once
// TfrmSimuladorMacros ("Simulador de Macros"): a macro group tried on a drawn two-line keypad, as a
// driver would: the function menu (Up, Down, Enter), each field answered in turn (a value checked
// against the field's valid values, sub-fields of the chosen value next), Escape back to the menu
// of the path's first function, and one " - " line of answers in "Saída Parametros" per function
// filled. It reads the group's tables and writes nothing back.
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace cliente {

class TdmPrincipal;

// One step of the path: kind 0 the start, 1 a function, 2 a field, 3 a valid value.
struct TArvore {
  int Codigo = 0;
  uint8_t Tipo = 0;
};

class TfrmSimuladorMacros : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmSimuladorMacros(QWidget* dono, TdmPrincipal& dm);
  ~TfrmSimuladorMacros() override;
  QString CodigoMacro;  // the group, set before showing

  QLabel *lbCima, *lbBaixo;
  QLineEdit* edtValor;
  QListWidget* grdFuncoes;
  QPlainTextEdit* Memo;  // "Saída Parametros"
  const std::vector<TArvore>& Caminho() const { return caminho_; }
  const std::string& LinhaPendente() const { return pendente_; }

  void FormShow();
  void MostrarMenuFuncoes();
  void actEnterExecute();
  void actEscExecute();
  void actCimaExecute();
  void actBaixoExecute();

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void Escrever(QLabel* linha, const std::string& texto);
  std::string Baixo() const;
  void IniciarCampo();
  void FiltrarCamposDaFuncao(int funcao);
  bool ProcurarProximoCampo(int& proximo);
  void AtualizarGrade();
  void JanelaMenu();

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryMacros_, qryMacrosFuncoes_, qryMacrosParametros_, qryMacrosValorValido_,
      qryVisibilidade_;
  std::vector<TArvore> caminho_;
  std::string pendente_, baixo_;
  bool aberto_ = false;
};

}  // namespace cliente
