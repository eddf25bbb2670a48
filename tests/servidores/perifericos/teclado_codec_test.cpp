// The keypad's frames and command bytes as tables: coordinate and date rules, frame layouts, cut
// frames, and what each command encoder appends.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "servidores/avl/GPSUtils.h"
#include "servidores/perifericos/uDecodificadorTeclado.h"
#include "servidores/perifericos/uThreadKEYB.h"
#include "tests/suporte/ambiente.h"

using namespace teclado;

namespace {
std::string H(std::string_view hex) {
  std::string s;
  for (char c : hex)
    if (c != ' ') s += c;
  return HexParaBytes(s);
}

TContextoTeclado Ctx(std::vector<std::string>* log = nullptr) {
  TContextoTeclado c;
  c.NumeroSerie = "K0000001";
  c.Fuso = [](int32_t, int32_t, TDateTime, int) { return -3; };
  c.Agora = [] { return plataforma::CodificarDataHora(2024, 5, 1, 12, 0, 0); };
  c.Log = [log](const std::string& t, bool) {
    if (log) log->push_back(t);
  };
  return c;
}

std::string Valores(std::initializer_list<std::string> v) {
  std::string r;
  for (auto& x : v) r += "V=" + x + "\r";
  return r;
}
}  // namespace

TEST(TecladoRegras, CoordenadasEDatas) {
  EXPECT_EQ(CoordenadaMicrograus(BytesParaInteiro(H("01 07 AC 00"))), -28800000);
  EXPECT_EQ(CoordenadaMicrograus(-17280000), 28800000);
  EXPECT_EQ(CoordenadaMicrograus(1), -2);                 // -1.67 to the nearest
  EXPECT_EQ(CoordenadaMicrograus(INT32_MIN), INT32_MAX);  // no place on Earth: held at the limit
  const TDateTime d19 = plataforma::CodificarDataHora(2019, 5, 10, 14, 30, 0);
  EXPECT_DOUBLE_EQ(*DataHoraTeclado(10, 5, 19, 14, 30, 0), d19);
  EXPECT_DOUBLE_EQ(*DataHoraTeclado(10, 5, 119, 14, 30, 0), d19 + 7168);
  EXPECT_FALSE(DataHoraTeclado(31, 2, 19, 0, 0, 0));
  EXPECT_FALSE(DataHoraTeclado(1, 1, 19, 24, 0, 0));
  const std::string lista = H("03 07 0C 96");
  TLeitorQuadro l(lista);
  size_t pos = 1;
  EXPECT_EQ(ListaIdentificadores(l, pos), "0712150");
  EXPECT_EQ(pos, 5u);
}

