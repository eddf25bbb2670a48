#include "servidores/avl/ProcessarPontoAVL.h"

#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "servidores/avl/GPSUtils.h"

using namespace DBDispositivos_Intf;

namespace {

// Byte access with the decoders' two rules: a field that must be there raises when it is not,
// a field marked "missing gives 0" reads as 0 past the end.
struct Leitor {
  std::string_view s;
  int b(size_t i) const {
    if (i >= s.size()) throw EConvertError(fmt::format("byte {} beyond the record ({} bytes)", i, s.size()));
    return static_cast<unsigned char>(s[i]);
  }
  int b0(size_t i) const { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; }
  std::string_view parte(size_t i, size_t n) const { return i >= s.size() ? std::string_view{} : s.substr(i, n); }
  int32_t i32(size_t i, size_t n) const { return BytesParaInteiro(parte(i, n)); }
  int64_t i64(size_t i, size_t n) const { return BytesParaInt64(parte(i, n)); }
  int32_t i32z(size_t i, size_t n) const {
    auto p = parte(i, n);
    return p.empty() ? 0 : BytesParaInteiro(p);
  }
  int w(size_t i) const { return (b(i) << 8) | b(i + 1); }
};

std::string TextoData(int ano, int mes, int dia, int hora, int minuto, int segundo) {
  return fmt::format("EncodeDate(Ano[{}], Mes[{}], Dia[{}]) + EncodeTime(Hora[{}], Minuto[{}], Segundo[{}], 0)", ano,
                     mes, dia, hora, minuto, segundo);
}

void Logar(const TContextoDecodificacao& ctx, const std::string& texto, TLogLevel nivel = stError) {
  if (ctx.Logger) ctx.Logger->Adicionar(texto, false, {}, nivel);
  if (ctx.Registrar) ctx.Registrar(texto);
}

void LogarErro(const TContextoDecodificacao& ctx, const std::exception& x, const std::string& texto) {
  if (ctx.Logger) ctx.Logger->AdicionarErroCritico(&x, texto, false);
  if (ctx.Registrar) ctx.Registrar(texto + ": " + x.what());
}

// GMT time of the six bytes, or the server clock + 3 h with the decoder's date line.
TDateTime DataGMT(const TContextoDecodificacao& ctx, const char* rotina, const std::string& serie, int h, int mi, int s,
                  int d, int me, int a) {
  TDateTime r;
  if (DataHoraAVL(h, mi, s, d, me, a, r)) return r;
  Logar(ctx, fmt::format("{}[{}].Erro conversão DataHoraGMT - usada data do servidor - {}", rotina, serie,
                         TextoData(a, me, d, h, mi, s)));
  return ctx.AgoraServidor() + 3.0 / 24.0;
}

bool Local(const TContextoDecodificacao& ctx, const std::string& serie, int32_t lat, int32_t lon, TDateTime gmt,
           int tipo, TDateTime& local) {
  try {
    int fuso = ctx.RetornaFusoServidor ? ctx.RetornaFusoServidor(serie, lat, lon, gmt, tipo) : 0;
    local = gmt + fuso / 24.0;
    return true;
  } catch (const std::exception&) {
    // No time zone for the unit: the caller is told (false) and the point keeps the server's time.
    local = ctx.AgoraServidor();
    return false;
  }
}

}  // namespace

namespace {
int64_t Coordenada64(int64_t bruto) {
  long double v = static_cast<long double>(bruto) / 600000.0L * 1000000.0L;
  return -static_cast<int64_t>(std::nearbyintl(v));
}
}  // namespace

int32_t CoordenadaAVL(int64_t bruto) {
  // A raw value beyond 32 bits of microdegrees wraps as the stored 32-bit field always did.
  return static_cast<int32_t>(Coordenada64(bruto));
}

