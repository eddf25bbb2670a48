// The itinerary screens end to end against the process's shared PonteCliente on the demonstration
// database (loopback, Qt offscreen), as OPERADOR: the vehicle pick after the operation chooser, a
// vehicle's itinerary list with its calculated columns, the kind dispatch, the vehicle data check
// before the planner, the soft delete, and what another company's or another group's vehicle gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "cliente/comum/unFiltroOperacoesPLV.h"
#include "cliente/impressao/uListagem.h"
#include "cliente/impressao/uRelatorio.h"
#include "cliente/roteirizacao/unItinerarioBrowse.h"
#include "cliente/roteirizacao/unItinerarioVeiculosBrowse.h"
#include "cliente/roteirizacao/unRoteirizadorConfiguracao.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace {

using namespace teste_cli;
using cliente::TfrmItinerarioBrowse;
using cliente::TfrmItinerarioVeiculoBrowse;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// 64 characters, the most a stop's street holds.
constexpr const char* kRuaLonga = "AVENIDA DOUTOR JOAO BATISTA DE OLIVEIRA FIGUEIREDO NETO SEGUNDOS";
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
        // The weekly itinerary's period, and the printed stops' customers: one whose address line
        // runs past 85 characters, one with number 0 and no district.
        "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) "
        "VALUES (8401, 'MANHA ITINERARIOS', 1, 1, 'F') MATCHING (CODIGO)",
        "UPDATE VEICULOS_ITINERARIOS SET CODIGOPERIODO = 8401 WHERE CODIGO = 8401",
        fmt::format("UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, ENDERECO, NUMERO, BAIRRO, "
                    "CIDADE, UF, APAGADO) VALUES (8401, 1, 'CLIENTE LONGE', '{}', 1234, 'JARDIM DAS FLORES', "
                    "'SAO JOSE DOS CAMPOS', 'SP', 'F') MATCHING (CODIGO)",
                    kRuaLonga),
        "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, "
        "APAGADO) VALUES (8402, 1, 'CLIENTE PERTO', 'RUA B', 0, NULL, 'SANTOS', 'SP', 'F') MATCHING (CODIGO)",
        fmt::format(
            "UPDATE VEICULOS_ITINERARIOS_CLIENTES SET DESCRICAO = 'CLIENTE LONGE', ENDERECO = '{}', "
            "CODIGOCLIENTE = 8401, OBSERVACAO = 'PORTAO AZUL', JANELA_INICIO = TIMESTAMP '2026-02-10 08:00:00', "
            "JANELA_TERMINO = TIMESTAMP '2026-02-10 10:00:00', DATAHORA_CHEGADA = TIMESTAMP '2026-02-10 08:30:00', "
            "DATAHORA_SAIDA = TIMESTAMP '2026-02-10 09:15:00', PERMANENCIA = 0.03125 WHERE CODIGO = 8401",
            kRuaLonga),
        "UPDATE VEICULOS_ITINERARIOS_CLIENTES SET DESCRICAO = 'CLIENTE PERTO', ENDERECO = 'RUA B', CODIGOCLIENTE = 8402, "
        "DATAHORA_CHEGADA = TIMESTAMP '2026-02-10 11:05:00', PERMANENCIA = 0.375 WHERE CODIGO = 8402",
        // The weekly itinerary's own settings and speed row; two templates of operation 1, one with
        // two speed rows.
        "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CONFIG (CODIGO, CODIGOVEICULOITINERARIO, DISTANCIA_BUFFER, "
        "TAMANHO_BUFFER, TEMPO_PERMANENCIA_DEFAULT, TEMPO_TOLERANCIA, TEMPO_MAXIMO_ESPERA, MAX_FILHOS_PESQUISADOS, "
        "MAX_NOS_PESQUISADOS, HORA_INICIO_DESLOCAMENTO, HORA_TERMINO_DESLOCAMENTO) VALUES (8401, 8401, 0, 10, "
        "0.0104166666666667, 0.00694444444444444, 0.0138888888888889, 4, 3, TIME '07:30:00', TIME '19:00:00') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_TABELA (CODIGO, CODIGOVEICULOITINERARIO, DESCRICAO, "
        "DISTANCIA_PERCORRIDA, VELOCIDADE_MEDIA, DELTA_DISTANCIA) VALUES (8401, 8401, 'PROPRIA', 10, 30, 0) "
        "MATCHING (CODIGO)",
        Modelo(8401, "PADRAO ITINERARIOS A", "06:00:00", "18:00:00", 5, 2),
        Modelo(8402, "PADRAO ITINERARIOS B", "05:00:00", "22:00:00", 6, 1),
        "UPDATE OR INSERT INTO OPERACOES_TABELAROTERIZADOR (CODIGO, CODIGOITINERARIOCONFIG, DESCRICAO, "
        "DISTANCIA_PERCORRIDA, VELOCIDADE_MEDIA, DELTA_DISTANCIA, APAGADO) VALUES (8401, 8401, '0-10 Km', 10, 25, 0, "
        "'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TABELAROTERIZADOR (CODIGO, CODIGOITINERARIOCONFIG, DESCRICAO, "
        "DISTANCIA_PERCORRIDA, VELOCIDADE_MEDIA, DELTA_DISTANCIA, APAGADO) VALUES (8402, 8401, '+10 Km', 999, 60, 0, "
        "'F') MATCHING (CODIGO)",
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
  static std::string Modelo(int codigo, const char* descricao, const char* inicio, const char* termino, int filhos,
                            int nos) {
    return fmt::format(
        "UPDATE OR INSERT INTO OPERACOES_ITINERARIOS_CONFIG (CODIGO, CODIGOOPERACAO, DESCRICAO, DISTANCIA_BUFFER, "
        "TAMANHO_BUFFER, TEMPO_PERMANENCIA_DEFAULT, TEMPO_TOLERANCIA, TEMPO_MAXIMO_ESPERA, MAX_FILHOS_PESQUISADOS, "
        "MAX_NOS_PESQUISADOS, HORA_INICIO_DESLOCAMENTO, HORA_TERMINO_DESLOCAMENTO, APAGADO) VALUES ({0}, 1, '{1}', 0, "
        "10, 0.0208333333333333, 0.00347222222222222, 0.0416666666666667, {4}, {5}, TIME '{2}', TIME '{3}', 'F') "
        "MATCHING (CODIGO)",
        codigo, descricao, inicio, termino, filhos, nos);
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
  // Kind "U" (urban) and an unknown kind open nothing, and say why in the user's words.
  RegistrarPlanejador();
  {
    TRespondedor r;
    for (int codigo : {8402, 8403}) {
      IrPara(*l, codigo);
      l->actCustomizarExecute();
    }
    EXPECT_EQ(r.Textos(), (QStringList{"Os itinerários urbanos e os importados do Road Show são editados no "
                                       "Roteirizador Urbano, que não faz parte desta instalação do sistema.",
                                       "O itinerário \"ROTA SETE\" não pode ser editado: o seu tipo (\"X\") não é "
                                       "um dos que o Roteirizador edita (1 Dia, Semanal ou Rodoviário)."}));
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

// Every text of every page of a printout, one after the other, and its pages as pictures in
// NORVALE_CAPTURAS when set.
QStringList TextosImpressos(cliente::IRelatorio& r, const char* captura) {
  QStringList t;
  for (int p = 1; p <= r.Paginas(); ++p)
    for (const auto& x : r.Textos(p)) t << x.Texto;
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
    cliente::GerarPDF(r, std::filesystem::path(pasta) / (std::string(captura) + ".pdf"));
    cliente::ExportarImagens(r, std::filesystem::path(pasta) / (std::string(captura) + ".png"), "PNG");
  }
  return t;
}

TEST_F(ItinerarioTelas, ImpressaoDaListaComSimNaoEPeriodo) {
  auto l = Lista(8401);
  QStringList textos;
  l->Visualizar = [&](cliente::IRelatorio& r, QWidget*) { textos = TextosImpressos(r, "itinerarios_lista"); };
  IrPara(*l, 8402);
  l->btnImprimirClick();
  ASSERT_FALSE(textos.isEmpty());
  for (const char* t : {"Itinerários", "[V] ITN8401 - X", "OPERACAO DEMONSTRACAO", "Apelido", "Qtde Clientes",
                        "Agendado Para", "Período", "Descrição", "Roteirizado", "ROTA SEGUNDA", "Toda Segunda",
                        "MANHA ITINERARIOS", "10/02/2026", "Pág. 01"})
    EXPECT_TRUE(textos.contains(t)) << t << " | " << textos.join("|").toStdString();
  // "T" prints "Sim", anything else "Não": one routed itinerary, two not.
  EXPECT_EQ(textos.count("Sim"), 1);
  EXPECT_EQ(textos.count("Não"), 2);
  // The list stays where it was.
  EXPECT_EQ(l->qryListagemVeiculosItinerarios().ValorCampo("CODIGO").ComoInteiro(), 8402);
}

TEST_F(ItinerarioTelas, LogoDaEmpresaLidoUmaVezPorTela) {
  auto& servicos = cliente::ServicosListas();
  const auto anterior = servicos.CarregarLogoEmpresa;
  int leituras = 0;
  servicos.CarregarLogoEmpresa = [&]() -> std::optional<QByteArray> {
    ++leituras;
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
  };
  int imagens = 0;
  {
    auto l = Lista(8401);
    l->Visualizar = [&](cliente::IRelatorio& r, QWidget*) { imagens += static_cast<int>(r.Imagens(1).size()); };
    IrPara(*l, 8401);
    l->btnImprimirClick();
    l->btnImprimirClick();
    l->btnImprmirItinerarioClick();
    // The logo on every printout, read once.
    EXPECT_EQ(imagens, 3);
    EXPECT_EQ(leituras, 1);
  }
  // Another screen reads it again.
  auto outra = Lista(8401);
  outra->Visualizar = [&](cliente::IRelatorio&, QWidget*) {};
  outra->btnImprimirClick();
  EXPECT_EQ(leituras, 2);
  servicos.CarregarLogoEmpresa = anterior;
}

TEST_F(ItinerarioTelas, ImpressaoDoItinerarioSelecionado) {
  auto l = Lista(8401);
  QStringList textos;
  int linhasDuranteImpressao = -1;
  l->Visualizar = [&](cliente::IRelatorio& r, QWidget*) {
    linhasDuranteImpressao = l->qryListagemVeiculosItinerarios().QuantidadeRegistros();
    textos = TextosImpressos(r, "itinerario_copia");
  };
  IrPara(*l, 8401);
  l->btnImprmirItinerarioClick();
  ASSERT_FALSE(textos.isEmpty());
  // Only the selected itinerary while printing; the whole list again after, on it.
  EXPECT_EQ(linhasDuranteImpressao, 1);
  EXPECT_EQ(l->qryListagemVeiculosItinerarios().QuantidadeRegistros(), 3);
  EXPECT_EQ(l->qryListagemVeiculosItinerarios().ValorCampo("CODIGO").ComoInteiro(), 8401);
  EXPECT_TRUE(l->grdListaItinerarios->isEnabled());

  // The long line: its first 85 characters and " ... ", in parentheses.
  const std::string linha = fmt::format("{}, 1234 JARDIM DAS FLORES  SAO JOSE DOS CAMPOS - SP", kRuaLonga);
  ASSERT_GT(linha.size(), 85u);
  const QString longa = QString::fromStdString("(" + linha.substr(0, 85) + " ... )");
  // Number 0 and no district: street, then city and state.
  const QString curta = "(RUA B  SANTOS - SP)";
  for (const QString& t :
       {QString("Itinerários"), QString("ROTA SEGUNDA"), QString("Toda Segunda"), QString("MANHA ITINERARIOS"),
        QString("Total de Clientes"), QString("[V] ITN8401 - X"), QString("CLIENTE LONGE"), QString("CLIENTE PERTO"),
        longa, curta, QString("PORTAO AZUL"), QString("08h30m"), QString("09h15m"), QString("08h00m - 10h00m"),
        QString("45m00s"), QString("09h00m"), QString("11h05m"), QString("Posição"), QString("Quantidade")})
    EXPECT_TRUE(textos.contains(t)) << t.toStdString() << " | " << textos.join("|").toStdString();
  // A stop with no times prints none (the two stops without a window leave it empty).
  EXPECT_FALSE(textos.contains(" - "));
}

// The settings dialog over the planner's tables of the weekly itinerary, which follows template A.
class ConfiguracaoItinerario {
public:
  ConfiguracaoItinerario()
      : configuracao("Roteirizador.Configuracao", cliente::parceiros::Fonte()),
        velocidades("Roteirizador.TabelaVelocidades", cliente::parceiros::Fonte()) {
    for (auto* t : {&configuracao, &velocidades}) {
      t->DefinirParametro("CODIGOVEICULOITINERARIO", 8401);
      t->Abrir();
    }
  }
  std::vector<std::string> Velocidades() const {
    std::vector<std::string> r;
    auto& t = velocidades;
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      r.push_back(fmt::format("{} {} {}", t.ValorNaLinha(n, t.IndiceCampo("DESCRICAO")).ComoTexto(),
                              t.ValorNaLinha(n, t.IndiceCampo("DISTANCIA_PERCORRIDA")).ComoTexto(),
                              t.ValorNaLinha(n, t.IndiceCampo("VELOCIDADE_MEDIA")).ComoTexto()));
    return r;
  }
  mutable tabelas::Tabela configuracao, velocidades;
};

QStringList Edits(const cliente::TfrmItinerarioConfig& d) {
  return {d.edtHoraInicioDeslocamento->text(), d.edtHoraTerminoDeslocamento->text(), d.edtTempoTolerancia->text(),
          d.edtTempoMaxEspera->text(),         d.edtTempoPermanencia->text(),        d.edtMaxFilhosPesquisados->text(),
          d.edtMaxNosPesquisados->text()};
}

TEST_F(ItinerarioTelas, ConfiguracaoSegueModeloAteUmaMudanca) {
  ConfiguracaoItinerario c;
  cliente::TfrmItinerarioConfig d(programa.Principal.get(), 1, 8401, c.configuracao, c.velocidades);
  EXPECT_EQ(d.windowTitle(), "Configuração de Calibragem");
  // The itinerary's own stored values; the template's speed rows, read-only.
  EXPECT_EQ(Edits(d), (QStringList{"07:30", "19:00", "00:10", "00:20", "00:15", "4", "3"}));
  EXPECT_EQ(d.ModeloSelecionado(), 8401);
  EXPECT_TRUE(d.ModoModelo());
  EXPECT_EQ(d.qryOperacaoTabelaRoterizacao().QuantidadeRegistros(), 2);
  EXPECT_FALSE(d.btnInserirRoteizacao->isEnabled());
  EXPECT_FALSE(d.btnSalvarRoterizacao->isEnabled());
  EXPECT_FALSE(d.btnEditarRoteirizacao->isHidden());

  // Template B, then A again: the edits follow the template chosen.
  d.cbxConfigsOperacao->setCurrentIndex(d.cbxConfigsOperacao->findData(8402));
  EXPECT_EQ(Edits(d), (QStringList{"05:00", "22:00", "00:05", "01:00", "00:30", "6", "1"}));
  EXPECT_EQ(d.qryOperacaoTabelaRoterizacao().QuantidadeRegistros(), 0);
  d.cbxConfigsOperacao->setCurrentIndex(d.cbxConfigsOperacao->findData(8401));
  EXPECT_EQ(Edits(d), (QStringList{"06:00", "18:00", "00:05", "01:00", "00:30", "5", "2"}));
  EXPECT_EQ(c.Velocidades(), (std::vector<std::string>{"PROPRIA 10 30"}));

  // One digit typed: the template is dropped and its speed rows become the itinerary's, editable.
  d.edtMaxFilhosPesquisados->setText("7");
  EXPECT_EQ(d.ModeloSelecionado(), 0);
  EXPECT_FALSE(d.ModoModelo());
  EXPECT_EQ(c.Velocidades(), (std::vector<std::string>{"0-10 Km 10 25", "+10 Km 999 60"}));
  EXPECT_TRUE(d.btnInserirRoteizacao->isEnabled());
  EXPECT_TRUE(d.btnEditarRoteirizacao->isHidden());

  // A speed row saved without a description is discarded; one with it stays.
  d.btnInserirRoteizacaoClick();
  c.velocidades.DefinirValor("DISTANCIA_PERCORRIDA", 50);
  d.btnSalvarRoterizacaoClick();
  EXPECT_EQ(c.Velocidades().size(), 2u);
  d.btnInserirRoteizacaoClick();
  c.velocidades.DefinirValor("DESCRICAO", "LONGA");
  c.velocidades.DefinirValor("DISTANCIA_PERCORRIDA", 2000);
  c.velocidades.DefinirValor("VELOCIDADE_MEDIA", 80);
  d.btnSalvarRoterizacaoClick();
  EXPECT_EQ(c.Velocidades().size(), 3u);
  {
    TRespondedor r({"OK"});
    d.btnRemoverRoterizacaoClick();
    EXPECT_EQ(r.Textos(), QStringList{"Deseja remover o item da tabela?"});
  }
  EXPECT_EQ(c.Velocidades().size(), 2u);

  // "&Salvar": the seven values in the settings row, in memory only.
  d.btnSalvarClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  auto& g = c.configuracao;
  EXPECT_NEAR(g.ValorCampo("HORA_INICIO_DESLOCAMENTO").ComoDecimal(), 6.0 / 24, 1e-9);
  EXPECT_NEAR(g.ValorCampo("HORA_TERMINO_DESLOCAMENTO").ComoDecimal(), 18.0 / 24, 1e-9);
  EXPECT_NEAR(g.ValorCampo("TEMPO_MAXIMO_ESPERA").ComoDecimal(), 1.0 / 24, 1e-9);
  EXPECT_EQ(g.ValorCampo("MAX_FILHOS_PESQUISADOS").ComoInteiro(), 7);
  EXPECT_EQ(g.ValorCampo("MAX_NOS_PESQUISADOS").ComoInteiro(), 2);
  EXPECT_EQ(Texto("SELECT MAX_FILHOS_PESQUISADOS FROM VEICULOS_ITINERARIOS_CONFIG WHERE CODIGO = 8401"), "4");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_TABELA WHERE CODIGOVEICULOITINERARIO = 8401"), "1");
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) d.grab().save(QString(pasta) + "/itinerario_config.png");
}

