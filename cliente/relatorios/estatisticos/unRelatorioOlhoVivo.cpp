/*
 * Produces two reports for the checked vehicles: the units' flag history, written straight to a
 * spreadsheet, and the keypads' settings, shown through the report presentation. btnImprimirClick
 * checks the choices, queries the server, filters the answer by identifier and operation, and has
 * the rows copied into a local table that a template prints. For the history, GravarHistorico
 * reduces each row to an identifier and a flag pattern, and LinhasMantidas picks the rows to keep.
 * Each local table is emptied before it is filled again and keeps its rows after the print.
 */
#include "cliente/relatorios/estatisticos/unRelatorioOlhoVivo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>
#include <map>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/estatisticos/unConfiguracaoEqptos.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/formatos.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace {

// Both edits start at today, so an untouched period is the current day alone.
QLineEdit* Data(QWidget* dono, const char* nome) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask("99/99/9999; ");
  e->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  return e;
}

// The flags of a row as the walk compares them: its text values that are exactly "T" or "F", in
// field order.
std::string PadraoMarcas(const tabelas::Tabela& t) {
  std::string p;
  for (int i = 0; i < static_cast<int>(t.Campos().size()); ++i) {
    // Numbers and dates are passed over: DATAHORA changes from row to row and would make every
    // pattern differ. A row with the texts "ABC1234", "T" and "F" gives "TF".
    if (t.Campos()[static_cast<size_t>(i)].Tipo != tabelas::TipoCampo::Texto) continue;
    const auto& v = t.ValorCampo(i);
    if (v.Nulo()) continue;
    const std::string s = v.ComoTexto();
    if (s == "T" || s == "F") p += s;
  }
  return p;
}

// The identifiers quoted, an embedded quote doubled.
std::string ListaCitada(const std::vector<std::string>& itens, const char* separador) {
  std::string r;
  // An empty r marks the first item, as a quoted item is never empty itself. An empty list would
  // leave IN () without a value; btnImprimirClick refuses an empty selection before it gets here.
  for (const auto& i : itens) r += (r.empty() ? "" : separador) + tabelas::Citar(i);
  return r;
}

void CopiarLinha(const tabelas::Tabela& de, tabelas::Tabela& para) {
  para.Acrescentar();
  // Goes by the target's fields: one that the source lacks stays unset, and a source column that
  // the target lacks is dropped.
  for (const auto& c : para.Campos())
    if (de.IndiceCampo(c.Nome) >= 0) para.DefinirValor(c.Nome, de.ValorCampo(c.Nome));
  para.Gravar();
}

}  // namespace

// Returns ascending indexes, which GravarHistorico relies on. For the rows A/TF, A/TF, A/FF, A/FF,
// B/TT it gives 0, 2, 3, 4: row 1 repeats row 0, row 2 changes the pattern, row 3 is the last of
// A, and row 4 is both first and last of B.
std::vector<size_t> TfrmRelatorioOlhoVivo::LinhasMantidas(
    const std::vector<std::pair<std::string, std::string>>& linhas) {
  std::vector<size_t> r;
  for (size_t i = 0; i < linhas.size(); ++i) {
    const bool primeira = i == 0 || linhas[i - 1].first != linhas[i].first;
    const bool ultima = i + 1 == linhas.size() || linhas[i + 1].first != linhas[i].first;
    // The row before is read only when i > 0, because primeira is true at 0 and ends the test
    // there.
    if (primeira || ultima || linhas[i].second != linhas[i - 1].second) r.push_back(i);
  }
  return r;
}

std::filesystem::path TfrmRelatorioOlhoVivo::NomeLivre(const std::filesystem::path& pasta, const std::string& base) {
  auto nome = pasta / (base + ".xlsx");
  // Counting starts at 2, the name without a number being the first: with "x.xlsx" and "x-2.xlsx"
  // present the result is "x-3.xlsx".
  for (int n = 2; std::filesystem::exists(nome); ++n) nome = pasta / (base + "-" + std::to_string(n) + ".xlsx");
  return nome;
}