TEST(TecladoQuadros, LoginEStatus) {
  // 0x9A: firmware, serial, zone 0xFD, tree 0x0102, five flags, MAC, KmCal, Pulsos, Fator
  const std::string login =
      "[" + H("9A") + "FW1.2.3" + "KB000042" + H("FD 0102") + "TFNSV" + H("A1B2C3D4E5F6") + H("00000010 00000020 0030");
  DBDispositivos_Intf::TLoginTeclado l;
  LerLoginTeclado(TLeitorQuadro(login), l);
  EXPECT_EQ(l.Versao_FW, "FW1.2.3");
  EXPECT_EQ(l.Serial_Equipamento, "KB000042");
  EXPECT_EQ(l.Fuso_Horario, -3);
  EXPECT_EQ(l.Versao_Arvore_Macro, 0x102);
  EXPECT_EQ(l.BT_Visivel, "V");
  EXPECT_EQ(l.BT_MacAddress, "A1B2C3D4E5F6");
  EXPECT_EQ(l.KmCal, 16.0);
  EXPECT_EQ(l.Pulsos, 32);
  EXPECT_EQ(l.Fator, 48);
  // Cut after byte 31: the calibration fields read as 0; cut before, the frame is dropped.
  DBDispositivos_Intf::TLoginTeclado c;
  LerLoginTeclado(TLeitorQuadro(login.substr(0, 31)), c);
  EXPECT_EQ(c.KmCal, 0.0);
  EXPECT_EQ(c.Pulsos, 0);
  EXPECT_EQ(c.Fator, 0);
  std::string doze = login;
  doze[17] = 12;
  LerLoginTeclado(TLeitorQuadro(doze), c);
  EXPECT_EQ(c.Fuso_Horario, 12);
  DBDispositivos_Intf::TLoginTeclado x;
  EXPECT_THROW(LerLoginTeclado(TLeitorQuadro(login.substr(0, 30)), x), EQuadroCurto);

  // 0x0A: CG CRC 0x1234, date 10/05/2019 14:30:00 (bit 7 of the day ignored)
  const std::string st = "[" + H("0A 01 07 00000000 1234 8A 05 13 0E 1E 00");
  auto s = LerStatus(TLeitorQuadro(st), Ctx());
  EXPECT_EQ(s.IDPacote, 7);
  EXPECT_EQ(s.CRCCG, 0x1234);
  EXPECT_DOUBLE_EQ(s.DataHoraGMT, plataforma::CodificarDataHora(2019, 5, 10, 14, 30, 0));
  // No date: the server's clock less the zone offset; no CRC bytes: 0.
  s = LerStatus(TLeitorQuadro("[" + H("0A 00 07")), Ctx());
  EXPECT_EQ(s.CRCCG, 0);
  EXPECT_DOUBLE_EQ(s.DataHoraGMT, plataforma::CodificarDataHora(2024, 5, 1, 15, 0, 0));
  // A date that does not convert: warned, the server's time plus 3 hours.
  std::vector<std::string> log;
  s = LerStatus(TLeitorQuadro("[" + H("0A 01 07 00000000 1234 1F 02 13 0E 1E 00")), Ctx(&log));
  EXPECT_DOUBLE_EQ(s.DataHoraGMT, plataforma::CodificarDataHora(2024, 5, 1, 15, 0, 0));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Erro conversão DataHoraGMT - usada data do servidor - EncodeDate(Ano[2019], Mes[2], "
                        "Dia[31])"),
            std::string::npos);
}

TEST(TecladoQuadros, CabecalhoEMacros) {
  // 0x21 header: packet 9, lat/lon, odometer, hour meter 2 (x60), 01/05/2024 11:00:00 GMT, mobile
  // serial "M1", tree 5, CRC 77, customer "C", session "a*b ", then one function 03 and one field.
  const std::string cab = "[" + H("21 00 00 09") + H("01 07 AC 00") + H("FE F8 54 00") + H("FFFFFFFF") + H("00000002") +
                          H("01 05 18 0B 00 00") + H("02") + "M1" + H("00000005 0000004D 01") + "C" + H("04") + "a*b ";
  const std::string corpo = H("01 03") + H("0001") + H("01 07") + H("02") + "x*" + H("01 0C") + H("01");
  Mobile_Intf::TMobile m;
  size_t pos = 0;
  ASSERT_TRUE(LerCabecalhoMacros(TLeitorQuadro(cab + corpo), 0x21, Ctx(), m, pos, "T"));
  EXPECT_EQ(m.IDPacote, 9);
  EXPECT_EQ(m.Latitude, -28800000);
  EXPECT_EQ(m.Longitude, 28800000);
  EXPECT_EQ(m.Hodometro, 0xFFFFFFFFLL);
  EXPECT_EQ(m.Horimetro, 120);
  EXPECT_DOUBLE_EQ(m.DataHoraGMT, plataforma::CodificarDataHora(2024, 5, 1, 11, 0, 0));
  EXPECT_DOUBLE_EQ(m.DataHora, plataforma::CodificarDataHora(2024, 5, 1, 8, 0, 0));
  EXPECT_EQ(m.NumeroSerieMobile, "M1");
  EXPECT_EQ(m.VersaoArvore, "5");
  EXPECT_EQ(m.CRC, 77);
  EXPECT_EQ(m.Sessao, "aAb");
  EXPECT_EQ(m.Consumo_Absoluto, 0);
  LerCamposMacros(TLeitorQuadro(cab + corpo), m, pos);
  EXPECT_EQ(m.IDFuncao, "03");
  ASSERT_EQ(m.GetListaCampos().GetCount(), 1);
  EXPECT_EQ(m.GetListaCampos()[0]->IdCampo, "07");
  EXPECT_EQ(m.GetListaCampos()[0]->ValorCampo, "xA");
  EXPECT_EQ(m.GetListaCampos()[0]->IdValorValido, "12");
  EXPECT_EQ(m.GetListaCampos()[0]->Status, 1);
  EXPECT_EQ(pos, cab.size() + corpo.size() + 1);

  // A header dated more than a year back or a day ahead is refused with its error.
  for (const char* data : {"01 05 16 0B 00 00", "05 05 18 0B 00 00"}) {
    std::string velho = cab;
    velho.replace(21, 6, H(data));
    std::vector<std::string> log;
    Mobile_Intf::TMobile v;
    EXPECT_FALSE(LerCabecalhoMacros(TLeitorQuadro(velho), 0x21, Ctx(&log), v, pos, "T")) << data;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("Data inválida [", 0), 0u);
  }
  // Year 0: the server's clock, no GMT time.
  std::string zero = cab;
  zero[23] = 0;
  Mobile_Intf::TMobile z;
  ASSERT_TRUE(LerCabecalhoMacros(TLeitorQuadro(zero), 0x21, Ctx(), z, pos, "T"));
  EXPECT_DOUBLE_EQ(z.DataHora, plataforma::CodificarDataHora(2024, 5, 1, 12, 0, 0));
  EXPECT_EQ(z.DataHoraGMT, 0);
}

