// Travel plans end to end: CentralFrota's program block with the real main window against the
// process's shared PonteCliente on the demonstration database (loopback, Qt offscreen): the
// operation chooser of the plan screens, the plan list with its status tabs and "Finalizar", and the
// pending commands list with its per-vehicle priority.
#include <QAction>

#include <cstdlib>
#include <optional>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QScrollArea>
#include <QSpinBox>
#include <QLayout>

#include <functional>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/unFiltroOperacoesPLV.h"
#include "cliente/planejamento/planos/unPendenciasBrowse.h"
#include "cliente/planejamento/planos/unPlanoOperacaoVeiculo.h"
#include "cliente/planejamento/planos/unPlanoViagemBrowse.h"
#include "cliente/planejamento/planos/unParametrosScript.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "cliente/planejamento/planos/unScriptEdita.h"
#include "servidores/dbclient/comandos/uProcessarComandos.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace {

using namespace teste_cli;
using cliente::TfrmFiltroOperacoesPLV;
using cliente::TfrmPlanoViagemBrowse;
using teste_cliente::Aguardar;

// A second technology of operation 2 with a vehicle of the demonstration group, a deleted
// operation, another company's operation, and an operation whose only group is ADMIN's alone.
constexpr int kTecnologia = 9061;
constexpr int kUsuarioSemGrupo = 9061;

class PlanosViagem : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_planos"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    std::vector<std::string> c{
        fmt::format(
            "UPDATE OR INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, ENVIAR_PLANOVIAGEM, "
            "TEMPOREAL_INTELIGENTE, APAGADO) VALUES ({}, 'TESTE PLANOS', '61', 'T', 'F', 'F') MATCHING (CODIGO)",
            kTecnologia),
        // Operation 2, technology 9061: vehicle 11 of the demonstration group.
        fmt::format("UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) "
                    "VALUES (9061, 2, {}) MATCHING (CODIGO)",
                    kTecnologia),
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACOES) VALUES (9061, 1, 11, 11, 9061) MATCHING (CODIGO)",
        // A deleted operation with a vehicle of the group.
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9061, 'TESTE APAGADA', 1, "
        "'T') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9062, 9061, 1) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACOES) VALUES (9062, 1, 12, 12, 9062) MATCHING (CODIGO)",
        // Another company's operation, its link in the demonstration group.
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9062, 'TESTE ALHEIA', 2, "
        "'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9063, 9062, 1) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACOES) VALUES (9063, 1, 13, 13, 9063) MATCHING (CODIGO)",
        // An operation whose vehicle sits in a group only ADMIN holds.
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9063, 'TESTE SO ADMIN', 1, "
        "'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9064, 9063, 1) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (9061, "
        "'TESTE PLANOS', 1, 'F', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (9061, 1, "
        "9061) MATCHING (CODIGO)",
        // Vehicle 9061, with its unit, only in that group.
        "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
        "STATUS_EQUIPAMENTO, APAGADO) VALUES (9061, 'T0009061', 1, 1, 'F', 'D', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) VALUES (9061, "
        "'TESTE SO ADMIN', 'TST9061', 1, 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
        "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES (9061, 9061, 9061, 'RASTREADOR', TIMESTAMP '2024-01-01 "
        "00:00:00', 'F', 0) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACOES) VALUES (9064, 9061, 9061, 9061, 9064) MATCHING (CODIGO)",
        // Plans of operation 1 beside the demonstration's (model 20001, 20002 in force on vehicle
        // 10, 20003 finished): one in force on vehicle 11, one not sent yet on vehicle 12, one in
        // force on a device vehicle 13 no longer carries, one in force on vehicle 9061 of ADMIN's
        // own group.
        PlanoFixo(9061, "TESTE EM VIGOR NVD0011", 11, 11, 2, 1),
        PlanoFixo(9063, "TESTE EM ELABORACAO NVD0012", 12, 12, 1, 1),
        PlanoFixo(9064, "TESTE DISPOSITIVO REMOVIDO", 13, 99, 2, 1),
        PlanoFixo(9065, "TESTE GRUPO SO ADMIN", 9061, 9061, 2, 9063),
        // Operation 2's plan in force on vehicle 9, which the finishing test finishes.
        PlanoFixo(9066, "TESTE A FINALIZAR NVD0009", 9, 9, 2, 2),
        // Commands waiting for units: three of vehicle 20 (one running), one of vehicle 21, one of
        // vehicle 9061 in ADMIN's own group, and one vehicle 20's unit has already run.
        Comando(9071, 20, "TESTE C", "P", 5),
        Comando(9072, 20, "TESTE A", "P", 1),
        Comando(9073, 20, "TESTE B", "E", 3),
        Comando(9074, 20, "TESTE FEITO", "X", 0),
        Comando(9075, 21, "TESTE D", "A", 9),
        Comando(9076, 9061, "TESTE ADMIN", "P", 1),
        // A company lending company 1 vehicle 9062 (in the demonstration group for operation 1),
        // not vehicle 9063; a company lending nothing.
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) VALUES (9061, 'TESTE EMPRESTA', "
        "'TESTEEMP', 'T', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) VALUES (9062, 'TESTE NAO EMPRESTA', "
        "'TESTENAO', 'T', 'F') MATCHING (CODIGO)",
        VeiculoDaEmpresa(9062, 9061),
        VeiculoDaEmpresa(9063, 9061),
        "UPDATE OR INSERT INTO VEICULOS_AUTORIZADOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CONTROLEATIVO, AUTORIZADO) "
        "VALUES (9061, 9062, 1, 'T', 'T') MATCHING (CODIGO)",
        // Vehicle 16 carries a second tracker.
        "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
        "STATUS_EQUIPAMENTO, APAGADO) VALUES (9064, 'T0009064', 1, 1, 'F', 'D', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
        "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES (9064, 16, 9064, 'RASTREADOR 2', CURRENT_TIMESTAMP, 'F', 0) "
        "MATCHING (CODIGO)",
        // An administrator who holds the demonstration group only.
        ComandoUsuario(kUsuarioSemGrupo, "PLANOS2", 1),
        fmt::format("UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                    "VALUES (9062, {}, 1) MATCHING (CODIGO)",
                    kUsuarioSemGrupo),
    };
    for (const auto& s : c) Executar(s);
  }
  // A vehicle of the company with its own tracker, in the demonstration group for operation 1.
  static std::string VeiculoDaEmpresa(int codigo, int empresa) {
    return fmt::format(
        "EXECUTE BLOCK AS BEGIN "
        "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
        "STATUS_EQUIPAMENTO, APAGADO) VALUES ({0}, 'T000{0}', 1, 1, 'F', 'D', 'F') MATCHING (CODIGO); "
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) VALUES ({0}, "
        "'TESTE EMPRESTADO {0}', 'EMP{0}', 1, {1}, 'F') MATCHING (CODIGO); "
        "UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
        "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES ({0}, {0}, {0}, 'RASTREADOR', CURRENT_TIMESTAMP, 'F', 0) "
        "MATCHING (CODIGO); "
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
        "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({0}, 1, {0}, {0}, 1) MATCHING (CODIGO); END",
        codigo, empresa);
  }
  static std::string PlanoFixo(int codigo, const char* descricao, int veiculo, int dispositivo, int status,
                               int operacao) {
    return fmt::format(
        "UPDATE OR INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA_CRIACAO, "
        "DATAHORA_ENVIOAVLS, CODIGOPLANOSSTATUS, APAGADO, CODIGOOPERACOES, CODIGOEMPRESA) VALUES ({}, '{}', {}, {}, "
        "CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, {}, 'F', {}, 1) MATCHING (CODIGO)",
        codigo, descricao, veiculo, dispositivo, status, operacao);
  }
  static std::string Comando(int codigo, int veiculo, const char* descricao, const char* status, int prioridade) {
    return fmt::format(
        "UPDATE OR INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGOCOMANDO, DESCRICAO, CODIGODISPOSITIVO, "
        "CODIGOVEICULO, CODIGOUSUARIO, DATAHORA_PEDIDO, STATUS, PRIORIDADE) VALUES ({}, 1, '{}', {}, {}, 1, "
        "CURRENT_TIMESTAMP, '{}', {}) MATCHING (CODIGO)",
        codigo, descricao, veiculo, veiculo, status, prioridade);
  }
  // The test's pending commands a table lists: "command vehicle priority status", in its order.
  static std::vector<std::string> Pendencias(tabelas::Tabela& t) {
    std::vector<std::string> r;
    auto texto = [&](int n, const char* campo) {
      const auto& v = t.ValorNaLinha(n, t.IndiceCampo(campo));
      return v.Nulo() ? std::string() : v.ComoTexto();
    };
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      if (texto(n, "COMANDO").rfind("TESTE", 0) == 0)
        r.push_back(fmt::format("{} {} {} {}", texto(n, "COMANDO"), texto(n, "VEICULO"), texto(n, "PRIORIDADE_ID"),
                                texto(n, "STATUS_NOME")));
    return r;
  }
  // Opens "Planos de Viagem" from the menu, answering the operation chooser with its item
  // `item` (-1: "Cancelar").
  TfrmPlanoViagemBrowse* AbrirLista(int item) {
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TfrmFiltroOperacoesPLV*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      if (item < 0) {
        d->btnCancelar->click();
        return;
      }
      d->cbxTipoUsuario->setCurrentIndex(item);
      d->btnOk->click();
    });
    vigia.start();
    // As the menu opens it (its item is hidden in the operating company's design).
    QPointer<cliente::TfrmFormSkin> forma;
    programa.Principal->AbrirFormulario(0, "TfrmPlanoViagemBrowse", forma);
    vigia.stop();
    TfrmPlanoViagemBrowse* lista = nullptr;
    if (item < 0) return nullptr;
    Aguardar([&] {
      lista = qobject_cast<TfrmPlanoViagemBrowse*>(programa.Principal->Formulario("frmPlanoViagemBrowse"));
      return lista && lista->isVisible() && lista->tblLista().Ativa();
    });
    return lista;
  }
  // The plan codes the list shows, in its order.
  static std::vector<long long> Codigos(TfrmPlanoViagemBrowse& l) {
    std::vector<long long> r;
    auto& t = l.tblLista();
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      r.push_back(t.ValorNaLinha(n, t.IndiceCampo("CODIGO")).ComoInteiro());
    std::sort(r.begin(), r.end());
    return r;
  }
  // The travel plan the server hands a session for the vehicle and device, as its cache holds it.
  std::string PlanoAtualNoServidor(int veiculo, int dispositivo) {
    auto s = ponte->Dm().ServidorRemoto()->Sessoes().ProcurarOuCriar("sonda_planos");
    s->DefinirValor("LOGIN", contrato::Variant(true));
    s->DefinirValor("CODIGOEMPRESA", contrato::Variant(int32_t{1}));
    s->DefinirValor("NIVELACESSO", contrato::Variant(int32_t{0}));
    ponte->Dm().CarregadorOperacoes()->getOperacoes(*s, {1, 2});
    return s->Valor(fmt::format("PlanoAtual_{}_{}", veiculo, dispositivo)).Texto();
  }
  // The wizard as the list makes it for a new plan of the operation.
  std::unique_ptr<cliente::TfrmPlanoOperacaoVeiculo> Assistente(int operacao, bool modelo = false) {
    auto a = std::make_unique<cliente::TfrmPlanoOperacaoVeiculo>(programa.Principal.get());
    a->ListaStatus = {{"Modelo", 0}, {"Em Elaboração", 1}, {"Em Vigência", 2}, {"Finalizado", 3}};
    a->SetOperacao(operacao);
    a->Tecnologia = 1;
    a->SetModelo(modelo);
    return a;
  }
  static QTreeWidgetItem* NoDaPlaca(cliente::TfrmPlanoOperacaoVeiculo& a, const QString& placa) {
    auto* raiz = a.trvVeiculos->topLevelItem(0);
    for (int i = 0; raiz && i < raiz->childCount(); ++i)
      if (raiz->child(i)->text(0).startsWith(placa + " - ")) return raiz->child(i);
    return nullptr;
  }
  static std::vector<long long> CodigosPlanos(cliente::TfrmPlanoOperacaoVeiculo& a) {
    std::vector<long long> r;
    if (auto* t = a.TabelaPlanos())
      for (int n = 1; n <= t->QuantidadeRegistros(); ++n)
        r.push_back(t->ValorNaLinha(n, t->IndiceCampo("CODIGO")).ComoInteiro());
    std::sort(r.begin(), r.end());
    return r;
  }
  // The dialog's items as "operation/technology description", in its order.
  static QStringList Itens(TfrmFiltroOperacoesPLV& d) {
    QStringList r;
    for (int i = 0; i < d.cbxTipoUsuario->count(); ++i) {
      d.cbxTipoUsuario->setCurrentIndex(i);
      r << QString("%1/%2 %3").arg(d.CodigoOperacao()).arg(d.CodigoTecnologia()).arg(d.DescricaoOperacao());
    }
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(PlanosViagem);

TEST_F(PlanosViagem, FiltroOperacoesUmaLinhaPorTecnologia) {
  ASSERT_TRUE(Iniciar());
  // Made by the main window's factory, as the plan list and the route planner make it.
  std::unique_ptr<cliente::TfrmFormSkin> forma(
      cliente::TfrmFormSkinMDI::Criar("TfrmFiltroOperacoesPLV", programa.Principal.get()));
  auto* d = qobject_cast<TfrmFiltroOperacoesPLV*>(forma.get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), "Operação Desejada");
  d->AbrirOperacoes();
  // Nothing chosen at first: "Ok" waits for a choice.
  EXPECT_EQ(d->cbxTipoUsuario->currentIndex(), -1);
  EXPECT_FALSE(d->btnOk->isEnabled());
  EXPECT_EQ(d->CodigoOperacao(), 0);
  // Operation 2 twice (technologies 1 and 9061), by description.
  EXPECT_EQ(Itens(*d), (QStringList{"1/1 OPERACAO DEMONSTRACAO", "2/1 OPERACAO VARRICAO",
                                    QString("2/%1 OPERACAO VARRICAO").arg(kTecnologia), "9063/1 TESTE SO ADMIN"}));
  EXPECT_TRUE(d->btnOk->isEnabled());
  d->cbxTipoUsuario->setCurrentIndex(-1);
  EXPECT_FALSE(d->btnOk->isEnabled());
  d->FecharOperacoes();
  EXPECT_EQ(d->cbxTipoUsuario->count(), 0);
}

