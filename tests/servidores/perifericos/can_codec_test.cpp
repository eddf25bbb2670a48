// The CAN, RFID and Mifare readers' byte formats: frame fields, card events, download progress
// and the command bytes written back (statistics request, alarm transfer, configuration group,
// driver lists).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/perifericos/uCodecPerifericos.h"

using namespace perifericos;

namespace {
std::string H(std::string_view hex) { return HexParaBytes(hex); }

// One configuration entry (position, kind, factor, rounding, length, value).
std::vector<std::string> Entrada(const std::string& pos, const std::string& tipo, const std::string& fator,
                                 const std::string& arred, const std::string& tam, const std::string& valor) {
  return {pos, tipo, fator, arred, tam, valor};
}
std::string Juntar(std::vector<std::vector<std::string>> grupos) {
  std::string r;
  for (auto& g : grupos)
    for (auto& v : g) {
      if (!r.empty()) r += '\r';
      r += "v=" + v;
    }
  return r;
}

TContextoDecodificacao Ctx(TDateTime agora, int fuso = -3) {
  TContextoDecodificacao c;
  c.Agora = [agora] { return agora; };
  c.RetornaFusoServidor = [fuso](const std::string&, int32_t, int32_t, TDateTime, int) { return fuso; };
  return c;
}
}  // namespace

TEST(CodecPerifericos, ProgressoDoPacoteRelayado) {
  struct Caso {
    const char* texto;
    int32_t atual, total;
  } casos[] = {{"3 de 10", 3, 10}, {" 1 de 5 ", 1, 5}, {"x de 5", 0, 5}, {"2 de y", 2, 0}, {"#7", 0, 7}, {"", 0, 0}};
  for (const auto& c : casos) {
    int32_t a = -1, t = -1;
    LerInformacao(c.texto, a, t);
    EXPECT_EQ(a, c.atual) << c.texto;
    EXPECT_EQ(t, c.total) << c.texto;
  }
  EXPECT_EQ(DadosAcumular(H("5B08AABB0102")), H("0102"));
  EXPECT_EQ(DadosAcumular(H("5B660001")), H("5B660001"));
}

TEST(CodecPerifericos, CamposDoPacoteDeDownloadEStatus) {
  auto p = LerPacoteDownload(H("5B66000100030004FFFF0A0B0C0D"));
  EXPECT_EQ(p.Atual, 1);
  EXPECT_EQ(p.Total, 3);
  EXPECT_EQ(p.Tamanho, 4);
  EXPECT_EQ(p.Dados, H("0A0B0C0D"));
  EXPECT_THROW(LerPacoteDownload(H("5B6600010003")), std::exception);  // cut before its length

  const std::string versao = "5B0A" + BytesParaHex("CAN1.0.0");
  auto s12 = LerStatusCan(H(versao + "1234"));
  EXPECT_EQ(s12.Versao.value_or("?"), "CAN1.0.0");
  EXPECT_EQ(s12.CRC, 0x1234);
  EXPECT_FALSE(s12.FlagBaixa.has_value());
  auto s10 = LerStatusCan(H(versao));
  EXPECT_EQ(s10.CRC, 0);
  auto s13 = LerStatusCan(H(versao + "123401"));
  EXPECT_EQ(s13.FlagBaixa.value_or(0), 1);
  EXPECT_FALSE(LerStatusCan(H("5B0A4341")).Versao.has_value());

  EXPECT_EQ(LerCRCCartao(H(versao + "ABCD")), 0xABCD);
  EXPECT_EQ(LerCRCCartao(H(versao)), 0);
  EXPECT_THROW(LerLoteCartao(H(versao + "ABCD")), std::exception);
  EXPECT_EQ(LerLoteCartao(H(versao + "ABCD0007")), 7);
  EXPECT_EQ(LerSerialLeitor(H("5B88" + BytesParaHex("MF1.2   ") + BytesParaHex("0000A1B2"))), "0000A1B2");
  EXPECT_THROW(LerSerialLeitor(H("5B88" + BytesParaHex("MF1.2   "))), std::exception);
}

