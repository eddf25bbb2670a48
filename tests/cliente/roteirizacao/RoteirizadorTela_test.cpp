// The route planner against the process's shared PonteCliente on the demonstration database
// (loopback, Qt offscreen), as OPERADOR: a new itinerary's defaults and its save with the settings
// and speed rows of an operation without templates, the repeated description, a saved itinerary
// opened again, and the itinerary list's "Novo" reaching the planner through the screen factory.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/planejamento/parceiros/uSessaoParceiros.h"
#include "cliente/roteirizacao/unItinerarioVeiculosBrowse.h"
#include "cliente/roteirizacao/unRoteirizador.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRoteirizador;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Operation 8410 has no routing templates and two itinerary periods; vehicle 8410 of the
// demonstration group runs in it, with one saved one-day itinerary of two stops.
class RoteirizadorTela : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_roteirizador_tela"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    Executar(
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
        "WHERE P.TAG = 28 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
        "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)");
  }
  // The suite's rows, written again before each test (the saving test adds itineraries).
  void Semear() {
    for (const auto& s : std::vector<std::string>{
             "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
             "VALUES (8410, 2, 1) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) "
             "VALUES (8410, 'OPERACAO PLANEJADOR', 1, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
             "CONSUMOMEDIO, VELOCIDADEMEDIA, APAGADO) VALUES (8410, 'PLANEJADO', 'PLN8410', 1, 1, 'P84', 8, 60, 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
             "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (8410, 1, 8410, NULL, 8410) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
             "APAGADO) VALUES (8410, 'MANHA PLANEJADOR', TIMESTAMP '1899-12-30 06:45:00', 1, 8410, 'A', 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
             "APAGADO) VALUES (8411, 'TARDE PLANEJADOR', TIMESTAMP '1899-12-30 13:00:00', 1, 8410, 'A', 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
             "APAGADO) VALUES (8412, 'ENTREGA PLANEJADOR', TIMESTAMP '1899-12-30 05:00:00', 1, 8410, 'P', 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, APELIDO, ROTEIRIZADO, CODIGOVEICULO, "
             "CODIGOOPERACAO, TIPO_ITINERARIO, DATA, DATAHORA_INICIO, CODIGOPERIODO, TIPO_PONTOPARTIDA, "
             "TIPO_PONTOCHEGADA, APAGADO) VALUES (8410, 'ROTA GUARDADA', 'GUARD', 'T', 8410, 8410, 'S', "
             "DATE '2026-01-05', TIMESTAMP '2026-01-05 09:15:00', 8411, 'C', 'E', 'F') MATCHING (CODIGO)",
             "UPDATE VEICULOS_ITINERARIOS SET DIA_SEMANA = 3 WHERE CODIGO = 8410",
             "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
             "DESCRICAO, CODIGOCLIENTE, TIPO_PONTO, COR, PERMANENCIA, DATAHORA_CHEGADA) VALUES (8410, 8410, 0, "
             "'CLIENTE PARTIDA', 1, 'O', 'start', 0.03125, TIMESTAMP '2026-01-07 09:15:00') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
             "DESCRICAO, TIPO_PONTO, COR, PERMANENCIA) VALUES (8411, 8410, 1, 'SAO PAULO', 'D', 'end', 0.375) "
             "MATCHING (CODIGO)",
             "DELETE FROM VEICULOS_ITINERARIOS_TABELA WHERE CODIGOVEICULOITINERARIO IN (SELECT CODIGO FROM "
             "VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND CODIGO <> 8410)",
             "DELETE FROM VEICULOS_ITINERARIOS_CONFIG WHERE CODIGOVEICULOITINERARIO IN (SELECT CODIGO FROM "
             "VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND CODIGO <> 8410)",
             "DELETE FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGOVEICULOITINERARIO IN (SELECT CODIGO FROM "
             "VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND CODIGO <> 8410)",
             "DELETE FROM VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND CODIGO <> 8410",
         })
      Executar(s);
  }
  void SetUp() override {
    NucleoPrograma::SetUp();
    if (HasFatalFailure()) return;
    Semear();
    ASSERT_TRUE(Iniciar("OPERADOR"));
  }

  // The planner as the itinerary list opens it, loaded.
  std::unique_ptr<TfrmRoteirizador> Abrir(int codigo, bool clonar = false) {
    auto r = std::make_unique<TfrmRoteirizador>(nullptr);
    r->Codigo = codigo;
    r->Valores = {8410, 8410, "P84 - PLN8410", "OPERACAO PLANEJADOR", clonar};
    r->SetModo(codigo != 0 ? 1 : 0);
    r->CarregarDados();
    return r;
  }
  // The start and the arrival chosen as localities.
  static void DefinirPontos(TfrmRoteirizador& r) {
    auto& p = r.Paradas();
    p.Primeiro();
    p.Editar();
    p.DefinirValor("DESCRICAO", "CAMPINAS");
    p.Gravar();
    p.Ultimo();
    p.Editar();
    p.DefinirValor("DESCRICAO", "SANTOS");
    p.Gravar();
  }
};