bool DataHoraAVL(int hora, int minuto, int segundo, int dia, int mes, int ano, TDateTime& resultado) {
  int a = ano < 100 ? 2000 + ano : 1900 + ano;
  if (!plataforma::DataValida(a, mes, dia) || hora > 23 || minuto > 59 || segundo > 59 || hora < 0) return false;
  resultado = plataforma::CodificarData(a, mes, dia) + plataforma::CodificarHora(hora, minuto, segundo, 0);
  if (ano >= 100) resultado += 7168;
  return true;
}

std::unique_ptr<TLocalizacaoZORO> ProcessarPonto(const TContextoDecodificacao& ctx, const std::string& serie,
                                                 std::string_view registro, int /*tipoInformacao*/, bool estendido) {
  Leitor r{registro};
  auto p = std::make_unique<TLocalizacaoZORO>();
  int h = r.b(2), mi = r.b(3), s = r.b(4), d = r.b(5) & 0x1F, me = r.b(6), a = r.b(7);
  auto coord = [&](size_t off) {
    int32_t v = r.i32(off, 4) & 0x0FFFFFFF;
    if (!estendido && (v & 0x04000000)) v = -((-v) & 0x03FFFFFF);
    return CoordenadaAVL(v);
  };
  p->Longitude = coord(8);
  p->Latitude = coord(12);
  p->Velocidade = r.b0(16);
  if (estendido) {
    p->Direcao = r.b0(17) * 2;
    p->SinalGPS = r.b0(18);
    p->SinalCelular = r.b0(19);
    if (registro.size() > 24) {
      p->Hodometro = r.i32z(24, 4);
      p->Horimetro = r.i32z(28, 3);
      int f1 = r.b0(31), f2 = r.b0(32);
      p->Celular_Fraco = f1 & 1;
      p->Reset_GPS = f1 & 2;
      p->Falha_Chip = f1 & 4;
      p->Sem_Tacografo = f1 & 8;
      p->Freio_Estacionamento = f1 & 16;
      p->Sem_Leitura_Freio_Pedal = f1 & 32;
      p->Sem_Ignicao = f1 & 64;
      p->Sem_Giro = f1 & 128;
      p->Bateria_Fraca = f2 & 1;
      p->Reset_AVL = f2 & 2;
      p->Antena_Cortada = f2 & 4;
      p->Veiculo_Utilizado = f2 & 128;
      p->Corte_GPS = r.b0(33);
      p->CRC_Veiculo = r.i32z(35, 2);
    }
    if (registro.size() > 112) {
      p->CRC_Hodometro = r.i32z(111, 2);
      p->CRC_Horimetro = r.i32z(113, 2);
    } else {
      p->CRC_Hodometro = -1;
      p->CRC_Horimetro = -1;
    }
  } else {
    p->SinalCelular = r.b0(17);
    p->SinalGPS = r.b0(18);
    p->CRC_Hodometro = -1;
    p->CRC_Horimetro = -1;
  }
  p->Parado = false;
  p->DataHoraGMT = DataGMT(ctx, "ProcessarPonto", serie, h, mi, s, d, me, a);
  if (!Local(ctx, serie, p->Latitude, p->Longitude, p->DataHoraGMT, tiProcessarPonto, p->DataHora))
    Logar(ctx, fmt::format("ProcessarPonto[{}].Erro conversão DataHora - usada data do servidor - {}", serie,
                           TextoData(a, me, d, h, mi, s)));
  return p;
}