namespace {
// One card-event record of a 103 packet.
std::string Registro(const std::string& data6, const std::string& lon, const std::string& lat, int evento,
                     const std::string& motorista, std::vector<std::string> infos) {
  std::string corpo = H("0001") + H("0002") + H(data6) + H(lon) + H(lat) + static_cast<char>(evento);
  corpo += static_cast<char>(motorista.size());
  corpo += motorista;
  corpo += static_cast<char>(infos.size());
  for (auto& i : infos) corpo += static_cast<char>(i.size()) + i;
  return std::string(1, '\x00') + static_cast<char>(corpo.size()) + corpo;
}
}  // namespace

TEST(CodecPerifericos, EventosDeCartao) {
  const TDateTime agora = plataforma::CodificarDataHora(2024, 3, 1, 12, 0, 0);
  auto ctx = Ctx(agora);
  const std::string cracha = H("2B1A000000000001");
  std::string pacote = H("5B670000") +
                       Registro("0E1E000A0513", "0107AC00", "00000000", 11, cracha + H("01"), {" ab ", "", "c"}) +
                       Registro("000000000000", "00000000", "00000000", 12, "", {}) +
                       Registro("0E1E000A0578", "00000000", "00000000", 13, "", {});
  auto l = ProcessarEventoRFID(ctx, "N0000010", pacote);
  ASSERT_EQ(l->GetCount(), 3);
  const auto& a = *l->GetItems(0);
  EXPECT_EQ(a.Longitude, -28800000);
  EXPECT_EQ(a.Latitude, 0);
  EXPECT_EQ(a.Evento, 11);
  EXPECT_EQ(a.Serial_Sincronizacao, 1);
  EXPECT_EQ(a.Sincronizador_Evento, 2);
  EXPECT_EQ(a.Motorista, "00000000001A2B");
  ASSERT_EQ(a.GetInformacoes_Dinamicas().GetCount(), 2);
  EXPECT_EQ(a.GetInformacoes_Dinamicas().GetItems(0), "ab");
  EXPECT_DOUBLE_EQ(a.DataHoraGMT, plataforma::CodificarDataHora(2019, 5, 10, 14, 30, 0));
  EXPECT_NEAR(a.DataHora, a.DataHoraGMT - 3.0 / 24, 1e-9);
  // Year byte 0: the server's time, no GMT time.
  EXPECT_DOUBLE_EQ(l->GetItems(1)->DataHora, agora);
  EXPECT_DOUBLE_EQ(l->GetItems(1)->DataHoraGMT, 0);
  EXPECT_TRUE(l->GetItems(1)->Motorista.empty());
  // Year byte 120: 2020 plus 1024 weeks.
  EXPECT_DOUBLE_EQ(l->GetItems(2)->DataHoraGMT, plataforma::CodificarDataHora(2020, 5, 10, 14, 30, 0) + 7168);

  // Header 102 has no event synchroniser: the date follows the serial.
  auto l102 = ProcessarEventoMifare(
      ctx, "N0000010",
      H("5B660000") + std::string(1, '\0') + '\x0F' + H("0001") + H("0E1E000A0513") + H("0000000000000000") + '\x07');
  ASSERT_EQ(l102->GetCount(), 0);  // no driver length: refused
  auto l102b = ProcessarEventoMifare(ctx, "N0000010",
                                     H("5B660000") + std::string(1, '\0') + '\x13' + H("0001") + H("0E1E000A0513") +
                                         H("0000000000000000") + '\x07' + '\x00' + '\x00');
  ASSERT_EQ(l102b->GetCount(), 1);
  EXPECT_EQ(l102b->GetItems(0)->Evento, 7);
  EXPECT_EQ(l102b->GetItems(0)->Sincronizador_Evento, 0);

  // Cut at every length: whole records only, never a crash.
  for (size_t n = 0; n <= pacote.size(); ++n) {
    auto c = ProcessarEventoRFID(ctx, "N0000010", pacote.substr(0, n));
    EXPECT_LE(c->GetCount(), 3);
    for (int i = 0; i < c->GetCount(); ++i) EXPECT_GT(c->GetItems(i)->Evento, 10) << n;
  }
}