// CopiarLinha matches these names with the server's columns, so a name changed on one side only
// leaves that column unset in the printed history.
std::vector<tabelas::DefCampo> TfrmRelatorioOlhoVivo::CamposUnidades() {
  using tabelas::TipoCampo;
  std::vector<tabelas::DefCampo> unidades;
  for (const char* c : {"NUMERO_SERIE", "PLACA", "IDENTIFICADOR"}) unidades.push_back({c, TipoCampo::Texto, 64});
  unidades.push_back({"CODIGOEMPRESA", TipoCampo::Inteiro});
  for (const char* c : {"MARCA", "MODELO", "OPERACAO", "EMPRESA", "SERIAL_CHIP_GSM", "VERSAO_HW", "VERSAO_FW"})
    unidades.push_back({c, TipoCampo::Texto, 250});
  unidades.push_back({"DATAHORA_ULTIMACONEXAO", TipoCampo::DataHora});
  for (const char* c :
       {"FALHA_CHIP", "CELULAR_FRACO", "ANTENA_CORTADA", "CORTE_GPS", "SEM_TACOGRAFO", "FREIO_ESTACIONAMENTO",
        "SEM_LEITURA_FREIO_PEDAL", "SEM_IGNICAO", "SEM_GIRO", "BATERIA", "AVL_RESET", "RESET_GPS", "CARRO_UTILIZADO"})
    unidades.push_back({c, TipoCampo::Texto, 20});
  unidades.push_back({"DATAHORA", TipoCampo::DataHora});
  return unidades;
}

void TfrmRelatorioOlhoVivo::GravarHistorico(tabelas::Tabela& unidades, tabelas::Tabela& local,
                                            const std::filesystem::path& arquivo) {
  // Recreating the table from its own field list empties it and keeps its structure. It comes
  // before the test for no rows, so an earlier print's rows do not stay behind.
  local.Fechar();
  local.CriarLocal(local.Campos());
  std::vector<std::pair<std::string, std::string>> linhas;
  // The first walk only collects identifiers and patterns, because whether a row is the last of
  // its unit depends on the row after it.
  for (unidades.Primeiro(); !unidades.Eof(); unidades.Proximo())
    linhas.emplace_back(unidades.ValorCampo("IDENTIFICADOR").ComoTexto(), PadraoMarcas(unidades));
  if (linhas.empty()) return;
  const auto mantidas = LinhasMantidas(linhas);
  // The second walk counts the rows of the same view in i, so the filter and order of unidades
  // must not change between the two. As mantidas is ascending, one position is enough: with 0, 2,
  // 3 kept, row 1 is passed over while proxima waits at 1.
  size_t proxima = 0, i = 0;
  for (unidades.Primeiro(); !unidades.Eof() && proxima < mantidas.size(); unidades.Proximo(), ++i)
    if (mantidas[proxima] == i) {
      CopiarLinha(unidades, local);
      ++proxima;
    }
  local.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioOlhoVivo", "pprRelatorioConfigEqpto");
  rel->VincularPipeline("ppDBPipeline1", local);
  rel->Registrar("ppDBText2GetText", &TfrmConfiguracaoEqptos::ppDBText2GetText);
  rel->Registrar("ppLabelTituloBeforePrint", [](TEvento& e) { e.Visivel = false; });
  ExportarPlanilhaDireta(*rel, arquivo);
}

