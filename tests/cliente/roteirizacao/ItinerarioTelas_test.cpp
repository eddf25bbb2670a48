// The itinerary screens end to end against the process's shared PonteCliente on the demonstration
// database (loopback, Qt offscreen), as OPERADOR: the vehicle pick after the operation chooser, a
// vehicle's itinerary list with its calculated columns, the kind dispatch, the vehicle data check
// before the planner, the soft delete, and what another company's or another group's vehicle gives.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/planejamento/planos/unFiltroOperacoesPLV.h"
#include "cliente/relatorios/uListagem.h"
#include "cliente/roteirizacao/unItinerarioBrowse.h"
#include "cliente/roteirizacao/unItinerarioVeiculosBrowse.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace {

using namespace teste_cli;
using cliente::TfrmItinerarioBrowse;
using cliente::TfrmItinerarioVeiculoBrowse;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

constexpr const char* kPerguntaVeiculo =
    "Os campos \"Consumo Médio\" e \"Velocidade Média\" devem estar preenchidos no cadastro do veículo. Deseja "
    "informá-los agora?";

// A planner stand-in registered under the planner's name: it keeps what the list handed it and
// closes at once.
struct TAberturaPlanejador {
  int Vezes = 0, Codigo = -1, Modo = -1;
  QVariantList Valores;
};
TAberturaPlanejador& Abertura() {
  static TAberturaPlanejador a;
  return a;
}
class TPlanejadorTeste : public cliente::TfrmFormSkinEdit {
public:
  explicit TPlanejadorTeste(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmRoteirizador") {}
  void CarregarDados() override {
    auto& a = Abertura();
    ++a.Vezes;
    a.Codigo = Codigo;
    a.Modo = Modo;
    a.Valores = Valores;
  }

protected:
  void showEvent(QShowEvent* e) override {
    TfrmFormSkinEdit::showEvent(e);
    QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
  }
};

// Vehicles 8401 (consumption and speed filled) and 8402 (consumption 0) of the demonstration
// group in operation 1; 8403 of another company and 8404 of a group OPERADOR does not hold, both
// linked to operation 1. Itineraries of 8401: a weekly one, one bound to a date, one of weekday 7
// and a deleted one; of 8402: one to delete; of 8403: one.
class ItinerarioTelas : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_itinerarios"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    std::vector<std::string> c{
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
        "WHERE P.TAG = 28 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
        "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)",
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
        "VALUES (8401, 2, 1) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) "
        "VALUES (8401, 'OUTRA ITINERARIOS', 'OUTRAIT', 'T', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) "
        "VALUES (8401, 'OUTRO GRUPO ITINERARIOS', 1, 'F', 'F') MATCHING (CODIGO)",
        // The group is held by a user of its own, never by OPERADOR.
        ComandoUsuario(8401, "ITINERARIOS84", 1),
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
        "VALUES (8402, 8401, 8401) MATCHING (CODIGO)",
        Veiculo(8401, "I84A", "COMPLETO", 1, "8", "60", 1),
        Veiculo(8402, "I84B", "SEM CONSUMO", 1, "0", "60", 1),
        Veiculo(8403, "I84C", "ALHEIO", 8401, "8", "60", 1),
        Veiculo(8404, "I84D", "OUTRO GRUPO", 1, "8", "60", 8401),
        Itinerario(8401, 8401, "ROTA SEGUNDA", "1", "T", "D", "2026-01-03"),
        Itinerario(8402, 8401, "ROTA DATA", "NULL", "F", "U", "2026-01-02"),
        Itinerario(8403, 8401, "ROTA SETE", "7", "F", "X", "2026-01-01"),
        Itinerario(8404, 8401, "ROTA APAGADA", "1", "T", "D", "2026-01-04", "T"),
        Itinerario(8405, 8402, "ROTA A APAGAR", "2", "T", "D", "2026-01-01"),
        Itinerario(8406, 8403, "ROTA ALHEIA", "3", "T", "D", "2026-01-01"),
        // Four stops of the weekly itinerary, one of them a wait point ("orange").
        Parada(8401, 8401, 1, "green"),
        Parada(8402, 8401, 2, "green"),
        Parada(8403, 8401, 3, "orange"),
        Parada(8404, 8401, 4, "red"),
    };
    for (const auto& s : c) Executar(s);
  }
  static std::string Veiculo(int codigo, const char* identificador, const char* descricao, int empresa,
                             const char* consumo, const char* velocidade, int grupo) {
    return fmt::format(
        "EXECUTE BLOCK AS BEGIN "
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
        "CONSUMOMEDIO, VELOCIDADEMEDIA, APAGADO) VALUES ({0}, '{2}', 'ITN{0}', 1, {3}, '{1}', {4}, {5}, 'F') "
        "MATCHING (CODIGO); "
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
        "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({0}, {6}, {0}, NULL, 1) MATCHING (CODIGO); END",
        codigo, identificador, descricao, empresa, consumo, velocidade, grupo);
  }
  static std::string Itinerario(int codigo, int veiculo, const char* descricao, const char* dia,
                                const char* roteirizado, const char* tipo, const char* data,
                                const char* apagado = "F") {
    return fmt::format(
        "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, APELIDO, ROTEIRIZADO, CODIGOVEICULO, "
        "CODIGOOPERACAO, TIPO_ITINERARIO, DIA_SEMANA, DATA, DATAHORA_INICIO, APAGADO) VALUES ({0}, '{1}', 'AP{0}', "
        "'{2}', {3}, 1, '{4}', {5}, DATE '{6}', TIMESTAMP '2026-02-10 08:00:00', '{7}') MATCHING (CODIGO)",
        codigo, descricao, roteirizado, veiculo, tipo, dia, data, apagado);
  }
  static std::string Parada(int codigo, int itinerario, int posicao, const char* cor) {
    return fmt::format(
        "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DESCRICAO, "
        "ROTEIRIZADO, COR, TIPO_PONTO) VALUES ({0}, {1}, {2}, 'PARADA {2}', 'T', '{3}', 'C') MATCHING (CODIGO)",
        codigo, itinerario, posicao, cor);
  }

  void SetUp() override {
    NucleoPrograma::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Iniciar("OPERADOR"));
    cliente::RegistrarTelasItinerarios();
    Abertura() = {};
  }
  void TearDown() override {
    cliente::TfrmFormSkinMDI::RemoverClasse("TfrmRoteirizador");
    NucleoPrograma::TearDown();
  }

  // Opens "Cadastro de Itinerários" as the menu does, answering the operation chooser with the
  // demonstration operation (or "Cancelar").
  TfrmItinerarioVeiculoBrowse* AbrirVeiculos(bool escolher) {
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto* d = qobject_cast<cliente::TfrmFiltroOperacoesPLV*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      if (!escolher) {
        d->btnCancelar->click();
        return;
      }
      d->cbxTipoUsuario->setCurrentIndex(d->cbxTipoUsuario->findText("OPERACAO DEMONSTRACAO"));
      d->btnOk->click();
    });
    vigia.start();
    programa.Principal->AbrirFormulario(0, "TfrmItinerarioVeiculoBrowse", forma);
    vigia.stop();
    TfrmItinerarioVeiculoBrowse* tela = nullptr;
    Aguardar(
        [&] {
          tela = qobject_cast<TfrmItinerarioVeiculoBrowse*>(forma.data());
          return tela && tela->isVisible() && tela->tblLista().Ativa();
        },
        escolher ? 20s : 300ms);
    return tela;
  }
  // The itinerary list of a vehicle of operation 1, loaded.
  std::unique_ptr<TfrmItinerarioBrowse> Lista(int veiculo) {
    auto l = std::make_unique<TfrmItinerarioBrowse>(
        programa.Principal.get(), 0,
        QVariantList{1, veiculo, QString("[V] ITN%1 - X").arg(veiculo), "OPERACAO DEMONSTRACAO"}, 0);
    EXPECT_TRUE(Aguardar([&] { return l->qryListagemVeiculosItinerarios().Ativa(); }));
    return l;
  }
  static std::vector<std::string> Linhas(TfrmItinerarioBrowse& l) {
    std::vector<std::string> r;
    auto& t = l.qryListagemVeiculosItinerarios();
    auto texto = [&](int n, const char* campo) {
      const auto& v = t.ValorNaLinha(n, t.IndiceCampo(campo));
      return v.Nulo() ? std::string("<null>") : v.ComoTexto();
    };
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      r.push_back(fmt::format("{}|{}|{}|{}", texto(n, "DESCRICAO"), texto(n, "DATA_PREVISTA"), texto(n, "OK"),
                              texto(n, "TOTAL")));
    return r;
  }
  static void IrPara(TfrmItinerarioBrowse& l, int codigo) {
    ASSERT_TRUE(l.qryListagemVeiculosItinerarios().Localizar("CODIGO", {tabelas::Valor(codigo)}));
  }
  static void RegistrarPlanejador() {
    cliente::TfrmFormSkinMDI::RegistrarClasse(
        "TfrmRoteirizador", [](QWidget* dono) -> cliente::TfrmFormSkin* { return new TPlanejadorTeste(dono); });
  }

  QPointer<cliente::TfrmFormSkin> forma;
};
TESTE_CLI_COMPARTILHADA(ItinerarioTelas);