// What the server answers each user: the live operations of the session's company with each
// technology that has vehicles in the user's control groups; a user type without the plans'
// functionalities is refused.
TEST_F(PlanosViagem, FiltroOperacoesDoServidorPorUsuario) {
  struct Caso {
    const char* usuario;
    std::vector<std::string> linhas;  // "operation/technology"; empty with `recusado`
    bool recusado;
  } casos[] = {
      {"ADMIN", {"1/1", "2/1", fmt::format("2/{}", kTecnologia), "9063/1"}, false},
      // Not in the group of operation 9063.
      {"PLANOS2", {"1/1", "2/1", fmt::format("2/{}", kTecnologia)}, false},
      // The operator's type holds neither the operations' nor the pendencies' item.
      {"OPERADOR", {}, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.usuario);
    ASSERT_TRUE(EntrarComo(caso.usuario));
    tabelas::Tabela t("FiltroOperacoes.ListaOperacoes", dm->RemoteAdapterDB());
    // What the client sends for the session's parameters is not what the server uses.
    t.DefinirParametro("CODIGOUSUARIO", kUsuarioSemGrupo);
    t.DefinirParametro("CODIGOEMPRESA", 2);
    if (caso.recusado) {
      EXPECT_ANY_THROW(t.Abrir());
      continue;
    }
    ASSERT_NO_THROW(t.Abrir());
    std::vector<std::string> linhas;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      linhas.push_back(
          fmt::format("{}/{}", t.ValorCampo("CODIGO").ComoInteiro(), t.ValorCampo("CODIGOTECNOLOGIA").ComoInteiro()));
    EXPECT_EQ(linhas, caso.linhas);
  }
}

TEST_F(PlanosViagem, FiltroOperacoesOkECancelar) {
  ASSERT_TRUE(Iniciar());
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    TfrmFiltroOperacoesPLV d(programa.Principal.get());
    d.AbrirOperacoes();
    ASSERT_GE(d.cbxTipoUsuario->count(), 3);
    QTimer::singleShot(0, &d, [&] {
      d.cbxTipoUsuario->setCurrentIndex(2);
      QTest::mouseClick(ok ? d.btnOk : d.btnCancelar, Qt::LeftButton);
    });
    EXPECT_EQ(d.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(d.CodigoOperacao(), 2);
    EXPECT_EQ(d.CodigoTecnologia(), kTecnologia);
  }
}

TEST_F(PlanosViagem, ListaUmaAbaPorStatus) {
  ASSERT_TRUE(Iniciar());
  auto* lista = AbrirLista(0);
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Planos de Viagem » OPERACAO DEMONSTRACAO");
  EXPECT_EQ(lista->Operacao(), 1);
  EXPECT_EQ(lista->Tecnologia(), 1);
  const int envio = lista->Modelo().Coluna("DATAHORA_ENVIOAVLS"), termino = lista->Modelo().Coluna("DATAHORA_TERMINO");
  struct Caso {
    QString aba;
    int status;
    std::vector<long long> planos;  // the model 20001, the removed device's 9064 and the other operation's 9065 never
    bool envioVisivel, terminoVisivel;
  } casos[] = {
      {"Em Elaboração", 1, {9063}, false, false},
      {"Em Vigência", 2, {9061, 20002}, true, false},
      {"Finalizado", 3, {20003}, true, true},
  };
  ASSERT_EQ(lista->tcStatus->count(), static_cast<int>(std::size(casos)));
  for (int i = 0; i < lista->tcStatus->count(); ++i) {
    const auto& caso = casos[i];
    SCOPED_TRACE(caso.aba.toStdString());
    lista->tcStatus->setCurrentIndex(i);
    EXPECT_EQ(lista->tcStatus->tabText(i), caso.aba);
    EXPECT_EQ(lista->StatusAtual(), caso.status);
    EXPECT_EQ(Codigos(*lista), caso.planos);
    EXPECT_EQ(!lista->grdLista->isColumnHidden(envio), caso.envioVisivel);
    EXPECT_EQ(!lista->grdLista->isColumnHidden(termino), caso.terminoVisivel);
    // Only plans in force are finished.
    EXPECT_EQ(lista->actFinalizar->isEnabled(), i == 1);
  }
  lista->tcStatus->setCurrentIndex(1);
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    lista->grab().save(destino + "/planos_viagem_lista.png");
  lista->close();
}

// The operation editor's model list: the operation's model plans alone, on one tab, with no
// operation to choose, nothing to finish and neither date column.
TEST_F(PlanosViagem, ListaDeModelos) {
  ASSERT_TRUE(Iniciar());
  TfrmPlanoViagemBrowse lista(programa.Principal.get(), 1, 1, true);
  lista.show();
  ASSERT_TRUE(Aguardar([&] { return lista.isVisible() && lista.tblLista().Ativa(); }));
  EXPECT_EQ(lista.windowTitle(), "Planos de Viagem");
  ASSERT_EQ(lista.tcStatus->count(), 1);
  EXPECT_EQ(lista.tcStatus->tabText(0), "Modelo");
  EXPECT_EQ(lista.StatusAtual(), 0);
  EXPECT_EQ(Codigos(lista), (std::vector<long long>{20001}));
  EXPECT_FALSE(lista.actFinalizar->isEnabled());
  EXPECT_TRUE(lista.grdLista->isColumnHidden(lista.Modelo().Coluna("DATAHORA_ENVIOAVLS")));
  EXPECT_TRUE(lista.grdLista->isColumnHidden(lista.Modelo().Coluna("DATAHORA_TERMINO")));
  lista.close();
}

TEST_F(PlanosViagem, ListaFechaSemOperacao) {
  ASSERT_TRUE(Iniciar());
  AbrirLista(-1);
  EXPECT_TRUE(Aguardar([&] { return programa.Principal->Formulario("frmPlanoViagemBrowse") == nullptr; }));
}

TEST_F(PlanosViagem, FinalizarPlanoAvisaOServidor) {
  ASSERT_TRUE(Iniciar());
  ASSERT_EQ(PlanoAtualNoServidor(9, 9), "9066");
  // Operation 2 with technology 1.
  auto* lista = AbrirLista(1);
  ASSERT_TRUE(lista);
  ASSERT_EQ(lista->Operacao(), 2);
  lista->tcStatus->setCurrentIndex(1);
  ASSERT_EQ(Codigos(*lista), (std::vector<long long>{9066}));
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {tabelas::Valor(9066)}));
  lista->actFinalizar->trigger();
  EXPECT_EQ(Texto("SELECT CODIGOPLANOSSTATUS FROM PLANOS WHERE CODIGO = 9066"), "3");
  // It leaves the plans in force for the finished ones.
  EXPECT_TRUE(Codigos(*lista).empty());
  lista->tcStatus->setCurrentIndex(2);
  EXPECT_EQ(Codigos(*lista), (std::vector<long long>{9066}));
  // The server, told of the vehicle's plan change, no longer hands the plan out.
  EXPECT_TRUE(Aguardar([&] { return PlanoAtualNoServidor(9, 9) != "9066"; })) << PlanoAtualNoServidor(9, 9);
  lista->close();
}

// A plan's status is written only for a plan whose vehicle the session holds: a row read by ADMIN
// and sent by a user outside the vehicle's group is refused and nothing changes.
TEST_F(PlanosViagem, FinalizarRecusadoForaDosGruposDoUsuario) {
  ASSERT_TRUE(Iniciar());
  ASSERT_TRUE(EntrarComo("PLANOS2"));
  tabelas::Tabela t("OperacoesPlanos.Browse", programa.DM->RemoteAdapterDB());
  t.DefinirParametro("CODIGOOPERACOES", 9063);
  t.Abrir();
  ASSERT_TRUE(t.Localizar("CODIGO", {tabelas::Valor(9065)}));
  t.Editar();
  t.DefinirValor("CODIGOPLANOSSTATUS", tabelas::Valor(3));
  t.Gravar();
  t.DefinirFonte(dm->RemoteAdapterDB());
  EXPECT_ANY_THROW(t.AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT CODIGOPLANOSSTATUS FROM PLANOS WHERE CODIGO = 9065"), "2");
  // Nor does that user list it.
  tabelas::Tabela propria("OperacoesPlanos.Browse", dm->RemoteAdapterDB());
  propria.DefinirParametro("CODIGOOPERACOES", 9063);
  propria.Abrir();
  EXPECT_TRUE(propria.Vazia());
}

TEST_F(PlanosViagem, PendenciasNumeradasPorVeiculo) {
  ASSERT_TRUE(Iniciar());
  QPointer<cliente::TfrmFormSkin> forma;
  programa.Principal->AbrirFormulario(30, "TfrmPendenciasBrowse", forma);
  auto* lista = qobject_cast<cliente::TfrmPendenciasBrowse*>(forma.data());
  ASSERT_TRUE(lista);
  ASSERT_TRUE(Aguardar([&] { return lista->isVisible() && lista->tblLista().Ativa(); }));
  EXPECT_EQ(lista->windowTitle(), "Listagem de Pendencias");
  for (auto* b : {lista->btnNovo, lista->btnEdita, lista->btnDetalhe}) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_FALSE(b->isVisibleTo(lista));
    EXPECT_FALSE(b->Acao()->isEnabled());
  }
  EXPECT_TRUE(lista->btnAtualizar->isVisibleTo(lista));
  // Each vehicle's commands by priority, whatever order the grid shows them in (here the
  // command's text, the first column); the finished command is not listed.
  lista->tblLista().OrdenarPor("COMANDO");
  EXPECT_EQ(Pendencias(lista->tblLista()),
            (std::vector<std::string>{"TESTE A DEMONSTRACAO 20 1 Pendente", "TESTE ADMIN TESTE SO ADMIN 1 Pendente",
                                      "TESTE B DEMONSTRACAO 20 2 Executando", "TESTE C DEMONSTRACAO 20 3 Pendente",
                                      "TESTE D DEMONSTRACAO 21 1 "}));
  // "Atualizar" reads the list again: a command of vehicle 21 ahead of the one it had.
  Executar(Comando(9078, 21, "TESTE E", "P", 2));
  lista->actAtualizar->trigger();
  const auto linhas = Pendencias(lista->tblLista());
  EXPECT_EQ(linhas.back(), "TESTE E DEMONSTRACAO 21 1 Pendente");
  EXPECT_EQ(linhas[linhas.size() - 2], "TESTE D DEMONSTRACAO 21 2 ");
  Executar("DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = 9078");
  lista->close();
}

// The server's order keeps a vehicle's commands together; a user sees only his groups' vehicles.
TEST_F(PlanosViagem, PendenciasDosGruposDoUsuario) {
  ASSERT_TRUE(EntrarComo("PLANOS2"));
  tabelas::Tabela t("GUI_Pendencias", dm->RemoteAdapterDB());
  t.Abrir();
  EXPECT_EQ(Pendencias(t),
            (std::vector<std::string>{"TESTE A DEMONSTRACAO 20 1 Pendente", "TESTE B DEMONSTRACAO 20 2 Executando",
                                      "TESTE C DEMONSTRACAO 20 3 Pendente", "TESTE D DEMONSTRACAO 21 1 "}));
}

