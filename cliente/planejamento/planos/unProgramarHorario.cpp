#include "cliente/planejamento/planos/unProgramarHorario.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "plataforma/base/datahora.h"

namespace cliente {

namespace {

const char* const kDias[7] = {"2ª", "3ª", "4ª", "5ª", "6ª", "S", "D"};

std::array<bool, 7> DiasDe(const TProgramacaoHorarios& p) {
  return {p.Segunda, p.Terca, p.Quarta, p.Quinta, p.Sexta, p.Sabado, p.Domingo};
}

QString Hora(double dia) {
  return QString::fromStdString(plataforma::FormatarDataHora("hh:nn", dia - std::floor(dia) + 1));
}

}  // namespace

std::optional<double> TfrmProgramacaoHorario::LerHora(const QString& texto) {
  const auto t = plataforma::LerDataHora("hh:nn", texto.trimmed().toStdString());
  if (!t) return std::nullopt;
  return *t - std::floor(*t);
}

std::optional<double> TfrmProgramacaoHorario::LerChegada(const QString& texto, bool especifica) {
  if (especifica) {
    const auto t = plataforma::LerDataHora("dd/mm/yy hh:nn", texto.trimmed().toStdString());
    if (!t || *t <= 0) return std::nullopt;
    return *t;
  }
  // A time of day is kept on today's date.
  const auto h = LerHora(texto);
  if (!h || *h <= 0) return std::nullopt;
  return std::floor(plataforma::Agora()) + *h;
}

TfrmProgramacaoHorario::TfrmProgramacaoHorario(QWidget* dono) : TfrmFormSkin(dono, "TfrmProgramacaoHorario") {
  setObjectName("frmProgramacaoHorario");
  setWindowTitle("Programação de Horários do PC");
  resize(620, 380);
  auto* raiz = new QVBoxLayout(this);
  auto* modos = new QHBoxLayout;
  rbxDataHoraEspecifica = new QRadioButton("Data/Hora Específica", this);
  rbxDataHoraEspecifica->setObjectName("rbxDataHoraEspecifica");
  rbxListaHorarios = new QRadioButton("Lista de Horários", this);
  rbxListaHorarios->setObjectName("rbxListaHorarios");
  rbxListaHorarios->setChecked(true);
  modos->addWidget(rbxDataHoraEspecifica);
  modos->addWidget(rbxListaHorarios);
  modos->addStretch();
  raiz->addLayout(modos);
  auto* meio = new QHBoxLayout;
  pnlDiasSemana = new QWidget(this);
  pnlDiasSemana->setObjectName("pnlDiasSemana");
  pnlDiasSemana->setFixedWidth(280);
  auto* vd = new QVBoxLayout(pnlDiasSemana);
  vd->setContentsMargins(0, 0, 0, 0);
  gridDiasSemana = new QTableWidget(0, 7, pnlDiasSemana);
  gridDiasSemana->setObjectName("gridDiasSemana");
  QStringList titulos;
  for (const char* d : kDias) titulos << QString::fromUtf8(d);
  gridDiasSemana->setHorizontalHeaderLabels(titulos);
  gridDiasSemana->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  gridDiasSemana->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridDiasSemana->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridDiasSemana->setSelectionMode(QAbstractItemView::SingleSelection);
  btnApagarDias = new QPushButton("Apagar", pnlDiasSemana);
  btnApagarDias->setObjectName("btnApagarDias");
  vd->addWidget(gridDiasSemana);
  vd->addWidget(btnApagarDias);
  meio->addWidget(pnlDiasSemana);
  auto* vh = new QVBoxLayout;
  gridProgramacaoHorario = new QTableWidget(0, 3, this);
  gridProgramacaoHorario->setObjectName("gridProgramacaoHorario");
  gridProgramacaoHorario->setHorizontalHeaderLabels({"Chegada (hh:mm)", "Tolerância (hh:mm)", "Permanência (hh:mm)"});
  gridProgramacaoHorario->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  btnApagarHorario = new QPushButton("Apagar", this);
  btnApagarHorario->setObjectName("btnApagarHorario");
  vh->addWidget(gridProgramacaoHorario);
  vh->addWidget(btnApagarHorario);
  meio->addLayout(vh, 1);
  raiz->addLayout(meio, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnOk = new QPushButton("Confirmar", this);
  btnOk->setObjectName("btnOk");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  for (auto* b : {btnApagarDias, btnApagarHorario, btnOk, btnCancelar}) b->setAutoDefault(false);
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  connect(rbxDataHoraEspecifica, &QRadioButton::toggled, this, [this] { MudarModo(); });
  connect(gridDiasSemana, &QTableWidget::cellClicked, this, [this](int l, int c) { AlternarDia(l, c); });
  connect(gridDiasSemana, &QTableWidget::currentCellChanged, this, [this] {
    if (!desenhando_) Desenhar();
  });
  // A cell typed in the times: the last row adds a time, another row changes its own; a value
  // that does not read is put back as it was.
  connect(gridProgramacaoHorario, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (desenhando_) return;
    const auto visiveis = HorariosVisiveis();
    const int linha = item->row();
    if (linha >= static_cast<int>(visiveis.size())) {
      if (item->column() == 0) AdicionarHorario(item->text());
    } else {
      THorario& h = cdsProgramacaoHorarios[visiveis[linha]];
      const auto v = item->column() == 0 ? LerChegada(item->text(), Especifica()) : LerHora(item->text());
      if (v) (item->column() == 0 ? h.DATAHORA_CHEGADA : item->column() == 1 ? h.TOLERANCIA : h.PERMANENCIA) = *v;
    }
    QMetaObject::invokeMethod(
        this, [this] { Desenhar(); }, Qt::QueuedConnection);
  });
  connect(btnApagarHorario, &QPushButton::clicked, this, [this] { btnApagarHorarioClick(); });
  connect(btnApagarDias, &QPushButton::clicked, this, [this] { btnApagarDiasClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

bool TfrmProgramacaoHorario::Especifica() const { return rbxDataHoraEspecifica->isChecked(); }

void TfrmProgramacaoHorario::HabilitarCampos(bool editavel) {
  for (QWidget* w : std::initializer_list<QWidget*>{rbxDataHoraEspecifica, rbxListaHorarios, gridDiasSemana,
                                                    gridProgramacaoHorario, btnApagarDias, btnApagarHorario, btnOk})
    w->setEnabled(editavel);
}

int TfrmProgramacaoHorario::DiaAtual() const {
  const int l = gridDiasSemana->currentRow();
  return l >= 0 && l < static_cast<int>(cdsDiasSemana.size()) ? l : (cdsDiasSemana.empty() ? -1 : 0);
}

void TfrmProgramacaoHorario::SelecionarDia(int linha) {
  gridDiasSemana->setCurrentCell(linha, 0);
  Desenhar();
}

void TfrmProgramacaoHorario::AdicionarDias() {
  TDias d;
  d.CODIGO = ++proximoCodigo_;
  cdsDiasSemana.push_back(d);
  Desenhar();
  SelecionarDia(static_cast<int>(cdsDiasSemana.size()) - 1);
}

std::vector<int> TfrmProgramacaoHorario::HorariosVisiveis() const {
  std::vector<int> r;
  const int atual = DiaAtual();
  const int codigo = atual >= 0 ? cdsDiasSemana[atual].CODIGO : -1;
  for (int i = 0; i < static_cast<int>(cdsProgramacaoHorarios.size()); ++i)
    if (Especifica() || cdsProgramacaoHorarios[i].CODIGODIAS == codigo) r.push_back(i);
  // In arrival order.
  std::stable_sort(r.begin(), r.end(), [this](int a, int b) {
    return cdsProgramacaoHorarios[a].DATAHORA_CHEGADA < cdsProgramacaoHorarios[b].DATAHORA_CHEGADA;
  });
  return r;
}

void TfrmProgramacaoHorario::Desenhar() {
  desenhando_ = true;
  const int atual = DiaAtual();
  gridDiasSemana->setRowCount(static_cast<int>(cdsDiasSemana.size()));
  for (int l = 0; l < static_cast<int>(cdsDiasSemana.size()); ++l)
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(cdsDiasSemana[l].Dias[c] ? QStringLiteral("✔") : QString());
      item->setTextAlignment(Qt::AlignCenter);
      gridDiasSemana->setItem(l, c, item);
    }
  if (atual >= 0 && gridDiasSemana->currentRow() != atual) gridDiasSemana->setCurrentCell(atual, 0);
  const auto visiveis = HorariosVisiveis();
  gridProgramacaoHorario->setRowCount(static_cast<int>(visiveis.size()) + 1);
  const bool especifica = Especifica();
  for (int l = 0; l < static_cast<int>(visiveis.size()); ++l) {
    const THorario& h = cdsProgramacaoHorarios[visiveis[l]];
    gridProgramacaoHorario->setItem(
        l, 0,
        new QTableWidgetItem(
            especifica ? QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yy hh:nn", h.DATAHORA_CHEGADA))
                       : Hora(h.DATAHORA_CHEGADA)));
    gridProgramacaoHorario->setItem(l, 1, new QTableWidgetItem(Hora(h.TOLERANCIA)));
    gridProgramacaoHorario->setItem(l, 2, new QTableWidgetItem(Hora(h.PERMANENCIA)));
  }
  for (int c = 0; c < 3; ++c)
    gridProgramacaoHorario->setItem(static_cast<int>(visiveis.size()), c, new QTableWidgetItem);
  desenhando_ = false;
}

void TfrmProgramacaoHorario::MudarModo() {
  pnlDiasSemana->setVisible(!Especifica());
  if (!Especifica() && cdsDiasSemana.empty()) AdicionarDias();
  Desenhar();
}

void TfrmProgramacaoHorario::AlternarDia(int linha, int coluna) {
  if (!gridDiasSemana->isEnabled() || linha < 0 || linha >= static_cast<int>(cdsDiasSemana.size()) || coluna < 0 ||
      coluna > 6)
    return;
  // Every click on a day toggles it; the set's times follow their set.
  TDias& d = cdsDiasSemana[linha];
  d.Dias[coluna] = !d.Dias[coluna];
  for (auto& h : cdsProgramacaoHorarios)
    if (h.CODIGODIAS == d.CODIGO) h.Dias = d.Dias;
  gridDiasSemana->setCurrentCell(linha, coluna);
  Desenhar();
}

bool TfrmProgramacaoHorario::AdicionarHorario(const QString& chegada, const QString& tolerancia,
                                              const QString& permanencia) {
  const auto c = LerChegada(chegada, Especifica());
  if (!c) return false;
  THorario h;
  h.DATAHORA_CHEGADA = *c;
  for (const auto& [texto, destino] :
       {std::pair{&tolerancia, &h.TOLERANCIA}, std::pair{&permanencia, &h.PERMANENCIA}}) {
    if (texto->trimmed().isEmpty()) continue;
    const auto v = LerHora(*texto);
    if (!v) return false;
    *destino = *v;
  }
  if (Especifica()) {
    h.Dias.fill(true);
  } else {
    if (cdsDiasSemana.empty()) AdicionarDias();
    const TDias& d = cdsDiasSemana[DiaAtual()];
    h.Dias = d.Dias;
    h.CODIGODIAS = d.CODIGO;
  }
  cdsProgramacaoHorarios.push_back(h);
  Desenhar();
  return true;
}

void TfrmProgramacaoHorario::CarregarProgramacao(bool editavel, const TListaProgramacao* lista) {
  cdsDiasSemana.clear();
  cdsProgramacaoHorarios.clear();
  proximoCodigo_ = 0;
  const bool especifica = lista && !lista->empty() && lista->front().MostrarDataHora;
  {
    const QSignalBlocker b(rbxDataHoraEspecifica);
    (especifica ? rbxDataHoraEspecifica : rbxListaHorarios)->setChecked(true);
  }
  pnlDiasSemana->setVisible(!especifica);
  if (lista)
    for (const auto& p : *lista) {
      THorario h;
      h.PERMANENCIA = p.Permanencia;
      h.TOLERANCIA = p.Tolerancia;
      if (especifica) {
        h.Dias.fill(true);
        h.DATAHORA_CHEGADA = p.Chegada;
      } else {
        const auto dias = DiasDe(p);
        auto it =
            std::find_if(cdsDiasSemana.begin(), cdsDiasSemana.end(), [&](const TDias& d) { return d.Dias == dias; });
        if (it == cdsDiasSemana.end()) {
          TDias d;
          d.CODIGO = ++proximoCodigo_;
          d.Dias = dias;
          cdsDiasSemana.push_back(d);
          it = cdsDiasSemana.end() - 1;
        }
        h.Dias = dias;
        h.CODIGODIAS = it->CODIGO;
        h.DATAHORA_CHEGADA = std::floor(plataforma::Agora()) + (p.Chegada - std::floor(p.Chegada));
      }
      cdsProgramacaoHorarios.push_back(h);
    }
  if (!especifica && cdsDiasSemana.empty()) {
    TDias d;
    d.CODIGO = ++proximoCodigo_;
    cdsDiasSemana.push_back(d);
  }
  Desenhar();
  if (!cdsDiasSemana.empty()) SelecionarDia(0);
  HabilitarCampos(editavel);
}

TListaProgramacao TfrmProgramacaoHorario::GetProgramacao(long long codigo) const {
  TListaProgramacao r;
  const bool especifica = Especifica();
  for (const auto& h : cdsProgramacaoHorarios) {
    TProgramacaoHorarios p;
    p.Codigo = codigo;
    p.MostrarDataHora = especifica;
    p.Chegada = h.DATAHORA_CHEGADA;
    p.Permanencia = h.PERMANENCIA;
    p.Tolerancia = h.TOLERANCIA;
    if (!especifica) {
      p.Segunda = h.Dias[0];
      p.Terca = h.Dias[1];
      p.Quarta = h.Dias[2];
      p.Quinta = h.Dias[3];
      p.Sexta = h.Dias[4];
      p.Sabado = h.Dias[5];
      p.Domingo = h.Dias[6];
    }
    r.push_back(p);
  }
  return r;
}

void TfrmProgramacaoHorario::btnApagarHorarioClick() {
  const auto visiveis = HorariosVisiveis();
  const int linha = gridProgramacaoHorario->currentRow();
  if (visiveis.empty() || linha < 0 || linha >= static_cast<int>(visiveis.size())) return;
  if (!PerguntarSimNao("Deseja apagar o horário programado atual?", this)) return;
  cdsProgramacaoHorarios.erase(cdsProgramacaoHorarios.begin() + visiveis[linha]);
  Desenhar();
}

void TfrmProgramacaoHorario::btnApagarDiasClick() {
  const int atual = DiaAtual();
  if (atual < 0) return;
  if (!PerguntarSimNao("Deseja apagar todos os horários programados para a seleção atual?", this)) return;
  const int codigo = cdsDiasSemana[atual].CODIGO;
  // Its times first, then the set.
  std::erase_if(cdsProgramacaoHorarios, [&](const THorario& h) { return h.CODIGODIAS == codigo; });
  cdsDiasSemana.erase(cdsDiasSemana.begin() + atual);
  Desenhar();
}

void TfrmProgramacaoHorario::btnOkClick() {
  if (!btnOk->isEnabled()) return;
  if (Especifica()) {
    const double agora = plataforma::Agora();
    for (const auto& h : cdsProgramacaoHorarios)
      if (h.DATAHORA_CHEGADA < agora) {
        Mensagem("Registro com data/hora menor que a hora atual", this);
        return;
      }
  }
  done(QDialog::Accepted);
}

}  // namespace cliente