TEST(CodecPerifericos, PedidoDeEstatisticoEAlarmes) {
  const std::string base = H("0102FFFF");
  const std::string data = "DataInicial=10/05/2019 14:30:00";
  EXPECT_EQ(MontarPedidoEstatistico(base, "Versao=h77\r" + data, false), H("01020F0A0513"));
  EXPECT_EQ(MontarPedidoEstatistico(base, "Versao=h78\r" + data, false), H("01020E1E000A0513"));
  EXPECT_THROW(MontarPedidoEstatistico(base, "Versao=h78\rDataInicial=xx", false), std::exception);
  EXPECT_EQ(TransmitirAlarmes(base, ""), "");
  EXPECT_EQ(TransmitirAlarmes(base, "  "), "");
  EXPECT_EQ(TransmitirAlarmes(base, "Qtde=300"), H("0102012C"));
  EXPECT_THROW(TransmitirAlarmes(base, "Qtde=abc"), std::exception);
}

TEST(CodecPerifericos, GrupoDeConfiguracaoCan) {
  struct Caso {
    std::vector<std::string> entrada;
    size_t pos;
    std::string esperado;
  } casos[] = {
      {Entrada("0", "B", "1:1", "P", "1", "01:30"), 0, H("5A")},
      {Entrada("0", "B", "1:1", "P", "1", "abc"), 0, H("FF")},
      {Entrada("3", "N", "1:1", "", "2", "123"), 3, H("123F")},
      {Entrada("5", "S", "1:1", "", "2", "abc"), 5, "ab"},
      {Entrada("7", "W", "1:1", "", "2", "258"), 7, H("0102")},
      {Entrada("7", "W", "1:1", "", "4", "258"), 7, H("00000102")},
      {Entrada("199", "W", "1:1", "", "2", "258"), 199, H("01")},  // kept inside the image
      {Entrada("9", "X", "1:1", "", "1", "$1F"), 9, H("1F")},
      {Entrada("9", "X", "1:1", "", "1", ""), 9, H("FF")},
  };
  for (const auto& c : casos) {
    std::string t = Juntar({{"1"}, c.entrada, {"0"}, {"0"}});
    std::string r = EnviarCGCan(H("AABB"), t);
    ASSERT_EQ(r.size(), 2 + 2 + 200u);
    EXPECT_EQ(r.substr(0, 4), H("AABB00C8"));
    EXPECT_EQ(BytesParaHex(r.substr(4 + c.pos, c.esperado.size())), BytesParaHex(c.esperado)) << t;
  }
  // An entry outside the image writes nothing and its five other lines are not read as the next
  // entry's: the entry after it is still written where it says.
  std::string t = Juntar(
      {{"2"}, Entrada("250", "B", "1:1", "", "1", "7"), Entrada("4", "B", "1:1", "", "1", "9"), {"-1"}, {"1"}, {"0"}});
  std::string r = EnviarCGCan({}, t);
  ASSERT_EQ(r.size(), 202u);
  std::string cg = r.substr(2);
  EXPECT_EQ(cg[4], '\x09');
  EXPECT_EQ(std::count(cg.begin(), cg.end(), '\x07'), 0);
  EXPECT_EQ(cg.substr(80, 8), std::string(8, '\xFF'));  // mask of all bits
  EXPECT_EQ(cg.substr(88, 8), H("0000000000000001"));   // bit 0 alone
}