// A waiting command is taken back from the list with the common question; the list is read again,
// so the vehicle's remaining commands are numbered anew. The row stays, finished as cancelled.
TEST_F(PlanosViagem, PendenciasApagarPendenteRenumera) {
  ASSERT_TRUE(Iniciar());
  // Written after the server started: its command road does not hold it.
  Executar(Comando(9081, 21, "TESTE F", "P", 0));
  QPointer<cliente::TfrmFormSkin> forma;
  programa.Principal->AbrirFormulario(30, "TfrmPendenciasBrowse", forma);
  auto* lista = qobject_cast<cliente::TfrmPendenciasBrowse*>(forma.data());
  ASSERT_TRUE(lista);
  ASSERT_TRUE(Aguardar([&] { return lista->isVisible() && lista->tblLista().Ativa(); }));
  EXPECT_TRUE(lista->btnApaga->isVisibleTo(lista));
  EXPECT_TRUE(lista->actApagar->isEnabled());
  auto doVeiculo21 = [&] {
    std::vector<std::string> r;
    for (const auto& l : Pendencias(lista->tblLista()))
      if (l.find(" DEMONSTRACAO 21 ") != std::string::npos) r.push_back(l);
    std::sort(r.begin(), r.end());
    return r;
  };
  EXPECT_EQ(doVeiculo21(),
            (std::vector<std::string>{"TESTE D DEMONSTRACAO 21 2 ", "TESTE F DEMONSTRACAO 21 1 Pendente"}));
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {tabelas::Valor(9081)}));
  {
    teste_cliente::TRespondedor respondedor({"&Sim"});
    lista->actApagar->trigger();
    EXPECT_EQ(respondedor.Textos(), QStringList{"Deseja apagar o registro selecionado?"});
  }
  EXPECT_EQ(doVeiculo21(), (std::vector<std::string>{"TESTE D DEMONSTRACAO 21 1 "}));
  EXPECT_EQ(Texto("SELECT STATUS || RESULTADO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = 9081"), "FC");
  lista->close();
  Executar("DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = 9081");
}

// The server takes back only a waiting command of a vehicle of the session's company and groups,
// not one of a travel plan's sending, and only for a user type holding the list's item; a refused
// row keeps its status.
TEST_F(PlanosViagem, PendenciasApagarRecusadas) {
  Executar(Comando(9082, 20, "TESTE OUTRA EMPRESA", "P", 0));
  Executar(Comando(9083, 9061, "TESTE FORA DO GRUPO", "P", 0));
  Executar(Comando(9084, 20, "TESTE EM EXECUCAO", "E", 0));
  Executar(Comando(9085, 20, "TESTE DO PLANO", "P", 0));
  Executar("UPDATE COMANDOS_DISPOSITIVOS SET CODIGOPLANO = 9061 WHERE CODIGO = 9085");
  Executar(Comando(9086, 20, "TESTE SEM DIREITO", "P", 0));
  struct Caso {
    int codigo;
    const char* usuario;          // who sends the delete of the row ADMIN read
    const char* depoisDaLeitura;  // what changes in the database meanwhile
    const char* motivo;
  } casos[] = {
      // The vehicle, still in ADMIN's groups, now of a company lending vehicles to his.
      {9082, "ADMIN", "UPDATE COMANDOS_DISPOSITIVOS SET CODIGOVEICULO = 9062 WHERE CODIGO = 9082",
       "belongs to another company"},
      {9083, "PLANOS2", "", "grupos do usuário"},
      {9084, "ADMIN", "", "em execução"},
      {9085, "ADMIN", "", "plano de viagem"},
      {9086, "OPERADOR", "", "has no right"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.codigo);
    const std::string antes =
        Texto(fmt::format("SELECT STATUS FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = {}", caso.codigo));
    ASSERT_TRUE(EntrarComo("ADMIN"));
    tabelas::Tabela t("GUI_Pendencias", dm->RemoteAdapterDB());
    t.Abrir();
    ASSERT_TRUE(t.Localizar("CODIGO", {tabelas::Valor(caso.codigo)}));
    if (*caso.depoisDaLeitura) Executar(caso.depoisDaLeitura);
    if (std::string(caso.usuario) != "ADMIN") ASSERT_TRUE(EntrarComo(caso.usuario));
    t.Excluir();
    t.DefinirFonte(dm->RemoteAdapterDB());
    std::string erro;
    try {
      t.AplicarAtualizacoes();
    } catch (const std::exception& e) {
      erro = e.what();
    }
    EXPECT_NE(erro.find(caso.motivo), std::string::npos) << erro;
    EXPECT_EQ(Texto(fmt::format("SELECT STATUS FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = {}", caso.codigo)), antes);
  }
  Executar("DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGO BETWEEN 9082 AND 9086");
}

// The command road holds the open commands in memory while their rows still say "P": one waiting
// behind its unit's running command is taken out of the road with its row; one the road handed
// to a device server is refused and stays in both.
TEST_F(PlanosViagem, PendenciasApagarNaRotaDeComandos) {
  Executar(Comando(9087, 20, "TESTE ENTREGUE", "P", 0));
  Executar(Comando(9088, 20, "TESTE NA FILA", "P", 1));
  auto rota = ponte->Dm().RotaComandos();
  ASSERT_TRUE(rota && rota->ThreadComandos());
  for (int codigo : {9087, 9088}) {
    TipoGeoReferenciamento_Intf::TComandoDispositivo k;
    k.Codigo = codigo;
    k.CodigoDispositivo = 20;
    k.Descricao = "TESTE";
    // A unit of its own, and a device kind no device server of the list serves: the road marks
    // the command handed on without sending anything.
    k.NumeroSerie = "T0009087";
    k.IdentificadorTecnologia = "61";
    k.IdentificadorDispositivo = "99";
    k.RespostaComando = "TST";
    k.Status = "P";
    rota->AdicionarComando(k, "");
  }
  auto naRota = [&](int64_t codigo) -> std::string {
    for (const auto& s : rota->ThreadComandos()->Situacao())
      if (s.Codigo == codigo) return s.Status;
    return "-";
  };
  ASSERT_TRUE(Aguardar([&] { return naRota(9087) == "C"; })) << naRota(9087);
  ASSERT_EQ(naRota(9088), "P");
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto apagar = [&](int codigo) -> std::string {
    tabelas::Tabela t("GUI_Pendencias", dm->RemoteAdapterDB());
    t.Abrir();
    if (!t.Localizar("CODIGO", {tabelas::Valor(codigo)})) return "not listed";
    t.Excluir();
    try {
      t.AplicarAtualizacoes();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "ok";
  };
  EXPECT_EQ(apagar(9088), "ok");
  EXPECT_EQ(naRota(9088), "-");
  EXPECT_EQ(Texto("SELECT STATUS || RESULTADO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = 9088"), "FC");
  EXPECT_NE(apagar(9087).find("em execução"), std::string::npos);
  EXPECT_NE(naRota(9087), "-");
  EXPECT_EQ(Texto("SELECT STATUS FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = 9087"), "P");
  rota->CancelarComandos({9087});
  EXPECT_TRUE(Aguardar([&] { return naRota(9087) == "-"; }));
  Executar("DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGO IN (9087, 9088)");
}

// The new-plan wizard's tables on the travel-plan service: each answers what the session may copy
// from and onto (its company or the one lending it vehicles, vehicles of the operation in the
// user's groups with their trackers), whatever company or user the client sends.
TEST_F(PlanosViagem, TabelasDoAssistenteNoServicoDePlanos) {
  struct Caso {
    const char* usuario;
    const char* tabela;
    std::vector<std::pair<const char*, int>> parametros;
    const char* campos;  // the fields of each row, joined by "/"
    std::vector<std::string> linhas;
  } casos[] = {
      {"ADMIN", "GUI_EmpresaVeiculosDisponivies", {{"CODIGOEMPRESA", 9062}}, "CODIGO", {"1", "9061"}},
      {"ADMIN",
       "GUI_VeiculosEmpresa",
       {{"CODIGOOPERACAO", 2}, {"CODIGOEMPRESA", 9061}},
       "CODIGO/CODIGODISPOSITIVO/CODIGOTECNOLOGIA",
       {"9/9/1", "10/10/1", "11/11/1"}},
      // Vehicle 9061 sits only in ADMIN's own group.
      {"ADMIN",
       "GUI_VeiculosEmpresa",
       {{"CODIGOOPERACAO", 9063}, {"CODIGOUSUARIO", kUsuarioSemGrupo}},
       "CODIGO",
       {"9061"}},
      {"PLANOS2", "GUI_VeiculosEmpresa", {{"CODIGOOPERACAO", 9063}}, "CODIGO", {}},
      // Only the vehicle lent to the session's company.
      {"ADMIN",
       "GUI_VeiculosAutorizados",
       {{"CODIGOEMPRESAORIGEM", 9061}, {"CODIGOOPERACAO", 1}, {"CODIGOEMPRESAATIVA", 9062}},
       "CODIGO/NUMERO_SERIE",
       {"9062/T0009062"}},
      {"ADMIN",
       "GUI_PlanosOperacoes",
       {{"CODIGOOPERACOES", 1}, {"CODIGOTECNOLOGIA", 1}, {"CODIGOEMPRESA", 9062}},
       "CODIGO/PLACA",
       {"9061/NVD0011", "9063/NVD0012", "9064/NVD0013", "20002/NVD0010", "20003/NVD0008"}},
      {"ADMIN", "GUI_PlanosOperacoes", {{"CODIGOOPERACOES", 1}, {"CODIGOTECNOLOGIA", kTecnologia}}, "CODIGO", {}},
      {"ADMIN",
       "GUI_PlanosModelos",
       {{"CODIGOOPERACOES", 1}, {"CODIGOEMPRESA", 9062}},
       "CODIGO/CODIGOPLANOSSTATUS",
       {"20001/0"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(fmt::format("{} {} {}", caso.usuario, caso.tabela, caso.linhas.size()));
    ASSERT_TRUE(EntrarComo(caso.usuario));
    tabelas::Tabela t(caso.tabela, dm->RemoteAdapterPlanoViagem());
    for (const auto& [nome, valor] : caso.parametros) t.DefinirParametro(nome, valor);
    ASSERT_NO_THROW(t.Abrir());
    std::vector<std::string> linhas;
    const QStringList campos = QString(caso.campos).split('/');
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      QStringList l;
      for (const auto& c : campos) l << QString::fromStdString(t.ValorCampo(c.toStdString()).ComoTexto());
      linhas.push_back(l.join('/').toStdString());
    }
    EXPECT_EQ(linhas, caso.linhas);
  }
  // A user type without the plans' functionalities gets none of them.
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  tabelas::Tabela t("GUI_PlanosModelos", dm->RemoteAdapterPlanoViagem());
  t.DefinirParametro("CODIGOOPERACOES", 1);
  EXPECT_ANY_THROW(t.Abrir());
}

// The service's schema names beside the wizard's: each copy answers its original's rows, and the
// lists of a vehicle's or a plan's units and the older readers' tables answer for the session.
TEST_F(PlanosViagem, NomesDoEsquemaDoServicoDePlanos) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  using Parametros = std::vector<std::pair<const char*, int>>;
  const auto linhas = [&](const char* tabela, const Parametros& ps, const char* campo) {
    tabelas::Tabela t(tabela, dm->RemoteAdapterPlanoViagem());
    for (const auto& [nome, valor] : ps) t.DefinirParametro(nome, valor);
    t.Abrir();
    std::vector<std::string> v;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) v.push_back(t.ValorCampo(campo).ComoTexto());
    return v;
  };
  struct Copia {
    const char *nome, *original;
    Parametros ps;
    const char* campo = "CODIGO";
  } copias[] = {
      {"PlanoViagem.EmpresaVeiculosDisponiveis", "GUI_EmpresaVeiculosDisponivies", {}},
      {"PlanoViagem.VeiculosEmpresa", "GUI_VeiculosEmpresa", {{"CODIGOOPERACAO", 2}}},
      {"old.GUI_SelecionarVeiculosEmpresa", "GUI_VeiculosEmpresa", {{"CODIGOOPERACAO", 2}}},
      {"PlanoViagem.VeiculosAutorizados",
       "GUI_VeiculosAutorizados",
       {{"CODIGOEMPRESAORIGEM", 9061}, {"CODIGOOPERACAO", 1}}},
      {"PlanoViagem.PlanosOperacoes", "GUI_PlanosOperacoes", {{"CODIGOOPERACOES", 1}, {"CODIGOTECNOLOGIA", 1}}},
      {"PlanoViagem.PlanosModelos", "GUI_PlanosModelos", {{"CODIGOOPERACOES", 1}}},
      {"old.GUI_DadosVeiculo", "PlanoViagem.DadosVeiculo", {{"CODIGOVEICULO", 9}, {"CODIGODISPOSITIVO", 9}}},
      {"old.ComandosEspeciais", "PlanoViagem.ComandosEspeciais", {{"CODIGOVEICULO", 9}, {"CODIGODISPOSITIVO", 9}}},
      {"old.GUI_PlanosAlarmesVeiculo",
       "PlanoViagem.PlanosAlarmesVeiculos",
       {{"CODIGOVEICULO", 9}, {"CODIGODISPOSITIVO", 9}},
       "IDENTIFICADOR"},
  };
  for (const auto& c : copias) {
    SCOPED_TRACE(c.nome);
    std::vector<std::string> a, b;
    ASSERT_NO_THROW(a = linhas(c.nome, c.ps, c.campo));
    ASSERT_NO_THROW(b = linhas(c.original, c.ps, c.campo));
    EXPECT_EQ(a, b);
  }
  EXPECT_FALSE(linhas("PlanoViagem.VeiculosEmpresa", {{"CODIGOOPERACAO", 2}}, "CODIGO").empty());
  // Vehicle 9 carries device 9 (and its peripherals); plan 9061 is vehicle 11's, with its device 11.
  const auto doVeiculo = linhas("PlanoViagem.RetornaDispositivosVeiculo", {{"CODIGOVEICULO", 9}}, "CODIGODISPOSITIVO");
  EXPECT_NE(std::ranges::find(doVeiculo, "9"), doVeiculo.end());
  const auto doPlano = linhas("PlanoViagem.RetornaDispositivosPlanoViagem", {{"CODIGOPLANO", 9061}}, "CODIGOVEICULO");
  ASSERT_FALSE(doPlano.empty());
  for (const auto& v : doPlano) EXPECT_EQ(v, "11");
  EXPECT_EQ(linhas("old.GUI_IdentificarDispositivo",
                   {{"CODIGOVEICULO", 9},
                    {"CODIGOTIPODISPOSITIVO",
                     std::stoi(Texto("SELECT CODIGOTIPODISPOSITIVO FROM DISPOSITIVOS WHERE CODIGO = 9"))}},
                   "CODIGO"),
            std::vector<std::string>{"9"});
  EXPECT_EQ(linhas("old.RetornaDataHoraAtual", {}, "DATAHORA").size(), 1u);
  const auto codigo = [&] { return std::stoll(linhas("old.GET_CodigoComandoDispositivo", {}, "CODIGO").at(0)); };
  const long long primeiro = codigo();
  EXPECT_GT(codigo(), primeiro);
  // The rest open for a vehicle of the session (their rows depend on the fleet's set-up).
  struct Aberta {
    const char *nome, *campo;
    Parametros ps;
  } abertas[] = {
      {"PlanoViagem.ComandoEstatistico", "CODIGOCOMANDO", {{"CODIGODISPOSITIVO", 9}}},
      {"CG.ComandosConfiguracao", "CODIGO", {{"CODIGOVEICULO", 9}}},
      {"old.ComandosEspeciaisParametros", "CODIGO", {{"CODIGOCOMANDO", 1}}},
      {"old.GUI_ComandoConfiguracao", "CODIGOCOMANDO", {{"CODIGOTIPODISPOSITIVO", 1}}},
      {"old.GUI_VerificarAlarmes", "CODIGOTIPODISPOSITIVO", {{"CODIGOVEICULO", 9}, {"CODIGODISPOSITIVO", 9}}},
  };
  for (const auto& a : abertas) EXPECT_NO_THROW(linhas(a.nome, a.ps, a.campo)) << a.nome;
  // Another company's vehicle lists nothing.
  EXPECT_TRUE(linhas("PlanoViagem.RetornaDispositivosVeiculo", {{"CODIGOVEICULO", 9062}}, "CODIGO").empty());
}

