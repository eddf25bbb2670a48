// Byte helpers, record decoders, history track and time zones against the protocol's examples.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "servidores/avl/ControleTrajeto.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/ProcessarPontoAVL.h"
#include "servidores/avl/uHorarioGMTArea.h"
#include "tests/suporte/hex.h"

using namespace DBDispositivos_Intf;

namespace {

const TDateTime kAgora = plataforma::CodificarDataHora(2024, 5, 1, 12, 0, 0);

TContextoDecodificacao Contexto(int fuso = -3) {
  TContextoDecodificacao c;
  c.RetornaFusoServidor = [fuso](const std::string&, int32_t, int32_t, TDateTime, int) { return fuso; };
  c.Agora = [] { return kAgora; };
  return c;
}

std::string Data(TDateTime d) { return plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", d); }
}  // namespace

TEST(GPSUtils, LeituraDeBytes) {
  EXPECT_EQ(BytesParaHex("\x5B\x62"), "5B62");
  EXPECT_EQ(BytesParaHex(""), "");
  struct Caso {
    const char* hex;
    int32_t inteiro;
    int32_t sinal;
  };
  for (const Caso& c : {Caso{"000100", 256, 256}, Caso{"FF38", 65336, -200}, Caso{"8000", 32768, 32768}}) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(BytesParaInteiro(teste::Hex(c.hex)), c.inteiro);
    EXPECT_EQ(BytesParaInteiroSinal(teste::Hex(c.hex)), c.sinal);
  }
  EXPECT_EQ(BytesParaInteiro(teste::Hex("FFFFFFFF")), -1);
  EXPECT_THROW(BytesParaInteiro(""), EConvertError);
  EXPECT_EQ(BytesParaInt64(teste::Hex("FFFFFFFF")), 4294967295LL);
  // Temperatures are two's complement: -25.7 °C (FEFF) and colder stay negative.
  EXPECT_EQ(BytesParaInteiro16Sinal(teste::Hex("FEFF")), -257);
  EXPECT_EQ(BytesParaInteiro16Sinal(teste::Hex("FF38")), -200);
  EXPECT_EQ(BytesParaInteiro16Sinal(teste::Hex("8000")), -32768);
}

TEST(GPSUtils, Identificador) {
  EXPECT_EQ(IdentificadorParaTexto(teste::Hex("01 02 03 04 05 06 07 00 01")), "07060504030201");
  EXPECT_EQ(IdentificadorParaTexto(teste::Hex("11 22 33 44 55 66 77 88 FF")), std::string(14, '0'));
  EXPECT_EQ(IdentificadorParaTexto("  AB12\x01"), "AB12");
  // A typed driver identifier with bytes above 0x7F becomes valid text: each byte its Windows-1252
  // character (undefined ones keep their code point), so it maps back to the same bytes.
  const std::string tipado = IdentificadorParaTexto(teste::Hex("20 80 81 91 9F 41 20"));
  EXPECT_EQ(tipado, "\u20AC\u0081\u2018\u0178A");
  EXPECT_EQ(plataforma::Utf8ParaCp1252(tipado), teste::Hex("80 81 91 9F 41"));
}

TEST(GPSUtils, EscritaDeBytes) {
  struct Caso {
    int64_t v;
    int n;
    const char* hex;
  };
  for (const Caso& c : {Caso{300, 2, "012C"}, Caso{-1, 2, "FFFFFFFF"}, Caso{10, 1, "0A"}, Caso{0, 4, "00000000"},
                        // a value wider than n keeps every digit (the last one is no longer lost)
                        Caso{300, 1, "012C"}, Caso{0x12345, 2, "012345"}}) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(BytesParaHex(IntParaBytes(c.v, c.n)), c.hex);
  }
  EXPECT_EQ(HexParaBytes("5B6"), "\x5B");
  EXPECT_THROW(HexParaBytes("ZZ"), EConvertError);
  EXPECT_EQ(TextoByteParaBytes("10"), "\x0A");
  EXPECT_EQ(TextoByteParaBytes(""), "\xFF");  // the byte FF, not the two characters "FF"
  EXPECT_THROW(TextoByteParaBytes("x"), EConvertError);
  EXPECT_EQ(BytesParaHex(TextoWordParaBytes("258")), "0102");
  EXPECT_EQ(TextoWordParaBytes("abc"), "");
  EXPECT_EQ(BytesParaHex(TextoParaBCD("(11)98765", 4)), "1198765F");
  const std::string bcd = BytesParaHex(TextoParaBCD("123", 4));
  EXPECT_EQ(bcd.substr(0, 4), "123F");
  EXPECT_EQ(bcd.substr(6, 2), "FF");
  EXPECT_THROW(TextoParaBCD("12a", 4), EConvertError);
  EXPECT_EQ(NomeTipoInformacao(12), "ProcessarPontoAtual");
  EXPECT_EQ(NomeTipoInformacao(99), "");
}

