// Frame reader, payload kinds, login answer, device time, buffer lines and the tunnel's
// contract list: the pure parts of the link protocol.
#include <gtest/gtest.h>

#include <vector>

#include <fmt/format.h>

#include "contrato/TunelZoro_Intf.h"
#include "plataforma/base/datahora.h"
#include "servidores/tunel/envio.h"
#include "servidores/tunel/protocolo.h"

using namespace tunel;

namespace {

struct Evento {
  std::string tipo;
  int a = 0, b = 0, c = 0;
  std::string dados;
};

std::vector<Evento> Ler(const std::string& bytes, size_t pedaco) {
  std::vector<Evento> ev;
  TLeitorQuadros::TEventos e;
  e.Ping = [&] { ev.push_back({"P", 0, 0, 0, {}}); };
  e.Cabecalho = [&](uint8_t r, uint8_t d, uint16_t t) { ev.push_back({"H", r, d, t, {}}); };
  e.Parte = [&](std::string_view p, int n, int t) { ev.push_back({"D", n, t, 0, std::string(p)}); };
  e.Erro = [&](TLeitorQuadros::TErro, uint8_t b) { ev.push_back({"E", b, 0, 0, {}}); };
  TLeitorQuadros l(e);
  for (size_t i = 0; i < bytes.size(); i += pedaco) l.Alimentar(std::string_view(bytes).substr(i, pedaco));
  return ev;
}

TEST(LeitorQuadros, OsEventosNaoDependemDeComoOsBytesChegam) {
  std::string longo(1500, 'x');
  longo[0] = '[';
  longo[1] = 'a';
  const std::string fluxo = "P" + MontarQuadro(0, 1, "[[") + MontarQuadro(12, 1, longo) + "P" + MontarQuadro(3, 4, "");
  for (size_t pedaco : {1u, 2u, 7u, 545u, 4096u}) {
    auto ev = Ler(fluxo, pedaco);
    ASSERT_EQ(ev.size(), 9u) << pedaco;
    EXPECT_EQ(ev[0].tipo, "P");
    EXPECT_EQ(ev[1].tipo, "H");
    EXPECT_EQ(ev[2].dados, "[[");
    EXPECT_EQ(ev[3].a, 12);
    EXPECT_EQ(ev[3].c, 1500);
    // A long payload comes out in parts of 545, 545 and 410 bytes, numbered of 3.
    EXPECT_EQ(ev[4].dados.size(), 545u);
    EXPECT_EQ(ev[5].dados.size(), 545u);
    EXPECT_EQ(ev[6].dados.size(), 410u);
    EXPECT_EQ(ev[6].a, 3);
    EXPECT_EQ(ev[6].b, 3);
    EXPECT_EQ(ev[4].dados + ev[5].dados + ev[6].dados, longo);
    EXPECT_EQ(ev[7].tipo, "P");
    EXPECT_EQ(ev[8].tipo, "H");  // a zero-length frame: header only
    EXPECT_EQ(ev[8].c, 0);
  }
}

TEST(LeitorQuadros, ByteDeTipoInvalidoParaALeitura) {
  auto ev = Ler(std::string("P\x01tZZ", 5), 3);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].tipo, "E");
  EXPECT_EQ(ev[1].a, 1);
}

TEST(LeitorQuadros, QuadroIncompletoFicaPendente) {
  std::vector<Evento> ev;
  TLeitorQuadros::TEventos e;
  e.Parte = [&](std::string_view p, int, int) { ev.push_back({"D", 0, 0, 0, std::string(p)}); };
  TLeitorQuadros l(e);
  std::string q = MontarQuadro(0, 1, "abcdef");
  l.Alimentar(q.substr(0, 8));
  EXPECT_TRUE(l.NoMeioDeQuadro());
  EXPECT_TRUE(ev.empty());
  l.Alimentar(q.substr(8));
  EXPECT_FALSE(l.NoMeioDeQuadro());
  ASSERT_EQ(ev.size(), 1u);
}

