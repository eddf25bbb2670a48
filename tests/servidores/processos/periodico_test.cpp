// The position mover on an embedded database: batches, the waiting list, what stays in the buffer
// after an error, and the vehicle's row taking only newer positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <mutex>
#include <vector>

#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/processos/uProcessarPeriodico.h"
#include "tests/servidores/processos/suporte_processos.h"

using namespace processos;
using namespace teste_proc;
using TipoGeoReferenciamento_Intf::ListaPontoPeriodico;

namespace {

class Periodico : public ::testing::Test {
protected:
  void SetUp() override {
    TipoGeoReferenciamento_Intf::Registrar();
    pasta = teste::PastaTemporaria("proc_periodico");
    plataforma::config::DefinirPastaPrograma(pasta);
    std::string passo;
    logp = CriarLogger("Logs/Teste/", "LogPeriodicos_", passo);
    arquivo = teste::NovoBancoEmbarcado("proc_periodico");
    Preparar(arquivo.string());
    // The workers as the processing server's own user with its role; the test's own rows as SYSDBA.
    ctx.Banco.TextoConexao = teste::TextoConexaoEmbarcadoComo(arquivo, "NORVALE_PROCESSOS");
    ctx.LogPrincipal = logp.get();
    plataforma::bd::ParametrosConexao p =
        ParametrosConexaoProcessos(TConfigBanco{teste::TextoConexaoEmbarcado(arquivo)});
    banco = std::make_unique<plataforma::bd::TBancoDados>(p);
    host.MaxPeriodicosProcessados = [this] { return lote.load(); };
    host.TempoMaximoEsperaPeriodico = [] { return 0; };
    host.Agora = [this] { return plataforma::Agora() + adiantamento.load(); };
    host.Enviar = [this](const ListaPontoPeriodico& l) {
      std::lock_guard g(m);
      enviados.push_back(l.GetCount());
      for (int i = 0; i < l.GetCount(); ++i) hodometros.push_back(static_cast<int>(l[i]->Hodometro));
    };
  }
  void TearDown() override {
    mover.reset();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  void Iniciar() { mover = std::make_unique<TProcessarPeriodico>(*logp, ctx, host); }
  // The worker's clock past the read rule's 15 seconds: its next cycle reads the buffer again,
  // without the test sitting the seconds out.
  void PassarRegraDeLeitura() { adiantamento = adiantamento.load() + 16.0 / 86400.0; }
  int64_t Buffer() { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP"); }
  int64_t Linhas() { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO"); }
  int64_t Duplicadas() {
    return Contar(*banco,
                  "SELECT COUNT(*) FROM (SELECT CODIGODISPOSITIVO, DATAHORA_GMT FROM RASTREAMENTO_PERIODICO "
                  "GROUP BY 1, 2 HAVING COUNT(*) > 1)");
  }
  std::vector<int> Enviados() {
    std::lock_guard g(m);
    return enviados;
  }
  size_t TotalEnviado() {
    size_t n = 0;
    for (int k : Enviados()) n += static_cast<size_t>(k);
    return n;
  }
  // 1,200 positions over `unidades` units, the write of position 700 failing: the worker ends.
  void FalharNaPosicao700(int unidades) {
    SemVinculos();
    Bufferizar(*banco, 1200, unidades);
    Executar(*banco, "CREATE EXCEPTION E_TESTE_PERIODICO 'falha de teste'");
    Executar(*banco,
             "CREATE TRIGGER T_TESTE_PERIODICO FOR RASTREAMENTO_PERIODICO BEFORE INSERT AS BEGIN "
             "IF (NEW.HODOMETRO = 700) THEN EXCEPTION E_TESTE_PERIODICO; END");
    // The trigger holds what its body uses, as the schema's triggers do: the processing server's role does not.
    Executar(*banco, "GRANT USAGE ON EXCEPTION E_TESTE_PERIODICO TO TRIGGER T_TESTE_PERIODICO");
    Iniciar();
    ASSERT_TRUE(Aguardar([&] { return mover->Encerrado(); }, 30s));
    EXPECT_EQ(Linhas() + Buffer(), 1200);
    EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP WHERE HODOMETRO = 700"), 1);
    EXPECT_EQ(TotalEnviado(), static_cast<size_t>(Linhas()));  // what was committed is announced
  }
  // The fault mended, the next worker writes the rest once and announces each position once.
  void SemFalhaORestoUmaVez() {
    Executar(*banco, "DROP TRIGGER T_TESTE_PERIODICO");
    mover.reset();
    Iniciar();
    ASSERT_TRUE(Aguardar([&] { return Buffer() == 0; }, 30s));
    EXPECT_EQ(Linhas(), 1200);
    EXPECT_EQ(Duplicadas(), 0);
    EXPECT_TRUE(Aguardar([&] { return TotalEnviado() == 1200; }, 10s));
    std::lock_guard g(m);
    std::vector<int> h = hodometros;
    std::sort(h.begin(), h.end());
    EXPECT_EQ(std::adjacent_find(h.begin(), h.end()), h.end()) << "a position announced twice";
  }
  // Every position makes its own row: no unit has a live link to a last-position row.
  void SemVinculos() { Executar(*banco, "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T'"); }

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<TNorvaleLogger> logp;
  TContextoProcessar ctx;
  THostPeriodico host;
  std::atomic<int> lote{1300};
  std::atomic<double> adiantamento{0};  // days added to the worker's clock
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  std::unique_ptr<TProcessarPeriodico> mover;
  std::mutex m;
  std::vector<int> enviados;
  std::vector<int> hodometros;
};

// 3,000 buffered positions, batches of 1,300: one read, three messages of 1,300, 1,300 and 400, in
// buffer order, and the buffer ends empty.
TEST_F(Periodico, TresMilPosicoesEmLotesDe1300ComUmaLeitura) {
  SemVinculos();
  Bufferizar(*banco, 3000);
  Iniciar();
  // Each batch is announced before its transaction commits: the buffer empties just after.
  ASSERT_TRUE(Aguardar([&] { return TotalEnviado() == 3000 && Buffer() == 0; }, 60s)) << TotalEnviado();
  EXPECT_EQ(Enviados(), (std::vector<int>{1300, 1300, 400}));
  EXPECT_EQ(mover->Leituras(), 1u);
  EXPECT_EQ(Buffer(), 0);
  EXPECT_EQ(Linhas(), 3000);
  EXPECT_EQ(Duplicadas(), 0);
  std::lock_guard g(m);
  for (size_t i = 0; i < hodometros.size(); ++i) ASSERT_EQ(hodometros[i], static_cast<int>(i)) << "ordem do buffer";
}

// A buffer longer than ten batches is one read fetched in slices, each slice as soon as the last is
// written (not after the read rule's wait), in buffer order, every position once. The first slice
// is one batch (writing starts without waiting for ten batches to come in), each next one twice
// the one before, up to ten batches.
TEST_F(Periodico, BufferLongoEUmaLeituraEmFatiasNaOrdemDoBuffer) {
  SemVinculos();
  lote = 100;
  Bufferizar(*banco, 2500);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return TotalEnviado() == 2500 && Buffer() == 0; }, 60s)) << TotalEnviado();
  EXPECT_EQ(mover->Leituras(), 1u);
  EXPECT_EQ(mover->FatiasLidas(), 6u);  // 100, 200, 400, 800, 1,000 and an empty one
  EXPECT_EQ(Linhas(), 2500);
  EXPECT_EQ(Duplicadas(), 0);
  std::lock_guard g(m);
  ASSERT_EQ(hodometros.size(), 2500u);
  for (size_t i = 0; i < hodometros.size(); ++i) ASSERT_EQ(hodometros[i], static_cast<int>(i)) << "ordem do buffer";
}

// After a full batch the buffer is read again a second later, not after the read rule's 15 seconds,
// also when the read's last slice came in only after that batch (the first slice is one batch).
TEST_F(Periodico, DepoisDeUmLoteCheioOBufferELidoDeNovoLogo) {
  SemVinculos();
  lote = 100;
  Bufferizar(*banco, 150);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return TotalEnviado() == 150 && Buffer() == 0; }, 30s)) << TotalEnviado();
  Bufferizar(*banco, 10, 100, 46372.5, 150);
  EXPECT_TRUE(Aguardar([&] { return TotalEnviado() == 160; }, 10s)) << TotalEnviado();
}

