#pragma once
// TfrmOperacoesStatusSetoresEdita ("Status Setor"): one sector status of an operation, its three
// reactions (on the status, outside the sector's perimeter, inside it: colour, message, sound for
// a time), its level and the flags it releases (the flag editor embedded in status mode). When
// the status's flags change and it carries equipment flags, the live trees whose nodes carry the
// status get a revision of their version before the status is stored; a revision that fails is
// named in the summary and the status is not stored.
#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace cliente {

class TdmPrincipal;
class TfrmAguarde;
class TfrmFlags;
namespace som {
class TReprodutorSom;
}

class TfrmOperacoesStatusSetoresEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // Mode 0 takes the operation from the first key value.
  TfrmOperacoesStatusSetoresEdita(QWidget* dono, TdmPrincipal& dm, int codigo, QVariantList valores, int modo);
  ~TfrmOperacoesStatusSetoresEdita() override;

  int CodigoOperacao = 0;
  int CodigoTecnologia = 0;  // the list's technology (the flag editor's catalogue)

  // One of the three reactions: its fields and controls.
  struct TReacao {
    const char *CampoCor, *CampoMsg, *CampoTocaSom, *CampoSom, *CampoTempo;
    QGroupBox* gbCor = nullptr;
    QPushButton* pnlCor = nullptr;
    QCheckBox *chkMsg = nullptr, *chkSom = nullptr;
    QPushButton* btnTocar = nullptr;
    QRadioButton *rbIndeterminado = nullptr, *rbPor = nullptr;
    QSpinBox* seTempo = nullptr;
    QLabel* lblSegundos = nullptr;
    QColor Cor;
  };
  TReacao Principal, Fora, Dentro;

  QLineEdit* edtDescricao;
  QCheckBox *chkIniciaSetor, *chkFinalizaSetor, *chkIniciaColeta, *chkInoperante, *chkSocorro, *chkNotificarStatus,
      *chkPeriodicoFora, *chkPeriodicoDentro;
  QSpinBox* seNivelStatus;
  QWidget* pnlFlags;
  TfrmFlags* Flags() const { return flags_.get(); }
  // The wait dialog of the automatic revisions (made when the editor shows).
  TfrmAguarde* Aguarde() const { return aguarde_.get(); }

  tabelas::Tabela& qryStatus() { return *status_; }
  tabelas::Tabela& qryFlagsStatus() { return *flagsStatus_; }

  // The outside dialogs, replaced by the tests: the colour chosen (none: cancelled) and the sound
  // file chosen (empty: cancelled).
  std::function<std::optional<QColor>(const QColor& atual)> EscolherCor;
  std::function<QString()> EscolherArquivoSom;
  som::TReprodutorSom& Reprodutor() { return *reprodutor_; }
  void DefinirReprodutor(std::unique_ptr<som::TReprodutorSom> r);

  void CarregarDados() override;
  void actGravarExecute() override;

  // The interaction rules (as a click runs them).
  void chkFinalizaSetorClick();
  void chkSocorroClick();
  void chkPeriodicoClick(TReacao& r, QCheckBox* caixa);
  void chkSomClick(TReacao& r);
  void rbTempoClick(TReacao& r);
  void pnlCorClick(TReacao& r);
  void btnTocarClick(TReacao& r);

protected:
  void showEvent(QShowEvent* e) override;

private:
  QWidget* MontarReacao(TReacao& r, const QString& titulo, QWidget* pai);
  void LigarRegras(bool ligar);
  void CarregarReacao(TReacao& r);
  void MostrarCor(TReacao& r);
  void MostrarTempo(TReacao& r, bool somLigado);
  // The status row: inserted at its first edit for a new status (typing the description, a
  // sound, a flag released, the save), with its operation.
  void GarantirLinha();
  void DefinirSom(TReacao& r, const std::optional<QByteArray>& bytes);
  void EscreverCampos();
  void CriarFlags();
  // The revisions of the trees carrying the status; false when the status must not be stored.
  bool RevisarMacros();

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> status_, flagsStatus_, duplicado_;
  std::unique_ptr<TfrmFlags> flags_;
  std::unique_ptr<TfrmAguarde> aguarde_;
  std::unique_ptr<som::TReprodutorSom> reprodutor_;
  bool carregado_ = false;
  bool carregando_ = false;
};

}  // namespace cliente