TfrmRelatorioOlhoVivo::TfrmRelatorioOlhoVivo(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioOlhoVivo"), dm_(dm) {
  setWindowTitle("Relatório de Configuração de Equipamentos");
  relatorios::TVarianteMoldura v;
  v.Esquema = "RelatorioOlhoVivo";
  v.Chave = relatorios::TChaveSelecao::VeiculoOperacao;
  v.ManterSelecaoAoTrocar = true;
  v.TituloSelecao = relatorios::TSelecionarTodos::EsvaziaSeCheio;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  auto* raiz = new QVBoxLayout(this);
  auto* tipos = new QHBoxLayout;
  chkAvl = new QCheckBox("AVL", this);
  chkAvl->setObjectName("chkAvl");
  chkAvl->setChecked(true);
  chkTeclado = new QCheckBox("Teclado", this);
  chkTeclado->setObjectName("chkTeclado");
  edtDataInicial = Data(this, "edtDataInicial");
  edtDataFinal = Data(this, "edtDataFinal");
  tipos->addWidget(chkAvl);
  tipos->addWidget(chkTeclado);
  tipos->addWidget(new QLabel("No Período de", this));
  tipos->addWidget(edtDataInicial);
  tipos->addWidget(new QLabel("até", this));
  tipos->addWidget(edtDataFinal);
  tipos->addStretch();
  raiz->addLayout(tipos);
  raiz->addWidget(Moldura, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);
  // The period limits the AVL history alone; the keypad query takes no dates.
  connect(chkAvl, &QCheckBox::toggled, this, [this](bool ligado) {
    edtDataInicial->setEnabled(ligado);
    edtDataFinal->setEnabled(ligado);
  });
  edtDataInicial->installEventFilter(this);
  edtDataFinal->installEventFilter(this);
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  using tabelas::TipoCampo;
  cdsFiltrarDadosEqpto_.CriarLocal(CamposUnidades());
  std::vector<tabelas::DefCampo> teclados = {{"CODIGO", TipoCampo::Inteiro}, {"CODIGOEMPRESA", TipoCampo::Inteiro}};
  for (const char* c : {"NUMERO_SERIE", "PLACA", "IDENT", "AVL", "MARCA", "MODELO", "OPERACAO", "EMPRESA",
                        "MACADDRESS_BT", "FW", "SERIAL", "M", "CHAT", "NUM", "AST", "VISIVEL"})
    teclados.push_back({c, TipoCampo::Texto, 250});
  for (const char* c : {"FUSO", "VER", "PULSOS", "FATOR"}) teclados.push_back({c, TipoCampo::Inteiro});
  teclados.push_back({"KMCAL", TipoCampo::Decimal});
  cdsFiltrarDadosTeclado_.CriarLocal(teclados);
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back even when Iniciar throws.
    struct Restaurar {
      ~Restaurar() { QApplication::restoreOverrideCursor(); }
    } restaurar;
    Moldura->Iniciar();
  }
}

TfrmRelatorioOlhoVivo::~TfrmRelatorioOlhoVivo() = default;

bool TfrmRelatorioOlhoVivo::eventFilter(QObject* o, QEvent* e) {
  // Either edit losing focus checks the pair, and the event still goes on to the base class.
  if ((o == edtDataInicial || o == edtDataFinal) && e->type() == QEvent::FocusOut) edtDataInicialExit();
  return TfrmFormSkin::eventFilter(o, e);
}