std::unique_ptr<TLocalizacaoZORO> ProcessarPontoAtual(const TContextoDecodificacao& ctx, const std::string& serie,
                                                      std::string_view registro) {
  Leitor r{registro};
  auto p = std::make_unique<TLocalizacaoZORO>();
  int h = r.b(0), mi = r.b(1), s = r.b(2);
  const int64_t lon = Coordenada64(r.i32(3, 4));
  const int64_t lat = Coordenada64(r.i32(7, 4));
  p->Velocidade = r.b0(11);
  p->Direcao = r.b0(12) * 2;
  p->SinalGPS = r.b0(13);
  if (lon < -180000000 || lon > 180000000 || lat < -90000000 || lat > 90000000) {
    p->Longitude = 0;
    p->Latitude = 0;
  } else {
    p->Longitude = static_cast<int32_t>(lon);
    p->Latitude = static_cast<int32_t>(lat);
  }
  p->Parado = false;
  if (h > 23 || mi > 59 || s > 59) {
    p->DataHora = ctx.AgoraServidor();
    return p;
  }
  p->DataHoraGMT = std::floor(ctx.AgoraServidor()) + plataforma::CodificarHora(h, mi, s, 0);
  if (!Local(ctx, serie, p->Latitude, p->Longitude, p->DataHoraGMT, tiProcessarPontoAtual, p->DataHora))
    p->DataHora = ctx.AgoraServidor();
  return p;
}

namespace {
void Evento(TEstatisticoZORO& e, int id, int qtde, int tempo) {
  auto& ev = e.GetEventos().Add();
  ev.Identificador = id;
  ev.Quantidade = qtde;
  ev.Tempo = tempo;
}
}  // namespace

std::unique_ptr<TEstatisticoZORO> ProcessarPontoEstatistico(const TContextoDecodificacao& ctx, const std::string& serie,
                                                            std::string_view registro) {
  Leitor r{registro};
  auto e = std::make_unique<TEstatisticoZORO>();
  e->Processado = false;
  try {
    int hora = r.b(0) & 0x1F, dia = r.b(1), mes = r.b(2), ano = r.b(3);
    if (dia == 0 && mes == 0 && ano == 0) {
      Logar(ctx, fmt::format("ProcessarPontoEstatistico[{}] - Data do estátistico zerada.", serie));
      return e;
    }
    e->Intervalo = r.b(4);
    e->HodometroAcumulado = r.i64(5, 4);
    int segundo = (r.b(9) & 0xF0) + (r.b(11) >> 4);
    int minuto = (r.b(14) & 0xF0) + (r.b(16) >> 4);
    e->TempoMovimento = r.w(16) & 0xFFF;
    e->VelocidadeMaxima = r.b(29);
    auto& g = e->GetTempoFaixaGiro();
    g.TempoFaixaGiro1 = r.w(30) & 0xFFF;
    g.TempoFaixaGiro2 = r.w(32) & 0xFFF;
    g.TempoFaixaGiro3 = r.w(34) & 0xFFF;
    g.TempoFaixaGiro4 = r.w(36) & 0xFFF;
    g.TempoFaixaGiro5 = r.w(38) & 0xFFF;
    auto& v = e->GetTempoFaixaVelocidade();
    v.TempoFaixaVelocidade1 = r.w(40) & 0xFFF;
    v.TempoFaixaVelocidade2 = r.w(42) & 0xFFF;
    v.TempoFaixaVelocidade3 = r.w(44) & 0xFFF;
    v.TempoFaixaVelocidade4 = r.w(46) & 0xFFF;
    v.TempoFaixaVelocidade5 = r.w(48) & 0xFFF;
    v.TempoFaixaVelocidade6 = r.w(50);
    e->QtdeFreioPe = r.b(53);
    e->GetEventos();
    Evento(*e, 46, 0, r.w(9) & 0xFFF);
    Evento(*e, 48, 0, r.w(11) & 0xFFF);
    Evento(*e, 16, r.b(13), r.w(14) & 0xFFF);
    Evento(*e, 38, r.b(18), r.w(19) & 0xFFF);
    Evento(*e, 40, r.b(21), r.w(22) & 0xFFF);
    Evento(*e, 52, r.b(24), 0);
    Evento(*e, 54, r.b(25), 0);
    Evento(*e, 50, r.b(26), r.w(27) & 0xFFF);
    Evento(*e, 36, r.b(52), 0);
    Evento(*e, 28, r.b(54), r.w(55));
    Evento(*e, 30, r.b(57), r.w(58));
    Evento(*e, 14, r.b(60), r.w(61));
    Evento(*e, 42, (r.b(14) & 0xF0) + (r.b(16) >> 4), ((r.b(19) & 0xF0) << 4) + (r.b(22) & 0xF0) + (r.b(27) >> 4));
    Evento(*e, 44, (r.b(30) & 0xF0) + (r.b(32) >> 4), ((r.b(34) & 0xF0) << 4) + (r.b(36) & 0xF0) + (r.b(38) >> 4));
    Evento(*e, 18, (r.b(40) & 0xF0) + (r.b(42) >> 4), ((r.b(44) & 0xF0) << 4) + (r.b(46) & 0xF0) + (r.b(48) >> 4));
    e->DataHoraGMT = DataGMT(ctx, "ProcessarPontoEstatistico", serie, hora, minuto, segundo, dia, mes, ano);
    Local(ctx, serie, 0, 0, e->DataHoraGMT, tiTelemetria, e->DataHora);
    e->Processado = true;
  } catch (const std::exception& x) {
    e->Processado = false;
    if (ctx.Logger) ctx.Logger->AdicionarErroCritico(&x, "ProcessarPontoEstatistico", false);
  }
  return e;
}

