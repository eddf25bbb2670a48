#pragma once
// "Parametros do Comando": the dialog in which every screen that sends a command to a tracking
// unit prepares its parameters. One box per parameter ("gbParam" + code), its editor ("Param" +
// code) following the parameter's mask; the parameter text sent with the command is built from
// the boxes (lines "KEY=value" joined by CR). The command objects here are the tracking screens'
// own (the configuration editor keeps its own, 64-bit wide, in cliente::cg).
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "cliente/base/unFormSkin.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
namespace ServidorDataBase_Intf {
class ListaParametros;
class TParametro;
}  // namespace ServidorDataBase_Intf

namespace cliente::setores {

struct TParametrosComando {
  int32_t Codigo = 0;
  QString Descricao;  // the caption of its box
  int32_t Indice = 0;
  QString Valor;  // a fixed value; blank: the dispatcher must type it
  QString Mascara;
  bool InvisivelPV = false;
  QString Escala;
  QString Arredondamento;
  int32_t TamanhoBytes = 0;
  int32_t IntervaloMinimo = 0;
  int32_t IntervaloMaximo = 0;
  QString TipoCampo;
};

class TComandosDispositivos {
public:
  // Every value but the parameters; an empty time-out is "00:00".
  TComandosDispositivos(int32_t CodigoDispositivo, int32_t CodigoComando, const QString& IdentificadorComando,
                        const QString& IdentificadorDispositivo, const QString& IdentificadorTecnologia,
                        const QString& RespostaComando, const QString& AguardarReconexao,
                        const QString& TimeOutReconexao);
  void AdicionarParametro(const TParametrosComando& P) { Parametros.push_back(P); }

  int32_t CodigoDispositivo = 0;
  int32_t CodigoComando = 0;
  QString IdentificadorComando;
  QString IdentificadorDispositivo;
  QString IdentificadorTecnologia;
  std::vector<TParametrosComando> Parametros;
  QString RespostaComando;
  QString AguardarReconexao;
  QString TimeOutReconexao;
};

class TfrmParametrosRastreamento : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmParametrosRastreamento(QWidget* dono);
  ~TfrmParametrosRastreamento() override;

  // The text shown as the caption of the parameters' group.
  void SetDescricaoComando(const QString& Texto);
  const QString& DescricaoComando() const { return fDescricaoComando; }
  // Builds the boxes; true when the command has parameters and none needs input (the caller
  // may send without showing the dialog). A dialog serves one command.
  bool MontarParametros(const TComandosDispositivos& Comando);
  // The parameter text to send; a parameter with a fixed value sends that value as it stands. A
  // value holding CR, LF or NUL would add lines to what the unit receives: it is refused
  // (EConvertError naming it).
  QString GerarParametros(const TComandosDispositivos& Comando) const;

  // The change handlers of the date and time editors and of the spin.
  void ValidarEdicaoDataHora(QWidget* Sender);
  void ValidarEdicaoNumerica(QWidget* Sender);
  // Why "Enviar" stays off for a value that cannot be sent ("" when none).
  QString MotivoRecusa() const;

  const QString& TimeOut() const { return fTimeOut; }
  const ServidorDataBase_Intf::ListaParametros* ListaParametros() const { return fLista.get(); }
  const QList<QWidget*>& EditsDataHora() const { return fEditsDataHora; }

  QGroupBox* gbParametros;
  QScrollArea* sbParametros;
  QLabel* lblMotivo;
  QPushButton* btnCancelar;
  QPushButton* btnSalvar;

protected:
  void showEvent(QShowEvent* e) override;

private:
  const ServidorDataBase_Intf::TParametro* PorCodigo(int32_t codigo) const;
  const ServidorDataBase_Intf::TParametro* PorIndice(int32_t indice) const;
  // "Enviar" off while a value cannot be sent, with the reason shown.
  void AplicarRecusa();

  QString fDescricaoComando;
  QString fTimeOut;
  std::unique_ptr<ServidorDataBase_Intf::ListaParametros> fLista;
  QList<QWidget*> fEditsDataHora;
  QWidget* fConteudo;
  QVBoxLayout* fPilha;
};

}  // namespace cliente::setores
