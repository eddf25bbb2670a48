#include "cliente/som/uSom.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>

#include <cstring>
#include <vector>

// The built-in sound lives in this static library's resources: they are registered on first use.
static void IniciarRecursosSom() { Q_INIT_RESOURCE(som); }

namespace cliente::som {

namespace {

uint32_t U32(const char* p) {
  return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) | static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}
uint16_t U16(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

std::optional<TWav> Recusar(std::string* erro, const char* motivo) {
  if (erro) *erro = motivo;
  return std::nullopt;
}

// The device's plays: each sink with its buffer lives until its sound has been played.
class TSaidaDispositivo : public ISaidaSom {
public:
  bool Tocar(const TWav& wav, std::string& erro) override {
    const QAudioDevice dispositivo = QMediaDevices::defaultAudioOutput();
    if (dispositivo.isNull()) {
      erro = "nenhum dispositivo de áudio";
      return false;
    }
    QAudioFormat formato;
    formato.setSampleRate(wav.Taxa);
    formato.setChannelCount(wav.Canais);
    formato.setSampleFormat(wav.Bits == 8    ? QAudioFormat::UInt8
                            : wav.Bits == 16 ? QAudioFormat::Int16
                                             : QAudioFormat::Int32);
    if (!dispositivo.isFormatSupported(formato)) {
      erro = "formato não suportado pelo dispositivo de áudio";
      return false;
    }
    auto* buffer = new QBuffer;
    buffer->setData(wav.Pcm);
    buffer->open(QIODevice::ReadOnly);
    auto* sink = new QAudioSink(dispositivo, formato);
    buffer->setParent(sink);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State s) {
      if (s == QAudio::IdleState || s == QAudio::StoppedState) {
        sink->stop();
        sink->deleteLater();
      }
    });
    sink->start(buffer);
    if (sink->error() != QAudio::NoError) {
      erro = "falha do dispositivo de áudio";
      sink->deleteLater();
      return false;
    }
    return true;
  }
};

}  // namespace

std::optional<TWav> LerWav(const QByteArray& imagem, std::string* erro) {
  const char* d = imagem.constData();
  const size_t n = static_cast<size_t>(imagem.size());
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
    return Recusar(erro, "cabeçalho RIFF/WAVE inválido");
  TWav wav;
  bool temFormato = false;
  size_t p = 12;
  while (p + 8 <= n) {
    const uint32_t tamanho = U32(d + p + 4);
    const char* id = d + p;
    p += 8;
    if (tamanho > n - p) return Recusar(erro, "bloco maior que o arquivo");
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (tamanho < 16) return Recusar(erro, "bloco de formato curto");
      if (U16(d + p) != 1) return Recusar(erro, "formato que não é PCM");
      wav.Canais = U16(d + p + 2);
      wav.Taxa = static_cast<int>(U32(d + p + 4));
      wav.Bits = U16(d + p + 14);
      if (wav.Canais < 1 || wav.Canais > 8 || wav.Taxa < 1000 || wav.Taxa > 384000 ||
          (wav.Bits != 8 && wav.Bits != 16 && wav.Bits != 32))
        return Recusar(erro, "formato de áudio inválido");
      temFormato = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!temFormato) return Recusar(erro, "dados antes do formato");
      wav.Pcm = QByteArray(d + p, static_cast<qsizetype>(tamanho));
      return wav;
    }
    p += tamanho + (tamanho & 1);  // chunks are padded to even sizes
  }
  return Recusar(erro, temFormato ? "sem bloco de dados" : "sem bloco de formato");
}

std::unique_ptr<ISaidaSom> SaidaDispositivo() { return std::make_unique<TSaidaDispositivo>(); }

QByteArray SomAlarme() {
  static const bool iniciado = (IniciarRecursosSom(), true);
  (void)iniciado;
  QFile f(":/som/alarme.wav");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

TReprodutorSom::TReprodutorSom(std::unique_ptr<ISaidaSom> saida) : fSaida(std::move(saida)) {}
TReprodutorSom::~TReprodutorSom() = default;

bool TReprodutorSom::Tocar(const QByteArray& imagem, const std::string& origem) {
  std::string erro;
  const auto wav = LerWav(imagem, &erro);
  if (wav && fSaida->Tocar(*wav, erro)) return true;
  if (Log) Log("Não foi possível tocar " + origem + ": " + erro);
  return false;
}

bool TReprodutorSom::TocarMemoria(const QByteArray& imagem) { return Tocar(imagem, "o som"); }

bool TReprodutorSom::TocarArquivo(const QString& caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) {
    if (Log) Log("Não foi possível tocar o arquivo " + caminho.toStdString() + ": não foi possível abri-lo");
    return false;
  }
  return Tocar(f.readAll(), "o arquivo " + caminho.toStdString());
}

bool TReprodutorSom::TocarAlarme() { return Tocar(SomAlarme(), "o som de alarme"); }

bool TReprodutorSom::TocarOuAlarme(const QByteArray& imagem) { return TocarMemoria(imagem) || TocarAlarme(); }

}  // namespace cliente::som
