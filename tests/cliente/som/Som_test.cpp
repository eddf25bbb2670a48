// The client's sounds on a recording output: WAV images read with their bounds checked, the
// built-in alarm as the fallback, and the sector message's player on a test clock.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <map>

#include "cliente/som/uSom.h"
#include "cliente/som/unThreadTocador.h"
#include "tests/cliente/rastreamento/suporte_som.h"

using namespace cliente::som;

namespace {

// A PCM WAV image: mono, 8 kHz, 16 bits, `amostras` samples.
QByteArray Wav(int amostras, int bits = 16) {
  QByteArray pcm(amostras * bits / 8, '\x11');
  QByteArray fmt;
  const auto u16 = [](QByteArray& b, uint16_t v) { b.append(char(v & 255)).append(char(v >> 8)); };
  const auto u32 = [&](QByteArray& b, uint32_t v) {
    u16(b, static_cast<uint16_t>(v & 0xFFFF));
    u16(b, static_cast<uint16_t>(v >> 16));
  };
  u16(fmt, 1);
  u16(fmt, 1);
  u32(fmt, 8000);
  u32(fmt, 8000 * bits / 8);
  u16(fmt, static_cast<uint16_t>(bits / 8));
  u16(fmt, static_cast<uint16_t>(bits));
  QByteArray w("RIFF");
  u32(w, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + pcm.size()));
  w.append("WAVE").append("fmt ");
  u32(w, static_cast<uint32_t>(fmt.size()));
  w.append(fmt).append("data");
  u32(w, static_cast<uint32_t>(pcm.size()));
  w.append(pcm);
  return w;
}

// Keeps every play; fails them while `falhar` is set.
class TSaidaGravada : public ISaidaSom {
public:
  bool Tocar(const TWav& wav, std::string& erro) override {
    if (falhar) {
      erro = "sem dispositivo";
      return false;
    }
    tocados.push_back(wav.Pcm.size());
    return true;
  }
  std::vector<qsizetype> tocados;
  bool falhar = false;
};

using teste_rastreamento::TRelogioTeste;

struct Fixture {
  Fixture() : reprodutor(std::make_unique<TSaidaGravada>()) {
    reprodutor.Log = [this](const std::string& t) { log.push_back(t); };
  }
  TSaidaGravada& saida() { return static_cast<TSaidaGravada&>(reprodutor.Saida()); }
  TReprodutorSom reprodutor;
  std::vector<std::string> log;
};

}  // namespace

TEST(Som, WavLidoComLimitesERecusas) {
  const QByteArray bom = Wav(100);
  const auto wav = LerWav(bom);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->Canais, 1);
  EXPECT_EQ(wav->Taxa, 8000);
  EXPECT_EQ(wav->Bits, 16);
  EXPECT_EQ(wav->Pcm.size(), 200);
  struct Caso {
    const char* nome;
    QByteArray imagem;
  };
  QByteArray dadosLongos = bom;
  dadosLongos[dadosLongos.size() - 200 - 4] = '\xFF';  // the data chunk claims more than it holds
  dadosLongos[dadosLongos.size() - 200 - 3] = '\xFF';
  QByteArray naoPcm = bom;
  naoPcm[20] = 3;
  QByteArray fmtGigante = bom;
  fmtGigante[16] = '\xFF';
  fmtGigante[19] = '\x7F';
  const std::vector<Caso> casos{
      {"vazio", {}},
      {"cabeçalho cortado", bom.left(10)},
      {"formato cortado", bom.left(30)},
      {"sem dados", bom.left(44 - 8)},
      {"dados maiores que o arquivo", dadosLongos},
      {"bloco de formato maior que o arquivo", fmtGigante},
      {"não é PCM", naoPcm},
      {"não é RIFF", QByteArray("RIFX") + bom.mid(4)},
      {"bits estranhos", Wav(10, 12)},
  };
  for (const auto& c : casos) {
    std::string erro;
    EXPECT_FALSE(LerWav(c.imagem, &erro)) << c.nome;
    EXPECT_FALSE(erro.empty()) << c.nome;
  }
}

TEST(Som, AlarmeEmbutidoComoRecursoEReservaDeUmSomRuim) {
  Fixture f;
  const QByteArray alarme = SomAlarme();
  ASSERT_TRUE(LerWav(alarme));
  // A sound cut in its header is refused: one line, and the built-in alarm plays instead.
  EXPECT_TRUE(f.reprodutor.TocarOuAlarme(Wav(100).left(20)));
  ASSERT_EQ(f.saida().tocados.size(), 1u);
  EXPECT_EQ(f.saida().tocados[0], LerWav(alarme)->Pcm.size());
  EXPECT_EQ(f.log.size(), 1u);
  // Without a device nothing plays: a line per try, and the caller learns it.
  f.saida().falhar = true;
  EXPECT_FALSE(f.reprodutor.TocarOuAlarme(Wav(100)));
  EXPECT_EQ(f.log.size(), 3u);
  EXPECT_FALSE(f.reprodutor.TocarArquivo("/nao/existe.wav"));
  EXPECT_EQ(f.log.size(), 4u);
}

TEST(Som, TocadorComLimiteTocaUmaVezEAcabaDepoisDaPausa) {
  Fixture f;
  auto relogio = std::make_shared<TRelogioTeste>();
  TTocadorSom t(Wav(50), 30, f.reprodutor, relogio);
  EXPECT_EQ(f.saida().tocados.size(), 1u);
  relogio->Avancar(59999);
  EXPECT_FALSE(t.Terminado());
  relogio->Avancar(1);
  EXPECT_TRUE(t.Terminado());
  relogio->Avancar(10 * 60000);
  EXPECT_EQ(f.saida().tocados.size(), 1u);
}

TEST(Som, TocadorSemLimiteTocaACadaMinutoAteSerTerminado) {
  Fixture f;
  auto relogio = std::make_shared<TRelogioTeste>();
  TTocadorSom t(Wav(50), 0, f.reprodutor, relogio);
  relogio->Avancar(5 * 60000);
  EXPECT_EQ(f.saida().tocados.size(), 6u);
  t.Terminate();
  EXPECT_TRUE(t.Terminado());
  relogio->Avancar(5 * 60000);
  EXPECT_EQ(f.saida().tocados.size(), 6u);
  // A limit of 150 s: plays at 0, 60 and 120 s, ends at 180 s.
  Fixture g;
  TTocadorSom u(Wav(50), 150, g.reprodutor, relogio);
  relogio->Avancar(10 * 60000);
  EXPECT_EQ(g.saida().tocados.size(), 3u);
  EXPECT_TRUE(u.Terminado());
}

TEST(Som, TocadorTerminaNumErroDeReproducao) {
  Fixture f;
  f.saida().falhar = true;
  auto relogio = std::make_shared<TRelogioTeste>();
  TTocadorSom t(Wav(50), 0, f.reprodutor, relogio);
  EXPECT_TRUE(t.Terminado());
  EXPECT_TRUE(relogio->agenda.empty() || relogio->agenda.begin()->second.expired());
}
