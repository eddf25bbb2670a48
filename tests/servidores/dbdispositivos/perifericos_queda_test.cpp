// A card reader's batches while the database is away: they wait unacknowledged and are stored once,
// in packet sequence, when it comes back.
#include <gtest/gtest.h>

#include "plataforma/bd/reconexao.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "tests/plataforma/bd/queda_banco.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

namespace {

using namespace dbd;
using namespace teste_dbd;
using namespace teste_bd;
using plataforma::bd::TBancoDados;
using plataforma::bd::TEstadoBanco;

TEST(PerifericosQueda, LotesDuranteAQuedaSaoGravadosUmaVezEmSequencia) {
  DBDispositivos_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("dbd_perif_queda");
  plataforma::config::DefinirPastaPrograma(pasta);
  const auto arquivo = teste::NovoBancoServidor("dbd_perif_queda");
  Semear("127.0.0.1:" + arquivo.string());
  {
    // The seeding connection lives only in this block, so it is gone before the worker starts and
    // the database is taken away.
    TBancoDados admin(ParametrosServidor(arquivo));
    RemoverPerifericosDemonstracao(admin);
    Executar(admin,
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (1001, "
             "'P1001', 5, 'F')");
    Executar(admin,
             "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
             "CODIGOAVLS) VALUES (1001, 1, 1001, 'F', 1)");
    // With 10 as the last stored packet, serials 11 to 13 continue the sequence; a gap would ask
    // for a download and fail the test.
    Executar(admin, "INSERT INTO DISPOSITIVOS_INFO_RFID (CODIGODISPOSITIVO, ULTIMO_PACOTE_RFID) VALUES (1, 10)");
  }
  TNorvaleLogger logPrincipal;
  logPrincipal.SetDiretorio("Logs/DBDispositivos/");
  TContextoProcessar ctx;
  ctx.Banco.TextoConexao = teste::TextoConexaoTcp(arquivo);
  ctx.LogPrincipal = &logPrincipal;
  ctx.EstadoBanco = std::make_shared<TEstadoBanco>("127.0.0.1:" + arquivo.string(), [](const std::string&) {});
  // Each count opens its own connection, and a failed one gives -1, so a polled comparison is
  // simply tried again instead of ending the test with an exception.
  auto contar = [&](const std::string& sql) -> int64_t {
    try {
      TBancoDados b(ParametrosServidor(arquivo));
      return Contar(b, sql);
    } catch (const std::exception&) {
      return -1;
    }
  };
  std::vector<std::weak_ptr<void>> tokens;
  auto liberados = [&] {
    int n = 0;
    for (auto& t : tokens) n += t.expired() ? 1 : 0;
    return n;
  };
  {
    auto w = std::make_shared<TProcessarRFID>(ctx, 0);
    w->DefinirSaidaComandos([](const DBDispositivos_Intf::TEnvioComandos&) { ADD_FAILURE() << "download asked"; });
    w->Iniciar();
    // The vehicle list comes from the database, so it must be loaded before the outage begins.
    ASSERT_TRUE(Aguardar([&] { return w->VeiculosEmCache() == 1; }));
    {
      TBancoFora fora(arquivo);
      for (int serial = 11; serial <= 13; ++serial) {
        TLotePeriferico l;
        l.NumeroSerie = "N0000001";
        l.Tecnologia = "10";
        l.IdentificadorDispositivo = "13";
        TAlarmeV2 a;
        a.Serial_Sincronizacao = serial;
        // One minute per serial (1440 in a day): serial 11 falls at 12:11, and the GMT time is
        // three hours later.
        a.DataHora = 46000.5 + serial / 1440.0;
        a.DataHoraGMT = a.DataHora + 0.125;
        l.Alarmes.push_back(a);
        auto token = std::make_shared<int>(serial);
        tokens.push_back(token);
        // The batch takes the only strong reference and the test keeps a weak one, so expiry shows
        // that the worker's side has let go.
        l.Conclusao = std::move(token);
        w->AdicionarLote(std::move(l));
      }
      ASSERT_TRUE(Aguardar([&] { return ctx.EstadoBanco->Quedas() == 1; }));
      // Without these waits the zero below could pass merely because the worker had not yet tried
      // to store anything.
      ASSERT_TRUE(Aguardar([&] { return ctx.EstadoBanco->Falhas() >= 2; }));
      EXPECT_EQ(liberados(), 0) << "acknowledged while the database was away";
    }
    ASSERT_TRUE(Aguardar([&] { return contar("SELECT COUNT(*) FROM RFID_EVENTOS") == 3; }, 60s));
    // Polled separately, since the rows can be visible before the tokens are released.
    EXPECT_TRUE(Aguardar([&] { return liberados() == 3; }));
    // Three rows could still hide one packet stored twice and another lost; three distinct numbers
    // rule that out.
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT ID_PACOTE) FROM RFID_EVENTOS"), 3);
    EXPECT_EQ(contar("SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = 1"), 13);
    w->EncerrarThread();
  }
  plataforma::config::DefinirPastaPrograma({});
}

}  // namespace