// The vehicle page: a vehicle with one tracker goes straight to the source plans; one with two
// lists them, each as "serial » technology", and the chosen one is the device.
TEST_F(PlanosViagem, AssistenteDispositivosDoVeiculo) {
  ASSERT_TRUE(Iniciar());
  struct Caso {
    QString placa;
    QStringList dispositivos;  // the device page's nodes; empty: no device page
    int escolhido;
    int dispositivo;
  } casos[] = {
      {"NVD0011", {}, 0, 11},
      {"NVD0016", {"N0000016 » NORVALE AVL", "T0009064 » NORVALE AVL"}, 1, 9064},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.placa.toStdString());
    auto a = Assistente(1);
    EXPECT_EQ(a->trvVeiculos->topLevelItem(0)->text(0), "NORVALE DEMONSTRACAO");
    auto* no = NoDaPlaca(*a, caso.placa);
    ASSERT_TRUE(no);
    a->trvVeiculos->setCurrentItem(no);
    EXPECT_TRUE(a->actCopiarPlano->isEnabled());
    a->actCopiarPlano->trigger();
    if (!caso.dispositivos.isEmpty()) {
      EXPECT_EQ(a->Passo, 1);
      QStringList nos;
      for (int i = 0; i < no->childCount(); ++i) nos << no->child(i)->text(0);
      EXPECT_EQ(nos, caso.dispositivos);
      if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
        a->show();
        a->grab().save(destino + "/planos_viagem_assistente.png");
        a->hide();
      }
      EXPECT_FALSE(a->actOk->isEnabled());
      a->trvVeiculos->setCurrentItem(no->child(caso.escolhido));
      EXPECT_TRUE(a->actOk->isEnabled());
      a->actOk->trigger();
    }
    EXPECT_EQ(a->Passo, 2);
    EXPECT_EQ(a->pgcPaginas->currentWidget(), a->tsPlanoViagem);
    EXPECT_EQ(a->Veiculo, no->text(0).mid(3, 4).toInt());
    EXPECT_EQ(a->Dispositivo, caso.dispositivo);
    EXPECT_EQ(a->Tecnologia, 1);
    // The statuses after the model's, as tabs.
    QStringList abas;
    for (int i = 0; i < a->tcStatus->count(); ++i) abas << a->tcStatus->tabText(i);
    EXPECT_EQ(abas, (QStringList{"Em Elaboração", "Em Vigência", "Finalizado"}));
    // "Voltar" returns to the page before.
    a->actVoltar->trigger();
    EXPECT_EQ(a->pgcPaginas->currentWidget(), a->tsVeiculos);
    EXPECT_EQ(a->Passo, caso.dispositivos.isEmpty() ? 0 : 1);
  }
}

TEST_F(PlanosViagem, AssistenteFiltroDosPlanos) {
  ASSERT_TRUE(Iniciar());
  auto a = Assistente(1);
  a->trvVeiculos->setCurrentItem(NoDaPlaca(*a, "NVD0011"));
  a->actCopiarPlano->trigger();
  a->tcStatus->setCurrentIndex(1);  // "Em Vigência"
  const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
  struct Caso {
    QString placa, data;
    std::vector<long long> planos;
  } casos[] = {
      {"", "", {9061, 9064, 20002}},
      {"NVD", "", {9061, 9064, 20002}},
      {"NVD0011", "", {9061}},
      // Typed quotes and wildcards are the plate's own characters.
      {"N'", "", {}},
      {"%", "", {}},
      {"", hoje, {9061, 9064}},
      {"NVD0010", hoje, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE((caso.placa + " " + caso.data).toStdString());
    a->edtPlaca->setText(caso.placa);
    a->edtDataCriacao->setText(caso.data);
    a->btnFiltrar->click();
    EXPECT_EQ(CodigosPlanos(*a), caso.planos);
    EXPECT_EQ(a->actOk->isEnabled(), !caso.planos.empty());
  }
  a->btnLimpar->click();
  EXPECT_EQ(CodigosPlanos(*a), (std::vector<long long>{9061, 9064, 20002}));
  // A click on a column title sorts the plans by it, ascending.
  auto* t = a->TabelaPlanos();
  ASSERT_TRUE(t);
  const int coluna = t->IndiceCampo("DESCRICAO");
  ASSERT_GE(coluna, 0);
  emit a->grdPlanos->horizontalHeader()->sectionClicked(coluna);
  ASSERT_FALSE(t->Ordenacao().empty());
  EXPECT_EQ(t->Ordenacao().front().Campo, "DESCRICAO");
  EXPECT_FALSE(t->Ordenacao().front().Descendente);
  QStringList descricoes;
  for (int n = 1; n <= t->QuantidadeRegistros(); ++n)
    descricoes << QString::fromStdString(t->ValorNaLinha(n, coluna).ComoTexto());
  QStringList ordenadas = descricoes;
  ordenadas.sort();
  EXPECT_EQ(descricoes, ordenadas);
}

// "Copiar plano existente" onto N0000045's vehicle: the server's copy is a plan not sent yet of
// that vehicle and device, and its code is the wizard's result.
TEST_F(PlanosViagem, AssistenteCopiaPlanoParaOVeiculo) {
  ASSERT_TRUE(Iniciar());
  auto a = Assistente(1);
  a->trvVeiculos->setCurrentItem(NoDaPlaca(*a, "NVD0045"));
  a->actCopiarPlano->trigger();
  a->tcStatus->setCurrentIndex(1);
  ASSERT_TRUE(a->TabelaPlanos()->Localizar("CODIGO", {tabelas::Valor(20002)}));
  teste_cliente::TRespondedor respondedor;
  a->actOk->trigger();
  EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("; ").toStdString();
  EXPECT_EQ(a->result(), QDialog::Accepted);
  ASSERT_GT(a->PlanoResultante, 0);
  ASSERT_NE(a->PlanoResultante, 20002);
  EXPECT_EQ(Texto(fmt::format("SELECT CODIGOVEICULO || '/' || CODIGODISPOSITIVO || '/' || CODIGOPLANOSSTATUS || '/' || "
                              "DESCRICAO FROM PLANOS WHERE CODIGO = {}",
                              a->PlanoResultante)),
            "45/45/1/TRANSFERENCIA AO ATERRO NVD0010");
  EXPECT_EQ(a->Veiculo, 45);
  EXPECT_EQ(a->Dispositivo, 45);
  Executar(fmt::format("DELETE FROM PLANOS WHERE CODIGO = {}", a->PlanoResultante));
}

// A copy the server could not make (it answers 0) is said so, and the wizard stays on its page.
TEST_F(PlanosViagem, AssistenteCopiaQueFalhaFicaAberto) {
  ASSERT_TRUE(Iniciar());
  Executar(PlanoFixo(9067, "TESTE A REMOVER NVD0017", 17, 17, 1, 1));
  auto a = Assistente(1);
  a->trvVeiculos->setCurrentItem(NoDaPlaca(*a, "NVD0045"));
  a->actCopiarPlano->trigger();
  ASSERT_TRUE(a->TabelaPlanos()->Localizar("CODIGO", {tabelas::Valor(9067)}));
  Executar("DELETE FROM PLANOS WHERE CODIGO = 9067");
  teste_cliente::TRespondedor respondedor;
  a->actOk->trigger();
  EXPECT_EQ(respondedor.Textos(), (QStringList{"Não foi possível copiar o plano de viagem!"}));
  EXPECT_NE(a->result(), QDialog::Accepted);
  EXPECT_EQ(a->Passo, 2);
  EXPECT_EQ(a->PlanoResultante, 0);
}

// Model mode: the operation's models on one tab, a blank plan or a model's copy; with no model,
// only the blank plan.
TEST_F(PlanosViagem, AssistenteDeModelos) {
  ASSERT_TRUE(Iniciar());
  struct Caso {
    int operacao;
    std::vector<long long> modelos;
  } casos[] = {{1, {20001}}, {2, {}}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.operacao);
    auto a = Assistente(caso.operacao, true);
    EXPECT_EQ(a->pgcPaginas->currentWidget(), a->tsPlanoViagem);
    EXPECT_FALSE(a->pnlEmpresa->isVisibleTo(a.get()));
    ASSERT_EQ(a->tcStatus->count(), 1);
    EXPECT_EQ(a->tcStatus->tabText(0), "Modelo");
    EXPECT_EQ(CodigosPlanos(*a), caso.modelos);
    EXPECT_EQ(a->actModelo->isEnabled(), !caso.modelos.empty());
    EXPECT_TRUE(a->actEmBranco->isEnabled());
    a->actEmBranco->trigger();
    EXPECT_EQ(a->result(), QDialog::Accepted);
    EXPECT_EQ(a->PlanoResultante, 0);
  }
}

// "Novo" on the list runs the wizard with the list's statuses and operation, then the plan editor
// on the copy; the copy is listed among the plans not sent yet.
TEST_F(PlanosViagem, NovoPeloAssistente) {
  ASSERT_TRUE(Iniciar());
  auto* lista = AbrirLista(0);
  ASSERT_TRUE(lista);
  int novo = 0;
  QStringList abas;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* a = qobject_cast<cliente::TfrmPlanoOperacaoVeiculo*>(QApplication::activeModalWidget());
    if (!a || !a->isVisible() || a->property("visto").toBool()) return;
    a->setProperty("visto", true);
    a->trvVeiculos->setCurrentItem(NoDaPlaca(*a, "NVD0045"));
    a->actCopiarPlano->trigger();
    for (int i = 0; i < a->tcStatus->count(); ++i) abas << a->tcStatus->tabText(i);
    a->tcStatus->setCurrentIndex(1);
    if (a->TabelaPlanos()->Localizar("CODIGO", {tabelas::Valor(20002)})) a->actOk->trigger();
    novo = a->PlanoResultante;
  });
  // The editor the list opens on the copy, as a new plan of the chosen vehicle and device.
  int editado = -1, modo = -1, veiculo = -1;
  QTimer vigiaEditor;
  vigiaEditor.setInterval(5);
  QObject::connect(&vigiaEditor, &QTimer::timeout, [&] {
    auto* e = qobject_cast<cliente::TfrmPlanoViagemEdita*>(QApplication::activeModalWidget());
    if (!e || !e->isVisible() || !e->qryPlanos->Ativa() || e->property("visto").toBool()) return;
    e->setProperty("visto", true);
    editado = e->CodigoPlano;
    modo = e->Modo;
    veiculo = e->CodigoVeiculo;
    e->actCancelar->trigger();
  });
  vigiaEditor.start();
  vigia.start();
  lista->actNovo->trigger();
  vigia.stop();
  vigiaEditor.stop();
  EXPECT_EQ(editado, novo);
  EXPECT_EQ(modo, 0);
  EXPECT_EQ(std::to_string(veiculo), Texto("SELECT CODIGO FROM VEICULOS WHERE PLACA = 'NVD0045'"));
  EXPECT_EQ(abas, (QStringList{"Em Elaboração", "Em Vigência", "Finalizado"}));
  ASSERT_GT(novo, 0);
  lista->tcStatus->setCurrentIndex(0);
  const auto codigos = Codigos(*lista);
  EXPECT_NE(std::find(codigos.begin(), codigos.end(), novo), codigos.end());
  Executar(fmt::format("DELETE FROM PLANOS WHERE CODIGO = {}", novo));
  lista->close();
}

