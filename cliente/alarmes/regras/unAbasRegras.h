#pragma once
// The rule tabs of the rule dialog's page "Regras de Negócio": "Controle Geográfico", "Controle
// Horário", "Distância Percorrida", "Tempo Transcorrido", "Tempo Limite", "Itinerário" and
// "Cumprimento". Each tab loads its fields from the alarm event's row, writes them back, tells
// whether its rule is in use (its caption then starts with "* ") and checks itself for "Salvar".
// The comparison and finishing events are rows of the editor's relation table ("D", "TT", "TL"),
// one list item each carrying the row's CODIGO; the period rows are the event's own table.
//
// Times travel as fractions of a day with date part 0, as the processing server reads them; the
// rule switches the database keeps as numbers are stored 1/0, the others 'T'/'F'.
#include <QString>
#include <QTabWidget>

#include <functional>

#include "cliente/alarmes/regras/uRegraAlarme.h"
#include "cliente/comum/uSeletorOrigem.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace cliente {

// The origins of a server event, by the index of "Origem do Evento" (-1: none chosen, or an
// event raised by the vehicle).
enum OrigemEvento { kSemOrigem = -1, kPeriodico = 0, kTerminalRemoto = 1, kMacro = 2, kMacro2 = 3, kEventos = 4 };

// The word of a macro group's leaf ("M", "P", "VV") or a Macro 2 tree's node ("F", "C", "V") by its
// kind, and of a terminal image's item by its type.
QString PalavraMacro(const QString& tipo);
QString PalavraImagem(const QString& tipo);
// One look-up row's DESCRICAO by its code (and its TIPO when the table has one); empty when none.
QString DescricaoPorCodigo(const char* tabela, const char* parametro, int codigo, QString* tipo = nullptr);

class TAbasRegras : public QTabWidget, public IRegraAlarme {
  Q_OBJECT

public:
  explicit TAbasRegras(QWidget* pai);

  // "Controle Geográfico"
  QWidget* tsGeografico;
  QCheckBox *chkDentroEntidade, *chkEntrandoEntidade, *chkSaindoEntidade, *chkForaEntidade;
  // "Entidades Geográficas": the event's entity rows that are not deleted.
  QTableWidget* grdEntidades;
  QPushButton *btnNovo, *btnEdita, *btnApaga;
  // "Controle Horário": one grid, the operation's period beside the event's row for it, so the
  // two stay row for row (both in CODIGOPERIODO order).
  QWidget* tsHorario;
  QTableWidget* grdPeriodos;
  QCheckBox *chkDentroPeriodo, *chkForaPeriodo;
  // "Distância Percorrida"
  QWidget* tsDistancia;
  QCheckBox *ChkDistanciaCalculada, *ChkDistanciaFixa;
  QGroupBox* grpDistancia;
  QRadioButton *rbDistanciaMaior, *rbDistanciaMenor, *ChkDistanciaMetros, *ChkDistanciaKm;
  QLineEdit* edtDistanciaCalculada;
  QLabel* lblDistancia;
  QListWidget* lstEventosDistancia;
  QPushButton *btnEventosDistancia, *btnRemoverEventosDistancia;
  // "Tempo Transcorrido"
  QWidget* tsTempo;
  QCheckBox *ChkTempoSLA, *ChkTempoFixo;
  QGroupBox* grpTempo;
  QRadioButton *rbTempoMaior, *rbTempoMenor;
  QLineEdit *edtTempoSLA, *edtTempoTranscorrido;
  QLabel* lblTempo;
  QListWidget* lstEventosTempo;
  QPushButton *btnEventosTempo, *btnRemoverEventosTempo;
  // "Tempo Limite"
  QWidget* tsTempoLimite;
  QCheckBox *ChkTempoLimiteFixo, *ChkTempoLimiteSLA;
  QGroupBox* grpTempoLimite;
  QLineEdit* edtTempoLimite;
  QLabel* lblTempoLimite;
  QListWidget* lstEventosTempoLimite;
  QPushButton *btnEventosTempoLimite, *btnRemoverTempoLimite;
  // "Itinerário"
  QWidget* tsItinerario;
  QCheckBox *chkItinerario, *chkRota, *chkVisita;
  // "Cumprimento"
  QWidget* tsCumprimento;
  QCheckBox *cbMinimo, *cbMaximo;

