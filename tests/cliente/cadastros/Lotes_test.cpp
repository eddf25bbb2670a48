// The device batches end to end: CentralFrota's program block against the suite's PonteCliente on
// the demonstration database (loopback, Qt offscreen): the devices-registry lock, a new batch's
// devices added by quantity with the serial checks and the save's checks, and the swap of two
// serials of an installed device, whose vehicle gets its new configuration version only once the
// batch is stored (nothing when the store fails).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "cliente/cadastros/lotes/unLotesBrowse.h"
#include "cliente/cadastros/lotes/unLotesEdita.h"
#include "cliente/cadastros/lotes/unTrocaAVL.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmInformeQuantidade;
using cliente::TfrmLotesBrowse;
using cliente::TfrmLotesEdita;
using cliente::TfrmTrocaAVL;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class Lotes : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_lotes"; }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    // The lock's password is the known test password, kept as its hash.
    dat.GravarTexto("Seguranca", "SenhaCadastroDispositivos", kHash);
  }
  // Batch 9800 of the demonstration company: NVL98001 installed in NVL9800 (with a configuration
  // version), NVL98002 free. Another company's batch holds NVL00001. The tracker type is enabled
  // for the demonstration company.
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, ATIVA, APAGADO) VALUES (9801, 'OUTRA LOTES', 'Outra', "
         "'T', 'F')",
         "INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES (9800, 1, 1)",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, NUMEROLOTE, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES (9800, "
         "'LOTE TROCA', 'T1', 1, 1, 'F')",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, NUMEROLOTE, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES (9801, "
         "'LOTE ALHEIO', 'A1', 1, 9801, 'F')",
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES (9800, "
         "'NVL98001', 1, 9800, 'F')",
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES (9801, "
         "'NVL98002', 1, 9800, 'F')",
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES (9802, "
         "'NVL00001', 1, 9801, 'F')",
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES (9800, 'NVL9800', "
         "'TESTE LOTE', 1, 1, 'F')",
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
         "(9800, 9800, 9800, 'F', 0)",
         "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (9800, 9800, "
         "'00', -1)",
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES (9801, 'NVL9801', "
         "'ALHEIO', 9801, 1, 'F')",
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
         "(9801, 9801, 9802, 'F', 0)",
         "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (9801, 'GRUPO "
         "ALHEIO', 9801, 'F', 'F')",
         "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO) VALUES "
         "(9801, 9801, 9801, 9802)",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, NUMEROLOTE, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES (9802, "
         "'LOTE APAGAR', 'X1', 1, 1, 'F')",
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES (9803, "
         "'NVL98031', 1, 9802, 'F')",
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES (9802, 'NVL9802', "
         "'LOTE APAGAR', 1, 1, 'F')",
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
         "(9802, 9802, 9803, 'F', 0)"});
  }
  TfrmLotesBrowse* AbrirLista() {
    QAction* item = programa.Principal->Item("Lotes1");
    EXPECT_TRUE(item && item->isEnabled());
    if (!item) return nullptr;
    TRespondedor r;
    item->trigger();
    TfrmLotesBrowse* lista = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      lista = qobject_cast<TfrmLotesBrowse*>(programa.Principal->Formulario("frmLotesBrowse"));
      return lista && lista->tblLista().Ativa();
    }));
    for (auto& t : r.Textos()) ADD_FAILURE() << t.toStdString();
    return lista;
  }
  // A batch's editor, shown.
  std::unique_ptr<TfrmLotesEdita> Editor(int codigo, int modo) {
    auto e = std::make_unique<TfrmLotesEdita>(nullptr);
    e->SetCodigo(codigo);
    e->SetModo(modo);
    e->show();
    EXPECT_TRUE(Aguardar([&] { return e->qryLote().Ativa() && e->qryDispositivos().Ativa(); }));
    return e;
  }
  // A serial typed into the grid's row, as the grid's editor writes it.
  static bool Digitar(TfrmLotesEdita& e, int linha, const char* serie) {
    auto* m = e.grdDispositivos->model();
    int coluna = -1;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == "Nº de Série") coluna = c;
    return coluna >= 0 && m->setData(m->index(linha, coluna), QString(serie), Qt::EditRole);
  }
};
TESTE_CLI_COMPARTILHADA(Lotes);

// The lock: a cancelled dialog opens nothing and says nothing; a wrong password is refused; the
// right one opens the editor.
TEST_F(Lotes, TravaDoCadastroDeDispositivos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  struct TCaso {
    std::optional<QString> senha;
    QStringList mensagens;
    int editores;
  };
  const TCaso casos[] = {
      {std::nullopt, {}, 0},
      {QString("errada"), {"Acesso Negado!"}, 0},
      {QString::fromStdString(kSenha), {}, 1},
  };
  for (const auto& c : casos) {
    lista->PedirSenha = [&] { return c.senha; };
    TRespondedor respondedor;
    teste_cadastros::NoEditor<TfrmLotesEdita> editor([](TfrmLotesEdita& e) {
      e.qryLote().Cancelar();
      e.reject();
    });
    lista->actNovo->trigger();
    EXPECT_EQ(respondedor.Textos(), c.mensagens);
    EXPECT_EQ(editor.vezes, c.editores);
  }
}

// Three devices added by quantity; a letter in the quantity adds none; a blank serial blocks the
// save; another company's serial is refused with its company; then the batch is stored with the
// server's registration time and the user's name as its number.
TEST_F(Lotes, NovoLoteComTresDispositivos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Editor(0, 0);
  ASSERT_TRUE(e->btnInserir->isEnabled());
  QTest::keyClicks(e->edtDescricao, "LOTE NOVO");
  e->cbxTecnologia->setCurrentIndex(e->cbxTecnologia->findText("NORVALE AVL"));
  e->cbxTipo->setCurrentIndex(e->cbxTipo->findText("RASTREADOR AVL"));
  TRespondedor respondedor;
  for (const char* quantidade : {"x", "3"}) {
    teste_cadastros::NoEditor<TfrmInformeQuantidade> dialogo([&](TfrmInformeQuantidade& q) {
      // The box takes only digits: a letter leaves it empty.
      q.edtQuantidade->clear();
      QTest::keyClicks(q.edtQuantidade, quantidade);
      q.btnOk->click();
    });
    e->btnInserir->click();
    EXPECT_EQ(dialogo.vezes, 1);
  }
  ASSERT_EQ(e->qryDispositivos().QuantidadeRegistros(), 3);
  EXPECT_FALSE(e->cbxTecnologia->isEnabled());
  EXPECT_FALSE(e->cbxTipo->isEnabled());

  e->actGravarExecute();
  EXPECT_EQ(respondedor.Textos().value(0), "O campo \"Nº do Lote\" deve ser preenchido");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOTES WHERE DESCRICAO = 'LOTE NOVO'"), "0");

  EXPECT_FALSE(Digitar(*e, 0, "NVL00001"));
  EXPECT_EQ(respondedor.Textos().value(1),
            "O dispositivo NVL00001 já está cadastrado no sistema! Empresa OUTRA LOTES!");
  EXPECT_TRUE(e->qryDispositivos().ValorNaLinha(1, e->qryDispositivos().IndiceCampo("NUMERO_SERIE")).Nulo());
  for (int l = 0; l < 3; ++l) EXPECT_TRUE(Digitar(*e, l, ("NVN0000" + std::to_string(l + 1)).c_str()));
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT L.NUMEROLOTE || ':' || IIF(L.DATAHORA_CADASTRO IS NULL, '-', '+') || ':' || "
                  "L.CODIGOTECNOLOGIA || ':' || L.CODIGOEMPRESA FROM LOTES L WHERE L.DESCRICAO = 'LOTE NOVO'"),
            "ADMIN:+:1:1");
  EXPECT_EQ(Texto("SELECT LIST(D.NUMERO_SERIE || '/' || D.CODIGOTIPODISPOSITIVO, ',') FROM (SELECT D.NUMERO_SERIE, "
                  "D.CODIGOTIPODISPOSITIVO FROM DISPOSITIVOS D JOIN LOTES L ON L.CODIGO = D.CODIGOLOTE WHERE "
                  "L.DESCRICAO = 'LOTE NOVO' ORDER BY 1) D"),
            "NVN00001/1,NVN00002/1,NVN00003/1");
}

// Swapping the serials of an installed device and a free one: the same serial on both sides is
// refused; a store the server refuses (the batch went to another company) sends nothing; a stored
// swap renews the vehicle's configuration version and sends the CG list with the new serial.
TEST_F(Lotes, TrocaDeSerieEnviaDepoisDeGuardar) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  for (bool falhar : {true, false}) {
    auto e = Editor(9800, 1);
    ASSERT_TRUE(e->btnTrocar->isEnabled());
    TRespondedor respondedor;
    teste_cadastros::NoEditor<TfrmTrocaAVL> troca([&](TfrmTrocaAVL& t) {
      t.cbxAntigo->setCurrentText("NVL98001");
      t.cbxNovo->setCurrentText("NVL98001");
      t.btnSalvar->click();
      t.cbxNovo->setCurrentText("NVL98002");
      t.btnSalvar->click();
    });
    e->btnTrocarClick();
    EXPECT_EQ(respondedor.Textos().value(0), "O número de série antigo não pode ser igual ao novo");
    std::vector<std::string> envios;
    auto real = e->Envio;
    e->Envio.AlterarCRC = [&, real](int32_t v, int32_t crc, const std::string& id) {
      envios.push_back("AlteraCRCVeiculoCG " + std::to_string(v) + " " + id);
      real.AlterarCRC(v, crc, id);
    };
    e->Envio.AtualizarVeiculos = [&, real](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& l) {
      for (int i = 0; i < l.GetCount(); ++i)
        envios.push_back("AtualizarVeiculosCG " + std::to_string(l.GetItems(i)->CodigoVeiculo) + " " +
                         l.GetItems(i)->NumeroSerie);
      return real.AtualizarVeiculos(l);
    };
    if (falhar) {
      Executar("UPDATE LOTES SET CODIGOEMPRESA = 9801 WHERE CODIGO = 9800");
      EXPECT_ANY_THROW(e->actGravarExecute());
      Executar("UPDATE LOTES SET CODIGOEMPRESA = 1 WHERE CODIGO = 9800");
      EXPECT_TRUE(envios.empty());
      EXPECT_EQ(Texto("SELECT NUMERO_SERIE FROM DISPOSITIVOS WHERE CODIGO = 9800"), "NVL98001");
      EXPECT_EQ(Texto("SELECT CRC FROM VEICULOS_CG_CRC WHERE CODIGO = 9800"), "-1");
      e->reject();
      continue;
    }
    e->actGravarExecute();
    EXPECT_EQ(Texto("SELECT NUMERO_SERIE FROM DISPOSITIVOS WHERE CODIGO = 9800"), "NVL98002");
    EXPECT_EQ(Texto("SELECT NUMERO_SERIE FROM DISPOSITIVOS WHERE CODIGO = 9801"), "NVL98001");
    EXPECT_EQ(envios, (std::vector<std::string>{"AlteraCRCVeiculoCG 9800 00", "AtualizarVeiculosCG 9800 NVL98002"}));
    EXPECT_NE(Texto("SELECT CRC FROM VEICULOS_CG_CRC WHERE CODIGO = 9800"), "-1");
  }
}