// ---- The plan editor ----

// The plan editor made as the list makes it, once its data are loaded.
// As the user types: the bound field follows the edit's text.
void Digitar(QLineEdit* e, const QString& texto) {
  e->setText(texto);
  emit e->textEdited(texto);
}

// A box shown while loading is a failure unless the test answers it itself (`comCaixas`).
std::unique_ptr<cliente::TfrmPlanoViagemEdita> Editor(cliente::TfrmFormSkinMDI& principal, int codigo, int modo,
                                                      QVariantList valores = {1, 1}, bool comCaixas = false) {
  std::optional<teste_cliente::TRespondedor> respondedor;
  if (!comCaixas) respondedor.emplace();
  auto e = std::make_unique<cliente::TfrmPlanoViagemEdita>(&principal, codigo, valores, modo);
  Aguardar([&] { return e->qryPlanos->Ativa() && !e->Aguarde->isVisible(); });
  if (respondedor) EXPECT_EQ(respondedor->Textos().join("|").toStdString(), "");
  return e;
}

// One tracker peripheral with one event and two commands (the second one without parameters),
// and a second peripheral the vehicle does not carry, as the travel-plan service would describe them.
std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos> PerifericosDeTeste(int dispositivo) {
  auto l = std::make_unique<ServidorDataBase_Intf::ListaPerifericos>();
  auto& p = l->Add();
  p.Codigo = dispositivo;
  p.Descricao = "RASTREADOR";
  p.Apelido = "RAST";
  p.Identificador = "01";
  auto& e = p.GetEventos().Add();
  e.Identificador = "E1";
  e.Descricao = "IGNICAO LIGADA";
  e.VisivelEventos = true;
  auto& pe = e.GetParametros().Add();
  pe.Indice = 0;
  pe.Valor = "7";
  pe.TipoCampo = "I";
  auto& c = p.GetComandos().Add();
  c.IdentificadorComando = "C1";
  c.Descricao = "BUZINA";
  c.VisivelEventos = true;
  c.IndicePeriferico = dispositivo;
  auto& par = c.GetParametros().Add();
  par.Indice = 0;
  par.Descricao = "TEMPO";
  par.Valor = "5";
  auto& destino = c.GetParametros().Add();
  destino.Indice = 1;
  destino.Descricao = "DESTINO";
  destino.Mascara = "$DISPOSITIVO";
  destino.Valor = std::to_string(dispositivo);
  auto& c2 = p.GetComandos().Add();
  c2.IdentificadorComando = "C2";
  c2.Descricao = "BLOQUEIO";
  c2.VisivelEventos = true;
  c2.IndicePeriferico = dispositivo;
  // Not installed on the vehicle: neither its events nor its commands are offered.
  auto& fora = l->Add();
  fora.Codigo = 9999;
  fora.Descricao = "TECLADO AUSENTE";
  fora.Identificador = "99";
  auto& ef = fora.GetEventos().Add();
  ef.Identificador = "E9";
  ef.Descricao = "TECLA";
  ef.VisivelEventos = true;
  auto& cf = fora.GetComandos().Add();
  cf.IdentificadorComando = "C9";
  cf.Descricao = "BIP";
  cf.VisivelEventos = true;
  cf.Intercambiavel = true;
  return l;
}

class PlanoViagemEdita : public PlanosViagem {
protected:
  void SetUp() override {
    PlanosViagem::SetUp();
    for (const char* sql :
         {"DELETE FROM SCRIPTS_COMANDOS_PARAMETROS WHERE CODIGOSCRIPTCOMANDO IN (SELECT C.CODIGO FROM SCRIPTS_COMANDOS "
          "C JOIN SCRIPTS S ON S.CODIGO = C.CODIGOSCRIPT WHERE S.CODIGOPLANOVIAGEM = 9063)",
          "DELETE FROM SCRIPTS_COMANDOS WHERE CODIGOSCRIPT IN (SELECT CODIGO FROM SCRIPTS WHERE CODIGOPLANOVIAGEM = "
          "9063)",
          "DELETE FROM SCRIPTS WHERE CODIGOPLANOVIAGEM = 9063",
          "DELETE FROM PLANOS_EVENTOS_PARAMETROS WHERE CODIGOPLANOEVENTO IN (SELECT CODIGO FROM PLANOS_EVENTOS WHERE "
          "CODIGOPLANO = 9063)",
          "DELETE FROM PLANOS_EVENTOS WHERE CODIGOPLANO = 9063",
          "DELETE FROM PLANOS_CERCAS WHERE CODIGOPLANOVIAGEM = 9063",
          "DELETE FROM PLANOS_CONFIGURACOESGERAIS WHERE CODIGOPLANOVIAGEM = 9063",
          "DELETE FROM PLANOS_PARCEIROS WHERE CODIGOPLANO = 9063",
          "DELETE FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGO IN (9061, 9062)",
          "UPDATE PLANOS SET DESCRICAO = 'TESTE EM ELABORACAO NVD0012', CELULAR1 = NULL WHERE CODIGO = 9063"})
      Executar(sql);
  }
  void UsarPerifericos() {
    cliente::TfrmPlanoViagemEdita::FontePerifericos() = [](bool, int, int, int, const std::string&) {
      return PerifericosDeTeste(12);
    };
  }
  static QTreeWidgetItem* Evento(cliente::TfrmPlanoViagemEdita& e) {
    auto* raiz = e.tvEventos->topLevelItem(0);
    return raiz ? raiz->child(0) : nullptr;
  }
};

// A vehicle plan opens with the vehicle and unit in the caption; a change is saved, and each save
// sends the plan row again (the hidden CELULAR1 alternates between "lixo" and nothing).
TEST_F(PlanoViagemEdita, AbreESalvaPlanoDoVeiculo) {
  ASSERT_TRUE(Iniciar());
  auto e = Editor(*programa.Principal, 9063, 1);
  const std::string placa = Texto("SELECT PLACA FROM VEICULOS WHERE CODIGO = 12");
  const std::string serie = Texto("SELECT NUMERO_SERIE FROM DISPOSITIVOS WHERE CODIGO = 12");
  EXPECT_EQ(e->windowTitle().toStdString(), "Edição do Plano de Viagem » " + placa + " [" + serie + "]");
  EXPECT_EQ(e->edtDescricao->text(), "TESTE EM ELABORACAO NVD0012");
  EXPECT_EQ(e->CodigoVeiculo, 12);
  EXPECT_FALSE(e->Modelo);
  EXPECT_TRUE(e->actGravar->isEnabled());
  EXPECT_TRUE(e->actEnviar->isVisible());
  Digitar(e->edtDescricao, "TESTE EDITADO NVD0012");
  e->actGravar->trigger();
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || COALESCE(CELULAR1, '-') FROM PLANOS WHERE CODIGO = 9063"),
            "TESTE EDITADO NVD0012/lixo");
  auto outra = Editor(*programa.Principal, 9063, 1);
  outra->actGravar->trigger();
  EXPECT_EQ(Texto("SELECT COALESCE(CELULAR1, '-') FROM PLANOS WHERE CODIGO = 9063"), "-");
}

// A blank new plan of a vehicle gets the new plan's defaults, the operation, the vehicle and the
// device; the company is the session's.
TEST_F(PlanoViagemEdita, NovoPlanoComValoresIniciais) {
  ASSERT_TRUE(Iniciar());
  auto e = Editor(*programa.Principal, 0, 0, {1, 1, 12, 12, false});
  Digitar(e->edtDescricao, "TESTE NOVO PLANO EDITOR");
  e->actGravar->trigger();
  ASSERT_GT(e->Codigo, 0);
  EXPECT_EQ(Texto(fmt::format("SELECT CODIGOPLANOSSTATUS || UTILIZAR_ESCALAS || TIPO_PLANO || APAGADO || '/' || "
                              "CODIGOEMPRESA || '/' || CODIGOOPERACOES || '/' || CODIGOVEICULO || '/' || "
                              "CODIGODISPOSITIVO || '/' || IIF(DATAHORA_CRIACAO IS NULL, 'sem', 'com') FROM PLANOS "
                              "WHERE CODIGO = {}",
                              e->Codigo)),
            "1TSF/1/1/12/12/com");
  Executar(fmt::format("DELETE FROM PLANOS WHERE CODIGO = {}", e->Codigo));
}

// In view mode the plan cannot change: typing is refused with the message and nothing is saved.
TEST_F(PlanoViagemEdita, VisualizacaoRecusaAlteracoes) {
  ASSERT_TRUE(Iniciar());
  auto e = Editor(*programa.Principal, 9063, 2);
  EXPECT_FALSE(e->actGravar->isEnabled());
  EXPECT_FALSE(e->btnAdicionarComando->isEnabled());
  teste_cliente::TRespondedor respondedor;
  Digitar(e->edtDescricao, "TESTE NAO PODE");
  Aguardar([&] { return !respondedor.Textos().isEmpty(); });
  EXPECT_EQ(respondedor.Textos(), (QStringList{"Não é permitido realizar alterações nesse plano de viagem"}));
  EXPECT_FALSE(e->qryPlanos->TemAlteracoesPendentes());
  EXPECT_EQ(e->edtDescricao->text(), "TESTE EM ELABORACAO NVD0012");
}

// A command attached to an event is saved with a new script in the same save: the event's row ends
// with the script's server code (not the temporary one both had), the script keeps its command and
// parameter, and the plan opens with the command under its event; detaching it removes the event's
// row and its script at the next save.
TEST_F(PlanoViagemEdita, EventosComScriptsNovos) {
  ASSERT_TRUE(Iniciar());
  UsarPerifericos();
  {
    auto e = Editor(*programa.Principal, 9063, 1);
    ASSERT_TRUE(Evento(*e));
    EXPECT_EQ(Evento(*e)->text(0), "IGNICAO LIGADA");
    EXPECT_EQ(e->tvEventos->topLevelItemCount(), 1);
    e->tvEventos->setCurrentItem(Evento(*e));
    ASSERT_EQ(e->tvComandos->topLevelItemCount(), 1);
    EXPECT_EQ(e->tvComandos->topLevelItem(0)->childCount(), 2);
    e->tvComandos->setCurrentItem(e->tvComandos->topLevelItem(0)->child(0));
    e->btnAdicionarComando->click();
    ASSERT_EQ(Evento(*e)->childCount(), 1);
    EXPECT_EQ(Evento(*e)->child(0)->text(0), "AVL » BUZINA");
    EXPECT_EQ(Evento(*e)->child(0)->child(0)->text(0), "TEMPO: 5");
    // A parameter naming a device shows the device's name.
    EXPECT_EQ(Evento(*e)->child(0)->child(1)->text(0), "DESTINO: RASTREADOR");
    if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
      e->pgcPlano->setCurrentWidget(e->tsEventos);
      e->show();
      e->grab().save(QString(pasta) + "/plano_viagem_eventos.png");
    }
    e->actGravar->trigger();
    EXPECT_EQ(e->result(), QDialog::Accepted);
  }
  const std::string script = Texto("SELECT CODIGO FROM SCRIPTS WHERE CODIGOPLANOVIAGEM = 9063");
  ASSERT_FALSE(script.empty());
  ASSERT_GT(std::stoll(script), 0);
  EXPECT_EQ(Texto("SELECT IDENTIFICADOR_PERIFERICO || '/' || IDENTIFICADOR_EVENTO || '/' || CODIGOSCRIPT FROM "
                  "PLANOS_EVENTOS WHERE CODIGOPLANO = 9063"),
            "01/E1/" + script);
  EXPECT_EQ(Texto("SELECT S.DESCRICAO || '/' || S.IDENTIFICADOR_DISPOSITIVO || '/' || C.IDENTIFICADOR_COMANDO || '/' "
                  "|| P.VALOR || '/' || P.TIPO_CAMPO FROM SCRIPTS S JOIN SCRIPTS_COMANDOS C ON C.CODIGOSCRIPT = "
                  "S.CODIGO JOIN SCRIPTS_COMANDOS_PARAMETROS P ON P.CODIGOSCRIPTCOMANDO = C.CODIGO WHERE S.CODIGO = " +
                  script + " ORDER BY P.INDICE"),
            "IGNICAO LIGADA/01/C1/5/S,IGNICAO LIGADA/01/C1/12/S");
  EXPECT_EQ(Texto("SELECT P.INDICE || '/' || P.VALOR FROM PLANOS_EVENTOS_PARAMETROS P JOIN PLANOS_EVENTOS E ON "
                  "E.CODIGO = P.CODIGOPLANOEVENTO WHERE E.CODIGOPLANO = 9063"),
            "0/7");
  {
    auto e = Editor(*programa.Principal, 9063, 1);
    ASSERT_TRUE(Evento(*e));
    ASSERT_EQ(Evento(*e)->childCount(), 1);
    EXPECT_EQ(Evento(*e)->child(0)->text(0), "AVL » BUZINA");
    e->tvEventos->setCurrentItem(Evento(*e)->child(0));
    e->btnRemoverComando->click();
    EXPECT_EQ(Evento(*e)->childCount(), 0);
    e->actGravar->trigger();
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PLANOS_EVENTOS WHERE CODIGOPLANO = 9063"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SCRIPTS WHERE CODIGOPLANOVIAGEM = 9063"), "0");
}

