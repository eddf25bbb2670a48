#pragma once
// The client's main frame: the screens open as tabs of an MDI area (tabs can be moved), and the
// registry of open screens makes every menu command open-or-focus. The registry is an ordered
// list of (form name, action) in opening order, names compared without regard to case; a
// screen class has at most one registered instance.
//
// Screens are made by class name through a factory that the screens' own folders fill:
//
//   TfrmFormSkinMDI::RegistrarClasse("TfrmEmpresaBrowse", [](QWidget* dono) {
//     return new TfrmEmpresaBrowse(dono); });
//   QPointer<TfrmFormSkin> frm;
//   principal->AbrirFormulario(2, "TfrmEmpresaBrowse", frm, nullptr, false, true);
//
// The frame's Tag holds the permission code of the screen being created; screens read it from
// the frame while they are created.
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <map>

#include "cliente/base/unFormSkin.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace cliente {

class TfrmFormSkinEdit;

using TFabricaFormulario = std::function<TfrmFormSkin*(QWidget* dono)>;
using TFabricaEdicao = std::function<TfrmFormSkinEdit*(QWidget* dono)>;
using TFabricaEdicaoParametros =
    std::function<TfrmFormSkinEdit*(QWidget* dono, int codigo, const QVariantList& valores, int modo)>;

class TfrmFormSkinMDI : public QMainWindow {
  Q_OBJECT

public:
  explicit TfrmFormSkinMDI(QWidget* pai = nullptr);
  ~TfrmFormSkinMDI() override;

  // The frame the screens' closes report to (the last one made and still alive).
  static TfrmFormSkinMDI* Principal();

  // The screen factory, keyed by class name.
  static void RegistrarClasse(const QString& nomeClasse, TFabricaFormulario fabrica);
  static void RemoverClasse(const QString& nomeClasse);
  static bool ClasseRegistrada(const QString& nomeClasse);
  // Every class the factory makes, in name order.
  static QStringList ClassesRegistradas();
  // A new screen of the class owned by `dono`, outside the registry (null: no factory).
  static TfrmFormSkin* Criar(const QString& nomeClasse, QWidget* dono);

  int Tag = 0;

  QMdiArea* AreaMDI() const { return area_; }
  QAction* actSair;
  QAction* actAjuda;

  bool FormularioAberto(const QString& nome) const;
  // Opens or focuses the screen of the class (see the file's comment). True only when a new
  // instance was created and shown; false too when the class has no factory.
  bool AbrirFormulario(int tag, const QString& classeFormulario, QPointer<TfrmFormSkin>& formulario,
                       QAction* acao = nullptr, bool modal = false, bool alternar = false);
  void RemoverFormulario(TfrmFormSkin* formulario);
  void RegistrarFormulario(TfrmFormSkin* formulario, QAction* acao = nullptr);
  void RecriarFormulario(const QString& classeFormulario, QPointer<TfrmFormSkin>& formulario, QAction* acao = nullptr,
                         bool modal = false);
  void LimparFormularios();
  // The names in the registry, in opening order.
  QStringList Registrados() const;

  // A record editor shown modally and freed: the plain constructor (no data loading) with the
  // code and mode set, or the full constructor; answers the modal result.
  int EditarRegistro(QWidget* dono, const TFabricaEdicao& classeEdicao, int codigo, int modo);
  int EditarRegistroParametros(QWidget* dono, const TFabricaEdicaoParametros& classeEdicao, const QVariantList& valores,
                               int codigo, int modo);

  // The open screen with this form name (the registry's key), or null.
  TfrmFormSkin* Formulario(const QString& nome) const;
  // A screen as a tab of the area, shown and brought forward.
  void MostrarNaArea(TfrmFormSkin* formulario);

private:
  struct TEntrada {
    QString Nome;
    QPointer<QAction> Acao;
  };
  int Indice(const QString& nome) const;
  void Mostrar(TfrmFormSkin* formulario);

  QMdiArea* area_;
  QList<TEntrada> registro_;
  static std::map<QString, TFabricaFormulario>& Fabricas();
};

}  // namespace cliente
