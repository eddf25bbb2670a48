#pragma once
// TfrmImagensTREdita ("Edição de Imagens de Terminal Remoto"): the editor of one terminal image
// of an operation, over its header ("ImagensTR.Edita") and its nodes ("ImagensTR.Conf", a detail
// applied with it), edited as a tree of functions, fields and valid values; in selection mode
// it picks one node of an image for the alarm configuration. Modes: 0 new (the header made with
// a key from "ImagensTR.Edita.GerarChave" at show), 1 edit, 2 view (the tree browsable, its menu
// hidden). Node changes stay in the screen's copy until "&Salvar"; cancelling drops them. The
// tree is rebuilt from the node table after each change; the placing of nodes is the Qt-free
// unit's (uImagensTR.h). No menu opens the editor: its callers reach it by class name or through
// EscolherItemImagemTR.
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/macros/imagens/uImagensTR.h"
#include "cliente/macros/imagens/unImagensTRFuncoesEdita.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class TdmPrincipal;

class TfrmImagensTREdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // One entry of the tree: a live node of the table, or the root (the image itself, position "00").
  struct TFolhaTR {
    int64_t Codigo = 0;
    QString Posicao, Descricao, Apagado;
    macros::imagens::TipoNoImagemTR Tipo = macros::imagens::TipoNoImagemTR::Raiz;
    QString ChaveEstrangeira, TipoDado;
    int64_t Tabela = 0, CampoTabela = 0;  // 0: none
    bool Expandido = false;
    QString Valor;
    QTreeWidgetItem* No = nullptr;
    TFolhaTR* Pai = nullptr;
    int TipoFuncao = -1;
    bool CampoOS = false;
  };

  TfrmImagensTREdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo);
  ~TfrmImagensTREdita() override;

  // Set by the opener before showing: the operation of a new image, expand everything at show,
  // selection mode ("&Selecionar" instead of "&Salvar").
  int CodigoOperacao = 0;
  bool ExpandirTudo = false;
  bool ModoSelecao = false;

  QLineEdit *edtDescricao, *edtVersao;
  QTreeWidget* trvImagemTR;
  QMenu* pmImagemTRPopup;
  QAction *miInserirFuncao, *miInserirCampo, *miInserirValorValido, *miEditar, *miExcluir, *Expandirtudo1,
      *Comprimirtudo1, *actSelecioar;
  QPushButton* btnSelecionar;

  tabelas::Tabela& qryImagemTREdita() { return *fCabecalho; }
  tabelas::Tabela& qryImagemTRConf() { return *fNos; }
  const std::vector<std::unique_ptr<TFolhaTR>>& Folhas() const { return fFolhas; }
  int CodigoImagem() const { return fCodigoImagem; }

  void CarregarDados() override;
  void MontarArvore();
  TFolhaTR* Folha(const QString& posicao) const;
  TFolhaTR* NoSelecionado() const;
  bool Selecionar(const QString& posicao);
  // The entry picked in selection mode (the selected one).
  TFolhaTR* ItemSelecionado() const { return NoSelecionado(); }
  // The menu's items for the selected entry; false when none shows.
  bool pmImagemTRPopup_Popup();
  void miInserirFuncaoClick();
  void miInserirCampoClick();
  void miInserirValorValidoClick();
  void miEditarClick();
  void miExcluirClick();
  void Expandirtudo1Click();
  void Comprimirtudo1Click();
  void actGravarExecute() override;
  void actSelecioarExecute();
  // Shows a node dialog modally; true for OK (the tests answer the dialogs themselves).
  std::function<bool(TfrmImagensTRNoEdita&)> MostrarDialogo = [](TfrmImagensTRNoEdita& d) {
    return d.exec() == QDialog::Accepted;
  };

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Inserir(macros::imagens::TipoNoImagemTR tipo);
  std::unique_ptr<TfrmImagensTRNoEdita> Dialogo(macros::imagens::TipoNoImagemTR tipo);
  // The dialog's values on the node table's current row.
  void GravarNo(macros::imagens::TipoNoImagemTR tipo, TfrmImagensTRNoEdita& d);
  // The live nodes of the table by position (EPosicaoMacro when two share one).
  macros::imagens::TPosicoesImagemTR Posicoes();
  void AoMudarPosicao(int64_t codigo, const std::string& posicao);
  void Pintar(TFolhaTR& f, bool selecionado);
  void Desenhar();
  void trvImagemTRExpanded(QTreeWidgetItem* it);
  void trvImagemTRCollapsing(QTreeWidgetItem* it);

  TdmPrincipal& fDm;
  std::unique_ptr<tabelas::Tabela> fCabecalho, fNos, fChave;
  std::vector<std::unique_ptr<TFolhaTR>> fFolhas;
  std::unordered_map<const QTreeWidgetItem*, TFolhaTR*> fPorItem;
  int fCodigoImagem = 0;
  QString fPosicaoSelecionada = "00";
  std::set<int64_t> fExpandidos;  // codes of the expanded nodes: the screen's own, never stored
  TFolhaTR* fPintado = nullptr;
  bool fMontando = false;
};

// Selection mode for the alarm configuration: the image `imagem` with every item open; the chosen
// node (not the root) in `escolhido`; false when cancelled.
bool EscolherItemImagemTR(QWidget* dono, TdmPrincipal& dm, int imagem, int codigoOperacao,
                          TfrmImagensTREdita::TFolhaTR& escolhido);

// The editor in the screens' factory (selection mode, for the callers that open it by name) and,
// where the alarm configuration is built, its pick of a terminal image's item.
void RegistrarTelaImagensTREdita(TdmPrincipal& dm);

}  // namespace cliente