std::unique_ptr<TEstatisticoZORO> ProcessarPontoEstatisticoParcial(const TContextoDecodificacao& ctx,
                                                                   const std::string& serie, std::string_view registro,
                                                                   int P) {
  Leitor r{registro};
  auto e = std::make_unique<TEstatisticoZORO>();
  e->Processado = false;
  std::string passo = "Versao";
  try {
    int V = r.b(0) & 0x7F;
    e->Versao = V;
    passo = "Validando Dia/ Hora";
    int hora = r.b(1) & 0x1F;
    e->Parcial = r.b(1) & 0x80;
    int dia = P < 6 ? r.b(2) : r.b(2) & 0x1F;
    int mes = P < 6 ? r.b(3) : r.b(3) & 0x0F;
    int ano = P < 6 ? r.b(4) : P == 6 ? (r.b(4) & 0x3F) : ((r.b(0) >> 7) * 64 + (r.b(4) & 0x3F));
    if (dia == 0 && mes == 0 && ano == 0) {
      Logar(ctx, fmt::format("ProcessarPontoEstatisticoParcial[{}] - Data do estátistico zerada.", serie));
      return e;
    }
    int minuto = V < 8 ? r.b(5) : r.b(5) & 0x3F;
    int idPacote = V < 8 ? 0 : ((r.b(5) >> 6) << 8);
    int segundo = (r.b(10) & 0xF0) + (r.b(12) >> 4);
    passo = "HodometroAcumulado";
    e->HodometroAcumulado = r.i64(6, 4);
    e->TempoMovimento = r.w(17) & 0xFFF;
    e->VelocidadeMaxima = r.b(30);
    passo = "Inserir Faixas de Giro";
    auto& g = e->GetTempoFaixaGiro();
    g.TempoFaixaGiro1 = r.w(31) & 0xFFF;
    g.TempoFaixaGiro2 = r.w(33) & 0xFFF;
    g.TempoFaixaGiro3 = r.w(35) & 0xFFF;
    g.TempoFaixaGiro4 = r.w(37) & 0xFFF;
    g.TempoFaixaGiro5 = r.w(39) & 0xFFF;
    passo = "Inserir Faixas de Velocidade";
    auto& v = e->GetTempoFaixaVelocidade();
    v.TempoFaixaVelocidade1 = r.w(41) & 0xFFF;
    v.TempoFaixaVelocidade2 = r.w(43) & 0xFFF;
    v.TempoFaixaVelocidade3 = r.w(45) & 0xFFF;
    v.TempoFaixaVelocidade4 = r.w(47) & 0xFFF;
    v.TempoFaixaVelocidade5 = r.w(49) & 0xFFF;
    v.TempoFaixaVelocidade6 = r.w(51) & 0xFFF;
    e->QtdeFreioPe = r.b(54);
    idPacote += (r.b(56) & 0xF0) + (r.b(59) >> 4);
    e->IDPacote = idPacote;
    passo = "Inserir Eventos";
    e->GetEventos();
    Evento(*e, 46, 0, r.w(10) & 0xFFF);
    Evento(*e, 48, 0, r.w(12) & 0xFFF);
    Evento(*e, 16, r.b(14), r.w(15) & 0xFFF);
    Evento(*e, 38, r.b(19), r.w(20) & 0xFFF);
    Evento(*e, 40, r.b(22), r.w(23) & 0xFFF);
    Evento(*e, 52, r.b(25), 0);
    Evento(*e, 54, r.b(26), 0);
    Evento(*e, 50, r.b(27), r.w(28) & 0xFFF);
    Evento(*e, 36, r.b(53), 0);
    Evento(*e, 28, r.b(55), r.w(56) & 0xFFF);
    Evento(*e, 30, r.b(58), r.w(59) & 0xFFF);
    Evento(*e, 14, r.b(61), r.w(62) & 0xFFF);
    Evento(*e, 42, (r.b(15) & 0xF0) + (r.b(17) >> 4), ((r.b(20) & 0xF0) << 4) + (r.b(23) & 0xF0) + (r.b(28) >> 4));
    Evento(*e, 44, (r.b(31) & 0xF0) + (r.b(33) >> 4), ((r.b(35) & 0xF0) << 4) + (r.b(37) & 0xF0) + (r.b(39) >> 4));
    Evento(*e, 18, (r.b(41) & 0xF0) + (r.b(43) >> 4), ((r.b(45) & 0xF0) << 4) + (r.b(47) & 0xF0) + (r.b(49) >> 4));
    Evento(*e, 56, r.b(74), r.w(75) & 0xFFF);
    Evento(*e, 60, r.b(77), r.w(78) & 0xFFF);
    passo = "Tipo e Motorista";
    e->Tipo = (V < 8 && P < 6) ? r.b(64) : (r.b(64) & 0x0F);
    e->Motorista = IdentificadorParaTexto(r.parte(65, 9));
    e->DataHoraGMT = DataGMT(ctx, "ProcessarPontoEstatisticoParcial", serie, hora, minuto, segundo, dia, mes, ano);
    passo = fmt::format("VersãoProtocolo = {:02d}", P);
    if (P != 2) {
      e->Longitude = CoordenadaAVL(r.i32(80, 4));
      e->Latitude = CoordenadaAVL(r.i32(84, 4));
      passo = "RetornaFusoServidor";
      if (!Local(ctx, serie, e->Latitude, e->Longitude, e->DataHoraGMT, tiTelemetria, e->DataHora))
        Logar(ctx, fmt::format("ProcessarPontoEstatisticoParcial[{}].Erro conversão DataHora - usada data do servidor "
                               "- {}",
                               serie, TextoData(ano, mes, dia, hora, minuto, segundo)));
    }
    passo = "Tipo";
    if (P == 4 || P >= 6) e->ConsumoAbsoluto = r.i32(88, 4);
    if (P == 5) e->IDPacote = r.i32(88, 2);
    if (P >= 6) {
      passo = "Inserir Acionamentos de Pedal Acelerador";
      auto& t = e->GetTempoPedalAcelerador();
      t.TempoPedalAcelerador3 = r.w(92) & 0xFFF;
      t.TempoPedalAcelerador4 = r.w(94) & 0xFFF;
      t.TempoPedalAcelerador1 = ((r.b(2) & 0xC0) << 4) + ((r.b(4) & 0xC0) << 2) + (r.b(3) & 0xF0) + (r.b(51) >> 4);
      t.TempoPedalAcelerador2 = ((r.b(62) & 0xF0) << 4) + (r.b(64) & 0xF0) + (r.b(75) >> 4);
      t.TempoPedalAcelerador5 = ((r.b(78) & 0xF0) << 4) + (r.b(92) & 0xF0) + (r.b(94) >> 4);
    }
    if (P >= 9) {
      passo = "Adicionar informações de frenagem - V9";
      e->DistanciaFrenagem = r.i32(96, 4);
      e->PercIntensidadeAlta = r.b(100) * 0.5;
      e->PercIntensidadeMedia = r.b(101) * 0.5;
      e->PercIntensidadeBaixa = r.b(102) * 0.5;
    }
    e->Processado = true;
  } catch (const std::exception& x) {
    e->Processado = false;
    if (ctx.Logger)
      ctx.Logger->AdicionarErroCritico(&x, "ProcessarPontoEstatisticoParcial[" + serie + "]: " + passo, false);
  }
  return e;
}