  // The origin the tabs, the stored codes and the item texts follow.
  int Origem = kSemOrigem;
  // Asks the origin's picker for a comparison or finishing event (the dialog's: it knows the
  // chosen source and tells what is missing); false when nothing was chosen.
  std::function<bool(TEventoEscolhido&)> Escolher;
  // Puts the editor's alarm-event table back on the configured event, so that a new relation row
  // hangs under it.
  std::function<void()> PosicionarEvento;
  // After every change of a rule box (the dialog's marks and "Regras de Criação").
  std::function<void()> AoMudarRegra;

  // The operation's periods and the event's period rows (sorted by CODIGOPERIODO), and the
  // editor's relation rows of the event; any may be null.
  void SetTabelas(tabelas::Tabela* periodosOperacao, tabelas::Tabela* periodos, tabelas::Tabela* relacao);
  // The event's entity rows (shown filtered to APAGADO 'F') and the operation's reference types
  // and fences the entity editor offers.
  void SetEntidades(tabelas::Tabela* entidades, tabelas::Tabela* tiposReferencias, tabelas::Tabela* cercas);
  // The entity grid's current row (none: -1) and its refill.
  int EntidadeAtual() const;
  void PreencherEntidades();
  // "Novo", "Editar", "Apagar" of "Entidades Geográficas".
  void btnNovoClick();
  void btnEditaClick();
  void btnApagaClick();

  void Carregar(const tabelas::Tabela& linha) override;
  void Gravar(tabelas::Tabela& linha) override;
  // Any rule in use.
  bool EmUso() const override { return RegrasEmUso() > 0; }
  // The checks of the rules in use, in the order of the tabs (the itinerary's whenever its box is
  // ticked).
  bool Validar() override;
  int RegrasEmUso() const;

  bool RegraGeograficaAtiva() const;
  bool RegraHorarioAtiva() const;
  bool RegraDistanciaAtiva() const;
  bool RegraTempoAtiva() const;
  bool RegraTempoLimiteAtiva() const;
  bool RegraItinerarioAtiva() const;
  bool RegraCumprimentoAtiva() const;
  bool ValidarRegraGeografica();
  bool ValidarRegraHorario();
  bool ValidarRegraDistancia();
  bool ValidarRegraTempo();
  bool ValidarRegraTempoLimite();
  bool ValidarRegraItinerario();

  // The tabs shown for the origin, and "Itinerário"'s caption (its box unticked).
  void AplicarOrigem(int origem, const QString& textoOrigem);
  // The captions with their marks.
  void AtualizarAbasRegras();
  // The three lists from the relation rows (at show).
  void PreencherListas();
  // A relation row of the rule ("D", "TT", "TL") with the codes the origin gives, and its item.
  void InserirRelacao(const char* regra, const TEventoEscolhido& escolha);
  // The texts of the items of a list.
  QStringList Itens(const QListWidget* lista) const;
  // Empties the distance and elapsed-time lists on screen (their rows stay).
  void EsvaziarListasComparacao();

  void chkDentroEntidadeClick();
  void chkSelecionarRegraPeriodo(QCheckBox* marcado);
  void grdPeriodosCellClick(int linha, int coluna);
  void grdPeriodosDrawColumnCell(int linha);
  void ChkDistanciaCalculadaClick();
  void ChkDistanciaFixaClick();
  void ChkDistanciaMetrosClick();
  void ChkDistanciaKmClick();
  int GetDistancia() const;
  void SetDistancia(int valor);
  void ChkTempoSLAClick();
  void ChkTempoFixoClick();
  void ChkTempoLimiteSLAClick();
  void ChkTempoLimiteFixoClick();
  void ChkItinerarioClick();
  void cbMinimoClick(QCheckBox* marcado);
  void btnEventosDistanciaClick();
  void btnEventosTempoClick();
  void btnEventosTempoLimiteClick();
  void btnRemoverEventosDistanciaClick();
  void btnRemoverEventosTempoClick();
  void btnRemoverTempoLimiteClick();

private:
  void Adicionar(const char* regra);
  void Remover(QListWidget* lista);
  void PreencherPeriodos();
  QString TextoRelacao(const char* regra) const;
  bool Falhar(QWidget* aba, QWidget* foco, const QString& mensagem);

  tabelas::Tabela *periodosOperacao_ = nullptr, *periodos_ = nullptr, *relacao_ = nullptr;
  tabelas::Tabela *entidades_ = nullptr, *tiposReferencias_ = nullptr, *cercas_ = nullptr;
  bool unidadeKm_ = false;
  bool carregando_ = false;
};

}  // namespace cliente