// A script command of a peripheral the unit no longer has loads with its message, shown once at
// the end of the loading, and keeps its row.
TEST_F(PlanoViagemEdita, ComandoDePerifericoAusente) {
  ASSERT_TRUE(Iniciar());
  UsarPerifericos();
  Executar(
      "INSERT INTO SCRIPTS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, IDENTIFICADOR_DISPOSITIVO) VALUES (9061, 9063, "
      "'IGNICAO LIGADA', '01')");
  Executar(
      "INSERT INTO SCRIPTS_COMANDOS (CODIGO, CODIGOSCRIPT, IDENTIFICADOR_COMANDO, IDENTIFICADOR_PERIFERICO) VALUES "
      "(9061, 9061, 'C9', '77')");
  Executar(
      "INSERT INTO SCRIPTS_COMANDOS (CODIGO, CODIGOSCRIPT, IDENTIFICADOR_COMANDO, IDENTIFICADOR_PERIFERICO) VALUES "
      "(9062, 9061, 'C7', '01')");
  Executar(
      "INSERT INTO PLANOS_EVENTOS (CODIGO, CODIGOPLANO, IDENTIFICADOR_EVENTO, CODIGOSCRIPT, "
      "IDENTIFICADOR_PERIFERICO) VALUES (9061, 9063, 'E1', 9061, '01')");
  teste_cliente::TRespondedor respondedor;
  auto e = Editor(*programa.Principal, 9063, 1, {1, 1}, true);
  Aguardar([&] { return !respondedor.Textos().isEmpty(); });
  ASSERT_EQ(respondedor.Textos().size(), 1);
  EXPECT_EQ(respondedor.Textos()[0],
            "Não foi possível identificar o periférico 77 para o comando C9\rComando C7 não foi localizado na lista "
            "dos comandos disponíveis para o periférico RASTREADOR.");
  ASSERT_TRUE(Evento(*e));
  EXPECT_EQ(Evento(*e)->childCount(), 2);
  EXPECT_EQ(Evento(*e)->child(0)->text(0), "Dispositivo não encontrado » ");
}

// The server writes a plan's rows only for the session: a plan of a vehicle outside the user's
// groups is not served, nor is a row of it written; a plan is not moved onto such a vehicle.
TEST_F(PlanoViagemEdita, ServidorRecusaPlanoAlheio) {
  ASSERT_TRUE(EntrarComo("PLANOS2"));
  auto fonte = dm->RemoteAdapterPlanoViagem();
  {
    tabelas::Tabela t("PlanoViagem.Edita", fonte);
    t.DefinirParametro("CODIGO", 9065);
    ASSERT_NO_THROW(t.Abrir());
    EXPECT_TRUE(t.Vazia());
  }
  {
    tabelas::Tabela ev("PlanoViagem.PlanosEventos", fonte);
    ev.DefinirParametro("CODIGOPLANO", 9065);
    ev.Abrir();
    ev.Acrescentar();
    ev.DefinirValor("CODIGO", -1);
    ev.DefinirValor("CODIGOPLANO", 9065);
    ev.DefinirValor("IDENTIFICADOR_EVENTO", "E1");
    ev.Gravar();
    EXPECT_ANY_THROW(ev.AplicarAtualizacoes());
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PLANOS_EVENTOS WHERE CODIGOPLANO = 9065"), "0");
  }
  {
    tabelas::Tabela t("PlanoViagem.Edita", fonte);
    t.DefinirParametro("CODIGO", 9061);
    t.Abrir();
    ASSERT_FALSE(t.Vazia());
    t.Editar();
    t.DefinirValor("CODIGOVEICULO", 9061);
    t.DefinirValor("CODIGODISPOSITIVO", 9061);
    t.Gravar();
    EXPECT_ANY_THROW(t.AplicarAtualizacoes());
    EXPECT_EQ(Texto("SELECT CODIGOVEICULO FROM PLANOS WHERE CODIGO = 9061"), "11");
  }
}

// A model plan with a shown general setting left blank is not saved: the settings tab is shown
// with the message; a hidden one is not checked.
TEST_F(PlanoViagemEdita, ModeloExigeConfiguracoesGerais) {
  ASSERT_TRUE(Iniciar());
  Executar(
      "UPDATE OR INSERT INTO PLANOS_CONFIGURACOESGERAIS (CODIGO, CODIGOPLANOVIAGEM, CODIGOTIPO_DISPOSITIVO, "
      "DESCRICAO, VALORFIXO, INVISIVEL_PLANOVIAGEM, POSICAO) VALUES (9061, 20001, 1, 'TESTE OCULTA', NULL, 'T', 1) "
      "MATCHING (CODIGO)");
  Executar(
      "UPDATE OR INSERT INTO PLANOS_CONFIGURACOESGERAIS (CODIGO, CODIGOPLANOVIAGEM, CODIGOTIPO_DISPOSITIVO, "
      "DESCRICAO, VALORFIXO, INVISIVEL_PLANOVIAGEM, POSICAO) VALUES (9062, 20001, 1, 'TESTE VISIVEL', '  ', 'F', "
      "2) MATCHING (CODIGO)");
  const std::string antes = Texto("SELECT COALESCE(CELULAR1, '-') FROM PLANOS WHERE CODIGO = 20001");
  {
    auto e = Editor(*programa.Principal, 20001, 1);
    EXPECT_TRUE(e->Modelo);
    EXPECT_EQ(e->windowTitle(), "Edição do Plano de Viagem » Plano de Viagem Modelo");
    EXPECT_FALSE(e->actEnviar->isVisible());
    teste_cliente::TRespondedor respondedor;
    e->actGravar->trigger();
    EXPECT_EQ(respondedor.Textos(), (QStringList{"Todas as Configurações Gerais devem ser informadas"}));
    EXPECT_EQ(e->pgcPlano->currentWidget(), e->tsConfiguracoes);
    EXPECT_NE(e->result(), QDialog::Accepted);
    EXPECT_EQ(Texto("SELECT COALESCE(CELULAR1, '-') FROM PLANOS WHERE CODIGO = 20001"), antes);
  }
  Executar("UPDATE PLANOS_CONFIGURACOESGERAIS SET VALORFIXO = '10' WHERE CODIGO = 9062");
  {
    auto e = Editor(*programa.Principal, 20001, 1);
    teste_cliente::TRespondedor respondedor;
    e->actGravar->trigger();
    EXPECT_TRUE(respondedor.Textos().isEmpty());
    EXPECT_EQ(e->result(), QDialog::Accepted);
  }
  Executar("DELETE FROM PLANOS_CONFIGURACOESGERAIS WHERE CODIGO IN (9061, 9062)");
}

// Cancelling with changes asks first: No keeps the editor and its changes, Yes drops them.
TEST_F(PlanoViagemEdita, CancelarPerguntaComAlteracoes) {
  ASSERT_TRUE(Iniciar());
  auto e = Editor(*programa.Principal, 9063, 1);
  e->show();
  Digitar(e->edtDescricao, "TESTE ABANDONADO");
  {
    teste_cliente::TRespondedor respondedor({"&Não"});
    e->actCancelar->trigger();
    EXPECT_EQ(respondedor.Textos(), (QStringList{"Tem certeza de que deseja abandonar as alterações?"}));
    EXPECT_TRUE(e->isVisible());
  }
  {
    teste_cliente::TRespondedor respondedor({"&Sim"});
    e->actCancelar->trigger();
    EXPECT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(e->result(), QDialog::Rejected);
    EXPECT_FALSE(e->qryPlanos->TemAlteracoesPendentes());
  }
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM PLANOS WHERE CODIGO = 9063"), "TESTE EM ELABORACAO NVD0012");
}

// While the unit is still receiving a plan its sending can be cancelled, and neither another
// sending nor a save is offered.
TEST_F(PlanoViagemEdita, UnidadeRecebendoPlano) {
  ASSERT_TRUE(Iniciar());
  for (const bool recebendo : {true, false}) {
    SCOPED_TRACE(recebendo);
    Executar(
        fmt::format("UPDATE DISPOSITIVOS SET ENVIANDO_PLANOVIAGEM = '{}' WHERE CODIGO = 12", recebendo ? 'T' : 'F'));
    auto e = Editor(*programa.Principal, 9063, 1);
    e->show();  // the first show applies the mode to the controls
    EXPECT_EQ(e->btnCancelarEnvio->isVisibleTo(e.get()), recebendo);
    EXPECT_EQ(e->actGravar->isEnabled(), !recebendo);
    EXPECT_EQ(e->actEnviar->isEnabled(), !recebendo);
  }
}

// The plan's general settings follow its device types' templates: a new template setting is added,
// a hidden one takes the template's value, a shown one keeps the user's; the grid shows the shown
// ones only.
TEST_F(PlanoViagemEdita, ConfiguracoesGeraisSeguemOModelo) {
  ASSERT_TRUE(Iniciar());
  auto modelo = [&](int codigo, const char* id, const char* valor, const char* oculto, int posicao) {
    Executar(
        fmt::format("UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, "
                    "IDENTIFICAO, VALORFIXO, INVISIVEL_PLANOVIAGEM, POSICAO, TIPO_CAMPO) VALUES ({0}, 1, 'TESTE "
                    "{1}', '{1}', '{2}', '{3}', {4}, 'I') MATCHING (CODIGO)",
                    codigo, id, valor, oculto, posicao));
  };
  modelo(9061, "$T1", "10", "F", 1);
  modelo(9062, "$T2", "20", "T", 2);
  auto valores = [&] {
    return Texto(
        "SELECT IDENTIFICAO || '=' || COALESCE(VALORFIXO, '-') FROM PLANOS_CONFIGURACOESGERAIS WHERE "
        "CODIGOPLANOVIAGEM = 9063 ORDER BY POSICAO");
  };
  {
    auto e = Editor(*programa.Principal, 9063, 1);
    EXPECT_EQ(e->grdConfiguracoes->model()->rowCount(), 1);
    e->actGravar->trigger();
  }
  EXPECT_EQ(valores(), "$T1=10,$T2=20");
  Executar(
      "UPDATE PLANOS_CONFIGURACOESGERAIS SET VALORFIXO = '11' WHERE CODIGOPLANOVIAGEM = 9063 AND IDENTIFICAO = '$T1'");
  modelo(9061, "$T1", "12", "F", 1);
  modelo(9062, "$T2", "22", "T", 2);
  {
    auto e = Editor(*programa.Principal, 9063, 1);
    e->actGravar->trigger();
  }
  EXPECT_EQ(valores(), "$T1=11,$T2=22");
  Executar("DELETE FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGO IN (9061, 9062)");
}

// Two device types of the vehicle may name a setting alike: each keeps its own in the plan (the
// identifier is the type's), and each reopening leaves both where they are.
TEST_F(PlanoViagemEdita, ConfiguracoesGeraisDeCadaTipoDeDispositivo) {
  ASSERT_TRUE(Iniciar());
  // The plan's vehicle also carries a CAN reader (device type 4).
  Executar(
      "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
      "STATUS_EQUIPAMENTO, APAGADO) VALUES (9069, 'C9069', 4, 1, 'F', 'D', 'F') MATCHING (CODIGO)");
  Executar(
      "UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
      "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES (9069, 12, 9069, 'TESTE CAN', TIMESTAMP '2024-01-01 00:00:00', "
      "'F', 12) MATCHING (CODIGO)");
  for (const auto& [codigo, tipo, valor] : {std::tuple{9066, 1, "10"}, std::tuple{9067, 4, "40"}})
    Executar(fmt::format(
        "UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO, "
        "VALORFIXO, INVISIVEL_PLANOVIAGEM, POSICAO, TIPO_CAMPO) VALUES ({}, {}, 'TESTE U1 {}', '$U1', '{}', 'F', 9, "
        "'I') MATCHING (CODIGO)",
        codigo, tipo, tipo, valor));
  auto valores = [&] {
    return Texto(
        "SELECT CODIGOTIPO_DISPOSITIVO || '=' || COALESCE(VALORFIXO, '-') FROM PLANOS_CONFIGURACOESGERAIS WHERE "
        "CODIGOPLANOVIAGEM = 9063 AND IDENTIFICAO = '$U1' ORDER BY CODIGOTIPO_DISPOSITIVO");
  };
  for (int vez = 0; vez < 2; ++vez) {
    auto e = Editor(*programa.Principal, 9063, 1);
    e->actGravar->trigger();
    EXPECT_EQ(valores(), "1=10,4=40") << "opening " << vez + 1;
  }
  for (const char* sql :
       {"DELETE FROM PLANOS_CONFIGURACOESGERAIS WHERE CODIGOPLANOVIAGEM = 9063 AND IDENTIFICAO = '$U1'",
        "DELETE FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGO IN (9066, 9067)",
        "DELETE FROM VEICULOS_DISPOSITIVOS WHERE CODIGO = 9069", "DELETE FROM DISPOSITIVOS WHERE CODIGO = 9069"})
    Executar(sql);
}