TEST(Decodificadores, RegraDoAno) {
  struct Caso {
    int ano;
    const char* esperado;
  };
  for (const Caso& c : {Caso{99, "2099-01-02 03:04:05"}, Caso{100, "2019-08-18 03:04:05"},
                        Caso{119, "2038-08-18 03:04:05"}, Caso{24, "2024-01-02 03:04:05"}}) {
    TDateTime d;
    ASSERT_TRUE(DataHoraAVL(3, 4, 5, 2, 1, c.ano, d));
    EXPECT_EQ(Data(d), c.esperado) << c.ano;
  }
  TDateTime d;
  EXPECT_FALSE(DataHoraAVL(3, 4, 5, 2, 13, 24, d));
  EXPECT_FALSE(DataHoraAVL(24, 4, 5, 2, 1, 24, d));
}

TEST(Decodificadores, PosicaoCurtaEEstendida) {
  auto ctx = Contexto();
  // header 98: 12:34:56 01/05/2024, longitude 04000001 (sign bit), latitude 00000001
  const std::string base = teste::Hex("5B 62 0C 22 38 01 05 18 04000001 00000001");
  struct Caso {
    std::string payload;
    bool estendido;
    int32_t lon, lat;
    int vel, cel, gps;
  };
  const Caso casos[] = {
      {base + teste::Hex("50 03 07"), false, 111848105, -2, 0x50, 3, 7},
      {base, false, 111848105, -2, 0, 0, 0},  // 16 bytes: missing gives 0
      {teste::Hex("5B 0A 0C 22 38 01 05 18 04000001 00000001 50 10 07 04"), true, -111848108, -2, 0x50, 4, 7},
  };
  for (const Caso& c : casos) {
    auto p = ProcessarPonto(ctx, "AB000001", c.payload, 11, c.estendido);
    EXPECT_EQ(p->Longitude, c.lon);
    EXPECT_EQ(p->Latitude, c.lat);
    EXPECT_EQ(p->Velocidade, c.vel);
    EXPECT_EQ(p->SinalCelular, c.cel);
    EXPECT_EQ(p->SinalGPS, c.gps);
    EXPECT_EQ(Data(p->DataHoraGMT), "2024-05-01 12:34:56");
    EXPECT_EQ(Data(p->DataHora), "2024-05-01 09:34:56");
    EXPECT_FALSE(p->Parado);
  }
  EXPECT_EQ(ProcessarPonto(ctx, "S", casos[2].payload, 10, true)->Direcao, 0x20);
  // a month byte carrying the history version makes the date invalid: server clock + 3 h
  auto inval = ProcessarPonto(ctx, "S", teste::Hex("5B 62 0C 22 38 01 15 18 00000001 00000001"), 9, false);
  EXPECT_EQ(Data(inval->DataHoraGMT), "2024-05-01 15:00:00");
  // coordinates and date have no default
  EXPECT_ANY_THROW(ProcessarPonto(ctx, "S", teste::Hex("5B 62 0C 22 38 01 05 18 0400"), 9, false));
}