TEST_F(ItinerarioTelas, ConfiguracaoRecusaTextoQueNaoLe) {
  ConfiguracaoItinerario c;
  cliente::TfrmItinerarioConfig d(programa.Principal.get(), 1, 0, c.configuracao, c.velocidades);
  // Without a template: customised, the itinerary's own speed row editable.
  EXPECT_EQ(d.ModeloSelecionado(), 0);
  EXPECT_FALSE(d.ModoModelo());
  EXPECT_TRUE(d.btnInserirRoteizacao->isEnabled());
  struct Caso {
    QLineEdit* edit;
    QString texto, mensagem;
  } casos[] = {
      {d.edtHoraInicioDeslocamento, "7h", "Horário de Deslocamento: \"7:\" não é um horário válido (hh:mm)."},
      {d.edtTempoTolerancia, "25:00", "Tempo de Tolerância: \"25:00\" não é um horário válido (hh:mm)."},
      {d.edtMaxNosPesquisados, "abc", "Máx. Nós Internos Pesquisados: \"abc\" não é um número inteiro maior que zero."},
      {d.edtMaxFilhosPesquisados, "0", "Máx. Nós Filhos Pesquisados: \"0\" não é um número inteiro maior que zero."},
  };
  for (const auto& caso : casos) {
    const QString antes = caso.edit->text();
    caso.edit->setText(caso.texto);
    TRespondedor r;
    d.btnSalvarClick();
    EXPECT_EQ(r.Textos(), QStringList{caso.mensagem}) << caso.texto.toStdString();
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Nothing stored.
    EXPECT_EQ(c.configuracao.Estado(), tabelas::EstadoTabela::Navegacao);
    EXPECT_EQ(c.configuracao.ValorCampo("MAX_FILHOS_PESQUISADOS").ComoInteiro(), 4);
    EXPECT_NEAR(c.configuracao.ValorCampo("HORA_INICIO_DESLOCAMENTO").ComoDecimal(), 7.5 / 24, 1e-9);
    caso.edit->setText(antes);
  }
}