TEST(Protocolo, TipoPorPrimeirosBytes) {
  struct Caso {
    std::string p;
    uint8_t tipo;
  } casos[] = {{"", tmVazia},
               {"[[", tmRespostaOK},
               {std::string("[\x04", 2), tmBaixaLog},
               {"[Z", tmRespostaErro},
               {"[c", tmRespostaDesconexao},
               {"[]", tmRespostaInvalida},
               {std::string("[\x01NV000001", 10), tmLogin},
               {"[b123", tmDados},
               {"[", tmDados},
               {"x", tmDados}};
  for (auto& c : casos) EXPECT_EQ(TipoPayload(c.p), c.tipo) << c.p;
  TMensagemTunel m;
  m.Interpretar(std::string("[\x01NV000001\x05", 11));
  EXPECT_EQ(m.NumeroSerie, "NV000001");
}

TEST(Protocolo, LoginCurtoNaoLeAlemDoRegistro) {
  auto d = LerLogin(std::string("[\x01NV01", 6));
  EXPECT_EQ(d.NumeroSerie, "NV01");
  EXPECT_EQ(d.PeriodoPing, 0);
  EXPECT_FALSE(d.WeekNumberRollover);
  std::string r = std::string("[\x01NV000001", 10) + '\x07' + std::string(4, '\0') + '\x80';
  d = LerLogin(r);
  EXPECT_EQ(d.PeriodoPing, 7);
  EXPECT_TRUE(d.WeekNumberRollover);
}

TEST(Protocolo, RespostaDeLoginTem19BytesETamanho8) {
  std::array<uint8_t, 8> token{1, 2, 3, 4, 5, 6, 7, 8};
  auto r = RespostaLogin(12, token, {2107, 5, 1, 13, 0, 0});
  ASSERT_EQ(r.size(), 19u);
  EXPECT_EQ(r.substr(0, 5), std::string("t\x01\x0c\x00\x08", 5));
  EXPECT_EQ(r.substr(5, 8), std::string("\1\2\3\4\5\6\7\x08", 8));
  EXPECT_EQ(r.substr(13), std::string("\x6b\x05\x01\x0d\x00\x00", 6));  // 107, 5, 1, 13, 0, 0
}

TEST(Protocolo, HoraDoDispositivoComRollover) {
  const double local = plataforma::CodificarDataHora(2026, 12, 15, 10, 0, 0);
  auto h = DecomporHora(HoraDispositivo(local, false, true));
  EXPECT_EQ(h.ano, 2107);
  EXPECT_EQ(h.mes, 5);
  EXPECT_EQ(h.dia, 1);
  EXPECT_EQ(h.hora, 13);
  h = DecomporHora(HoraDispositivo(local, true, false));
  EXPECT_EQ(h.hora, 12);
  EXPECT_EQ(h.ano, 2026);
}

TEST(Protocolo, QuadroLongoDemaisNaoECortado) {
  EXPECT_EQ(MontarQuadro(1, 0, std::string(65535, 'a')).size(), 65540u);
  EXPECT_THROW(MontarQuadro(1, 0, std::string(65536, 'a')), ETamanhoQuadro);
}

TEST(Protocolo, SerialNuncaSaiDaPasta) {
  struct Caso {
    std::string serial, nome;
  } casos[] = {{"NV000001", "NV000001"},        {"../../x", "______x"}, {"a/b\\c", "a_b_c"}, {"..", "__"}, {"", "_"},
               {std::string("N\0V", 3), "N_V"}, {"NV 01", "NV_01"}};
  for (auto& c : casos) EXPECT_EQ(SerialParaCaminho(c.serial), c.nome);
}

TEST(Protocolo, TopicoPorComponente) {
  std::pair<int, std::string> casos[] = {{0, "AvlQuorel"},     {3, "TecladoQuorel"},   {10, "TecladoQuorel"},
                                         {11, "MobileQuorel"}, {27, "MobileQuorel"},   {12, "CanQuorel"},
                                         {13, "RfidQuorel"},   {14, "SerialQuorel"},   {28, "APCQuorel"},
                                         {31, "MifareQuorel"}, {5, "ServidorGenerico"}};
  for (auto& [rem, t] : casos) EXPECT_EQ(TopicoServidor(rem), t) << rem;
}