// Partners move into the plan and back; drivers are not offered; the filter takes typed text as a
// literal (a quote included), upper-cased.
TEST_F(PlanoViagemEdita, ParceirosDoPlano) {
  ASSERT_TRUE(Iniciar());
  for (const char* sql :
       {"UPDATE OR INSERT INTO TIPOS_PARCEIROS (CODIGO, DESCRICAO, TIPO_PESSOA, CODIGOEMPRESA, MOTORISTA, APAGADO) "
        "VALUES (9061, 'TESTE SEGURADORA', 'J', 1, 'F', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO TIPOS_PARCEIROS (CODIGO, DESCRICAO, TIPO_PESSOA, CODIGOEMPRESA, MOTORISTA, APAGADO) "
        "VALUES (9062, 'TESTE MOTORISTAS', 'F', 1, 'T', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, APAGADO) VALUES "
        "(9061, 'TESTE O''BRIEN', 9061, 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, APAGADO) VALUES "
        "(9062, 'TESTE ALFA', 9061, 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, APAGADO) VALUES "
        "(9063, 'TESTE MOTORISTA', 9062, 1, 'F') MATCHING (CODIGO)"})
    Executar(sql);
  auto nomes = [](tabelas::Tabela& t) {
    std::vector<std::string> r;
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
      const auto v = t.ValorNaLinha(n, t.IndiceCampo("PARCEIRO")).ComoTexto();
      if (v.rfind("TESTE", 0) == 0) r.push_back(v);
    }
    return r;
  };
  {
    auto e = Editor(*programa.Principal, 9063, 1);
    EXPECT_EQ(nomes(*e->qryParceirosDisponiveis), (std::vector<std::string>{"TESTE ALFA", "TESTE O'BRIEN"}));
    e->EdtFiltroNome->setText(" o'b ");
    e->btnFiltrar->click();
    ASSERT_EQ(e->qryParceirosDisponiveis->QuantidadeRegistros(), 1);
    e->grdDisponiveis->setCurrentIndex(e->grdDisponiveis->model()->index(0, 0));
    e->btnSelecionar->click();
    EXPECT_EQ(nomes(*e->qryPlanosParceiros), (std::vector<std::string>{"TESTE O'BRIEN"}));
    EXPECT_EQ(e->qryParceirosDisponiveis->QuantidadeRegistros(), 0);
    e->EdtFiltroNome->clear();
    e->btnFiltrar->click();
    EXPECT_EQ(nomes(*e->qryParceirosDisponiveis), (std::vector<std::string>{"TESTE ALFA"}));
    // A click on a column title sorts that list by the column, ascending.
    for (QTableView* g : {e->grdDisponiveis, e->grdSelecionados}) {
      auto& t = g == e->grdDisponiveis ? *e->qryParceirosDisponiveis : *e->qryPlanosParceiros;
      const int coluna = t.IndiceCampo("TIPO_PARCEIRO");
      ASSERT_GE(coluna, 0);
      emit g->horizontalHeader()->sectionClicked(coluna);
      ASSERT_FALSE(t.Ordenacao().empty()) << g->objectName().toStdString();
      EXPECT_EQ(t.Ordenacao().front().Campo, "TIPO_PARCEIRO") << g->objectName().toStdString();
      EXPECT_FALSE(t.Ordenacao().front().Descendente);
    }
    e->actGravar->trigger();
  }
  EXPECT_EQ(Texto("SELECT CODIGOPARCEIRO FROM PLANOS_PARCEIROS WHERE CODIGOPLANO = 9063 AND APAGADO = 'F'"), "9061");
  {
    auto e = Editor(*programa.Principal, 9063, 1);
    EXPECT_EQ(nomes(*e->qryParceirosDisponiveis), (std::vector<std::string>{"TESTE ALFA"}));
    ASSERT_EQ(nomes(*e->qryPlanosParceiros), (std::vector<std::string>{"TESTE O'BRIEN"}));
    e->grdSelecionados->setCurrentIndex(e->grdSelecionados->model()->index(0, 0));
    e->btnRemover->click();
    EXPECT_EQ(nomes(*e->qryParceirosDisponiveis), (std::vector<std::string>{"TESTE ALFA", "TESTE O'BRIEN"}));
    e->actGravar->trigger();
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PLANOS_PARCEIROS WHERE CODIGOPLANO = 9063 AND APAGADO = 'F'"), "0");
}

// Deleting a fence deletes its entry and exit scripts with it.
TEST_F(PlanoViagemEdita, ApagarCercaApagaSeusScripts) {
  ASSERT_TRUE(Iniciar());
  Executar(
      "INSERT INTO SCRIPTS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, IDENTIFICADOR_DISPOSITIVO) VALUES (9063, 9063, "
      "'ENTRADA', '01')");
  Executar(
      "INSERT INTO SCRIPTS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, IDENTIFICADOR_DISPOSITIVO) VALUES (9064, 9063, "
      "'SAIDA', '01')");
  Executar(
      "INSERT INTO SCRIPTS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, IDENTIFICADOR_DISPOSITIVO) VALUES (9065, 9063, "
      "'OUTRO', '01')");
  Executar(
      "INSERT INTO PLANOS_CERCAS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, CODIGOSCRIPTENTRADA, CODIGOSCRIPTSAIDA) "
      "VALUES (9061, 9063, 'TESTE CERCA', 9063, 9064)");
  auto e = Editor(*programa.Principal, 9063, 1);
  ASSERT_TRUE(e->qryPlanosCercas->Localizar("CODIGO", {tabelas::Valor(9061)}));
  e->ApagarScriptsDe(*e->qryPlanosCercas);
  e->qryPlanosCercas->Excluir();
  e->actGravar->trigger();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PLANOS_CERCAS WHERE CODIGOPLANOVIAGEM = 9063"), "0");
  EXPECT_EQ(Texto("SELECT LIST(CODIGO) FROM SCRIPTS WHERE CODIGOPLANOVIAGEM = 9063"), "9065");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
// ---- The command parameters dialog and the script editor ----

using teste_cliente::TVigiaModal;

ServidorDataBase_Intf::TParametro& Parametro(ServidorDataBase_Intf::TComando& c, int indice, const char* mascara,
                                             const char* valor = "", long long minimo = 0, long long maximo = 0) {
  auto& p = c.GetParametros().Add();
  p.Indice = indice;
  p.Descricao = "P" + std::to_string(indice);
  p.Mascara = mascara;
  p.Valor = valor;
  p.IntervaloMinimo = static_cast<int>(minimo);
  p.IntervaloMaximo = maximo;
  return p;
}

template <class W>
W* Controle(cliente::TfrmParametrosScript& d, int indice) {
  return d.findChild<W*>("Param" + QString::number(indice));
}

// Values set by the command's definition or hidden from the plan are not asked, and come back as
// they were, a device chosen by its code included.
TEST(ParametrosScript, NadaAPerguntarMantemValores) {
  ServidorDataBase_Intf::TComando c;
  Parametro(c, 0, "", "5");
  Parametro(c, 1, "$DISPOSITIVO", "13");
  Parametro(c, 2, "[AB]", "B");
  Parametro(c, 3, "999", "42");
  Parametro(c, 4, "$HORA").InvisivelPV = true;
  cliente::TfrmParametrosScript d(nullptr);
  d.SetNomesDispositivos({{"RASTREADOR", 12}, {"TECLADO", 13}});
  for (int k = c.GetParametros().GetCount() - 1; k >= 0; --k) d.AdicionarParametro(*c.GetParametros()[k]);
  EXPECT_TRUE(d.NadaAPerguntar());
  d.LerValores(c);
  std::vector<std::string> valores;
  for (int k = 0; k < c.GetParametros().GetCount(); ++k) valores.push_back(c.GetParametros()[k]->Valor);
  EXPECT_EQ(valores, (std::vector<std::string>{"5", "13", "B", "42", ""}));
  TVigiaModal<cliente::TfrmParametrosScript> vigia([](auto& d) { d.btnCancelar->click(); });
  EXPECT_TRUE(cliente::PerguntarParametros(c, {}, nullptr));
  EXPECT_EQ(vigia.vezes, 0);
}

// Each mask gets its control; a blank value is asked, and the groups come in the parameters' order.
TEST(ParametrosScript, ControlesPorMascara) {
  ServidorDataBase_Intf::TComando c;
  Parametro(c, 0, "$DISPOSITIVO");
  Parametro(c, 1, "[AB]");
  Parametro(c, 2, "#4%PLACA");
  Parametro(c, 3, "$TELEFONE");
  cliente::TfrmParametrosScript d(nullptr);
  d.SetNomesDispositivos({{"RASTREADOR", 12}, {"TECLADO", 13}});
  for (int k = c.GetParametros().GetCount() - 1; k >= 0; --k) d.AdicionarParametro(*c.GetParametros()[k]);
  EXPECT_FALSE(d.NadaAPerguntar());
  auto* dispositivo = Controle<QComboBox>(d, 0);
  auto* lista = Controle<QComboBox>(d, 1);
  ASSERT_TRUE(dispositivo && lista);
  EXPECT_EQ(dispositivo->itemText(1), "TECLADO");
  EXPECT_EQ(lista->count(), 2);
  EXPECT_EQ(lista->itemText(0), "A");
  ASSERT_TRUE(Controle<QLineEdit>(d, 2));
  EXPECT_EQ(Controle<QLineEdit>(d, 2)->inputMask(), "xxxx");
  EXPECT_EQ(Controle<QLineEdit>(d, 3)->inputMask(), "(00)00000000");
  dispositivo->setCurrentIndex(1);
  lista->setCurrentIndex(1);
  Controle<QLineEdit>(d, 2)->setText("AB12");
  d.LerValores(c);
  EXPECT_EQ(c.GetParametros()[0]->Valor, "13");
  EXPECT_EQ(c.GetParametros()[1]->Valor, "B");
  EXPECT_EQ(c.GetParametros()[2]->Valor, "AB12");
  auto* layout = d.sbParametros->widget()->layout();
  EXPECT_EQ(layout->itemAt(0)->widget()->objectName(), "gbParam0");
  EXPECT_EQ(layout->itemAt(3)->widget()->objectName(), "gbParam3");
}

// Times and dates are checked as typed: "Salvar" waits for every checked control to hold one.
TEST(ParametrosScript, DataEHoraHabilitamSalvar) {
  ServidorDataBase_Intf::TComando c;
  Parametro(c, 0, "$HORA");
  Parametro(c, 1, "$DATA");
  cliente::TfrmParametrosScript d(nullptr);
  for (int k = 1; k >= 0; --k) d.AdicionarParametro(*c.GetParametros()[k]);
  d.show();
  EXPECT_FALSE(d.btnSalvar->isEnabled());
  struct Caso {
    QString hora, data;
    bool salvar;
  } casos[] = {{"12:30", "01/02/2026", true},
               {"  :  ", "01/02/2026", false},
               {"25:30", "01/02/2026", false},
               {"12:30", "31/02/2026", false},
               {"23:59", "29/02/2028", true}};
  for (const auto& k : casos) {
    Controle<QLineEdit>(d, 0)->setText(k.hora);
    Controle<QLineEdit>(d, 1)->setText(k.data);
    EXPECT_EQ(d.btnSalvar->isEnabled(), k.salvar) << k.hora.toStdString() << " " << k.data.toStdString();
  }
  d.LerValores(c);
  EXPECT_EQ(c.GetParametros()[0]->Valor, "23:59");
  EXPECT_EQ(c.GetParametros()[1]->Valor, "29/02/2028");
}

// A number is kept within its range: a value outside goes back to the nearest bound; equal bounds
// accept any value up to the mask's.
TEST(ParametrosScript, NumeroNoIntervalo) {
  struct Caso {
    long long minimo, maximo;
    int digitado, esperado;
  } casos[] = {{10, 20, 15, 15}, {10, 20, 50, 20}, {10, 20, 3, 10}, {0, 0, 500, 500}, {0, 0, 5000, 999}};
  for (const auto& k : casos) {
    ServidorDataBase_Intf::TComando c;
    Parametro(c, 0, "999", "", k.minimo, k.maximo);
    cliente::TfrmParametrosScript d(nullptr);
    d.AdicionarParametro(*c.GetParametros()[0]);
    auto* sp = Controle<QSpinBox>(d, 0);
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->maximum(), 999);
    sp->setValue(k.digitado);
    EXPECT_EQ(sp->value(), k.esperado) << k.digitado;
    EXPECT_TRUE(d.btnSalvar->isEnabled()) << k.digitado;
    d.LerValores(c);
    EXPECT_EQ(c.GetParametros()[0]->Valor, std::to_string(k.esperado));
  }
}

// Cancelling the dialog keeps the command's values and attaches nothing.
TEST(ParametrosScript, CancelarNaoAltera) {
  ServidorDataBase_Intf::TComando c;
  Parametro(c, 0, "[AB]");
  TVigiaModal<cliente::TfrmParametrosScript> vigia([](auto& d) {
    Controle<QComboBox>(d, 0)->setCurrentIndex(1);
    d.btnCancelar->click();
  });
  EXPECT_FALSE(cliente::PerguntarParametros(c, {}, nullptr));
  EXPECT_EQ(vigia.vezes, 1);
  EXPECT_EQ(c.GetParametros()[0]->Valor, "");
}