std::unique_ptr<Lista_AlarmesV2> ProcessarAlarmeV2(const TContextoDecodificacao& ctx, const std::string& serie,
                                                   std::string_view payload) {
  Leitor r{payload};
  auto lista = std::make_unique<Lista_AlarmesV2>();
  std::string passo = "Cabecalho";
  const bool debug = ctx.Logger && ctx.Logger->LogLevel() >= stDebug;
  auto passoLog = [&](std::string t) {
    passo = std::move(t);
    if (debug) ctx.Logger->Adicionar(fmt::format("ProcessarAlarmeV2[{}].{}", serie, passo), false);
  };
  try {
    int codigo = r.b(1);
    size_t pos = 4;
    while (pos < payload.size()) {
      passoLog("Result.Add");
      auto& a = lista->Add();
      int T = r.b(pos + 1);
      passoLog("TamanhoMensagem :=" + std::to_string(T));
      size_t p = pos + 2;
      a.Serial_Sincronizacao = r.i32(p, 2);
      p += 2;
      if (codigo == 103 || codigo == 104) {
        a.Sincronizador_Evento = r.i32(p, 2);
        p += 2;
      }
      int h = r.b(p), mi = r.b(p + 1), s = r.b(p + 2), d = r.b(p + 3), me = r.b(p + 4), an = r.b(p + 5);
      passoLog("Hora := " + std::to_string(h));
      p += 6;
      a.Longitude = CoordenadaAVL(r.i32(p, 4));
      a.Latitude = CoordenadaAVL(r.i32(p + 4, 4));
      p += 8;
      a.Velocidade = r.b0(p++);
      a.Nivel_Celular = r.b0(p++);
      a.Precisao_GPS = r.b0(p++);
      a.Evento = r.b0(p++);
      int l1 = r.b(p++);
      if (l1 >= 1) {
        a.Motorista = IdentificadorParaTexto(r.parte(p, l1));
        p += l1;
      }
      int l2 = r.b(p++);
      if (l2 >= 1) {
        a.Hodometro = std::to_string(r.i64(p, l2));
        p += l2;
      }
      int l3 = r.b(p++);
      if (l3 >= 1) {
        a.Horimetro = std::to_string(r.i32(p, l3));
        p += l3;
      }
      int n = r.b(p++);
      auto& inf = a.GetInformacoes_Dinamicas();
      for (int i = 0; i < n; ++i) {
        int li = r.b(p++);
        // The store reads dynamic values by their place: an empty one stays as an empty text.
        if (li == 0) {
          inf.Add(std::string());
          continue;
        }
        if (p + li > payload.size()) throw EConvertError("dynamic value beyond the payload");
        inf.Add(std::to_string(r.i64(p, li)));
        p += li;
      }
      if (an != 0) {
        a.DataHoraGMT = DataGMT(ctx, "ProcessarAlarmeV2", serie, h, mi, s, d, me, an);
        if (!Local(ctx, serie, a.Latitude, a.Longitude, a.DataHoraGMT, tiAlarme, a.DataHora))
          Logar(ctx, fmt::format("ProcessarAlarmeV2[{}].Erro conversão DataHora - usada data do servidor - {}", serie,
                                 TextoData(an, me, d, h, mi, s)));
      } else {
        passoLog("Alarme.DataHora := Now");
        if (!ctx.RotinaAlarme.empty()) Logar(ctx, fmt::format("{} [{}].Ano <= 2000 (Now)", ctx.RotinaAlarme, serie));
        a.DataHora = ctx.AgoraServidor();
      }
      pos = pos + T + 2;
    }
  } catch (const std::exception& x) {
    lista->Clear();
    if (ctx.RotinaAlarme.empty())
      LogarErro(ctx, x, fmt::format("{} [{}]", passo, BytesParaHex(payload)));
    else
      LogarErro(ctx, x, fmt::format("{} [{}][{}]", ctx.RotinaAlarme, serie, BytesParaHex(payload)));
  }
  return lista;
}