TEST_F(RoteirizadorTela, NovoItinerarioAbreComPadroesEGravaConfiguracaoEFaixas) {
  auto r = Abrir(0);
  EXPECT_EQ(r->cbxTipoItinerario->currentText().toStdString(), "1 Dia");
  EXPECT_EQ(r->cbxPeriodo1Dia->currentText().toStdString(), "MANHA PLANEJADOR");
  EXPECT_EQ(r->cbxPeriodo1Dia->count(), 2) << "only the itinerary periods are offered";
  EXPECT_EQ(r->edt1DiaHoraInicio->text().toStdString(), "06:45");
  EXPECT_EQ(r->edtData->date(), QDate::currentDate());
  EXPECT_EQ(r->edtPadraoCalibragem->text().toStdString(), "CUSTOMIZADO");
  EXPECT_TRUE(r->edtPontoPartida->isHidden());
  EXPECT_TRUE(r->windowTitle().endsWith("do Veículo P84 - PLN8410"));
  ASSERT_EQ(r->Paradas().QuantidadeRegistros(), 2);
  r->Paradas().Primeiro();
  EXPECT_EQ(r->Paradas().ValorCampo("POSICAO").ComoInteiro(), 0);
  EXPECT_EQ(r->Paradas().ValorCampo("ROTEIRIZADO").ComoTexto(), "F");
  r->Paradas().Ultimo();
  EXPECT_EQ(r->Paradas().ValorCampo("POSICAO").ComoInteiro(), 1);
  EXPECT_EQ(r->Velocidades().QuantidadeRegistros(), 5);

  // Without a start and an arrival nothing is saved.
  r->edtDescricao->setText("ROTA CENTRO");
  {
    TRespondedor m;
    r->actGravarExecute();
    ASSERT_TRUE(Aguardar([&] { return !m.Textos().isEmpty(); }));
    EXPECT_EQ(m.Textos().value(0).toStdString(), "É necessário definir o ponto de partida.");
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410"), "1");

  DefinirPontos(*r);
  r->show();
  r->grab().save("/tmp/plan84/roteirizador_novo.png");
  r->actGravarExecute();
  ASSERT_TRUE(r->Salvou);
  const int codigo = r->Codigo;
  ASSERT_GT(codigo, 0);
  const auto sel = [&](const char* sql) { return Texto(fmt::format(fmt::runtime(sql), codigo)); };
  EXPECT_EQ(sel("SELECT DESCRICAO || '/' || TIPO_ITINERARIO || '/' || USAR_DISTANCIAREAL || '/' || CODIGOPERIODO "
                "|| '/' || TIPO_PONTOPARTIDA || TIPO_PONTOCHEGADA || '/' || CODIGOOPERACAO FROM VEICULOS_ITINERARIOS "
                "WHERE CODIGO = {}"),
            "ROTA CENTRO/D/T/8410/EE/8410");
  EXPECT_EQ(sel("SELECT EXTRACT(HOUR FROM DATAHORA_INICIO) * 60 + EXTRACT(MINUTE FROM DATAHORA_INICIO) FROM "
                "VEICULOS_ITINERARIOS WHERE CODIGO = {}"),
            "405");
  EXPECT_EQ(sel("SELECT LIST(DESCRICAO || ':' || POSICAO, ',') FROM (SELECT DESCRICAO, POSICAO FROM "
                "VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGOVEICULOITINERARIO = {} ORDER BY POSICAO)"),
            "CAMPINAS:0,SANTOS:1");
  EXPECT_EQ(
      sel("SELECT EXTRACT(HOUR FROM HORA_INICIO_DESLOCAMENTO) || ':' || EXTRACT(MINUTE FROM "
          "HORA_INICIO_DESLOCAMENTO) || '/' || EXTRACT(HOUR FROM HORA_TERMINO_DESLOCAMENTO) || '/' || ROUND(TEMPO_PERMANENCIA_DEFAULT * 1440) || '/' || "
          "ROUND(TEMPO_MAXIMO_ESPERA * 1440) || '/' || ROUND(TEMPO_TOLERANCIA * 1440) || '/' || "
          "MAX_FILHOS_PESQUISADOS || '/' || MAX_NOS_PESQUISADOS FROM VEICULOS_ITINERARIOS_CONFIG WHERE "
          "CODIGOVEICULOITINERARIO = {}"),
      "7:0/20/15/30/5/3/2");
  EXPECT_EQ(sel("SELECT LIST(DESCRICAO, ',') FROM (SELECT DESCRICAO FROM VEICULOS_ITINERARIOS_TABELA WHERE "
                "CODIGOVEICULOITINERARIO = {} ORDER BY DISTANCIA_PERCORRIDA)"),
            "0-5 Km,5-10 Km,10-15 Km,15-20 Km,+20 Km");

  // The same description for this vehicle and operation again.
  auto outra = Abrir(0);
  outra->edtDescricao->setText("ROTA CENTRO");
  DefinirPontos(*outra);
  {
    TRespondedor m;
    outra->actGravarExecute();
    ASSERT_TRUE(Aguardar([&] { return !m.Textos().isEmpty(); }));
    EXPECT_EQ(m.Textos().value(0).toStdString(),
              "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.");
  }
  EXPECT_FALSE(outra->Salvou);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND DESCRICAO = 'ROTA CENTRO'"),
            "1");
}