TEST_F(ItinerarioTelas, VeiculosDaOperacaoComQuantidadeEImpressao) {
  auto* tela = AbrirVeiculos(true);
  ASSERT_TRUE(tela);
  EXPECT_EQ(tela->windowTitle(), "Selecione o Veículo para visualizar o Itinerário » OPERACAO DEMONSTRACAO");
  auto& t = tela->tblLista();
  std::map<long long, std::string> nossos;
  for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
    const long long v = t.ValorNaLinha(n, t.IndiceCampo("CODIGOVEICULO")).ComoInteiro();
    if (v >= 8401 && v <= 8404)
      nossos[v] = t.ValorNaLinha(n, t.IndiceCampo("IDENTIFICADOR")).ComoTexto() + " " +
                  t.ValorNaLinha(n, t.IndiceCampo("COUNT_ITINERARIOS")).ComoTexto();
  }
  // Live itineraries only; another company's vehicle and a group OPERADOR lacks stay out.
  EXPECT_EQ(nossos, (std::map<long long, std::string>{{8401, "I84A 3"}, {8402, "I84B 1"}}));
  EXPECT_GT(t.QuantidadeRegistros(), 2);  // the demonstration fleet too

  // Printed with the four columns the grid shows.
  cliente::TDadosListagem impresso;
  cliente::ImpressaoListas() = [&](cliente::TListagem& l) { impresso = l.Dados(); };
  TRespondedor caixas;  // a box the list brings instead is answered, the test carries on
  tela->actImprimir->trigger();
  cliente::ImpressaoListas() = {};
  EXPECT_EQ(impresso.Colunas, (QStringList{"Identificador", "Placa", "Veículo", "Qtde Itinerários"}));

  // "Editar" on a vehicle: its list, with the label and the operation's name.
  EXPECT_TRUE(caixas.Textos().isEmpty()) << caixas.Textos().join("|").toStdString();
  ASSERT_TRUE(t.Localizar("CODIGOVEICULO", {tabelas::Valor(8401)}));
  QString rotulo, operacao, titulo;
  int linhas = -1;
  QTimer::singleShot(0, [&] {
    Aguardar([&] {
      auto* l = qobject_cast<TfrmItinerarioBrowse*>(QApplication::activeModalWidget());
      if (!l) l = tela->findChild<TfrmItinerarioBrowse*>();
      if (!l || !l->qryListagemVeiculosItinerarios().Ativa()) return false;
      rotulo = l->lblNomeVeiculo->text();
      operacao = l->lblNomeOperacao->text();
      titulo = l->windowTitle();
      linhas = l->qryListagemVeiculosItinerarios().QuantidadeRegistros();
      l->done(QDialog::Rejected);
      return true;
    });
  });
  tela->actEdita->trigger();
  EXPECT_EQ(rotulo, "[I84A] ITN8401 - COMPLETO");
  EXPECT_EQ(operacao, "OPERACAO DEMONSTRACAO");
  EXPECT_EQ(titulo, "Itinerários do Veículo » [I84A] ITN8401 - COMPLETO");
  EXPECT_EQ(linhas, 3);
  tela->close();
}

