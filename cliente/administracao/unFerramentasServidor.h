#pragma once
// The application server's maintenance screens: the server's folders and files (within the roots
// the server allows), the connected users with their disconnection, and the retired service calls.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace cliente {

class ModeloTabela;

class TfrmNorvaleExplorer : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmNorvaleExplorer(QWidget* dono);

  QLineEdit* edtCaminho;
  QPushButton* btnConsultar;
  QListWidget *lbxDiretorios, *lbxArquivos;
  QPlainTextEdit* memVisualiza;
  QTimer* tmrMaximizar;

  void btnConsultarClick();
  void lbxDiretoriosDblClick(const QString& pasta);
  void lbxArquivosDblClick(const QString& arquivo);

protected:
  void showEvent(QShowEvent* e) override;
};

class TfrmUsuarios : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmUsuarios(QWidget* dono);
  ~TfrmUsuarios() override;

  QTableView* grdUsuarios;
  QPushButton *btnDesconectar, *btnCancelar;
  QTimer* tmrAtualizar;
  // The selected users' codes, in selection order.
  std::vector<int> Selecao;
  // The message for the disconnection (nullopt: cancelled); unset: the description dialog.
  std::function<std::optional<QString>()> PerguntarMensagem;

  tabelas::Tabela& cdsUsuarios() { return *cdsUsuarios_; }

  void tmrAtualizarTimer();
  void Atualizar();
  bool Selecionado(int codigo) const;
  // A click in the selection column of a row (1-based).
  void ClicarSelecao(int linha);
  void ClicarTitulo(int coluna);
  void btnDesconectarClick();

private:
  std::unique_ptr<tabelas::Tabela> cdsUsuarios_;
  std::unique_ptr<ModeloTabela> mdlUsuarios_;
};

class TfrmServicos : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmServicos(QWidget* dono);

  QPushButton *btnDBClient, *btnDBD, *btnAVL, *btnTeclado, *btnProcessos;
  QPushButton *btnDBClientSubir, *btnDBDSubir, *btnAVLSubir, *btnTecladoSubir, *btnProcessosSubir;
};

// The explorer, the connected users, the services and the query console, by class name.
void RegistrarAdministracaoServidor();

}  // namespace cliente