TEST_F(RoteirizadorTela, ItinerarioSalvoAbreComTipoPontosEPeriodo) {
  auto r = Abrir(8410);
  EXPECT_EQ(r->cbxTipoItinerario->currentText().toStdString(), "Semanal");
  EXPECT_EQ(r->cbxDiaSemana->currentText().toStdString(), "Quarta");
  EXPECT_EQ(r->cbxPeriodoSemanal->currentText().toStdString(), "TARDE PLANEJADOR");
  EXPECT_EQ(r->edtSemanaHoraInicio->text().toStdString(), "09:15");
  EXPECT_EQ(r->edtDescricao->text().toStdString(), "ROTA GUARDADA");
  EXPECT_EQ(r->DescricaoItinerario(), "ROTA GUARDADA");
  EXPECT_EQ(r->cbxTipoPartida->currentIndex(), 1);
  EXPECT_EQ(r->edtPontoPartida->text().toStdString(), "CLIENTE PARTIDA");
  EXPECT_EQ(r->cbxTipoChegada->currentIndex(), 0);
  ASSERT_EQ(r->Paradas().QuantidadeRegistros(), 2);
  r->Paradas().Primeiro();
  EXPECT_EQ(r->Paradas().ValorCampo("PERMANENCIA_HORA").ComoTexto(), "45m00s");
  // Routed and weekly: the weekday's first letters and the time.
  EXPECT_EQ(r->Paradas().ValorCampo("CHEGADA").ComoTexto(), "QUA - 09h15m");
  r->Paradas().Ultimo();
  EXPECT_EQ(r->Paradas().ValorCampo("PERMANENCIA_HORA").ComoTexto(), "09h00m");
  EXPECT_EQ(r->Paradas().ValorCampo("CHEGADA").ComoTexto(), "") << "no planned arrival";
  // The operation has no templates: the saved itinerary gets the default settings and bands.
  EXPECT_EQ(r->Configuracao().QuantidadeRegistros(), 1);
  EXPECT_EQ(r->Velocidades().QuantidadeRegistros(), 5);
  EXPECT_EQ(r->TipoItinerario(), 1);
  EXPECT_EQ(r->CodigoOperacao(), 8410);
}