TEST(TecladoQuadros, QuadrosCortadosEmTodoTamanho) {
  // Every prefix of every frame either decodes or is refused as short: never a read beyond it.
  const std::string cab = "[" + H("21 00 00 09") + H("01 07 AC 00") + H("FE F8 54 00") + H("FFFFFFFF") + H("00000002") +
                          H("01 05 18 0B 00 00") + H("02") + "M1" + H("00000005 0000004D 01") + "C" + H("01") + "s";
  const std::string macros = cab + H("01 03 0001 01 07 02") + "ab" + H("00 01") + H("00 00 00 00");
  // One record of 0x2A bytes, then the frame's two last bytes.
  const std::string m71 = "[" + H("71 00 00 00") + H("002A 05 01 05 18 0B 00 00 00000010 01 07 AC 00 01 07 AC 00") +
                          H("000002 0003") + "PK*456789" + H("0007 01 02") + "ab" + H("00") + H("00 00");
  const std::string loc = "[" + H("40 0E 1E 0A 05 13 01 07 AC 00 01 07 AC 00 02") + "de" + H("01") + "c";
  const std::string cal = "[" + H("42 00 01 05 18 0B 00 00 01 07 AC 00 01 07 AC 00 00000064 03") + "120";
  const std::string alarme = "[" + H("61 00 01 07 AC 00 01 07 AC 00 10 20 05 00 00 00 00 00 09 02");
  for (const std::string* q : {&macros, &m71, &loc, &cal, &alarme}) {
    for (size_t n = 0; n <= q->size(); ++n) {
      const TLeitorQuadro l(std::string_view(*q).substr(0, n));
      const auto ctx = Ctx();
      try {
        switch (static_cast<uint8_t>((*q)[1])) {
          case 0x21: {
            Mobile_Intf::TMobile m;
            size_t pos = 0;
            if (LerCabecalhoMacros(l, 0x21, ctx, m, pos, "T")) LerCamposMacros(l, m, pos);
            break;
          }
          case 0x71: {
            DBDispositivos_Intf::ListaFuncoes f;
            LerMacros71(l, ctx, f);
            if (n == q->size()) {
              ASSERT_EQ(f.GetCount(), 1);
              EXPECT_EQ(f[0]->PK, "PKA456789");
              EXPECT_EQ(f[0]->Horimetro, "120");
              EXPECT_EQ(f[0]->GetLista_Campos()[0]->Valor, "ab");
            }
            break;
          }
          case 0x40: {
            TLocalizacaoTeclado r;
            LerLocalizacao(l, ctx, r);
            if (n == q->size()) EXPECT_EQ(r.CodigoCliente, "c");
            break;
          }
          case 0x42: {
            auto c = LerCalibracao(l, ctx);
            if (n == q->size()) EXPECT_EQ(c.KM, 120);
            break;
          }
          case 0x61: {
            TAlarmeTeclado a;
            LerAlarme(l, ctx, a);
            EXPECT_GE(n, 20u);
            if (n == q->size()) EXPECT_EQ(a.Informacao, "2");
            break;
          }
        }
      } catch (const EQuadroCurto&) {
        EXPECT_LT(n, q->size()) << BytesParaHex(*q);
      }
    }
  }
  // A decimal distance is not an integer: the calibration is not sent.
  EXPECT_THROW(
      LerCalibracao(TLeitorQuadro("[" + H("42 00 01 05 18 0B 00 00 01 07 AC 00 01 07 AC 00 00000064 04") + "12,5"),
                    Ctx()),
      EConvertError);
}