TEST(Buffer, LinhaIdaEVolta) {
  struct Caso {
    int tipo;
    int64_t id;
    std::string serial;
    int rem, codigo;
    std::string info, msg;
  } casos[] = {
      {1, 0x12, "NV000001", 12, 0, "", std::string("[a\x00\xff", 4)},
      {3, 0x12345678, "NV000002", 0, -33, "2 de 3", "[b" + std::string(600, 'z')},  // wider than the columns
      {2, 1, "AB", 0, 7, "", "[p"},                                                 // short serial padded
      {1, 5, "NV 00 01", 31, 1, "", "[@"},                                          // blanks inside the serial
  };
  for (auto& c : casos) {
    TLinhaBuffer l;
    l.Momento = "2026-12-15 10:00:00";
    l.Tipo = c.tipo;
    l.Envio = {c.id, c.serial, c.rem, c.msg, c.codigo, c.info, 0, {}};
    std::string linha = FormatarLinhaBuffer(l);
    TLinhaBuffer v;
    ASSERT_TRUE(LerLinhaBuffer(linha, v)) << linha;
    EXPECT_EQ(v.Tipo, c.tipo);
    EXPECT_EQ(v.Envio.IDThread, c.id);
    EXPECT_EQ(v.Envio.NumeroSerie, c.serial);
    EXPECT_EQ(v.Envio.Rem, c.rem);
    EXPECT_EQ(v.Envio.CodigoComando, c.codigo);
    EXPECT_EQ(v.Envio.Informacao, c.info);
    EXPECT_EQ(v.Envio.Mensagem, c.msg);
  }
  TLinhaBuffer l;
  l.Momento = "2026-12-15 10:00:00";
  l.Envio = {0x12, "NV000001", 12, "[a", 0, "", 0, {}};
  EXPECT_EQ(FormatarLinhaBuffer(l), "2026-12-15 10:00:00 01 000012 NV000001 000C 0000  5B61");
  EXPECT_EQ(NomeArquivoBuffer(12, "2026-12-15"), "000C_2026-12-15.buf");
  TLinhaBuffer v;
  EXPECT_FALSE(LerLinhaBuffer("lixo", v));
  EXPECT_FALSE(LerLinhaBuffer("2026-12-15 10:00:00 01 000012 NV000001 000C 0000  5B6", v));
}

// The command key is a BIGINT. Earlier releases wrote its 32 bits (a negative key as its two's
// complement in 8 digits); their lines still read as they meant them, and a key past the 32-bit
// range is written so that it cannot be taken for one of theirs.
TEST(Buffer, ChaveDeComandoDe64BitsELinhasAntigas) {
  struct Caso {
    int64_t chave;
    const char* campo;  // as written
  } novos[] = {
      {0, "0000"},
      {7, "0007"},
      {-33, "FFFFFFDF"},
      {INT64_C(2147483647), "7FFFFFFF"},
      {INT64_C(2147483648), "080000000"},
      {INT64_C(3000000000), "0B2D05E00"},
      {INT64_C(4294967295), "0FFFFFFFF"},
      {INT64_C(4294967296), "100000000"},
      {INT64_C(-2147483649), "FFFFFFFF7FFFFFFF"},
  };
  for (auto& c : novos) {
    SCOPED_TRACE(c.chave);
    TLinhaBuffer l;
    l.Momento = "2026-12-15 10:00:00";
    l.Tipo = 1;
    l.Envio = {0x12, "NV000001", 12, "[a", c.chave, "", 0, {}};
    const std::string linha = FormatarLinhaBuffer(l);
    EXPECT_EQ(linha, fmt::format("2026-12-15 10:00:00 01 000012 NV000001 000C {}  5B61", c.campo));
    TLinhaBuffer v;
    ASSERT_TRUE(LerLinhaBuffer(linha, v)) << linha;
    EXPECT_EQ(v.Envio.CodigoComando, c.chave);
    EXPECT_EQ(v.Envio.Mensagem, "[a");
  }
  // Lines as an earlier release left them in the buffer folder.
  struct Antiga {
    const char* campo;
    int64_t chave;
  } antigas[] = {
      {"0000", 0}, {"0007", 7}, {"FFFFFFDF", -33}, {"7FFFFFFF", INT64_C(2147483647)}, {"80000000", INT32_MIN}};
  for (auto& c : antigas) {
    const std::string linha = fmt::format("2026-12-15 10:00:00 03 000012 NV000001 000C {} 3120646520 5B61", c.campo);
    TLinhaBuffer v;
    ASSERT_TRUE(LerLinhaBuffer(linha, v)) << linha;
    EXPECT_EQ(v.Envio.CodigoComando, c.chave) << linha;
    EXPECT_EQ(v.Envio.Informacao, "1 de ");
  }
}

