#pragma once
// The configuration value dialog ("Parametros do Comando"): one box per parameter of a command,
// the kind of box following the parameter's mask, and the parameter text of the command built
// from the answers (lines of a key, "=" and a value, joined with CR). The configuration editor
// asks through it for the value of one CG parameter (PedirParametroCG).
//
// Its command objects are its own: the maximum of a parameter here is 64 bits wide. They live
// in a namespace of their own so that the tracking screens' command objects of the same names
// never meet them in one program.
#include "cliente/base/unFormSkin.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QGroupBox;
class QPushButton;
class QLineEdit;
class QScrollArea;
class QWidget;
class QVBoxLayout;

namespace cliente {

namespace cg {

struct TParametrosComando {
  int32_t Codigo = 0;
  QString Descricao;
  int32_t Indice = 0;
  QString Valor;  // a fixed value; blank: the user must give it
  QString Mascara;
  bool InvisivelPV = false;
  QString Escala;
  QString Arredondamento;
  int32_t TamanhoBytes = 0;
  int32_t IntervaloMinimo = 0;
  int64_t IntervaloMaximo = 0;
  QString TipoCampo;
};

class TComandosDispositivos {
public:
  // The two integers and the five texts besides the time-out are kept for the caller only.
  static TComandosDispositivos Create2(int32_t codigoDispositivo, int32_t codigoComando,
                                       const QString& identificadorComando, const QString& identificadorDispositivo,
                                       const QString& identificadorTecnologia, const QString& respostaComando,
                                       const QString& aguardarReconexao, const QString& timeOutReconexao);

  void AdicionarParametro2(const TParametrosComando& p) { Parametros.push_back(p); }

  int32_t CodigoDispositivo = 0;
  int32_t CodigoComando = 0;
  QString IdentificadorComando;
  QString IdentificadorDispositivo;
  QString IdentificadorTecnologia;
  QString RespostaComando;
  QString AguardarReconexao;
  QString TimeOutReconexao = "00:00";
  std::vector<TParametrosComando> Parametros;
};

}  // namespace cg

using cg::TComandosDispositivos;
using cg::TParametrosComando;

class TfrmParametrosRastreamentoGrupoCG : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmParametrosRastreamentoGrupoCG(QWidget* dono);
  ~TfrmParametrosRastreamentoGrupoCG() override;

  // Builds the boxes; true when the command has parameters and no box is visible (every
  // parameter has a value or is hidden): the caller then sends without showing the dialog.
  bool MontarParametros(const TComandosDispositivos& comando);
  // The parameter text of the command, from the boxes as they stand.
  QString GerarParametros(const TComandosDispositivos& comando) const;

  // The check of the date and time edits (run on each change of one of them).
  void ValidarDatas(QLineEdit* alterado);
  // The spin's text is a 64-bit integer between its minimum and maximum.
  bool ValorInteiroValido() const;
  // The dialog's copy of the parameter with that code, or none.
  const TParametrosComando* LocalizarParametro(int32_t codigo) const;

  QGroupBox* gbParametros;
  QScrollArea* sbParametros;
  QPushButton *btnSalvar, *btnCancelar;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  void btnSalvarClick();

  QWidget* conteudo_;
  QVBoxLayout* pilha_;
  QString timeOut_;
  std::vector<TParametrosComando> listaParametros_;
  QList<QLineEdit*> editsDataHora_;
  QString ultimaMascara_;
  QLineEdit* spin_ = nullptr;
  double spinMinimo_ = 0;
  double spinMaximo_ = 0;
  int64_t spinMinimoInteiro_ = 0;
  int64_t spinMaximoInteiro_ = 0;
};

// Asks for the value of one configuration parameter: a command holding only this parameter
// (an empty value), shown as the configuration editor shows it; the dialog's parameter text
// (GerarParametros) on "Enviar", nullopt on "Cancelar".
std::optional<QString> PedirParametroCG(QWidget* pai, const TParametrosComando& parametro);

}  // namespace cliente
