// Itinerary cloning against the process's one PonteCliente on the local Firebird server (demo seed
// plus this suite's itinerary with its settings and speed rows, and another company's): the
// screen's lists, its checks, the clone the server makes, and the command refused for what is not
// the session's company's.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "cliente/roteirizacao/unClonagemRotas.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmClonagemRotas;

// Vehicle 12's itinerary with two stops, its settings row and two speed rows; a second vehicle
// sharing vehicle 12's text; another company's operation and itinerary.
class ClonagemRotas : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_clonagem"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {
            // OPERADOR's type holds "Roteirizador" (28); OPERADOR sees the demo fleet's control group.
            "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
            "WHERE P.TAG = 28 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
            "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)",
            "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
            "VALUES (77001, 2, 1) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) "
            "VALUES (77001, 'MANHA CLONE', 1, 1, 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, ROTEIRIZADO, CODIGOVEICULO, "
            "CODIGOOPERACAO, CODIGOPERIODO, TIPO_ITINERARIO, APAGADO) "
            "VALUES (77001, 'ROTA ORIGEM', 'T', 12, 1, 77001, 'C', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
            "DESCRICAO, ROTEIRIZADO, LATITUDE, LONGITUDE, TIPO_PONTO) "
            "VALUES (77001, 77001, 1, 'PARADA 1', 'T', -23500000, -46600000, 'C') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
            "DESCRICAO, ROTEIRIZADO, LATITUDE, LONGITUDE, TIPO_PONTO) "
            "VALUES (77002, 77001, 2, 'PARADA 2', 'T', -23600000, -46700000, 'C') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CONFIG (CODIGO, CODIGOVEICULOITINERARIO, DISTANCIA_BUFFER, "
            "TAMANHO_BUFFER) VALUES (77001, 77001, 150, 7) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_TABELA (CODIGO, CODIGOVEICULOITINERARIO, DESCRICAO, "
            "DISTANCIA_PERCORRIDA, VELOCIDADE_MEDIA) VALUES (77001, 77001, 'URBANA', 1000, 30) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_TABELA (CODIGO, CODIGOVEICULOITINERARIO, DESCRICAO, "
            "DISTANCIA_PERCORRIDA, VELOCIDADE_MEDIA) VALUES (77002, 77001, 'ESTRADA', 5000, 70) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) "
            "VALUES (77001, 'OUTRA CLONE', 'OUTRACL', 'T', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) "
            "VALUES (77001, 'OPERACAO OUTRA', 77001, 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
            "VALUES (77001, 'OUTRA', 'OUT0001', 77001, 'O1', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, ROTEIRIZADO, CODIGOVEICULO, "
            "CODIGOOPERACAO, APAGADO) VALUES (77002, 'ROTA ALHEIA', 'T', 77001, 77001, 'F') MATCHING (CODIGO)",
        });
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("OPERADOR"));
    tela = new TfrmClonagemRotas(nullptr, *dm);
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->cbxOperacoes->count() > 0; }));
  }
  void TearDown() override {
    delete tela.data();
    Nucleo::TearDown();
  }
  static void Escolher(QComboBox* c, const QString& comeco) {
    for (int i = 0; i < c->count(); ++i)
      if (c->itemText(i).startsWith(comeco)) {
        c->setCurrentIndex(i);
        return;
      }
    ADD_FAILURE() << "no entry " << comeco.toStdString() << " in " << c->objectName().toStdString();
  }
  // Chooses vehicle 12's itinerary and vehicle 45 of the demo operation as target.
  void EscolherOrigemEDestino() {
    Escolher(tela->cbxOperacoes, "OPERACAO DEMONSTRACAO");
    Escolher(tela->cbxVeiculo, "012 - NVD0012");
    Escolher(tela->cbxitinerario, "ROTA ORIGEM");
    Escolher(tela->cbxOperacoesClone, "OPERACAO DEMONSTRACAO");
    Escolher(tela->cbxVeiculoClone, "045 - NVD0045");
  }
  QPointer<TfrmClonagemRotas> tela;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(ClonagemRotas);

