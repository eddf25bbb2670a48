#pragma once
// What the two configuration screens (a group's "Cadastro de Configurações" and a vehicle's own)
// share: the band grid boxes, the "Selecione a CG" choice of the three parameter pages (trees
// without tabs) with the parameter menu, the right click that selects the node under the mouse,
// the server's band-description check and the value dialog of one CG parameter.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QAbstractItemModel;
class QAction;
class QEvent;
class QGridLayout;
class QGroupBox;
class QMenu;
class QObject;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTreeWidget;
class QWidget;

namespace cliente {

struct TPainelCG {
  QGroupBox* Selecao = nullptr;
  QRadioButton *Veiculo = nullptr, *Equipamento = nullptr, *Telemetria = nullptr;
  QGroupBox* Parametros = nullptr;
  QStackedWidget* Paginas = nullptr;
  QTreeWidget *ArvoreCG = nullptr, *ArvoreEquipamento = nullptr, *ArvoreTelemetria = nullptr;
  QMenu* Menu = nullptr;
  QAction *Desativar = nullptr, *Editar = nullptr;
};

// The choice and the pages under `corpo`; `dono` gets the trees' viewport events (its event
// filter calls SelecionarNoDoClique) and owns the menu. `ajustarMenu` runs before the menu
// opens, and the menu opens only when one of its actions is visible.
TPainelCG MontarPainelCG(QWidget* corpo, QObject* dono, const std::function<void()>& ajustarMenu);
// The page shown (0 vehicle, 1 equipment, 2 telemetry) and the parameter box's title.
void MostrarPaginaCG(const TPainelCG& p, int pagina);
// A right click on a tree selects the node under the mouse.
void SelecionarNoDoClique(const TPainelCG& p, QObject* alvo, QEvent* e);
// A band grid in its titled box, placed at (linha, coluna) of `grade`.
QTableView* CaixaFaixaCG(QWidget* corpo, QGridLayout* grade, int linha, int coluna, const QString& titulo,
                         const char* nome, QAbstractItemModel* modelo);
// The server's fixed band check: whether the group's band table of that kind has the text
// (case aside); table, group and text travel as values.
bool DescricaoFaixaCGDuplicada(const std::string& tabela, int grupo, const QString& descricao);
// The value dialog for one CG parameter (an empty value the user gives): its text, or nothing when
// cancelled.
struct TParametroCG {
  int32_t Codigo = 0, Indice = 0;
  QString Descricao, Mascara, Escala, Arredondamento, TipoCampo;
  int32_t TamanhoBytes = 0, IntervaloMinimo = 0;
  int64_t IntervaloMaximo = 0;
};
std::optional<QString> PedirValorCG(QWidget* pai, const TParametroCG& p);

}  // namespace cliente