TEST_F(ItinerarioTelas, OperacaoCanceladaFechaATela) {
  EXPECT_EQ(AbrirVeiculos(false), nullptr);
  EXPECT_TRUE(Aguardar([&] { return forma.isNull() || !forma->isVisible(); }));
}

TEST_F(ItinerarioTelas, ListaComColunasCalculadas) {
  auto l = Lista(8401);
  // Newest first; weekday text, the start date, nothing for weekday 7; stops not "orange" minus 2.
  EXPECT_EQ(Linhas(*l), (std::vector<std::string>{"ROTA SEGUNDA|Toda Segunda|True|1", "ROTA DATA|10/02/2026|False|-2",
                                                  "ROTA SETE||False|-2"}));
  EXPECT_TRUE(l->btnCustomizar->isEnabled());
  EXPECT_EQ(l->windowTitle(), "Itinerários do Veículo » [V] ITN8401 - X");
}

TEST_F(ItinerarioTelas, VeiculoDeOutraEmpresaOuGrupoNaoListaNada) {
  for (int veiculo : {8403, 8404}) {
    auto l = Lista(veiculo);
    EXPECT_TRUE(l->qryListagemVeiculosItinerarios().Vazia()) << veiculo;
    // An empty list: "Editar" disabled; "Apagar" and "Clonar" ask nothing and open nothing.
    EXPECT_FALSE(l->btnCustomizar->isEnabled());
    RegistrarPlanejador();
    TRespondedor r;
    l->btnApagaClick();
    l->btnClonarClick();
    l->actCustomizarExecute();
    EXPECT_TRUE(r.Textos().isEmpty());
    EXPECT_EQ(Abertura().Vezes, 0);
  }
  // Another company's itinerary cannot be deleted by naming it either.
  EXPECT_EQ(Texto("SELECT APAGADO FROM VEICULOS_ITINERARIOS WHERE CODIGO = 8406"), "F");
}