TEST(Decodificadores, PosicaoEstendidaCamposLongos) {
  auto ctx = Contexto();
  std::string p = teste::Hex("5B 0A 0C 22 38 01 05 18 00000001 00000001 50 10 07 04") + std::string(4, '\0');
  p += teste::Hex("FFFFFFFF 000102 81 87 05 00 1234");  // 24..36
  p.resize(115, '\0');
  p[111] = 0x12, p[112] = 0x34, p[113] = 0x56, p[114] = 0x78;
  auto r = ProcessarPonto(ctx, "S", p, 10, true);
  EXPECT_EQ(r->Hodometro, -1);  // a 4-byte FF FF FF FF odometer reads as -1
  EXPECT_EQ(r->Horimetro, 0x102);
  EXPECT_TRUE(r->Celular_Fraco);
  EXPECT_TRUE(r->Sem_Giro);
  EXPECT_TRUE(r->Bateria_Fraca);
  EXPECT_TRUE(r->Antena_Cortada);
  EXPECT_TRUE(r->Veiculo_Utilizado);
  EXPECT_EQ(r->Corte_GPS, 5);
  EXPECT_EQ(r->CRC_Veiculo, 0x1234);
  EXPECT_EQ(r->CRC_Hodometro, 0x1234);
  EXPECT_EQ(r->CRC_Horimetro, 0x5678);
  auto curto = ProcessarPonto(ctx, "S", p.substr(0, 40), 10, true);
  EXPECT_EQ(curto->CRC_Hodometro, -1);
}

TEST(Decodificadores, TempoReal) {
  auto ctx = Contexto();
  auto p = ProcessarPontoAtual(ctx, "S", teste::Hex("0A 0B 0C 00000001 00000002 28 10 09"));
  EXPECT_EQ(p->Longitude, -2);
  EXPECT_EQ(p->Latitude, -3);
  EXPECT_EQ(p->Velocidade, 0x28);
  EXPECT_EQ(p->Direcao, 0x20);
  EXPECT_EQ(Data(p->DataHoraGMT), "2024-05-01 10:11:12");
  EXPECT_EQ(Data(p->DataHora), "2024-05-01 07:11:12");
  // 181 degrees: both coordinates become 0
  auto fora = ProcessarPontoAtual(
      ctx, "S", teste::Hex("0A 0B 0C") + IntParaBytes(108600000, 4) + teste::Hex("00000002 28 10 09"));
  EXPECT_EQ(fora->Longitude, 0);
  EXPECT_EQ(fora->Latitude, 0);
  EXPECT_ANY_THROW(ProcessarPontoAtual(ctx, "S", teste::Hex("0A 0B 0C")));
}

namespace {
std::string RegistroC(int dia, int mes, int ano) {
  std::string r(63, '\0');
  r[0] = 0x0A, r[1] = static_cast<char>(dia), r[2] = static_cast<char>(mes), r[3] = static_cast<char>(ano);
  r[4] = 5;
  r[5] = 0, r[6] = 0, r[7] = 0x10, r[8] = 0;  // 4096
  r[9] = 0x31, r[10] = 0x23, r[11] = 0x50;    // second = 0x30 + 5 = 53; event 46 = 0x123
  r[14] = 0x10, r[16] = 0x20, r[17] = 0x05;   // minute = 0x10 + 2 = 18; TempoMovimento = 0x005
  r[29] = 99;
  r[50] = 0x12, r[51] = 0x34;
  r[53] = 7;
  r[60] = 4, r[61] = 0xAB, r[62] = 0xCD;
  return r;
}
std::string RegistroD(int P, int tamanho) {
  std::string r(static_cast<size_t>(tamanho), '\0');
  r[0] = static_cast<char>(P);
  r[1] = static_cast<char>(0x80 | 10);
  r[2] = 1, r[3] = 5, r[4] = 24, r[5] = 30;
  r[56] = 0x20, r[59] = 0x30;  // IDPacote 0x23
  r[64] = 0x13;
  if (tamanho > 88) {
    std::string lon = IntParaBytes(600000, 4), lat = IntParaBytes(1200000, 4);
    r.replace(80, 4, lon);
    r.replace(84, 4, lat);
    r[88] = 0x01, r[89] = 0x02;
  }
  return r;
}
}  // namespace

