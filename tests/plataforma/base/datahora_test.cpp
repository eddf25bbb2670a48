#include "plataforma/base/datahora.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/fuso.h"
#include "plataforma/base/guid.h"

using namespace plataforma;

namespace {
// The process's local zone for one test, restored afterwards: on a host in UTC a conversion
// that ignored the zone, or had its sign wrong, would still give UTC back.
class FusoDoTeste {
public:
  explicit FusoDoTeste(const char* nome) {
    if (const char* tz = std::getenv("TZ")) anterior_ = tz;
    DefinirFusoHorario(nome);
  }
  ~FusoDoTeste() {
    if (anterior_)
      ::setenv("TZ", anterior_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  FusoDoTeste(const FusoDoTeste&) = delete;
  FusoDoTeste& operator=(const FusoDoTeste&) = delete;

private:
  std::optional<std::string> anterior_;
};
}  // namespace

TEST(DataHora, ValoresConhecidos) {
  struct Caso {
    int a, m, d, h, n, s, z;
    double esperado;
  };
  const Caso
      casos
          [] =
              {
                  {1899, 12, 30, 0, 0, 0, 0, 0.0},   {1900, 1, 2, 12, 0, 0, 0, 3.5},
                  {1970, 1, 1, 0, 0, 0, 0, 25569.0}, {2000, 2, 29, 6, 0, 0, 0, 36585.25},
                  {1899, 12, 29, 6, 0, 0, 0, -1.25},  // before the epoch the fraction counts forward
              };
  for (const auto& c : casos) {
    const TDateTime dt = CodificarDataHora(c.a, c.m, c.d, c.h, c.n, c.s, c.z);
    EXPECT_DOUBLE_EQ(dt, c.esperado) << c.a << "-" << c.m << "-" << c.d;
    const auto p = Decodificar(dt);
    EXPECT_EQ(p.ano, c.a);
    EXPECT_EQ(p.mes, c.m);
    EXPECT_EQ(p.dia, c.d);
    EXPECT_EQ(p.hora, c.h);
  }
}

TEST(DataHora, ArredondaMilissegundoSemPassarDaMeiaNoite) {
  const TDateTime quase = CodificarData(2024, 5, 1) + (86400000.0 - 0.3) / 86400000.0;
  const auto p = Decodificar(quase);
  EXPECT_EQ(p.dia, 2);
  EXPECT_EQ(p.hora, 0);
  const auto q = Decodificar(CodificarDataHora(2024, 5, 1, 23, 59, 59, 999));
  EXPECT_EQ(q.milissegundo, 999);
  EXPECT_EQ(q.segundo, 59);
}

TEST(DataHora, Formatos) {
  const TDateTime dt = CodificarDataHora(2024, 3, 7, 9, 5, 4, 12);
  EXPECT_EQ(FormatarDataHora("dd/mm/yy hh:nn:ss.zzz", dt), "07/03/24 09:05:04.012");
  EXPECT_EQ(FormatarDataHora("dd.mm.yyyy hh:nn:ss.zzz", dt), "07.03.2024 09:05:04.012");
  EXPECT_EQ(FormatarDataHora("yyyy-mm-dd hh:nn:ss", dt), "2024-03-07 09:05:04");
  EXPECT_EQ(CarimboDia(dt), "240307");
  EXPECT_EQ(FormatarDataHora("[x] hh", dt), "[x] 09");  // other characters stand for themselves
}

TEST(DataHora, LeituraDeTexto) {
  auto dt = LerDataHora("yyyy-mm-dd hh:nn:ss", "1900-01-02 12:00:00");
  ASSERT_TRUE(dt);
  EXPECT_DOUBLE_EQ(*dt, 3.5);
  EXPECT_FALSE(LerDataHora("yyyy-mm-dd", "2023-02-29"));
  EXPECT_FALSE(LerDataHora("yyyy-mm-dd", "2023-02-1x"));
  EXPECT_FALSE(LerDataHora("yyyy-mm-dd", "2023-02-01 "));
  EXPECT_EQ(LerDataHora("yymmdd", "240229").value(), CodificarData(2024, 2, 29));
}

TEST(DataHora, ErrosDeCodificacao) {
  EXPECT_THROW(CodificarData(2023, 2, 29), EConvertError);
  EXPECT_THROW(CodificarHora(24, 0, 0), EConvertError);
}

TEST(DataHora, UnixEUtc) {
  EXPECT_EQ(ParaUnixMs(CodificarDataHora(1970, 1, 2, 0, 0, 1, 500)), 86401500);
  EXPECT_DOUBLE_EQ(DeUnixMs(0), 25569.0);
  EXPECT_EQ(DiaDaSemana(CodificarData(2024, 3, 10)), 1);  // a Sunday
}

TEST(DataHora, LocalEUtcNoFusoConfigurado) {
  struct Caso {
    const char* fuso;
    int a, m, d, h;  // a UTC moment
    int horaLocal, diaLocal;
    double horasDeslocamento;
  };
  const Caso casos[] = {
      {"America/Sao_Paulo", 2024, 3, 7, 12, 9, 7, -3},
      {"America/Sao_Paulo", 2018, 1, 15, 12, 10, 15, -2},  // summer time, as it was then
      {"America/Sao_Paulo", 2024, 3, 7, 1, 22, 6, -3},     // the local day before
      {"Asia/Tokyo", 2024, 3, 7, 20, 5, 8, 9},             // the local day after
      {"Europe/Lisbon", 2024, 7, 1, 12, 13, 1, 1},
      {"Europe/Lisbon", 2024, 1, 1, 12, 12, 1, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.fuso) + " " + std::to_string(c.a) + "-" + std::to_string(c.m) + "-" +
                 std::to_string(c.d) + " " + std::to_string(c.h) + "h UTC");
    FusoDoTeste fuso(c.fuso);
    const TDateTime utc = CodificarDataHora(c.a, c.m, c.d, c.h, 0, 0, 0);
    const TDateTime local = UTCParaLocal(utc);
    const auto p = Decodificar(local);
    EXPECT_EQ(p.hora, c.horaLocal);
    EXPECT_EQ(p.dia, c.diaLocal);
    EXPECT_NEAR(DeslocamentoLocal(local) * 24, c.horasDeslocamento, 1e-9);
    EXPECT_NEAR(LocalParaUTC(local), utc, 1e-8);
  }
  // Now in the configured zone is now in UTC moved by the zone's offset.
  FusoDoTeste fuso("Asia/Tokyo");
  const TDateTime u = AgoraUTC(), l = Agora();
  EXPECT_NEAR((l - u) * 24, 9, 1.0 / 60);
}

TEST(Guid, FormaPadraoMaiusculaEUnica) {
  const std::string a = NovoGuid(), b = NovoGuid();
  EXPECT_TRUE(GuidValido(a)) << a;
  EXPECT_NE(a, b);
  for (char c : a) EXPECT_FALSE(c >= 'a' && c <= 'f') << a;
  EXPECT_FALSE(GuidValido("{1234}"));
}