TEST_F(ItinerarioTelas, DespachoPorTipoEPlanejador) {
  auto l = Lista(8401);
  // Kind "U" (urban) and an unknown kind open nothing.
  RegistrarPlanejador();
  for (int codigo : {8402, 8403}) {
    IrPara(*l, codigo);
    l->actCustomizarExecute();
  }
  EXPECT_EQ(Abertura().Vezes, 0);

  // Kind "D": the planner in edit mode with the five values; afterwards the list is reloaded on it.
  IrPara(*l, 8401);
  l->actCustomizarExecute();
  ASSERT_EQ(Abertura().Vezes, 1);
  EXPECT_EQ(Abertura().Codigo, 8401);
  EXPECT_EQ(Abertura().Modo, 1);
  EXPECT_EQ(Abertura().Valores, (QVariantList{1, 8401, "[V] ITN8401 - X", "OPERACAO DEMONSTRACAO", false}));
  EXPECT_EQ(l->qryListagemVeiculosItinerarios().ValorCampo("CODIGO").ComoInteiro(), 8401);
  EXPECT_TRUE(cliente::frmRoteirizador().isNull());

  // "Clonar" hands the clone flag; "Novo" a new itinerary.
  IrPara(*l, 8403);
  l->btnClonarClick();
  EXPECT_EQ(Abertura().Codigo, 8403);
  EXPECT_EQ(Abertura().Valores.value(4).toBool(), true);
  EXPECT_EQ(l->qryListagemVeiculosItinerarios().ValorCampo("CODIGO").ComoInteiro(), 8403);
  l->btnNovoClick();
  EXPECT_EQ(Abertura().Vezes, 3);
  EXPECT_EQ(Abertura().Codigo, 0);
  EXPECT_EQ(Abertura().Modo, 0);

  // Without a planner in the program: a clear message, and the list carries on.
  cliente::TfrmFormSkinMDI::RemoverClasse("TfrmRoteirizador");
  TRespondedor r;
  l->btnNovoClick();
  EXPECT_EQ(r.Textos(), QStringList{"O Roteirizador não está disponível nesta instalação."});
  EXPECT_EQ(l->qryListagemVeiculosItinerarios().QuantidadeRegistros(), 3);
}

TEST_F(ItinerarioTelas, VeiculoSemConsumoPerguntaENaoAbre) {
  auto l = Lista(8402);
  RegistrarPlanejador();
  TRespondedor r({"&Não"});
  l->btnNovoClick();
  EXPECT_EQ(r.Textos(), QStringList{kPerguntaVeiculo});
  EXPECT_EQ(Abertura().Vezes, 0);
}

TEST_F(ItinerarioTelas, ApagarMarcaNoServidor) {
  Executar("UPDATE VEICULOS_ITINERARIOS SET APAGADO = 'F' WHERE CODIGO = 8405");
  auto l = Lista(8402);
  ASSERT_EQ(l->qryListagemVeiculosItinerarios().QuantidadeRegistros(), 1);
  {
    TRespondedor r({"Cancelar"});
    l->btnApagaClick();
    EXPECT_EQ(r.Textos(), QStringList{"Deseja apagar o registro selecionado?"});
  }
  EXPECT_EQ(l->qryListagemVeiculosItinerarios().QuantidadeRegistros(), 1);
  EXPECT_EQ(Texto("SELECT APAGADO FROM VEICULOS_ITINERARIOS WHERE CODIGO = 8405"), "F");
  {
    TRespondedor r({"OK"});
    l->btnApagaClick();
  }
  EXPECT_TRUE(l->qryListagemVeiculosItinerarios().Vazia());
  // The row stays, marked deleted, with its stops.
  EXPECT_EQ(Texto("SELECT APAGADO FROM VEICULOS_ITINERARIOS WHERE CODIGO = 8405"), "T");
  EXPECT_FALSE(l->btnCustomizar->isEnabled());
}

}  // namespace