TEST(Corpos, ChaveDeComandoDe64Bits) {
  for (int64_t chave : {INT64_C(2147483648), INT64_C(3000000000), INT64_C(4294967296)}) {
    TEnviaServidores e{0x2A, "NV000001", 12, "[a", chave, "1 de 3", tmDados, {}};
    const std::string membro = fmt::format("\"CodigoComando\":{},", chave);
    EXPECT_NE(CorpoProcessar(e).find(membro), std::string::npos) << CorpoProcessar(e);
    EXPECT_NE(CorpoAcumular(e).find(membro), std::string::npos) << CorpoAcumular(e);
    EXPECT_NE(CorpoPacotesEnviados(e).find(membro), std::string::npos) << CorpoPacotesEnviados(e);
  }
}

TEST(Corpos, MembrosNaOrdemDosServidores) {
  TEnviaServidores e{0x2A, "NV000001", 12, std::string("[a\xe9", 3), 5, "1 de 3", tmDados, {}};
  EXPECT_EQ(CorpoProcessar(e), R"({"IDThread":"42","NumeroSerieAVL":"NV000001","NumeroSerieMobile":"","Periferico":12,)"
                               "\"Mensagem\":\"[a\xc3\xa9\",\"CodigoComando\":5,\"TunelOrigem\":\"00\"}");
  EXPECT_EQ(CorpoAcumular(e),
            R"({"IDThread":"42","NumeroSerie":"NV000001","NumeroSerieMobile":"","Periferico":12,)"
            "\"Mensagem\":\"[a\xc3\xa9\",\"CodigoComando\":5,\"Informacao\":\"1 de 3\",\"TunelOrigem\":\"00\"}");
  EXPECT_EQ(CorpoPacotesEnviados(e), "{\"CodigoComando\":5,\"Pacotes\":\"[a\xc3\xa9\",\"TunelOrigem\":\"00\"}");
  // A journalled frame's name travels in a header of the broker message: the bodies stay as the
  // device servers read them.
  const auto semNome = CorpoProcessar(e);
  e.IdentificadorEnvio = "diario:{5B1E}:7";
  EXPECT_EQ(CorpoProcessar(e), semNome);
  EXPECT_EQ(CorpoAcumular(e).find("diario:"), std::string::npos);
}

TEST(ContratoTunel, ListaCresceEAtribuiComoOsServidoresEsperam) {
  TunelZoro_Intf::ListaAVLConectado l;
  std::vector<int> capacidades;
  for (int i = 0; i < 10; ++i) {
    l.Add("NV" + std::to_string(i));
    capacidades.push_back(l.GetCapacity());
  }
  EXPECT_EQ(capacidades, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 12, 12}));
  EXPECT_THROW(l.Delete(l.GetCount()), std::exception);
  EXPECT_THROW(l.GetItems(-1), std::exception);

  TunelZoro_Intf::ListaTunelZoroConectados a, b;
  auto& t = a.Add();
  t.Tunel = "T1";
  t.GetZoroConectados().Add("NV000001");
  b.Assign(a);
  b[0]->GetZoroConectados().Add("NV000002");
  EXPECT_EQ(a[0]->GetZoroConectados().GetCount(), 1);
  EXPECT_EQ(b[0]->Tunel, "T1");
}

}  // namespace