// The editor a "Novo" of the list opened (its name and record; none: empty), closed as soon as
// it shows.
struct TEditorAberto {
  QString Nome;
  int Codigo = -1;
};
template <class Lista>
TEditorAberto NovoComEditor(Lista& l) {
  TEditorAberto aberto;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* e = qobject_cast<cliente::TfrmFormSkinEdit*>(QApplication::activeModalWidget());
    if (!e || !e->isVisible() || e == &l) return;
    aberto.Nome = e->objectName();
    aberto.Codigo = e->Codigo;
    e->done(QDialog::Rejected);
  });
  vigia.start();
  l.btnNovoClick();
  return aberto;
}

TEST_F(ItinerarioTelas, VeiculoSemConsumoAbreOCadastroDoVeiculo) {
  auto l = Lista(8402);
  RegistrarPlanejador();
  ASSERT_TRUE(cliente::TfrmFormSkinMDI::ClasseRegistrada("TfrmVeiculoEdita"));
  TRespondedor r({"&Sim"});
  const TEditorAberto aberto = NovoComEditor(*l);
  EXPECT_EQ(r.Textos(), QStringList{kPerguntaVeiculo});
  EXPECT_EQ(aberto.Nome, "frmVeiculoEdita");
  EXPECT_EQ(aberto.Codigo, 8402);
  // The planner is not opened.
  EXPECT_EQ(Abertura().Vezes, 0);
}

