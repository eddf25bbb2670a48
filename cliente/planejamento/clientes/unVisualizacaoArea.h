#pragma once
// TfrmVisualizacaoArea ("Visualizar Área"): a set of sectors and macro-sectors shown as coloured
// polygons on the map page frmVisualizacaoArea, zoomed to fit, with a balloon text per area.
// The operation editor and the fence screens fill it (AdicionarArea, AdicionarAreasCerca,
// AcrescentarTitulo) and show it; the page's announcement builds the areas once and draws them
// once, each with the company's four compression levels (the page picks one by its zoom).
// Map types and failures are the tracking base's: the switch keeps what is drawn, a page that
// fails or never announces itself closes the screen with the base's message.
// Every area is read through the company's tables of the session; one the company does not hold
// (or a deleted one) is left out with a line in the log.
#include <QFuture>
#include <QString>

#include <chrono>

#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QTimer;

namespace cliente {

class TfrmVisualizacaoArea : public TfrmRastreamentoWeb {
  Q_OBJECT

public:
  TfrmVisualizacaoArea(QWidget* dono, TdmPrincipal& dm);
  ~TfrmVisualizacaoArea() override;

  // ---- components
  // One row per area to show, in the order added: CodigoMacroSetor, CodigoSetor.
  tabelas::Tabela cdsAreas{"cdsAreas"};
  QTimer* tmrMaximizar;

  // ---- what callers fill
  // A sector (CodigoSetor other than 0) or else the macro-sector.
  void AdicionarArea(int CodigoMacroSetor, int CodigoSetor);
  // One row per area of the fence, in the fence's order.
  void AdicionarAreasCerca(int CodigoCerca);
  // The caption becomes caption + " - " + texto.
  void AcrescentarTitulo(const QString& texto);

  // ---- state
  // The map's sectors: a sector under its code, a macro-sector under its code negated.
  const web::GArraySetor& Setores() const { return setores_; }
  bool SetoresMontados() const { return montados_; }
  bool Desenhado() const { return desenhado_; }
  int NiveisCompressao[4] = {0, 0, 0, 0};

  // ---- the page's callbacks
  void AtivarBrowser(const QString& tipo) override;
  // The balloon text of the area of that code ("" when none).
  QFuture<QString> GetInfoSetor(int codigo) override;

  // The sector's text for the page: its constructor at each of the four levels.
  static nlohmann::ordered_json TextoSetor(web::GSetor& setor, const int (&niveis)[4]);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void MontarSetores();
  void Desenhar();
  void LerNiveisCompressao();

  web::GArraySetor setores_;
  bool montados_ = false;
  bool desenhado_ = false;
  bool exibida_ = false;
  std::chrono::steady_clock::time_point ativadaEm_{};
};

// The screen in the factory (needs the logged session): a new one per request; the caller fills
// and shows it.
void RegistrarTelaVisualizacaoArea(TdmPrincipal& dm);

}  // namespace cliente