TBaixaEstatistico DecodificarBaixaEstatistico(const TContextoDecodificacao& ctx, const std::string& serie,
                                              const std::string& b,
                                              const std::function<void(const std::string&)>& log) {
  TBaixaEstatistico r;
  r.Lista = std::make_unique<ListaEstatisticosZORO>();
  const int32_t tamanho = b.size() < 5 ? 0 : BytesParaInteiro(b.substr(2, 2));
  if (tamanho == 0) {
    log("Baixa Zerada - Descartado");
    return r;
  }
  const int tipo = static_cast<unsigned char>(b[4]) & 0x7F;
  auto& lista = *r.Lista;
  if (tipo == 1) {
    if (tamanho % 64 != 0) {
      log("Quebra de pacotes incorreta (64)!");
      return r;
    }
    for (int32_t p = 5; p < 5 + tamanho; p += 64) {
      if (static_cast<size_t>(p + 64) > b.size()) {
        log("Pacote incompleto, pacote descartado! (64)");
        r.TipoBaixa = 2;
        break;
      }
      auto e = ProcessarPontoEstatistico(ctx, serie, b.substr(static_cast<size_t>(p) + 1, 63));
      if (!e->Processado) {
        log("Apontamento não processado, Baixa Parcial! (64)");
        r.TipoBaixa = 2;
        break;
      }
      lista.Add(std::move(e));
    }
    return r;
  }
  size_t p = 4, soma = 0;
  bool primeiro = true;
  while (p < b.size() && soma < static_cast<size_t>(tamanho)) {
    const int v = static_cast<unsigned char>(b[p]) & 0x7F;
    const size_t len = v == 2 ? 80 : (v >= 3 && v <= 8) ? 96 : 103;
    auto e = ProcessarPontoEstatisticoParcial(ctx, serie, b.substr(p, len), v);
    if (!e->Processado) {
      log(fmt::format("Apontamento não processado, pacote descartado! Quebra({})", len));
      r.TipoBaixa = 2;
      break;
    }
    lista.Add(std::move(e));
    soma += len;
    p += len;
    if (primeiro && len == 80 && p + 16 < b.size() && static_cast<unsigned char>(b[p + 16]) == 3 &&
        (b.size() - (p + 16)) % 48 == 0) {
      p += 16;
      soma += 16;
    }
    primeiro = false;
  }
  // Records that do not add up to the announced size are a short or corrupt download: none of
  // it goes to the store.
  if (soma != static_cast<size_t>(tamanho)) {
    log(fmt::format("Pacote descartado, tamanho incorreto. Esperava {} bytes, processados {}.", tamanho, soma));
    lista.Clear();
  } else if (lista.GetCount() == 0) {
    log("Não encontrado nenhum comando no pacote.");
  }
  return r;
}