TEST(TecladoComandos, Codificadores) {
  std::vector<std::string> log;
  const TLogTeclado l = [&](const std::string& t) { log.push_back(t); };
  EXPECT_EQ(BytesParaHex(CodificarRegiao296("V=abc\r")), BytesParaHex(H("0006") + "V=abc\r"));
  EXPECT_EQ(BytesParaHex(CodificarRegiao296("abc")), "0003616263");
  EXPECT_EQ(BytesParaHex(CodificarDataBaixa("Data=10/05/2019 14:30:00\r", false)), "0A05130E1E00");
  std::string enviado;
  EXPECT_EQ(CodificarMensagem10("Atenção", enviado, l), H("07") + "Atencao");
  EXPECT_EQ(enviado, "Atencao");
  // Over 255 bytes: cut, with a line in the log, never wrapped in its length byte.
  const std::string longo(300, 'x');
  EXPECT_EQ(CodificarTexto(longo, l), H("FF") + std::string(255, 'x'));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("300 bytes cortado em 255"), std::string::npos);
  // Tag 90: the first value dropped, the second as a text with a byte length.
  const std::string c90 = CodificarConfiguracao290(Valores({"1", "7", "2", "90", "x", "ab"}), l);
  EXPECT_EQ(BytesParaHex(c90), BytesParaHex(H("000C 0000 0007 02 0005 5A 03 02") + "ab"));
  // Tag 177: second number as a byte, then the first as a word; an unknown tag is skipped.
  const std::string c177 = CodificarConfiguracao290(Valores({"2", "0", "0", "177", "1", "300", "5", "999"}), l);
  EXPECT_EQ(BytesParaHex(c177), BytesParaHex(H("000E 0000 0000 00 0007 B1 0004 01 05 012C")));
  // 147 with a non-digit: the command ends as failed.
  EXPECT_THROW(CodificarConfiguracao290(Valores({"1", "0", "0", "147", "t", "1", "12a"}), l), EConvertError);
}

TEST(TecladoComandos, MemoriaDoGrupoDeConfiguracao) {
  std::vector<std::string> log;
  const TLogTeclado l = [&](const std::string& t) { log.push_back(t); };
  const auto cg = [&](std::initializer_list<std::string> v) { return CodificarCG256(Valores(v), "K1", l); };
  // "B" 01:30 at 1:1 rounded "P" -> 90 at position 1; "N" 1234 in 3 bytes of BCD at 10; "S" "ab" at 20.
  auto m = cg(
      {"3", "1", "B", "1:1", "P", "1", "01:30", "10", "N", "1:1", "T", "3", "1234", "20", "S", "1:1", "T", "5", "ab"});
  ASSERT_EQ(m.size(), 98u);
  EXPECT_EQ(m.substr(0, 2), H("0060"));
  EXPECT_EQ(m[2 + 1], '\x5A');
  EXPECT_EQ(m.substr(2 + 10, 3), H("12 34 FF"));
  EXPECT_EQ(m.substr(2 + 20, 3), "ab\xFF");
  EXPECT_EQ(m[2 + 0], '\xFF');
  // "P" rounds up, any other kind down.
  m = cg({"2", "0", "B", "1:3", "P", "1", "10", "1", "B", "1:3", "T", "1", "10"});
  EXPECT_EQ(m[2], 4);
  EXPECT_EQ(m[3], 3);
  // "W" of 2 bytes at 95 keeps its first byte; 96 is refused and the next entry is still read.
  m = cg({"3", "95", "W", "1:1", "P", "2", "258", "96", "B", "1:1", "P", "1", "7", "0", "B", "1:1", "P", "1", "9"});
  EXPECT_EQ(m[2 + 95], '\x01');
  EXPECT_EQ(m[2 + 0], '\x09');
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "TThreadKEYB.EnviarCG[K1].Parâmetros maior que a memória disponível: Posição 96");
}