// A vehicle of another company, authorised to OPERADOR's and so listed with its itineraries, is not
// this company's to change: "Sim" to filling its data in is refused with the error box, and neither
// the vehicle registry nor the planner opens. The company's own vehicle still opens its registry
// (the test above).
TEST_F(ItinerarioTelas, VeiculoAutorizadoDeOutraEmpresaRecusaOCadastro) {
  Executar(Veiculo(8405, "I84E", "AUTORIZADO", 8401, "0", "60", 1));
  Executar(
      "UPDATE OR INSERT INTO VEICULOS_AUTORIZADOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, AUTORIZADO) "
      "VALUES (8405, 8405, 1, 'T') MATCHING (CODIGO)");
  Executar(Itinerario(8407, 8405, "ROTA AUTORIZADA", "4", "T", "D", "2026-01-01"));
  {
    auto l = Lista(8405);
    RegistrarPlanejador();
    EXPECT_EQ(l->qryListagemVeiculosItinerarios().QuantidadeRegistros(), 1);
    TRespondedor r({"&Sim", "OK"});
    const TEditorAberto aberto = NovoComEditor(*l);
    EXPECT_EQ(r.Textos(),
              (QStringList{kPerguntaVeiculo, "Você não tem permissão para alterar os dados deste veículo!"}));
    EXPECT_TRUE(aberto.Nome.isEmpty()) << aberto.Nome.toStdString();
    EXPECT_EQ(Abertura().Vezes, 0);
  }
  // The rows this test made go, for the other tests of the shared server.
  Executar("DELETE FROM VEICULOS_ITINERARIOS WHERE CODIGO = 8407");
  Executar("DELETE FROM VEICULOS_AUTORIZADOS WHERE CODIGO = 8405");
  Executar("DELETE FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGO = 8405");
  Executar("DELETE FROM VEICULOS WHERE CODIGO = 8405");
}

}  // namespace