// Delete on the grid's "Status Eqpto" column, or in the "Status:" choice, clears the current
// device's status (stored with the batch); on another column it clears nothing.
TEST_F(Lotes, DeleteLimpaOStatusDoDispositivo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  Executar("UPDATE DISPOSITIVOS SET STATUS_EQUIPAMENTO = 'D' WHERE CODIGO IN (9800, 9801)");
  auto e = Editor(9800, 1);
  auto* m = e->grdDispositivos->model();
  auto coluna = [&](const char* titulo) {
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == titulo) return c;
    ADD_FAILURE() << titulo;
    return 0;
  };
  // Rows in serial order: NVL98001, NVL98002.
  e->grdDispositivos->setCurrentIndex(m->index(0, coluna("Nº de Série")));
  QTest::keyClick(e->grdDispositivos, Qt::Key_Delete);
  EXPECT_EQ(m->data(m->index(0, coluna("Status Eqpto"))).toString(), "Demonstração");
  e->grdDispositivos->setCurrentIndex(m->index(0, coluna("Status Eqpto")));
  QTest::keyClick(e->grdDispositivos, Qt::Key_Delete);
  EXPECT_EQ(m->data(m->index(0, coluna("Status Eqpto"))).toString(), "");
  e->grdDispositivos->setCurrentIndex(m->index(1, coluna("Nº de Série")));
  QTest::keyClick(e->cbxStatus, Qt::Key_Delete);
  EXPECT_EQ(e->cbxStatus->currentIndex(), -1);
  EXPECT_EQ(m->data(m->index(1, coluna("Status Eqpto"))).toString(), "");
  TRespondedor respondedor;
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT LIST(COALESCE(STATUS_EQUIPAMENTO, '-')) FROM DISPOSITIVOS WHERE CODIGO IN (9800, 9801)"),
            "-,-");
}