TEST(Decodificadores, EstatisticoVersao1) {
  auto ctx = Contexto();
  auto e = ProcessarPontoEstatistico(ctx, "S", RegistroC(2, 3, 24));
  ASSERT_TRUE(e->Processado);
  EXPECT_EQ(Data(e->DataHoraGMT), "2024-03-02 10:18:53");
  EXPECT_EQ(e->HodometroAcumulado, 4096);
  EXPECT_EQ(e->Intervalo, 5);
  EXPECT_EQ(e->VelocidadeMaxima, 99);
  EXPECT_EQ(e->TempoFaixaVelocidade->TempoFaixaVelocidade6, 0x1234);
  EXPECT_EQ(e->QtdeFreioPe, 7);
  ASSERT_EQ(e->Eventos->GetCount(), 15);
  EXPECT_EQ(e->Eventos->GetItems(0)->Identificador, 46);
  EXPECT_EQ(e->Eventos->GetItems(0)->Tempo, 0x123);
  EXPECT_EQ(e->Eventos->GetItems(11)->Identificador, 14);
  EXPECT_EQ(e->Eventos->GetItems(11)->Tempo, 0xABCD);
  EXPECT_EQ(e->Latitude, 0);
  EXPECT_FALSE(ProcessarPontoEstatistico(ctx, "S", RegistroC(0, 0, 0))->Processado);
  EXPECT_FALSE(ProcessarPontoEstatistico(ctx, "S", RegistroC(2, 3, 24).substr(0, 40))->Processado);
}

TEST(Decodificadores, EstatisticoOutrasVersoes) {
  auto ctx = Contexto();
  struct Caso {
    int P, tamanho;
    int32_t lon;
    int idPacote;
    bool temLocal;
  };
  for (const Caso& c : {Caso{2, 80, 0, 0x23, false}, Caso{5, 96, -1000000, 0x102, true},
                        Caso{4, 96, -1000000, 0x23, true}, Caso{9, 103, -1000000, 0x23, true}}) {
    SCOPED_TRACE(c.P);
    auto e = ProcessarPontoEstatisticoParcial(ctx, "S", RegistroD(c.P, c.tamanho), c.P);
    ASSERT_TRUE(e->Processado);
    EXPECT_EQ(e->Versao, c.P);
    EXPECT_TRUE(e->Parcial);
    EXPECT_EQ(e->Longitude, c.lon);
    EXPECT_EQ(e->IDPacote, c.idPacote);
    EXPECT_EQ(e->DataHora != 0, c.temLocal);
    EXPECT_EQ(e->Eventos->GetCount(), 17);
  }
  auto zero = RegistroD(4, 96);
  zero[2] = zero[3] = zero[4] = 0;
  EXPECT_FALSE(ProcessarPontoEstatisticoParcial(ctx, "S", zero, 4)->Processado);
  EXPECT_FALSE(ProcessarPontoEstatisticoParcial(ctx, "S", RegistroD(9, 103).substr(0, 99), 9)->Processado);
}