void TfrmRelatorioOlhoVivo::edtDataInicialExit() {
  const auto ini = relatorios::LerData(edtDataInicial->text().toStdString());
  const auto fim = relatorios::LerData(edtDataFinal->text().toStdString());
  // From 10/03 to 05/03 becomes from 04/03 to 05/03. Nothing changes while either date is
  // unreadable.
  if (ini && fim && *ini > *fim)
    edtDataInicial->setText(QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", *fim - 1)));
}

void TfrmRelatorioOlhoVivo::btnImprimirClick() {
  if (!chkAvl->isChecked() && !chkTeclado->isChecked()) {
    Mensagem("Selecione pelo menos um tipo de equipamento.", this);
    return;
  }
  const auto ini = relatorios::LerData(edtDataInicial->text().toStdString());
  const auto fim = relatorios::LerData(edtDataFinal->text().toStdString());
  // Equal dates pass and mean one whole day.
  if (!ini || !fim || *fim < *ini) {
    Mensagem("Data inicial não pode ser maior do que a data final!", this);
    return;
  }
  if (Moldura->Selecao().Vazia()) {
    Mensagem("Selecione pelo menos um veículo para visualizar o relatório", this);
    return;
  }
  std::vector<std::string> identificadores;
  // The identifier is the key both answers are filtered by: IDENTIFICADOR for the units, IDENT for
  // the keypads.
  for (const auto& s : Moldura->Selecao().Itens()) identificadores.push_back(s.Identificador);
  // Empty means no limit by operation. Otherwise it is the text shown in the list, since the
  // filters compare it with the text column OPERACAO.
  const std::string operacao =
      Moldura->OperacaoEscolhida() > 0 ? Moldura->cbxOperacoes->currentText().toStdString() : std::string();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Lives to the end of the method, so each return and exception below restores the cursor.
  struct Restaurar {
    ~Restaurar() { QApplication::restoreOverrideCursor(); }
  } restaurar;
  if (chkAvl->isChecked()) {
    tabelas::Tabela t("RelatorioOlhoVivo.Equipamentos", dm_.RemoteAdapterRelatorios());
    // Whole days at both ends: 01/03 to 02/03 asks for 01/03 00:00:00 through 02/03 23:59:59.
    t.DefinirParametro("DATAINI", static_cast<double>(std::trunc(*ini)));
    t.DefinirParametro("DATAFIM", std::trunc(*fim) + plataforma::CodificarHora(23, 59, 59));
    t.Abrir();
    // The query's parameters carry only the period, so vehicles and operation are narrowed here,
    // on the opened answer.
    std::string filtro = "IDENTIFICADOR IN (" + ListaCitada(identificadores, ", ") + ")";
    if (!operacao.empty()) filtro += " AND OPERACAO=" + tabelas::Citar(operacao);
    t.DefinirFiltro(filtro);
    t.DefinirFiltrado(true);
    const auto pasta = plataforma::config::PastaPrograma() / "Relatórios";
    std::filesystem::create_directories(pasta);
    if (t.Vazia()) {
      // GravarHistorico is not reached without rows, so the table is emptied here; otherwise
      // UnidadesImpressas would still show an earlier print.
      cdsFiltrarDadosEqpto_.Fechar();
      cdsFiltrarDadosEqpto_.CriarLocal(cdsFiltrarDadosEqpto_.Campos());
      relatorios::SemDadosParaImpressao(this);
      return;
    }
    // A print never replaces an earlier one: the name has no year and two prints may share a second.
    const std::string base =
        "Configuração de Equipamentos AVL-" + plataforma::FormatDateTime("ddmmhhnnss", plataforma::Agora());
    // On 5 March at 14:07:09 the base name ends in 0503140709, and a second print within that
    // second gets "-2" after it.
    GravarHistorico(t, cdsFiltrarDadosEqpto_, NomeLivre(pasta, base));
  }
  if (chkTeclado->isChecked()) {
    tabelas::Tabela t("RelatorioOlhoVivo.EquipamentosTeclado", dm_.RemoteAdapterRelatorios());
    t.Abrir();
    // Always limited to the chosen vehicles' keypads, however many there are.
    std::string filtro = "IDENT IN (" + ListaCitada(identificadores, ",") + ")";
    if (!operacao.empty()) filtro += " AND OPERACAO=" + tabelas::Citar(operacao);
    t.DefinirFiltro(filtro);
    t.DefinirFiltrado(true);
    // The previous print's index is let go before the table is recreated; the index is added again
    // once the rows are in.
    cdsFiltrarDadosTeclado_.DefinirIndice("");
    cdsFiltrarDadosTeclado_.Fechar();
    cdsFiltrarDadosTeclado_.CriarLocal(cdsFiltrarDadosTeclado_.Campos());
    // One row per vehicle identifier: the last one the server sent.
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      if (cdsFiltrarDadosTeclado_.Localizar("IDENT", {t.ValorCampo("IDENT")})) cdsFiltrarDadosTeclado_.Excluir();
      CopiarLinha(t, cdsFiltrarDadosTeclado_);
    }
    // With this index the keypads print by serial number, not in the order the server sent them.
    cdsFiltrarDadosTeclado_.AdicionarIndice("idxNumeroSerie", "NUMERO_SERIE");
    cdsFiltrarDadosTeclado_.DefinirIndice("idxNumeroSerie");
    cdsFiltrarDadosTeclado_.Primeiro();
    auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioOlhoVivo", "pprRelatorioConfigEqptoTeclado");
    rel->VincularPipeline("ppDBPipeline2", cdsFiltrarDadosTeclado_);
    rel->Registrar("ppDBText2GetText", &TfrmConfiguracaoEqptos::ppDBText2GetText);
    relatorios::ApresentacaoRelatorio()(*rel, this);
  }
}

}  // namespace cliente