TEST_F(ClonagemRotas, ClonaComParadasConfiguracaoEVelocidades) {
  ASSERT_NO_FATAL_FAILURE(EscolherOrigemEDestino());
  EXPECT_EQ(tela->edtPeriodo->text().toStdString(), "MANHA CLONE");
  // Only the company's: the other company's operation is in no list.
  EXPECT_EQ(tela->cbxOperacoes->findText("OPERACAO OUTRA"), -1);
  // The target operation's periods only, the first chosen.
  EXPECT_EQ(tela->cbxPeriodo->currentIndex(), 0);
  EXPECT_EQ(tela->cbxPeriodo->findText("OUTRA"), -1);
  Escolher(tela->cbxPeriodo, "MANHA CLONE");
  tela->edtDescricaoItinerario->setText("CLONE TESTE");
  tela->btnClonar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Clone efetuado com sucesso.");

  const std::string novo = Texto(
      "SELECT CODIGO FROM VEICULOS_ITINERARIOS WHERE DESCRICAO = 'CLONE TESTE' AND CODIGOVEICULO = 45 "
      "AND CODIGOOPERACAO = 1 AND CODIGOPERIODO = 77001 AND ROTEIRIZADO = 'F' AND CODIGOIMPORT IS NULL");
  ASSERT_FALSE(novo.empty());
  ASSERT_EQ(novo.find(','), std::string::npos) << "cloned twice: " << novo;
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || ROTEIRIZADO || '/' || LATITUDE FROM VEICULOS_ITINERARIOS_CLIENTES "
                  "WHERE CODIGOVEICULOITINERARIO = " +
                  novo + " ORDER BY POSICAO"),
            "PARADA 1/F/-23500000,PARADA 2/F/-23600000");
  EXPECT_EQ(Texto("SELECT DISTANCIA_BUFFER || '/' || TAMANHO_BUFFER FROM VEICULOS_ITINERARIOS_CONFIG "
                  "WHERE CODIGOVEICULOITINERARIO = " +
                  novo),
            "150/7");
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || VELOCIDADE_MEDIA FROM VEICULOS_ITINERARIOS_TABELA "
                  "WHERE CODIGOVEICULOITINERARIO = " +
                  novo + " ORDER BY DISTANCIA_PERCORRIDA"),
            "URBANA/30,ESTRADA/70");
  // The source is left as it was.
  EXPECT_EQ(Texto("SELECT ROTEIRIZADO FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGO = 77001"), "T");
}

TEST_F(ClonagemRotas, ChecagensDaTelaNadaEnviam) {
  const std::string antes = Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS");
  struct Caso {
    const char* nome;
    bool destino;
    const char* descricao;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"sem operação de destino", false, "X", "Selecione a Operação"},
      {"descrição em branco", true, "   ", "Informar descrição do Itinerário."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Escolher(tela->cbxOperacoes, "OPERACAO DEMONSTRACAO");
    Escolher(tela->cbxVeiculo, "012 - NVD0012");
    Escolher(tela->cbxitinerario, "ROTA ORIGEM");
    if (c.destino) {
      Escolher(tela->cbxOperacoesClone, "OPERACAO DEMONSTRACAO");
    } else {
      tela->cbxOperacoesClone->setCurrentIndex(-1);
      tela->cbxVeiculoClone->clear();
    }
    tela->edtDescricaoItinerario->setText(c.descricao);
    const int n = caixas_.Textos().size();
    tela->btnClonar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }));
    EXPECT_EQ(caixas_.Textos().back().toStdString(), c.mensagem);
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS"), antes);
}

TEST_F(ClonagemRotas, UmaEntradaPorTextoComOCodigoDaUltima) {
  QComboBox c;
  TfrmClonagemRotas::AdicionarEntrada(&c, "A", 1);
  TfrmClonagemRotas::AdicionarEntrada(&c, "B", 2);
  TfrmClonagemRotas::AdicionarEntrada(&c, "A", 3);
  ASSERT_EQ(c.count(), 2);
  EXPECT_EQ(c.itemText(0), "B");
  EXPECT_EQ(c.itemText(1), "A");
  EXPECT_EQ(c.itemData(1).toInt(), 3);
}

TEST_F(ClonagemRotas, ServidorRecusaOQueNaoEDaEmpresaOuDoUsuario) {
  const std::string antes = Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS");
  struct Caso {
    const char* nome;
    int itinerario, operacao, veiculo, periodo;
  };
  const Caso casos[] = {
      {"itinerário de outra empresa", 77002, 1, 45, 0},
      {"operação de outra empresa", 77001, 77001, 45, 0},
      {"veículo de outra empresa", 77001, 1, 77001, 0},
      {"itinerário que não existe", 999999, 1, 45, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_ANY_THROW(
        dm->RemoteAdapterDB()->ExecutarComando("Itinerarios.ClonagemClonar", {{"CODIGOITINERARIO", c.itinerario},
                                                                              {"CODIGOOPERACAO", c.operacao},
                                                                              {"CODIGOVEICULO", c.veiculo},
                                                                              {"DESCRICAO", std::string("ALHEIO")},
                                                                              {"CODIGOPERIODO", c.periodo}}));
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS"), antes);

  // The screen names no server text, only that it could not.
  ASSERT_NO_FATAL_FAILURE(EscolherOrigemEDestino());
  tela->edtDescricaoItinerario->setText("CLONE RECUSADO");
  Executar("UPDATE VEICULOS_ITINERARIOS SET APAGADO = 'T' WHERE CODIGO = 77001");
  tela->btnClonar->click();
  Executar("UPDATE VEICULOS_ITINERARIOS SET APAGADO = 'F' WHERE CODIGO = 77001");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Não foi possível efetuar o clone.");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS"), antes);
}

}  // namespace