// A statistics download is sent only when its records add up to the size it announces.
TEST(Decodificadores, BaixaEstatisticoTamanhoDosRegistros) {
  auto ctx = Contexto();
  auto pacote = [](int tamanho, const std::string& dados) {
    return teste::Hex("5B 18") + IntParaBytes(tamanho, 2) + dados;
  };
  const std::string r4 = RegistroD(4, 96), r9 = RegistroD(9, 103);
  struct Caso {
    const char* nome;
    std::string buffer;
    int registros, tipoBaixa;
    const char* log;  // part of the reason logged ("" = none expected)
  };
  const Caso casos[] = {
      {"dois registros exatos", pacote(96 + 103, r4 + r9), 2, 1, ""},
      {"tamanho maior que os registros", pacote(96 + 103 + 10, r4 + r9), 0, 1, "tamanho incorreto"},
      {"tamanho menor que os registros", pacote(150, r4 + r9), 0, 1, "tamanho incorreto"},
      {"registro cortado", pacote(96 + 103, r4 + r9.substr(0, 50)), 0, 2, "tamanho incorreto"},
      {"tamanho zero", pacote(0, r4), 0, 1, "Baixa Zerada"},
      {"curto", teste::Hex("5B 18 00"), 0, 1, "Baixa Zerada"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string logs;
    auto b = DecodificarBaixaEstatistico(ctx, "S", c.buffer, [&](const std::string& t) { logs += t + "\n"; });
    ASSERT_NE(b.Lista, nullptr);
    EXPECT_EQ(b.Lista->GetCount(), c.registros);
    EXPECT_EQ(b.TipoBaixa, c.tipoBaixa);
    if (*c.log)
      EXPECT_NE(logs.find(c.log), std::string::npos) << logs;
    else
      EXPECT_EQ(logs, "");
  }
}

namespace {
// one alarm record of header 102/103; dinamicos holds each dynamic value's bytes
std::string Alarme(bool sincronizador, const std::vector<std::string>& dinamicos, int tamanhoDeclarado = -1) {
  std::string corpo = teste::Hex("0007");
  if (sincronizador) corpo += teste::Hex("0009");
  corpo += teste::Hex("0C 22 38 01 05 18 00000001 00000002 3C 04 05 11");
  corpo += teste::Hex("00") + teste::Hex("02 0102") + teste::Hex("00");
  corpo += static_cast<char>(dinamicos.size());
  for (auto& d : dinamicos) corpo += static_cast<char>(d.size()) + d;
  int t = tamanhoDeclarado >= 0 ? tamanhoDeclarado : static_cast<int>(corpo.size());
  return std::string(1, '\0') + static_cast<char>(t) + corpo;
}
}  // namespace

TEST(Decodificadores, AlarmesV2) {
  auto ctx = Contexto();
  auto l =
      ProcessarAlarmeV2(ctx, "S", teste::Hex("5B 66 0000") + Alarme(false, {teste::Hex("05")}) + Alarme(false, {}));
  ASSERT_EQ(l->GetCount(), 2);
  const TAlarmesV2* a = l->GetItems(0);
  EXPECT_EQ(a->Serial_Sincronizacao, 7);
  EXPECT_EQ(a->Sincronizador_Evento, 0);
  EXPECT_EQ(Data(a->DataHoraGMT), "2024-05-01 12:34:56");
  EXPECT_EQ(a->Longitude, -2);
  EXPECT_EQ(a->Latitude, -3);
  EXPECT_EQ(a->Velocidade, 0x3C);
  EXPECT_EQ(a->Evento, 0x11);
  EXPECT_EQ(a->Hodometro, "258");
  EXPECT_EQ(a->Horimetro, "");
  ASSERT_EQ(a->Informacoes_Dinamicas->GetCount(), 1);
  EXPECT_EQ(a->Informacoes_Dinamicas->GetItems(0), "5");

  auto l3 =
      ProcessarAlarmeV2(ctx, "S", teste::Hex("5B 67 0000") + Alarme(true, {teste::Hex("01"), "", teste::Hex("0203")}));
  ASSERT_EQ(l3->GetCount(), 1);
  EXPECT_EQ(l3->GetItems(0)->Sincronizador_Evento, 9);
  EXPECT_EQ(Data(l3->GetItems(0)->DataHoraGMT), "2024-05-01 12:34:56");
  // an empty dynamic value keeps its place: the store reads the values by position
  auto& inf = *l3->GetItems(0)->Informacoes_Dinamicas;
  ASSERT_EQ(inf.GetCount(), 3);
  EXPECT_EQ(inf.GetItems(1), "");
  EXPECT_EQ(inf.GetItems(2), "515");

  // a record length beyond the payload ends the loop after that record
  auto longo = ProcessarAlarmeV2(ctx, "S", teste::Hex("5B 66 0000") + Alarme(false, {}, 200));
  EXPECT_EQ(longo->GetCount(), 1);
  // a truncated record empties the whole list
  auto trunc = teste::Hex("5B 66 0000") + Alarme(false, {teste::Hex("0506")});
  EXPECT_EQ(ProcessarAlarmeV2(ctx, "S", trunc.substr(0, trunc.size() - 1))->GetCount(), 0);
}

TEST(Trajeto, RegistrosDoHistorico) {
  auto ctx = Contexto();
  // full position 10:20:30 01/04/2024, lon 1, lat 2, speed 40, relative-odometer mark on (0x20)
  std::string longo = teste::Hex("14 5E 41 04 18 00 000001 000002 28 20 05 07");
  std::string rel = teste::Hex("9F 00 0A FF 00 30 02 03");  // lon delta -2, 10 s later, odometer byte 3
  std::string s = teste::Hex("80 00 00 00 00 00 00") + longo + rel + teste::Hex("3F") + teste::Hex("40 09") +
                  teste::Hex("65") + teste::Hex("45 A8 012C") + teste::Hex("3E") + teste::Hex("41 02 01 FEFF 02 0064") +
                  teste::Hex("3C") + teste::Hex("40 01");
  TTrajetoGPS t(ctx, "S");
  t.Decodificar(s);
  ASSERT_EQ(t.UltimoIndice(), 1);
  const TPontoGPS& a = t.Pontos[0];
  EXPECT_EQ(Data(a.DataHoraGMT), "2024-04-01 10:20:30");
  EXPECT_EQ(Data(a.DataHora), "2024-04-01 07:20:30");
  EXPECT_EQ(a.Longitude, -2);
  EXPECT_EQ(a.Latitude, -3);
  EXPECT_EQ(a.HodometroRelativo, 350);
  const TPontoGPS& b = t.Pontos[1];
  EXPECT_EQ(b.Longitude, -2 - 3);
  EXPECT_EQ(Data(b.DataHora), "2024-04-01 07:20:40");
  EXPECT_EQ(b.HodometroRelativo, 150);
  EXPECT_EQ(b.Eventos, std::vector<uint8_t>{9});
  EXPECT_EQ(b.SinalCelular, 5);
  EXPECT_EQ(b.SinalGPS, 0);
  EXPECT_TRUE(b.TemPeso);
  EXPECT_DOUBLE_EQ(b.PesoValor, -30.0);
  EXPECT_EQ(b.PesoUnidade, 1);
  EXPECT_TRUE(b.Parado);
  ASSERT_EQ(b.SensoresTemperatura.size(), 2u);
  EXPECT_EQ(b.SensoresTemperatura[0].second, -257);  // -25.7 °C stays negative
  EXPECT_EQ(b.SensoresTemperatura[1].second, 100);

  auto lista = t.getListaBaixaRastreamento();
  ASSERT_EQ(lista->GetCount(), 2);
  EXPECT_EQ(lista->GetItems(1)->Parado, "T");
  EXPECT_EQ(lista->GetItems(1)->Eventos->GetCount(), 1);
  EXPECT_EQ(lista->GetItems(1)->SensoresTemperatura->GetItems(0)->TemperaturaSensor, -257);
}

TEST(Trajeto, EtiquetaRFIDComBytesAltos) {
  auto ctx = Contexto();
  // every byte of 0x80-0x9F across a few tags, the undefined ones (81, 8D, 8F, 90, 9D) included
  std::vector<std::string> etiquetas;
  for (int inicio = 0x80; inicio < 0xA0; inicio += 9) {
    std::string e;
    for (int i = 0; i < 9; ++i) e += static_cast<char>(0x80 + (inicio - 0x80 + i) % 32);
    etiquetas.push_back(e);
  }
  std::string s = teste::Hex("80 00 00 00 00 00 00") + teste::Hex("14 5E 41 04 18 00 000001 000002 28 20 05 07");
  for (auto& e : etiquetas) s += teste::Hex("42") + e;
  TTrajetoGPS t(ctx, "S");
  t.Decodificar(s);
  ASSERT_EQ(t.UltimoIndice(), 0);
  auto lista = t.getListaBaixaRastreamento();
  ASSERT_EQ(lista->GetCount(), 1);
  const auto* rfids = lista->GetItems(0)->RFIDs.get();
  ASSERT_NE(rfids, nullptr);
  ASSERT_EQ(rfids->GetCount(), static_cast<int>(etiquetas.size()));
  for (int i = 0; i < rfids->GetCount(); ++i) {
    const std::string& texto = rfids->GetItems(i);
    EXPECT_EQ(texto, plataforma::Cp1252ParaUtf8(etiquetas[i])) << i;
    EXPECT_EQ(plataforma::Utf8ParaCp1252(texto), etiquetas[i]) << i;  // whole: nine bytes back
  }
}

TEST(Trajeto, PontoAntigoForaDaLista) {
  auto ctx = Contexto(0);
  // 400 days before 2024-05-01 is 2023-03-28
  TTrajetoGPS t(ctx, "S");
  t.Decodificar(teste::Hex("00 00 1C 03 17 00 000001 000001 00 00 00"));
  ASSERT_EQ(t.UltimoIndice(), 0);
  EXPECT_EQ(t.getListaBaixaRastreamento()->GetCount(), 0);
  TTrajetoGPS vazio(ctx, "S");
  vazio.Decodificar(teste::Hex("14 9E 41"));  // does not fit
  EXPECT_EQ(vazio.UltimoIndice(), -1);
}

namespace {
void Tabela(TGMT& g) {
  auto& v1 = g.GetListaVeiculos().Add();
  v1.NumeroSerie = "OPER";
  v1.UsarGMTOperacao = true;
  v1.FusoHorarioOficial = -3;
  v1.FusoHorarioVerao = -2;
  v1.HorarioVeraoInicioAVL = plataforma::CodificarDataHora(2024, 1, 1);
  v1.HorarioVeraoFimAVL = plataforma::CodificarDataHora(2024, 2, 1);
  auto& v2 = g.GetListaVeiculos().Add();
  v2.NumeroSerie = "MAPA";
  v2.CodigoEmpresa = 7;
  auto& v3 = g.GetListaVeiculos().Add();
  v3.NumeroSerie = "SEMEMP";
  v3.CodigoEmpresa = 99;
  auto& e = g.GetListaEmpresas().Add();
  e.Codigo = 7;
  e.FusoDefault = -4;
  auto quadrado = [](TFusos& f, int lat0, int lon0) {
    for (auto [la, lo] :
         {std::pair{lat0, lon0}, {lat0 + 1000000, lon0}, {lat0 + 1000000, lon0 + 1000000}, {lat0, lon0 + 1000000}}) {
      auto& p = f.GetListaPontos().Add();
      p.Latitude = la;
      p.Longitude = lo;
    }
  };
  auto& f1 = e.GetFusos().Add();  // with a period
  f1.DataHoraInicio = plataforma::CodificarDataHora(2024, 3, 1);
  f1.DataHoraFim = plataforma::CodificarDataHora(2024, 4, 1);
  f1.Fuso = -5;
  quadrado(f1, -10000000, -50000000);
  auto& f2 = e.GetFusos().Add();  // always
  f2.Fuso = -2;
  quadrado(f2, -10000000, -50000000);
}
}  // namespace

TEST(FusoHorario, RegrasDaArea) {
  TGMT g;
  Tabela(g);
  THorarioGMTArea t(g, nullptr, -3);
  auto D = [](int m, int d) { return plataforma::CodificarDataHora(2024, m, d); };
  struct Caso {
    const char* serie;
    int lat, lon;
    TDateTime quando;
    int esperado;
  };
  const Caso casos[] = {
      {"OPER", 0, 0, D(1, 1), -3},   // equal to the start: official
      {"OPER", 0, 0, D(1, 15), -2},  // strictly inside: summer
      {"OPER", 0, 0, D(2, 1), -3},   // equal to the end: official
      {"MAPA", -9500000, -49500000, D(3, 15), -5},
      {"MAPA", -9500000, -49500000, D(4, 1), -2},  // period ends exactly then: no-period area
      {"MAPA", 0, 0, D(3, 15), -4},                // outside every area: company default
      {"SEMEMP", 0, 0, D(3, 15), -3},              // unknown company: server default
      {"NINGUEM", 0, 0, D(3, 15), -3},
      // On a border the area follows the polygon every program shares: its east and north sides
      // belong to it, its west and south sides do not.
      {"MAPA", -9500000, -49000000, D(5, 1), -2},   // east side
      {"MAPA", -9500000, -50000000, D(5, 1), -4},   // west side
      {"MAPA", -9000000, -49500000, D(5, 1), -2},   // north side
      {"MAPA", -10000000, -49500000, D(5, 1), -4},  // south side
  };
  for (const Caso& c : casos) EXPECT_EQ(t.GMTAplicado(c.serie, c.lat, c.lon, 11, c.quando), c.esperado) << c.serie;
  EXPECT_EQ(t.Resumo(), "01 Empresas e 03 Veículos");
}