// An entity's working list as the fence, route and post dialogs build it: the entity itself with
// its entry and exit, then the unit's peripherals; the command source has commands of every kind.
struct TListasScript {
  ServidorDataBase_Intf::ListaPerifericos entidade, fonte;
  TListasScript() {
    auto& cerca = entidade.Add();
    cerca.Codigo = 12;
    cerca.Descricao = "Cerca eletrônica";
    cerca.Identificador = "01";
    for (auto [codigo, nome] : {std::pair{-1, "Ao Entrar"}, std::pair{-2, "Ao Sair"}}) {
      auto& e = cerca.GetEventos().Add();
      e.Codigo = codigo;
      e.Descricao = nome;
      e.VisivelCercas = e.VisivelRotas = e.VisivelPCs = true;
    }
    auto& rast = entidade.Add();
    rast.Codigo = 12;
    rast.Descricao = "RASTREADOR";
    rast.Identificador = "01";
    auto& ign = rast.GetEventos().Add();
    ign.Descricao = "IGNICAO";
    ign.VisivelCercas = true;
    auto& so = rast.GetEventos().Add();
    so.Descricao = "SO EVENTOS";
    so.VisivelEventos = true;
    auto& teclado = entidade.Add();
    teclado.Codigo = 13;
    teclado.Descricao = "TECLADO";
    auto& tecla = teclado.GetEventos().Add();
    tecla.Descricao = "TECLA";
    tecla.VisivelCercas = true;
    auto& f = fonte.Add();
    f.Codigo = 12;
    f.Descricao = "RASTREADOR";
    f.Apelido = "RAST";
    f.Identificador = "01";
    auto comando = [](ServidorDataBase_Intf::TPeriferico& p, const char* nome, bool cercas, const char* instancia) {
      auto& c = p.GetComandos().Add();
      c.Descricao = nome;
      c.IdentificadorComando = nome;
      c.IndicePeriferico = p.Codigo;
      c.VisivelCercas = cercas;
      c.VisivelEventos = true;
      c.InstanciaVisibilidade = instancia;
      return &c;
    };
    comando(f, "BUZINA", true, "P");
    comando(f, "SO EVENTOS", false, "P");
    comando(f, "OCULTO", true, "O");
    Parametro(*comando(f, "SIRENE", true, "P"), 0, "999", "3");
    auto& ft = fonte.Add();
    ft.Codigo = 13;
    ft.Descricao = "TECLADO";
    ft.Apelido = "TEC";
    comando(ft, "BIP", true, "P")->Intercambiavel = true;
  }
};

QStringList Filhos(QTreeWidgetItem* n) {
  QStringList l;
  for (int i = 0; n && i < n->childCount(); ++i) l << n->child(i)->text(0);
  return l;
}
QStringList Raizes(QTreeWidget* t) {
  QStringList l;
  for (int i = 0; i < t->topLevelItemCount(); ++i) l << t->topLevelItem(i)->text(0);
  return l;
}

// Kind 0 (a fence) shows and offers only what fences may use; the vehicle's other devices come
// under "Eventos Associados"; two commands attached and the first removed leave the second; the
// entity's list takes the result on "Confirmar".
TEST(ScriptEdita, CercaAdicionaRemoveEConfirma) {
  TListasScript l;
  cliente::TfrmScriptEdita editor(nullptr);
  editor.Dispositivos = {{12, "RAST"}, {13, "TEC"}};
  QStringList eventos, comandos, associados, depois;
  TVigiaModal<cliente::TfrmScriptEdita> vigia([&](cliente::TfrmScriptEdita& s) {
    eventos = Raizes(s.tvEventos);
    comandos = Filhos(s.tvComandos->topLevelItem(0)) + Raizes(s.tvComandos);
    auto* assoc = s.tvEventos->topLevelItem(1);
    for (int i = 0; assoc && i < assoc->childCount(); ++i)
      associados << assoc->child(i)->text(0) + ":" + Filhos(assoc->child(i)).join(",");
    auto* entrar = s.tvEventos->topLevelItem(0)->child(0);
    for (int k : {0, 3}) {
      s.tvEventos->setCurrentItem(entrar);
      s.tvComandos->setCurrentItem(s.tvComandos->topLevelItem(0)->child(k == 0 ? 0 : 1));
      s.btnAdicionarComando->click();
    }
    depois = Filhos(entrar);
    depois << Filhos(entrar->child(1));
    EXPECT_TRUE(entrar->font(0).bold());
    EXPECT_TRUE(s.tvEventos->topLevelItem(0)->font(0).bold());
    s.tvEventos->setCurrentItem(entrar->child(0));
    s.btnRemoverComando->click();
    s.btnConfirmar->click();
  });
  // A preset parameter is not asked: a dialog shown would be cancelled and counted.
  TVigiaModal<cliente::TfrmParametrosScript> parametros([](auto& d) { d.btnCancelar->click(); });
  EXPECT_TRUE(editor.Editar(cliente::TfrmScriptEdita::teCerca, l.entidade, l.fonte, true));
  EXPECT_EQ(parametros.vezes, 0);
  EXPECT_EQ(eventos, (QStringList{"Cerca eletrônica", "Eventos Associados"}));
  EXPECT_EQ(comandos, (QStringList{"BUZINA", "SIRENE", "RASTREADOR", "TECLADO"}));
  EXPECT_EQ(associados, (QStringList{"RASTREADOR:IGNICAO", "TECLADO:TECLA"}));
  EXPECT_EQ(depois, (QStringList{"RAST » BUZINA", "RAST » SIRENE", "P0: 3"}));
  auto& cs = l.entidade[0]->GetEventos()[0]->GetScript().GetComandos();
  ASSERT_EQ(cs.GetCount(), 1);
  EXPECT_EQ(cs[0]->Descricao, "SIRENE");
  EXPECT_EQ(l.entidade[0]->GetEventos()[0]->GetScript().IdentificadorPeriferico, "01");
}

// Cancelling after adding and removing leaves the entity's scripts as they were; selecting another
// device's event offers its commands and only the interchangeable ones of the others; no event
// selected is refused with its message.
TEST(ScriptEdita, CancelarEOutroDispositivo) {
  TListasScript l;
  cliente::TfrmScriptEdita editor(nullptr);
  editor.Modelo = true;
  QStringList oferecidos, avisos;
  TVigiaModal<cliente::TfrmScriptEdita> vigia([&](cliente::TfrmScriptEdita& s) {
    teste_cliente::TRespondedor respondedor;
    s.tvEventos->setCurrentItem(s.tvEventos->topLevelItem(1));
    s.btnAdicionarComando->click();
    Aguardar([&] { return !respondedor.Textos().isEmpty(); });
    avisos = respondedor.Textos();
    auto* tecla = s.tvEventos->topLevelItem(1)->child(1)->child(0);
    s.tvEventos->setCurrentItem(tecla);
    for (int i = 0; i < s.tvComandos->topLevelItemCount(); ++i)
      oferecidos << s.tvComandos->topLevelItem(i)->text(0) + ":" + Filhos(s.tvComandos->topLevelItem(i)).join(",");
    s.tvComandos->setCurrentItem(s.tvComandos->topLevelItem(0)->child(0));
    s.btnAdicionarComando->click();
    EXPECT_EQ(tecla->childCount(), 1);
    s.btnCancelar->click();
  });
  EXPECT_FALSE(editor.Editar(cliente::TfrmScriptEdita::teCerca, l.entidade, l.fonte, true));
  EXPECT_EQ(avisos, (QStringList{"É preciso informar o evento a que este comando será associado."}));
  EXPECT_EQ(oferecidos, (QStringList{"TECLADO:BIP"}));
  EXPECT_EQ(l.entidade[2]->GetEventos()[0]->GetScript().GetComandos().GetCount(), 0);
}

// Attaching a command with an open time asks for it: blank keeps "Salvar" disabled, 12:30 enables
// it, and the plan saves the typed value with the command's script.
TEST_F(PlanoViagemEdita, ParametroPerguntadoAoAnexar) {
  ASSERT_TRUE(Iniciar());
  cliente::TfrmPlanoViagemEdita::FontePerifericos() = [](bool, int, int, int, const std::string&) {
    auto l = PerifericosDeTeste(12);
    auto& c = (*l)[0]->GetComandos().Add();
    c.IdentificadorComando = "C3";
    c.Descricao = "AGENDAR";
    c.VisivelEventos = true;
    c.IndicePeriferico = 12;
    Parametro(c, 0, "$HORA").Descricao = "HORA";
    return l;
  };
  bool vazioHabilitado = true, horaHabilitado = false;
  TVigiaModal<cliente::TfrmParametrosScript> vigia([&](cliente::TfrmParametrosScript& d) {
    auto* hora = Controle<QLineEdit>(d, 0);
    hora->setText("  :  ");
    vazioHabilitado = d.btnSalvar->isEnabled();
    hora->setText("12:30");
    horaHabilitado = d.btnSalvar->isEnabled();
    d.btnSalvar->click();
  });
  {
    auto e = Editor(*programa.Principal, 9063, 1);
    ASSERT_TRUE(Evento(*e));
    e->tvEventos->setCurrentItem(Evento(*e));
    e->tvComandos->setCurrentItem(e->tvComandos->topLevelItem(0)->child(2));
    e->btnAdicionarComando->click();
    EXPECT_EQ(vigia.vezes, 1);
    EXPECT_FALSE(vazioHabilitado);
    EXPECT_TRUE(horaHabilitado);
    ASSERT_EQ(Evento(*e)->childCount(), 1);
    EXPECT_EQ(Evento(*e)->child(0)->child(0)->text(0), "HORA: 12:30");
    e->actGravar->trigger();
    EXPECT_EQ(e->result(), QDialog::Accepted);
  }
  EXPECT_EQ(Texto("SELECT C.IDENTIFICADOR_COMANDO || '/' || P.VALOR FROM SCRIPTS S JOIN SCRIPTS_COMANDOS C ON "
                  "C.CODIGOSCRIPT = S.CODIGO JOIN SCRIPTS_COMANDOS_PARAMETROS P ON P.CODIGOSCRIPTCOMANDO = C.CODIGO "
                  "WHERE S.CODIGOPLANOVIAGEM = 9063"),
            "C3/12:30");
}

// "Eventos" of a fence dialog on a vehicle plan: the script editor of kind 0 over the dialog's list,
// with the plan's peripherals installed on the vehicle only; a model's editor is a dialog of its own
// kind, and an unknown dialog opens nothing.
TEST_F(PlanoViagemEdita, EventosDeCercaNoPlanoDoVeiculo) {
  ASSERT_TRUE(Iniciar());
  cliente::TfrmPlanoViagemEdita::FontePerifericos() = [](bool, int, int, int, const std::string&) {
    auto l = PerifericosDeTeste(12);
    (*l)[0]->GetEventos()[0]->VisivelCercas = true;
    (*l)[0]->GetComandos()[1]->VisivelCercas = true;
    (*l)[1]->GetEventos()[0]->VisivelCercas = true;
    return l;
  };
  auto e = Editor(*programa.Principal, 9063, 1);
  TListasScript l;
  QWidget dialogo;
  dialogo.setObjectName("frmCercaEdita");
  QStringList eventos, comandos;
  TVigiaModal<cliente::TfrmScriptEdita> vigia([&](cliente::TfrmScriptEdita& s) {
    for (int i = 0; i < s.tvEventos->topLevelItemCount(); ++i) {
      auto* r = s.tvEventos->topLevelItem(i);
      eventos << r->text(0);
      for (int k = 0; k < r->childCount(); ++k) eventos << r->child(k)->text(0);
    }
    for (int i = 0; i < s.tvComandos->topLevelItemCount(); ++i)
      comandos << s.tvComandos->topLevelItem(i)->text(0) + ":" + Filhos(s.tvComandos->topLevelItem(i)).join(",");
    s.tvEventos->setCurrentItem(s.tvEventos->topLevelItem(0)->child(1));
    s.tvComandos->setCurrentItem(s.tvComandos->topLevelItem(0)->child(0));
    s.btnAdicionarComando->click();
    s.btnConfirmar->click();
  });
  std::optional<teste_cliente::TRespondedor> respondedor(std::in_place);
  EXPECT_TRUE(e->btnEventosClick(&dialogo, l.entidade));
  EXPECT_EQ(respondedor->Textos().join("|").toStdString(), "");
  respondedor.reset();
  EXPECT_EQ(eventos, (QStringList{"Cerca eletrônica", "Ao Entrar", "Ao Sair", "Eventos Associados", "RASTREADOR"}));
  EXPECT_EQ(comandos, (QStringList{"RASTREADOR:BLOQUEIO"}));
  auto& cs = l.entidade[0]->GetEventos()[1]->GetScript().GetComandos();
  ASSERT_EQ(cs.GetCount(), 1);
  EXPECT_EQ(cs[0]->IdentificadorComando, "C2");
  dialogo.setObjectName("frmOutroDialogo");
  EXPECT_FALSE(e->btnEventosClick(&dialogo, l.entidade));
  EXPECT_EQ(vigia.vezes, 1);
}