// The batch operations reach only the session's company's batches and devices: another company's
// installed device keeps its vehicle and its control group whatever the client asks.
TEST_F(Lotes, OperacoesDeLoteSoDaEmpresa) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto& s = programa.DM->ServidorDB();
  EXPECT_TRUE(s.HaDispositivosInstaladosLote(9800));
  EXPECT_FALSE(s.HaDispositivosInstaladosLote(9801));
  s.RemoverDispositivosLote(9801);
  s.DeletaDispositivosLotes(9802);
  s.RemoverAssociacaoDispositivoLote_GrupoControle(9802);
  EXPECT_EQ(Texto("SELECT REMOVIDO FROM VEICULOS_DISPOSITIVOS WHERE CODIGO = 9801"), "F");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGO = 9801"), "1");
}

// Deleting a batch whose device is installed asks once more: "Cancelar" keeps the batch and its
// installation; "OK" takes the device off its vehicle and marks the batch and its device deleted.
TEST_F(Lotes, ApagarLoteComDispositivoInstalado) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  const QString pergunta = "Remover o lote irá retirar os dispositivos destes veículos!\rDeseja continuar assim mesmo?";
  struct TCaso {
    QStringList respostas, mensagens;
    const char* estado;
  };
  const TCaso casos[] = {
      {{"OK", "Cancelar"}, {"Deseja apagar o registro selecionado?", pergunta, "O lote não foi removido"}, "F:F:F"},
      {{"OK", "OK"}, {"Deseja apagar o registro selecionado?", pergunta}, "T:T:T"},
  };
  for (const auto& c : casos) {
    TRespondedor respondedor({c.respostas.begin(), c.respostas.end()});
    ASSERT_TRUE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor("LOTE APAGAR")}));
    lista->actApagar->trigger();
    EXPECT_EQ(respondedor.Textos(), c.mensagens);
    EXPECT_EQ(Texto("SELECT L.APAGADO || ':' || D.APAGADO || ':' || VD.REMOVIDO FROM LOTES L JOIN DISPOSITIVOS D ON "
                    "D.CODIGOLOTE = L.CODIGO JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO WHERE "
                    "L.CODIGO = 9802"),
              c.estado);
  }
}