TEST(CodecPerifericos, TabelasDosLeitoresDeCartao) {
  // "257": 8 bytes per entry, no length prefix, no masks.
  std::string lista = Juntar({{"3"},
                              Entrada("0", "N", "1:1", "", "4", "12345678"),
                              Entrada("8", "S", "1:1", "", "8", "JOAO"),
                              Entrada("16", "W", "1:1", "", "6", "65538")});
  std::string r = EnviarCGCartao(H("0102"), lista, true);
  ASSERT_EQ(r.size(), 2 + 24u);
  EXPECT_EQ(BytesParaHex(r.substr(2, 4)), "12345678");
  EXPECT_EQ(r.substr(10, 4), "JOAO");
  EXPECT_EQ(BytesParaHex(r.substr(18, 6)), "000000010002");  // wider than 4 bytes: leading zeros
  // An entry past the list's table writes nothing; the next one stays aligned.
  std::string fora = Juntar({{"2"}, Entrada("16", "B", "1:1", "", "1", "5"), Entrada("1", "B", "1:1", "", "1", "6")});
  r = EnviarCGCartao({}, fora, true);
  EXPECT_EQ(BytesParaHex(r), "FF06FFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  // A length running past the end is cut at it.
  r = EnviarCGCartao({}, Juntar({{"1"}, Entrada("6", "S", "1:1", "", "8", "ABCDEFGH")}), true);
  EXPECT_EQ(r.size(), 8u);
  EXPECT_EQ(r.substr(6), "AB");

  // "256": 00 C8 + 200 bytes, the masks at entries 11-26.
  std::string cg = Juntar({{"1"}, Entrada("0", "B", "1:1", "P", "1", "01:30"), {"-1"}, {"1"}, {"0"}});
  r = EnviarCGCartao(H("0102"), cg, false);
  ASSERT_EQ(r.size(), 2 + 2 + 200u);
  EXPECT_EQ(r.substr(2, 2), H("00C8"));
  EXPECT_EQ(r[4], '\x5A');
  EXPECT_EQ(r.substr(4 + 11, 8), std::string(8, '\xFF'));
  EXPECT_EQ(BytesParaHex(r.substr(4 + 19, 8)), "0000000000000001");

  // The driver list as the store writes it: positions in hexadecimal, 8-byte "W" card values; its
  // closing command with the cards' byte sum (0x1A + 0x2B + 0xFF = 324) and the batch.
  auto linha = [](std::string k, std::string v) { return k + "=" + v; };
  std::string loja;
  for (auto l :
       {linha("Tamanho", "2"), linha("IDENTIFICACAO", "$00"), linha("TIPO_CAMPO", "W"), linha("ESCALA", "01:01"),
        linha("ARREDONDAMENTO", "T"), linha("TAMANHOBYTES", "8"), linha("VALORFIXO", "6699"),
        linha("IDENTIFICACAO", "$08"), linha("TIPO_CAMPO", "W"), linha("ESCALA", "01:01"), linha("ARREDONDAMENTO", "T"),
        linha("TAMANHOBYTES", "8"), linha("VALORFIXO", "255")})
    loja += l + "\r";
  EXPECT_EQ(BytesParaHex(EnviarCGCartao(H("0102"), loja, true)),
            "0102"
            "0000000000001A2B"
            "00000000000000FF");
  std::string fim =
      "Tamanho=2\rIDENTIFICACAO=$01\rTIPO_CAMPO=W\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=8\r"
      "VALORFIXO=324\rIDENTIFICACAO=$03\rTIPO_CAMPO=W\rESCALA=01:01\rARREDONDAMENTO=T\r"
      "TAMANHOBYTES=2\rVALORFIXO=1\r";
  EXPECT_EQ(BytesParaHex(FinalizacaoMotoristas(H("0102"), fim)), "010201440001");

  // "259": low 16 bits of each value.
  EXPECT_EQ(
      FinalizacaoMotoristas(
          H("0102"), Juntar({{"2"}, Entrada("0", "W", "", "", "2", "70000"), Entrada("0", "W", "", "", "2", "5")})),
      H("010211700005"));

  // "258": the header values, then two blocks of one 8-byte entry each.
  std::string alt = Juntar({{"2"},
                            Entrada("0", "B", "1:1", "P", "1", "01:30"),
                            Entrada("0", "W", "1:1", "P", "6", "7"),
                            {"1"},
                            Entrada("0", "S", "1:1", "", "3", "ABCD"),
                            {"1"},
                            Entrada("9", "B", "1:1", "", "1", "4"),
                            {"1"},
                            Entrada("2", "B", "1:1", "", "1", "4")});
  r = AlterarMotoristas(H("0102"), alt);
  EXPECT_EQ(BytesParaHex(r),
            "0102"
            "5A"
            "000000000007"
            "414243FFFFFFFFFF"
            "FFFFFFFFFFFFFFFF"
            "FFFF04FFFFFFFFFF");
}

TEST(CodecPerifericos, TextosQuebradosNaoConvertem) {
  EXPECT_THROW(EnviarCGCartao({}, "N=999999999", true), std::exception);
  EXPECT_THROW(FinalizacaoMotoristas({}, Juntar({{"1"}, Entrada("0", "W", "", "", "2", "x")})), std::exception);
  EXPECT_THROW(EnviarCGCan({}, Juntar({{"1"}, Entrada("0", "N", "", "", "2", "1a")})), std::exception);
  // Counts beyond the lines present end with them.
  EXPECT_EQ(EnviarCGCartao({}, "N=2", true), std::string(16, '\xFF'));
}