TEST(TecladoComandos, BaixaDeMacros) {
  // Two "280" records: type byte, length word, then the 0x71 record's fields from Pacote_Inf on.
  const std::string reg = H("05 01 05 18 0B 00 00 00000010 01 07 AC 00 01 07 AC 00 000002 0003") + "PK*456789" +
                          H("0007 01 02") + "ab" + H("00");
  const std::string dados = H("A0") + IntParaBytes(static_cast<int64_t>(reg.size()), 2) + reg + H("A0") +
                            IntParaBytes(static_cast<int64_t>(reg.size()), 2) + reg;
  DBDispositivos_Intf::ListaFuncoes f;
  LerBaixaMacros280(dados, Ctx(), f);
  ASSERT_EQ(f.GetCount(), 2);
  EXPECT_EQ(f[1]->ID_Funcao, 7);
  EXPECT_EQ(f[1]->Latitude, -28800000);
  EXPECT_DOUBLE_EQ(f[1]->Data_Hora, plataforma::CodificarDataHora(2024, 5, 1, 8, 0, 0));
}

namespace {
size_t ContarCampos(const DBDispositivos_Intf::ListaCampos& l) {
  size_t n = 0;
  for (int i = 0; i < l.GetCount(); ++i) n += 1 + ContarCampos(l[i]->GetLista_Campos());
  return n;
}
size_t ContarCampos(const DBDispositivos_Intf::ListaFuncoes& f) {
  size_t n = 0;
  for (int i = 0; i < f.GetCount(); ++i) n += ContarCampos(f[i]->GetLista_Campos());
  return n;
}
std::string Arvore(const DBDispositivos_Intf::ListaCampos& l) {
  std::string r;
  for (int i = 0; i < l.GetCount(); ++i) {
    r += (i ? "," : "") + l[i]->Valor;
    if (l[i]->GetLista_Campos().GetCount() > 0) r += "(" + Arvore(l[i]->GetLista_Campos()) + ")";
  }
  return r;
}
}  // namespace

TEST(TecladoQuadros, SubgruposLidosUmaVezEDentroDoRegistro) {
  // "a" holds "b" (which holds "c") and "d"; "e" follows "a". A field with sub-fields ends where
  // its last sub-field ends, whatever that sub-field holds.
  const std::string campos = H("01") + "a" + H("02") + H("01") + "b" + H("01") + H("01") + "c" + H("00 00") + H("01") +
                             "d" + H("00 00") + H("01") + "e" + H("00 00");
  const std::string reg =
      H("05 01 05 18 0B 00 00 00000010 01 07 AC 00 01 07 AC 00 000002 0003") + "PK*456789" + H("0007 02") + campos;
  const auto baixa = [](const std::string& r) { return H("A0") + IntParaBytes(static_cast<int64_t>(r.size()), 2) + r; };
  DBDispositivos_Intf::ListaFuncoes f;
  LerBaixaMacros280(baixa(reg) + baixa(reg), Ctx(), f);
  ASSERT_EQ(f.GetCount(), 2);
  EXPECT_EQ(Arvore(f[0]->GetLista_Campos()), "a(b(c),d),e");
  EXPECT_EQ(Arvore(f[1]->GetLista_Campos()), "a(b(c),d),e");
  // The same fields in a 0x71 frame.
  const std::string r71 = IntParaBytes(static_cast<int64_t>(reg.size() + 2), 2) + reg;
  DBDispositivos_Intf::ListaFuncoes g;
  LerMacros71(TLeitorQuadro("[" + H("71 00 00 00") + r71 + H("00 00")), Ctx(), g);
  ASSERT_EQ(g.GetCount(), 1);
  EXPECT_EQ(Arvore(g[0]->GetLista_Campos()), "a(b(c),d),e");
  // A record whose length leaves out its last field is refused: the field would be read from
  // the next record's bytes.
  DBDispositivos_Intf::ListaFuncoes h;
  EXPECT_THROW(LerBaixaMacros280(baixa(reg.substr(0, reg.size() - 4)) + baixa(reg), Ctx(), h), EQuadroCurto);
  EXPECT_EQ(h.GetCount(), 0);
}