TEST_F(RoteirizadorTela, ListaAbreOPlanejadorPelaFabrica) {
  cliente::RegistrarTelasItinerarios();
  ASSERT_TRUE(cliente::TfrmFormSkinMDI::ClasseRegistrada("TfrmRoteirizador"));
  std::unique_ptr<cliente::TfrmFormSkin> f(cliente::TfrmFormSkinMDI::Criar("TfrmRoteirizador", nullptr));
  EXPECT_NE(dynamic_cast<TfrmRoteirizador*>(f.get()), nullptr);
  EXPECT_NE(dynamic_cast<cliente::roteirizacao::IPlanejadorRota*>(f.get()), nullptr);
}

}  // namespace

namespace {

TEST_F(RoteirizadorTela, CloneGravadoNaHoraECanceladoSome) {
  const std::string antes = Texto(
      "SELECT DESCRICAO || '/' || ROTEIRIZADO || '/' || (SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_CONFIG C WHERE "
      "C.CODIGOVEICULOITINERARIO = 8410) FROM VEICULOS_ITINERARIOS WHERE CODIGO = 8410");
  auto r = Abrir(8410, true);
  const int copia = r->Codigo;
  ASSERT_GT(copia, 0);
  ASSERT_NE(copia, 8410);
  EXPECT_EQ(r->edtDescricao->text().toStdString(), "");
  const auto sel = [&](const char* sql) { return Texto(fmt::format(fmt::runtime(sql), copia)); };
  EXPECT_EQ(sel("SELECT COALESCE(DESCRICAO, '') || '/' || ROTEIRIZADO || '/' || TIPO_ITINERARIO || '/' || APAGADO "
                "FROM VEICULOS_ITINERARIOS WHERE CODIGO = {}"),
            "/F/S/F");
  EXPECT_EQ(sel("SELECT LIST(DESCRICAO || ':' || ROTEIRIZADO, ',') FROM (SELECT DESCRICAO, ROTEIRIZADO FROM "
                "VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGOVEICULOITINERARIO = {} ORDER BY POSICAO)"),
            "CLIENTE PARTIDA:F,SAO PAULO:F");
  EXPECT_EQ(sel("SELECT (SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_CONFIG WHERE CODIGOVEICULOITINERARIO = {0}) || '/' "
                "|| (SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_TABELA WHERE CODIGOVEICULOITINERARIO = {0}) FROM "
                "RDB$DATABASE"),
            "1/5");
  {
    // Whatever the screen asks on leaving is answered; the copy must be gone either way.
    TRespondedor m({"&Sim"});
    r->actCancelar->trigger();
  }
  EXPECT_EQ(sel("SELECT APAGADO FROM VEICULOS_ITINERARIOS WHERE CODIGO = {}"), "T");
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || ROTEIRIZADO || '/' || (SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_CONFIG "
                  "C WHERE C.CODIGOVEICULOITINERARIO = 8410) FROM VEICULOS_ITINERARIOS WHERE CODIGO = 8410"),
            antes)
      << "the source is unchanged";
}

}  // namespace