// A batch of many vehicles is written by several transactions side by side; one of them fails: the
// positions the others committed are announced and out of the buffer, the failing one's are all
// still in it (the one that failed among them), and the next worker writes them once.
TEST_F(Periodico, ErroDeUmEscritorNaoLevaOsOutrosNemDuplica) {
  FalharNaPosicao700(100);
  EXPECT_GT(Linhas(), 0);  // the other writers' positions
  EXPECT_LT(Linhas(), 1200);
  SemFalhaORestoUmaVez();
}

// Positions buffered while a batch is written (late commits of the store included) are neither
// taken from the buffer unwritten nor written twice.
TEST_F(Periodico, PosicoesQueChegamDuranteOsLotesSaoGravadasUmaVez) {
  SemVinculos();
  lote = 200;
  Bufferizar(*banco, 1000);
  Iniciar();
  for (int k = 1; k <= 5; ++k) Bufferizar(*banco, 200, 100, 46372.5, 1000 * k);
  ASSERT_TRUE(Aguardar([&] { return TotalEnviado() == 2000 && Buffer() == 0; }, 60s)) << TotalEnviado();
  EXPECT_EQ(Linhas(), 2000);
  EXPECT_EQ(Duplicadas(), 0);
}

// A database error in the middle of a batch: what was committed left the buffer, what was not is
// still in it; the worker ends (the host makes a new one), and the new one writes the rest once.
TEST_F(Periodico, ErroNoMeioDoLoteDeixaNoBufferOQueNaoFoiGravado) {
  FalharNaPosicao700(1);  // one vehicle: all its positions go through one transaction
  // Commits every 500: positions 0..499 are in, 500..1199 wait in the buffer.
  EXPECT_EQ(Linhas(), 500);
  EXPECT_EQ(Contar(*banco, "SELECT MIN(HODOMETRO) FROM RASTREAMENTO_PERIODICO_TEMP"), 500);
  SemFalhaORestoUmaVez();
}