// The devices page: the company's tracking units without a vehicle at first, with one by the
// choice; each search adds its condition to the previous ones; the batch number stays hidden.
TEST_F(Lotes, PaginaDeDispositivosConectados) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  EXPECT_TRUE(lista->grdLista->isColumnHidden(lista->Modelo().Coluna("NUMEROLOTE")));
  auto series = [&] {
    QStringList r;
    auto& t = lista->qryConectados();
    for (int l = 1; l <= t.QuantidadeRegistros(); ++l)
      r << QString::fromStdString(t.ValorNaLinha(l, t.IndiceCampo("NUMERO_SERIE")).ComoTexto());
    return r;
  };
  ASSERT_TRUE(lista->qryConectados().Ativa());
  EXPECT_FALSE(series().contains("N0000001"));  // the demo's units all have a vehicle
  EXPECT_FALSE(series().contains("NVL00001"));  // another company's batch
  lista->cbxAssociados->setCurrentIndex(1);
  EXPECT_TRUE(series().contains("N0000001"));
  TRespondedor respondedor;
  lista->PesquisarConectados("DEMONSTRACAO 1");
  EXPECT_TRUE(series().contains("N0000010"));
  lista->PesquisarConectados("N0000010");
  EXPECT_EQ(series(), QStringList{"N0000010"});
  lista->PesquisarConectados("N0000011");
  EXPECT_EQ(series(), QStringList{});
  EXPECT_EQ(respondedor.Textos(), QStringList{"Nenhum registro encontrado!"});
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
