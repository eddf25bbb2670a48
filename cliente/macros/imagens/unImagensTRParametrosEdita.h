#pragma once
// A field of a terminal image, in two steps: first the company's registry table and one of its
// fields ("Tabela/Campo": "ImagensTR.TabelasCad", "ImagensTR.TabelasCadCampos"), then the field's
// own details ("Campo"). "&OK" waits for "Próximo"; the type label shows the chosen registry
// field's type in brackets and is what the editor stores as the node's type.
#include <memory>
#include <optional>

#include "cliente/macros/imagens/unImagensTRFuncoesEdita.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QTabWidget;
class QWidget;

namespace tabelas {
class FonteDados;
}

namespace cliente {

class TfrmImagensTRParametrosEdita : public TfrmImagensTRNoEdita {
  Q_OBJECT

public:
  TfrmImagensTRParametrosEdita(QWidget* dono, std::shared_ptr<tabelas::FonteDados> fonte);
  ~TfrmImagensTRParametrosEdita() override;

  QTabWidget* pgcPaginas;
  QWidget *tsTabelaCampo, *tsCampo;
  QComboBox *cbTabela, *cbCamposTabela;
  QLineEdit* edtChaveEstrangeira;
  QCheckBox* cbxCampoOS;
  QLabel* lblTipoDado;
  QPushButton *btnProximo, *btnAnterior, *btn_Limpar, *bsSkinButton2, *btnCancelar;

  tabelas::Tabela& qryTabelasCad() { return *fTabelas; }
  tabelas::Tabela& qryTabelasCadCampos() { return *fCampos; }

  // The editor's current choice of a stored field: its table and field shown (0: none).
  void Escolher(int64_t tabela, int64_t campo);
  // The chosen codes; nothing when a lookup shows no choice.
  std::optional<int64_t> TabelaEscolhida() const;
  std::optional<int64_t> CampoEscolhido() const;
  // The type label without its brackets.
  QString TipoDado() const;

  void FormCreate();
  void bsSkinButton2Click();
  void btnCancelarClick() { done(QDialog::Rejected); }
  void btnProximoClick();
  void btnAnteriorClick();
  void btn_LimparClick();
  void cbTabelaChange();
  void cbCamposTabelaChange();

private:
  void PreencherTabelas();
  void PreencherCampos();

  std::shared_ptr<tabelas::FonteDados> fFonte;
  std::unique_ptr<tabelas::Tabela> fTabelas, fCampos;
};

}  // namespace cliente