// The next slice of a read is fetched while the batches before it are written. A batch whose
// announcement is refused (the broker away) stays buffered and is tried again, and the slice
// already fetched after it is dropped with it: every position is written once and announced once,
// in buffer order, none ahead of a batch still waiting.
TEST_F(Periodico, AnuncioRecusadoComAFatiaSeguinteJaLidaMantemAOrdem) {
  SemVinculos();
  lote = 100;
  Bufferizar(*banco, 1200, 1);
  std::atomic<int> chamadas{0};
  host.Enviar = [this, &chamadas](const ListaPontoPeriodico& l) {
    if (++chamadas == 4) throw std::runtime_error("broker ausente");  // the fourth batch, once
    std::lock_guard g(m);
    enviados.push_back(l.GetCount());
    for (int i = 0; i < l.GetCount(); ++i) hodometros.push_back(static_cast<int>(l[i]->Hodometro));
  };
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return TotalEnviado() == 1200 && Buffer() == 0; }, 60s)) << TotalEnviado();
  mover.reset();
  EXPECT_EQ(Linhas(), 1200);
  EXPECT_EQ(Duplicadas(), 0);
  std::lock_guard g(m);
  ASSERT_EQ(hodometros.size(), 1200u);
  for (size_t i = 0; i < hodometros.size(); ++i) ASSERT_EQ(hodometros[i], static_cast<int>(i)) << "ordem do buffer";
}

// The sector worker's side of the mover: what it is handed, position by position.
class SetoresRecebidos : public IProcessarSetores {
public:
  void AdicionarMacro(const ServidorDataBase_Intf::TListaSetores&, std::shared_ptr<TConclusaoMensagem>) override {}
  void AdicionarPeriodico(const ListaPontoPeriodico& l) override {
    std::lock_guard g(m);
    for (int i = 0; i < l.GetCount(); ++i) hodometros.push_back(static_cast<int>(l[i]->Hodometro));
  }
  void Finalizar() override {}
  bool Encerrado() const override { return false; }
  std::vector<int> Hodometros() {
    std::lock_guard g(m);
    return hodometros;
  }

private:
  std::mutex m;
  std::vector<int> hodometros;
};

// Every position a batch moves reaches the sector worker once, whichever of the side-by-side
// writers moved it; a batch that stays buffered for want of the announcement reaches it only when
// it moves.
TEST_F(Periodico, CadaPosicaoMovidaChegaUmaVezAosSetores) {
  SemVinculos();
  Bufferizar(*banco, 3000);
  auto setores = std::make_shared<SetoresRecebidos>();
  host.Setores = [setores] { return setores; };
  std::atomic<int> chamadas{0};
  host.Enviar = [this, &chamadas](const ListaPontoPeriodico& l) {
    if (++chamadas == 2) throw std::runtime_error("broker ausente");  // the second batch, once
    std::lock_guard g(m);
    enviados.push_back(l.GetCount());
  };
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Buffer() == 0 && setores->Hodometros().size() >= 3000; }, 60s))
      << setores->Hodometros().size();
  mover.reset();
  std::vector<int> h = setores->Hodometros();
  std::sort(h.begin(), h.end());
  ASSERT_EQ(h.size(), 3000u);
  for (size_t i = 0; i < h.size(); ++i) ASSERT_EQ(h[i], static_cast<int>(i)) << "each position once";
}

