#pragma once
// The node dialogs of the macro group editor: the function dialog (TfrmMacrosEdita, "Função"), the
// field dialog (TfrmParametrosMacros, "Campo de Função" or "Subgrupos", two pages) and the valid
// value dialog (TfrmValorValidoParametrosMacros, "Valor Válido de Campo"). The editor fills each
// one, shows it and on OK reads the inputs back and writes the node's row itself.
//
// The blocked-function and script links live in link tables the editor owns and hands to the
// dialog: a dialog adds and removes rows there and, on OK, applies them at once when the edited
// function or value is already stored (SalvarLigacoesAoConfirmar); for a node added in this editor
// session the rows wait for the group's save, so a cancelled group leaves no link to a row that
// was never written.
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace cliente {

class TdmPrincipal;

// An available or selected function of a blocked-function box.
struct TFuncaoDisponivel {
  int32_t CodigoMacro = 0, CodigoFuncao = 0;
  std::string Descricao;
};

// The blocked-function box shared by the function and the valid-value dialogs.
class TBloqueiosFuncoes : public QObject {
  Q_OBJECT

public:
  TBloqueiosFuncoes(QWidget* dono, tabelas::Tabela* ligacoes, const char* campoDono, int32_t codigoDono);
  QWidget* Caixa;
  QListWidget *grdVisiveis, *grdDisponiveis;  // selected (blocked) and available functions
  QPushButton *btnSelecionar, *btnRemover;    // "<" and ">"
  // Every function of the group but "FN"; those a stored link of the owner blocks go to the
  // selected list.
  void Preencher(const std::vector<TFuncaoDisponivel>& funcoes);
  void btnSelecionarClick();
  void btnRemoverClick();

private:
  tabelas::Tabela* ligacoes_;
  std::string campoDono_;
  int32_t codigoDono_;
  QWidget* dono_;
};

// Applies a link table's pending rows; an error is shown, the rows are dropped.
bool AplicarLigacoes(tabelas::Tabela& ligacoes, QWidget* pai);

class TfrmMacrosEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // ligacoes: "Macros.Funcoes.Visibilidade" of the group (null: no blocked-function box, the root).
  TfrmMacrosEdita(QWidget* dono, tabelas::Tabela* ligacoes, int32_t codigoFuncao);
  int32_t CodigoFuncao = 0;
  bool SalvarLigacoesAoConfirmar = false;
  QLabel* lblTipo;
  QLineEdit* edtDescricao;
  QComboBox* cmbAtalho;
  std::unique_ptr<TBloqueiosFuncoes> Bloqueios;
  void actGravarExecute() override;

private:
  tabelas::Tabela* ligacoes_;
};

class TfrmParametrosMacros : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmParametrosMacros(QWidget* dono, TdmPrincipal& dm, bool chaveEAutoIncremento);
  int32_t CodigoOrigem = 0;
  QString TabelaEscolhida, CampoEscolhido;
  QStackedWidget* pgcPaginas;  // 0 "Tabela/Campo", 1 "Campo"
  QComboBox *cbTabela, *cbCamposTabela, *cbTipo;
  QPushButton *bsSkinButton1, *btnAnterior, *btnProximo;  // "Limpar", "Anterior", "Próximo"
  QLineEdit *edtDescricao, *edtMascara, *edtValorDefault, *edtChaveEstrangeira;
  QCheckBox* chkCampoLivre;
  QSpinBox* spnTamanhoMinimo;
  QCheckBox *cbCampoChave, *cbAutoIncremento, *cbDigitoVerificador, *cbCampoAtividade, *cbLeituraAD,
      *cbApontamentoParada, *cbCampoRD;
  QLabel* lblOrigem;
  // The table key and column chosen (first page), for a stored field's TABELA and CAMPOTABELA.
  void SelecionarTabela(int codigo, const QString& coluna);
  void btnProximoClick();
  void btnAnteriorClick();
  void Limpar();
  void actGravarExecute() override;
  bool SomenteDigitosMascara() const { return digitosMascara_; }
  bool SomenteDigitosDefault() const { return digitosDefault_; }

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void CarregarCampos();
  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryTabelas_, qryCampos_;
  bool digitosMascara_ = false, digitosDefault_ = false;
};

class TfrmValorValidoParametrosMacros : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmValorValidoParametrosMacros(QWidget* dono, TdmPrincipal& dm, tabelas::Tabela* bloqueios, tabelas::Tabela* scripts,
                                  int32_t codigoValorValido, int32_t codigoValorScripts, int32_t codigoMacro);
  int CodigoOperacao = 0;
  int32_t CodigoValorValido = 0, CodigoValorValidoScripts = 0;
  QString TipoCampo;
  bool SalvarLigacoesAoConfirmar = false;
  QLabel* lblNomeParametro;
  QLineEdit *edtIdentificador, *edtDescricao, *edtChaveEstrangeira;
  QCheckBox *cbEstatisticoParcial, *cbApagarAtividadeAtual;
  QTabWidget* pgcValor;  // "Visibilidade", "Scripts"
  std::unique_ptr<TBloqueiosFuncoes> Bloqueios;
  QListWidget *grdScriptsSelecionados, *grdScriptsDisponiveis;
  QPushButton *bsSkinButton1, *bsSkinButton2;  // "<" and ">" of the scripts
  // The value's length limit (the field's mask length; 0 none).
  void LimitarValor(int tamanho);
  // Every script of "Macros.Scripts"; those linked to the value already go to the selected list.
  void PreencherScripts(tabelas::Tabela& todos);
  void AdicionarScript();
  void RemoverScript();
  // Asks for the status of a script being added (the sector-status picker; tests replace it):
  // the status code, or -1 for none.
  std::function<int(int codigoOperacao)> EscolherStatus;
  void actGravarExecute() override;
  bool SomenteDigitos() const { return digitos_; }

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  TdmPrincipal& dm_;
  tabelas::Tabela *bloqueios_, *scripts_;
  int32_t codigoMacro_;
  bool digitos_ = false;
};

}  // namespace cliente