TEST(TecladoQuadros, BaixaComSubgruposEncaixadosNaoSeMultiplica) {
  // A download found by fuzzing: every field claims two sub-fields of two bytes, down to the
  // nesting limit. Were a sub-field's subtree read where its own size says and not where the
  // fields before it end, the fields overlap and double at each level (gigabytes). Read once
  // each, they are fewer than half the frame's bytes, and the frame runs out: refused.
  std::ifstream in(teste::DiretorioFontes() / "fuzz" / "corpus" / "fuzz_teclado_decodificadores" / "baixa280_subgrupos",
                   std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string dados = ss.str();
  ASSERT_EQ(dados.size(), 191u);
  DBDispositivos_Intf::ListaFuncoes f;
  EXPECT_THROW(LerBaixaMacros280(dados, Ctx(), f), EQuadroCurto);
  EXPECT_EQ(f.GetCount(), 0);
  // The fields read before the frame ran out, for every prefix (shortest first, so that a
  // decoder that multiplies them fails here before it grows): never more than half its bytes.
  for (size_t n = 0; n <= dados.size(); ++n) {
    DBDispositivos_Intf::TMacros_Funcoes g;
    try {
      LerFuncaoMacro(TLeitorQuadro(std::string_view(dados).substr(0, n)), 2, Ctx(), 0, g, "T");
    } catch (const EQuadroCurto&) {
    }
    ASSERT_LE(ContarCampos(g.GetLista_Campos()), n / 2) << n;
  }
  DBDispositivos_Intf::ListaFuncoes m;
  try {
    LerMacros71(TLeitorQuadro("[" + H("71 00 00 00") + dados), Ctx(), m);
  } catch (const EQuadroCurto&) {
  }
  EXPECT_LE(ContarCampos(m), dados.size() / 2);
}

#include "servidores/perifericos/ProcessarMacrosDataSet.h"
#include "servidores/perifericos/uDMProcessarSolicitacoesPeriferico.h"

TEST(TecladoArvore, ComandoDeAtualizacaoDaArvore) {
  using DBDispositivos_Intf::TipoColunaPacote;
  DBDispositivos_Intf::TPacoteDados cmd;
  for (const char* c : {"CODIGOCOMANDO", "TAMANHOBYTES"}) cmd.AdicionarColuna(c, TipoColunaPacote::Inteiro);
  for (const char* c :
       {"DESCRICAO", "IDENTIFICADOR", "TIMEOUT_RECONEXAO", "ARREDONDAMENTO", "ESCALA", "TIPO_CAMPO", "VALORFIXO"})
    cmd.AdicionarColuna(c, TipoColunaPacote::Texto, 250);
  for (int linhas = 0; linhas <= 2; ++linhas) {
    DBDispositivos_Intf::TPacoteDados p = cmd;
    for (int i = 0; i < linhas; ++i)
      p.AdicionarLinha({int64_t{5}, int64_t{1 + i}, std::string("Arvore"), std::string("296"), std::string("00:30"),
                        std::string("P"), std::string("1:1"), std::string("S"), std::string("k")});
    TProcessarMacrosDataSet b(nullptr, nullptr, nullptr, &p, 0, 0, 3, 44, "K1", "10", "10", 0, nullptr);
    auto c = b.MontarComandos();
    // Whatever the rows, the tree is built once.
    EXPECT_EQ(BytesParaHex(c->InformacaoAdicional), "00000001120000") << linhas;
    EXPECT_EQ(c->CodigoDispositivo, 44);
    EXPECT_EQ(c->CodigoAVL, 44);
    EXPECT_EQ(c->Status, "P");
    EXPECT_EQ(c->RespostaComando, "EMC");
    EXPECT_EQ(c->TunelOrigem, "10");
    if (linhas == 1) {
      EXPECT_EQ(c->Parametros,
                "TempoTimeout=00:00\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\rTIPO_CAMPO=S\r"
                "VALOR=k\r");
      EXPECT_EQ(c->IdentificadorComando, "296");
      EXPECT_EQ(c->Descricao, "Arvore");
      EXPECT_NEAR(c->DataHoraTimeOut, 30.0 / 1440, 1e-9);
    }
    if (linhas == 0) EXPECT_EQ(c->Parametros, "TempoTimeout=00:00\rTotalParametros=0\r");
  }
}

TEST(TecladoArvore, ConsultasNomeadas) {
  TListaClientDataSets l;
  l.AdicionarQuery("ConQryMacros2_EnviarArvore", "", {1, 2}, {"VERSAO", "CRC"});
  l.AdicionarQuery("ConQryMacros2_EnviarVisibilidade", "", {1, 2}, {"VERSAO", "CRC"});
  l.AdicionarQuery("ConQryMacros2_EnviarComando", "", {contrato::Variant("11")}, {"CODIGOTIPODISPOSITIVO"});
  EXPECT_EQ(l.Slots(), 3u);
  EXPECT_FALSE(l.Carregado());
  EXPECT_EQ(l.ListaQuery()[0]->NomeTabela, "CONQRYMACROS2_ENVIARARVORE");
  DBDispositivos_Intf::TPacoteDados p;
  p.AdicionarColuna("POSICAO", DBDispositivos_Intf::TipoColunaPacote::Texto, 64);
  p.AdicionarLinha({std::string("1")});
  DBDispositivos_Intf::ListaResultadoQuery r;
  DBDispositivos_Intf::PreencherResultadoQuery(r.Add(), "ConQryMacros2_EnviarVisibilidade", p);
  DBDispositivos_Intf::PreencherResultadoQuery(r.Add(), "Desconhecida", p);
  l.CarregarResultados(r);
  EXPECT_TRUE(l.Carregado());
  ASSERT_NE(l.DataSet("conqrymacros2_enviarvisibilidade"), nullptr);
  EXPECT_EQ(l.DataSet("ConQryMacros2_EnviarVisibilidade")->Linhas().size(), 1u);
  EXPECT_EQ(l.DataSet("ConQryMacros2_EnviarArvore"), nullptr);
  auto pend = l.Pendentes();
  ASSERT_EQ(pend->GetCount(), 2);
  EXPECT_EQ((*pend)[1]->NomeTabela, "CONQRYMACROS2_ENVIARCOMANDO");
  EXPECT_EQ((*pend)[1]->GetListaValorParametros()[0].Texto(), "11");
  l.Limpar();
  EXPECT_EQ(l.Slots(), 0u);
}

#include "ferramentas/simulador/simulador.h"

// The simulated keypad's frames read back by the server's decoders.
TEST(TecladoSimulado, QuadrosDoSimulador) {
  DBDispositivos_Intf::TLoginTeclado login;
  const std::string l = simulador::RegistroLoginTeclado("KB1.0.0", "K0000001");
  LerLoginTeclado(TLeitorQuadro(l), login);
  EXPECT_EQ(login.Serial_Equipamento, "K0000001");
  EXPECT_EQ(login.Fuso_Horario, -3);
  const auto quando = std::chrono::system_clock::from_time_t(1557498600);  // 10/05/2019 14:30:00 UTC
  const std::string st = simulador::RegistroStatusTeclado(quando, 7, 0x1234);
  const auto s = LerStatus(TLeitorQuadro(st), Ctx());
  EXPECT_EQ(s.CRCCG, 0x1234);
  EXPECT_EQ(s.IDPacote, 7);
  EXPECT_DOUBLE_EQ(s.DataHoraGMT, plataforma::CodificarDataHora(2019, 5, 10, 14, 30, 0));
  EXPECT_EQ(simulador::RegistroTextoTeclado("Bom dia"), "[" + H("5C 01") + "Bom dia");
}