// With the unit's live link, the unit keeps one row holding its newest position; a copy of an
// older position that arrives later (delivered again) does not put the row back in time.
TEST_F(Periodico, LinhaDoVeiculoGuardaAPosicaoMaisNova) {
  Bufferizar(*banco, 1, 100, 46372.5);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Buffer() == 0 && TotalEnviado() == 1; }, 30s));
  Bufferizar(*banco, 1, 100, 46372.6, 5);  // unit 6: a new row
  Bufferizar(*banco, 1, 100, 46372.7);     // unit 1, newer
  PassarRegraDeLeitura();
  ASSERT_TRUE(Aguardar([&] { return Buffer() == 0 && TotalEnviado() == 3; }, 30s));
  Bufferizar(*banco, 1, 100, 46372.55);  // unit 1, older than its row
  PassarRegraDeLeitura();
  ASSERT_TRUE(Aguardar([&] { return Buffer() == 0 && TotalEnviado() == 4; }, 30s));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO WHERE CODIGODISPOSITIVO = 1"), 1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO WHERE CODIGODISPOSITIVO = 1 AND "
                   "DATAHORA_GMT = TIMESTAMP '2026-12-16 16:48:00'"),
            1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM VEICULOS_DISPOSITIVOS VD JOIN VEICULOSDISPOSITIVOS_PERIODICO VDP "
                   "ON VDP.CODIGO = VD.CODIGO JOIN RASTREAMENTO_PERIODICO RP ON RP.CODIGO = "
                   "VDP.CODIGOULTIMOPERIODICO WHERE VD.CODIGO IN (1, 6)"),
            2);
  EXPECT_EQ(mover->VeiculosAgendados(), 2u);
}

// Keys past 2^31 (a fleet after some years): the buffer key and the vehicle's last-position
// pointer are read whole, so the row is still overwritten rather than the mover failing.
TEST_F(Periodico, ChavesAcimaDe2a31) {
  Executar(*banco, "ALTER SEQUENCE GEN_RASTREAMENTO_PERIODICO RESTART WITH 3000000000");
  Executar(*banco, "ALTER SEQUENCE GEN_RASTREAMENTO_PERIODICO_TEMP RESTART WITH 3000000000");
  Bufferizar(*banco, 1, 100, 46372.5);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Buffer() == 0 && TotalEnviado() == 1; }, 30s));
  Bufferizar(*banco, 1, 100, 46372.7);  // unit 1, newer: overwrites its row through the pointer
  PassarRegraDeLeitura();
  ASSERT_TRUE(Aguardar([&] { return Buffer() == 0 && TotalEnviado() == 2; }, 30s));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO WHERE CODIGODISPOSITIVO = 1"), 1);
  EXPECT_EQ(
      Contar(*banco, "SELECT COUNT(*) FROM VEICULOSDISPOSITIVOS_PERIODICO WHERE CODIGOULTIMOPERIODICO > 2147483647"),
      1);
}

TEST(PeriodicoResumo, NomeCompletadoEContadores) {
  EXPECT_EQ(TProcessar::CompletarNome("TProcessarRotas"), "TProcessarRotas" + std::string(10, '.'));
  EXPECT_EQ(TProcessar::CompletarNome(std::string(30, 'x')), std::string(30, 'x'));
  EXPECT_EQ(TProcessar::CompletarNome("abcd").size(), 25u);
  const std::string a = ProximoNomeTransacao("ThrTProcessarRotas");
  const std::string b = ProximoNomeTransacao("ThrTProcessarRotas");
  ASSERT_EQ(a.rfind("cnx_ThrTProcessarRotas_", 0), 0u);
  EXPECT_EQ(std::stoi(b.substr(b.rfind('_') + 1)), std::stoi(a.substr(a.rfind('_') + 1)) + 1);
}

}  // namespace
