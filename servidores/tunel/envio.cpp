#include "servidores/tunel/envio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>

#include <fmt/format.h>

#include "componentes/Utils/uConexaoStomp.h"
#include "plataforma/base/datahora.h"
#include "plataforma/json/escritor.h"
#include "servidores/tunel/diario.h"
#include "servidores/tunel/protocolo.h"

namespace tunel {

namespace fs = std::filesystem;

namespace {
// Waits up to `t`; false when a stop came first.
bool Pausar(const std::stop_token& parar, std::chrono::milliseconds t) {
  if (t.count() > 0 && !parar.stop_requested()) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock l(m);
    cv.wait_for(l, parar, t, [] { return false; });
  }
  return !parar.stop_requested();
}

void Comum(plataforma::json::Escritor& w, const TEnviaServidores& e, bool acumular) {
  w.Nome("IDThread");
  w.Texto(std::to_string(e.IDThread));
  w.Nome(acumular ? "NumeroSerie" : "NumeroSerieAVL");
  w.TextoCp1252(e.NumeroSerie);
  w.Nome("NumeroSerieMobile");
  w.Texto("");
  w.Nome("Periferico");
  w.Inteiro(e.Rem);
  w.Nome("Mensagem");
  w.TextoCp1252(e.Mensagem);
  w.Nome("CodigoComando");
  w.Inteiro(e.CodigoComando);
}
}  // namespace

std::string CorpoProcessar(const TEnviaServidores& e) {
  std::string s;
  plataforma::json::Escritor w(s);
  w.AbrirObjeto();
  Comum(w, e, false);
  w.Nome("TunelOrigem");
  w.Texto("00");
  w.FecharObjeto();
  return s;
}

std::string CorpoAcumular(const TEnviaServidores& e) {
  std::string s;
  plataforma::json::Escritor w(s);
  w.AbrirObjeto();
  Comum(w, e, true);
  w.Nome("Informacao");
  w.TextoCp1252(e.Informacao);
  w.Nome("TunelOrigem");
  w.Texto("00");
  w.FecharObjeto();
  return s;
}

std::string CorpoPacotesEnviados(const TEnviaServidores& e) {
  std::string s;
  plataforma::json::Escritor w(s);
  w.AbrirObjeto();
  w.Nome("CodigoComando");
  w.Inteiro(e.CodigoComando);
  w.Nome("Pacotes");
  w.TextoCp1252(e.Mensagem);
  w.Nome("TunelOrigem");
  w.Texto("00");
  w.FecharObjeto();
  return s;
}

std::string NomeArquivoBuffer(int rem, std::string_view dia) {
  return fmt::format("{:04X}_{}.buf", static_cast<uint32_t>(rem) & 0xFFFF, dia);
}

namespace {
// The command key's field. Earlier releases wrote it as the 32 bits of a signed value (-33 as
// FFFFFFDF), so a field of up to 8 digits still reads that way; a key outside the 32-bit range
// (the key is a BIGINT) is written with at least 9 digits and read as 64 bits.
std::string HexChave(int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return fmt::format("{:04X}", static_cast<uint32_t>(v));
  return fmt::format("{:09X}", static_cast<uint64_t>(v));
}
int64_t ChaveDeHex(std::string_view campo, uint64_t v) {
  if (campo.size() <= 8) return static_cast<int32_t>(static_cast<uint32_t>(v));
  return static_cast<int64_t>(v);
}
}  // namespace

// Values wider than their columns (an id above 0xFFFFFF, a negative or 64-bit command key) are
// written whole; the reader splits on the blanks, so they come back unchanged.
std::string FormatarLinhaBuffer(const TLinhaBuffer& l) {
  std::string serial = l.Envio.NumeroSerie.substr(0, 8);
  serial.resize(8, ' ');
  return fmt::format("{} {:02X} {:06X} {} {:04X} {} {} {}", l.Momento, l.Tipo, static_cast<uint64_t>(l.Envio.IDThread),
                     serial, static_cast<uint32_t>(l.Envio.Rem), HexChave(l.Envio.CodigoComando),
                     Hex(l.Envio.Informacao), Hex(l.Envio.Mensagem));
}

bool LerLinhaBuffer(std::string_view s, TLinhaBuffer& l) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  if (s.size() < 20 + 2 + 1 + 1 + 1 + 8) return false;
  l = {};
  l.Momento = std::string(s.substr(0, 19));
  size_t p = 20;
  auto campo = [&](std::string_view& out) {
    size_t e = s.find(' ', p);
    if (e == std::string_view::npos) return false;
    out = s.substr(p, e - p);
    p = e + 1;
    return true;
  };
  auto hexNum = [](std::string_view t, uint64_t& v) {
    if (t.empty() || t.size() > 16) return false;
    v = 0;
    for (char c : t) {
      int d = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                       : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<uint64_t>(d);
    }
    return true;
  };
  std::string_view tipo, id, rem, cmd, info;
  uint64_t v = 0;
  if (!campo(tipo) || !hexNum(tipo, v)) return false;
  l.Tipo = static_cast<int>(v);
  if (!campo(id) || !hexNum(id, v)) return false;
  l.Envio.IDThread = static_cast<int64_t>(v);
  if (p + 9 > s.size() || s[p + 8] != ' ') return false;
  std::string serial(s.substr(p, 8));
  while (!serial.empty() && serial.back() == ' ') serial.pop_back();
  l.Envio.NumeroSerie = serial;
  p += 9;
  if (!campo(rem) || !hexNum(rem, v)) return false;
  l.Envio.Rem = static_cast<int32_t>(v);
  if (!campo(cmd) || !hexNum(cmd, v)) return false;
  l.Envio.CodigoComando = ChaveDeHex(cmd, v);
  if (!campo(info)) return false;
  if (!DeHex(info, l.Envio.Informacao)) return false;
  if (!DeHex(s.substr(p), l.Envio.Mensagem)) return false;
  l.Envio.Tipo = l.Tipo == 2 ? tmPacotesEnviados : l.Tipo == 3 ? tmDadosLongos : tmDados;
  return true;
}

TAVLThreadEnvio::TAVLThreadEnvio(IPublicador& publicador, TOpcoesEnvio opcoes, TNorvaleLogger* log)
    : fPublicador(publicador), fOpcoes(std::move(opcoes)), fLog(log) {
  fThread = std::jthread([this](std::stop_token t) { Executar(t); });
}

TAVLThreadEnvio::~TAVLThreadEnvio() {
  {
    std::lock_guard g(fTravaSolicitacao);
    fParando = true;
  }
  // A re-import ends at its next line; what it has not posted is back in the ".buf" before the
  // queue's own leftovers are buffered.
  if (fImportacao.joinable()) {
    fImportacao.request_stop();
    fImportacao.join();
  }
  fThread.request_stop();
  if (fThread.joinable()) fThread.join();
  Log("ThreadEnvio -> Destroy Ok");
}

void TAVLThreadEnvio::Log(const std::string& texto, TLogLevel nivel) {
  if (fLog) fLog->Adicionar(texto, false, {}, nivel);
}

bool TAVLThreadEnvio::Registra(TLogLevel nivel) const {
  if (!fLog) return false;
  switch (fLog->LogLevel()) {
    case stError: return nivel == stError;
    case stWarning: return nivel != stDebug;
    default: return true;
  }
}

void TAVLThreadEnvio::DefinirNivelLog(TLogLevel nivel) {
  if (fLog) fLog->SetLogLevel(nivel);
}

void TAVLThreadEnvio::AdicionarEnvio(TEnviaServidores envio) {
  if (fParando)
    throw Exception(fmt::format(
        "AVL [{}.{:06x}] Não foi possível adicionar o comando para enviar ao servidor. ThreadEnvio Terminando ou não existe",
        envio.NumeroSerie, envio.IDThread));
  if (fOpcoes.Diario) {
    if (envio.IdentificadorEnvio.empty()) envio.IdentificadorEnvio = fOpcoes.Diario->NovoIdentificador();
    envio.Diario = fOpcoes.Diario->Gravar(envio);
  }
  std::lock_guard g(fTrava);
  fFila.push_back(std::move(envio));
  fW = fFila.size();
}

size_t TAVLThreadEnvio::RetomarDiario() {
  if (!fOpcoes.Diario) return 0;
  auto anteriores = fOpcoes.Diario->Recuperar();
  std::lock_guard g(fTrava);
  fFila.insert(fFila.begin(), std::make_move_iterator(anteriores.begin()), std::make_move_iterator(anteriores.end()));
  fW = fFila.size();
  return anteriores.size();
}

bool TAVLThreadEnvio::DiarioCheio() const { return fOpcoes.Diario && fOpcoes.Diario->Cheio(); }

void TAVLThreadEnvio::Concluir(const TEnviaServidores& e) {
  if (fOpcoes.Diario) fOpcoes.Diario->Concluir(e.Diario);
}

bool TAVLThreadEnvio::DeveGuardar(std::string_view m) const {
  if (m.size() < 2) return false;
  return fOpcoes.StringComandosBuffer.find(Hex(m.substr(0, 2))) != std::string::npos;
}

namespace {
// How long the re-import waits for the broker to confirm a line: longer than the writer's own
// wait for a receipt, after which it sends again on a new connection.
constexpr std::chrono::milliseconds kEsperaConfirmacao{15000};

const char* FuncaoArquivo(int tipoArquivo) {
  return tipoArquivo == 2 ? "InformarPacotesEnviados" : tipoArquivo == 3 ? "Acumular" : "Processar";
}

std::string CorpoArquivo(const TEnviaServidores& e, int tipoArquivo) {
  return tipoArquivo == 2 ? CorpoPacotesEnviados(e) : tipoArquivo == 3 ? CorpoAcumular(e) : CorpoProcessar(e);
}
}  // namespace

void TAVLThreadEnvio::Publicar(const TEnviaServidores& e, int tipoArquivo) {
  // The journal's name goes in a header of the broker message: the body keeps the members the
  // device servers read, and nothing else.
  TEscopoIdentificador nome(e.IdentificadorEnvio);
  if (!fOpcoes.Diario || e.Diario == 0) {
    fPublicador.Publicar(TopicoServidor(e.Rem), FuncaoArquivo(tipoArquivo), CorpoArquivo(e, tipoArquivo));
    return;
  }
  // The message leaves the journal when the broker confirms it, not when the queue takes it: a
  // crash in between would lose what is only in the queue.
  auto conclusao = fOpcoes.Diario->Conclusao(e.Diario);
  try {
    fPublicador.PublicarComConclusao(TopicoServidor(e.Rem), FuncaoArquivo(tipoArquivo), CorpoArquivo(e, tipoArquivo),
                                     conclusao);
  } catch (...) {
    fOpcoes.Diario->Falhou(conclusao);
    throw;
  }
}

bool TAVLThreadEnvio::PublicarConfirmado(const TEnviaServidores& e, int tipoArquivo) {
  TEscopoIdentificador nome(e.IdentificadorEnvio);
  return fPublicador.PublicarConfirmado(TopicoServidor(e.Rem), FuncaoArquivo(tipoArquivo), CorpoArquivo(e, tipoArquivo),
                                        kEsperaConfirmacao);
}

static int TipoArquivo(uint8_t tipo) { return tipo == tmPacotesEnviados ? 2 : tipo == tmDadosLongos ? 3 : 1; }

bool TAVLThreadEnvio::Postar(const TEnviaServidores& e, const std::stop_token& parar) {
  // Once the broker was found down for a whole wait, later messages do not wait again each
  // (a queue of thousands would take hours): they go straight to the buffer until it is back.
  if (!fPublicador.Conectado()) {
    if (fBrokerFora) return false;
    int n = 0;
    while (!fPublicador.Conectado()) {
      if (++n > fOpcoes.TentativasBroker || parar.stop_requested()) {
        fBrokerFora = true;
        Log("Não foi possível conectar no ActiveMQ", stError);
        return false;
      }
      Log(fmt::format("[{}] Servidor ActiveMQ não inicializado - Tentativa [{:03d} de {}]", e.NumeroSerie, n,
                      fOpcoes.TentativasBroker));
      Pausar(parar, fOpcoes.PausaTentativa);
    }
  }
  fBrokerFora = false;
  for (bool avisado = false;;) {
    try {
      Publicar(e, TipoArquivo(e.Tipo));
      return true;
    } catch (const EFilaCheia&) {
      // A full send queue while the broker is there only means the units talk faster than the
      // broker takes it in: wait for room rather than lose the message (the units' messages
      // wait in this thread's queue meanwhile).
      if (fPublicador.Conectado() && !parar.stop_requested()) {
        if (!avisado)
          Log(fmt::format("Fila de envio do ActiveMQ cheia: aguardando espaço [{}]", e.NumeroSerie), stWarning);
        avisado = true;
        Pausar(parar, std::chrono::milliseconds(20));
        continue;
      }
      Log(fmt::format("Enviar para o servidor [{}] a mensagem equipamento [{}.{:06x}] -> [Fila de envio cheia]",
                      TopicoServidor(e.Rem), e.NumeroSerie, e.IDThread),
          stError);
      return false;
    } catch (const std::exception& x) {
      Log(fmt::format("Enviar para o servidor [{}] a mensagem equipamento [{}.{:06x}] -> [{}]", TopicoServidor(e.Rem),
                      e.NumeroSerie, e.IDThread, x.what()),
          stError);
      return false;
    }
  }
}

void TAVLThreadEnvio::Executar(std::stop_token parar) {
  for (;;) {
    bool fim = parar.stop_requested();
    if (!fim) fim = !Pausar(parar, fOpcoes.Ciclo);
    std::vector<TEnviaServidores> lote;
    {
      std::lock_guard g(fTrava);
      lote.swap(fFila);
      fW = 0;
    }
    fX = lote.size();
    if (!lote.empty() && Registra(stDebug))
      Log(fmt::format("ThreadEnvio Acordou - Processar {:02d} Envios", lote.size()));
    for (size_t i = 0; i < lote.size(); ++i) {
      fX = lote.size() - i;
      const auto& e = lote[i];
      try {
        if (std::string_view(TopicoServidor(e.Rem)) == "ServidorGenerico") {
          Log(fmt::format("[{}] Servidor não identificado [{}]", e.NumeroSerie, e.Rem), stError);
          ++fDescartados;
          Concluir(e);
          continue;
        }
        // While stopping, nothing waits for the broker: what cannot go now is kept or dropped.
        if (!fim && Postar(e, parar)) {
          ++fEnviados;
          continue;
        }
        if (fim && fPublicador.Conectado()) {
          try {
            Publicar(e, TipoArquivo(e.Tipo));
            ++fEnviados;
            continue;
          } catch (const std::exception& x) {
            // Not lost: it goes to the buffer file below and is sent at the next start.
            Log(std::string("TAVLThreadEnvio.Execute -- publicar na parada => ") + x.what(), stError);
          }
        }
        // In the buffer file or dropped on purpose, it leaves the journal; a buffer write that
        // failed leaves it there, for the next start.
        if (DeveGuardar(e.InicioMensagem.empty() ? e.Mensagem : e.InicioMensagem)) {
          if (GravarBuffer(e, TipoArquivo(e.Tipo))) Concluir(e);
        } else {
          ++fDescartados;
          Concluir(e);
        }
      } catch (const std::exception& x) {
        Log(std::string("TAVLThreadEnvio.Execute -- M -- => ") + x.what(), stError);
      }
    }
    fX = 0;
    if (fim) break;
  }
  Log("ThreadEnvio -> Saindo Processo");
}

bool TAVLThreadEnvio::GravarBuffer(const TEnviaServidores& envio, int tipoArquivo) {
  TLinhaBuffer l;
  l.Tipo = tipoArquivo;
  l.Envio = envio;
  const TDateTime agora = plataforma::Agora();
  l.Momento = plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", agora);
  std::lock_guard g(fTravaBuffer);
  try {
    fs::create_directories(fOpcoes.PastaBuffer);
    auto arq = fOpcoes.PastaBuffer / NomeArquivoBuffer(envio.Rem, plataforma::FormatarDataHora("yyyy-mm-dd", agora));
    std::ofstream f(arq, std::ios::app | std::ios::binary);
    f << FormatarLinhaBuffer(l) << "\r\n";
    f.flush();
    if (!f) throw Exception("falha ao gravar " + arq.string());
    ++fGuardados;
    return true;
  } catch (const std::exception& x) {
    ++fDescartados;
    Log(std::string("GravarBuffer :: Gerar Buffer após Exceção -> ") + x.what(), stError);
    return false;
  }
}

void TAVLThreadEnvio::SolicitarImportacao() {
  std::lock_guard g(fTravaSolicitacao);
  if (fParando) return;
  if (fImportando) {
    fImportarDeNovo = true;
    return;
  }
  // The last run has left its loop (it cleared fImportando under this lock): this join only
  // waits for its thread's return.
  if (fImportacao.joinable()) fImportacao.join();
  fImportando = true;
  fImportarDeNovo = false;
  fImportacao = std::jthread([this](std::stop_token parar) {
    for (;;) {
      int status = 3;
      try {
        status = ImportarBuffer(parar);
      } catch (const std::exception& e) {
        Log(std::string("Erro na sincronizacao: ") + e.what(), stError);
      }
      Log(fmt::format("Importar Buffer: status {}", status));
      std::lock_guard g(fTravaSolicitacao);
      // After a failure the broker is gone: the next request (its return, the timer) starts over.
      if (!fImportarDeNovo || status == 3 || parar.stop_requested()) {
        fImportando = false;
        return;
      }
      fImportarDeNovo = false;
    }
  });
}

namespace {

// How many leading lines of a ".tbuf" its ".proc" already ends with: the lines a re-import
// posted before the program ended (each posted line is appended to the ".proc" as it stands in
// the ".tbuf", "\r\n" included, so the posted part is a byte-for-byte suffix of the ".proc").
// 0 when they do not fit together, so at worst a line goes out twice, never not at all.
size_t LinhasJaEnviadas(const fs::path& tbuf, const fs::path& proc) {
  std::error_code ec;
  const uint64_t tamProc = fs::file_size(proc, ec);
  if (ec || tamProc == 0) return 0;
  std::ifstream p(proc, std::ios::binary);
  // The ".proc"'s last line, "\r\n" included.
  std::string ultima;
  for (uint64_t janela = 4096;; janela *= 2) {
    const uint64_t n = std::min(janela, tamProc);
    std::string cauda(n, '\0');
    p.seekg(static_cast<std::streamoff>(tamProc - n));
    if (!p.read(cauda.data(), static_cast<std::streamsize>(n))) return 0;
    if (cauda.size() < 2 || cauda.compare(cauda.size() - 2, 2, "\r\n") != 0) return 0;
    const size_t q = cauda.rfind('\n', cauda.size() - 3);
    if (q != std::string::npos) {
      ultima = cauda.substr(q + 1);
      break;
    }
    if (n == tamProc) {
      ultima = cauda;
      break;
    }
  }
  // The candidates: the ".tbuf"'s lines equal to that last line; the longest prefix that the
  // ".proc" really ends with wins.
  std::ifstream t(tbuf, std::ios::binary);
  std::string linha;
  uint64_t tamPrefixo = 0;
  size_t k = 0, melhor = 0;
  auto confere = [&](uint64_t tam) {
    std::ifstream a(tbuf, std::ios::binary), b(proc, std::ios::binary);
    b.seekg(static_cast<std::streamoff>(tamProc - tam));
    char x[8192], y[8192];
    for (uint64_t falta = tam; falta > 0;) {
      const auto n = static_cast<std::streamsize>(std::min<uint64_t>(falta, sizeof x));
      if (!a.read(x, n) || !b.read(y, n) || std::memcmp(x, y, static_cast<size_t>(n)) != 0) return false;
      falta -= static_cast<uint64_t>(n);
    }
    return true;
  };
  while (std::getline(t, linha)) {
    if (t.eof()) break;  // a last line without its end was never posted whole
    tamPrefixo += linha.size() + 1;
    ++k;
    if (tamPrefixo > tamProc) break;
    if (linha.size() + 1 == ultima.size() && ultima.compare(0, linha.size(), linha) == 0 && confere(tamPrefixo))
      melhor = k;
  }
  return melhor;
}

}  // namespace

int TAVLThreadEnvio::ImportarBuffer(std::stop_token parar) {
  std::lock_guard importacao(fTravaImportacao);
  // Every name (component and day) with a ".buf", or with a ".tbuf" that a run ended by a crash
  // left behind; per component, oldest day first.
  std::set<fs::path> nomes;
  {
    std::error_code ec;
    for (auto& d : fs::directory_iterator(fOpcoes.PastaBuffer, ec)) {
      const auto ext = d.path().extension();
      if (ext == ".buf" || ext == ".tbuf") nomes.insert(fs::path(d.path()).replace_extension());
    }
  }
  if (nomes.empty()) return 1;
  // Without the broker every file would be renamed and copied back for nothing.
  if (!fPublicador.Conectado()) return 3;
  for (const auto& nome : nomes) {
    if (parar.stop_requested()) return 3;
    fs::path buf = nome, tbuf = nome, proc = nome;
    buf += ".buf";
    tbuf += ".tbuf";
    proc += ".proc";
    std::error_code ec;
    if (fs::exists(tbuf, ec)) {
      // Its lines are older than the ".buf"'s: they go first. Every line its ".proc" shows is on
      // the broker (recorded after the broker confirmed it); only the line in hand when the
      // program ended, confirmed but not recorded yet, can go twice.
      const size_t pular = LinhasJaEnviadas(tbuf, proc);
      Log(fmt::format("Importar Buffer: retomando {} ({} linhas já enviadas)", tbuf.filename().string(), pular),
          stError);
      if (ImportarArquivo(tbuf, buf, proc, pular, parar) != TFimArquivo::Concluido) return 3;
    }
    {
      std::lock_guard g(fTravaBuffer);
      // Never onto a ".tbuf" still there: that would destroy its unread lines.
      if (!fs::exists(buf, ec) || fs::exists(tbuf, ec)) continue;
      fs::rename(buf, tbuf, ec);
      if (ec) {
        Log(fmt::format("Importar Buffer: {} -> {}", buf.filename().string(), ec.message()), stError);
        continue;
      }
    }
    if (ImportarArquivo(tbuf, buf, proc, 0, parar) != TFimArquivo::Concluido) return 3;
  }
  return 2;
}

TAVLThreadEnvio::TFimArquivo TAVLThreadEnvio::ImportarArquivo(const fs::path& tbuf, const fs::path& buf,
                                                              const fs::path& proc, size_t pular,
                                                              const std::stop_token& parar) {
  std::ifstream in(tbuf, std::ios::binary);
  if (!in) {
    Log("Importar Buffer: não foi possível abrir " + tbuf.string(), stError);  // it stays for the next run
    return TFimArquivo::Falhou;
  }
  std::ofstream saida(proc, std::ios::app | std::ios::binary);
  TFimArquivo fim = TFimArquivo::Concluido;
  uint64_t posicao = 0, resto = 0;  // byte offset of the next line; where the lines not posted start
  size_t numero = 0;
  std::string linha;
  for (;;) {
    resto = posicao;
    if (numero >= pular && parar.stop_requested()) {
      fim = TFimArquivo::Parado;
      break;
    }
    if (!std::getline(in, linha)) break;
    posicao += linha.size() + (in.eof() ? 0 : 1);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (linha.empty()) continue;
    if (numero++ < pular) continue;  // posted before the program ended
    TLinhaBuffer l;
    if (!LerLinhaBuffer(linha, l) || std::string_view(TopicoServidor(l.Envio.Rem)) == "ServidorGenerico") {
      // Nothing could ever post it: recorded as handled so it is not retried forever.
      Log("Linha de buffer descartada: " + linha, stError);
      saida << linha << "\r\n";
      continue;
    }
    // The part's own numbering ("2 de 3") is what the device server needs to join a long
    // message again; a line written without one stands alone.
    if (l.Envio.Informacao.empty()) l.Envio.Informacao = "1 de 1";
    bool ok = false, erro = false;
    for (int t = 0; t < 5 && !ok && !erro; ++t) {
      if (!fPublicador.Conectado()) continue;
      try {
        // Taken by the send queue is not yet on the broker: a line recorded before the broker
        // confirmed it would be lost by a crash in between, since the next run skips it.
        ok = PublicarConfirmado(l.Envio, l.Tipo);
        if (!ok) {
          // It may still arrive: it goes back to the buffer and perhaps out twice, never lost.
          Log(fmt::format("Importar Buffer: o ActiveMQ não confirmou a linha em {} ms: {}", kEsperaConfirmacao.count(),
                          linha),
              stError);
          erro = true;
        }
      } catch (const std::exception& x) {
        Log(std::string("Erro na sincronizacao: ") + x.what(), stError);
        erro = true;
      }
    }
    if (!ok) {
      fim = TFimArquivo::Falhou;
      break;
    }
    ++fEnviados;
    if (Registra(stDebug))
      Log(fmt::format("PROCESSAR BUFFER {} [{}] - IN ({:02x} {:02x} {:04x}) 1/1 ({})", RotuloComponente(l.Envio.Rem),
                      l.Envio.NumeroSerie, l.Envio.Rem, 1, l.Envio.Mensagem.size(), Hex(l.Envio.Mensagem)));
    saida << linha << "\r\n";
    saida.flush();
    Pausar(parar, fOpcoes.DelayBuffer);  // a stop is seen at the top of the loop
  }
  in.close();
  saida.close();
  if (fim == TFimArquivo::Parado)
    Log(fmt::format("Importar Buffer: interrompido em {}; o restante volta ao buffer", tbuf.filename().string()),
        stError);
  if (fim != TFimArquivo::Concluido && !DevolverAoBuffer(tbuf, resto, buf)) return fim;
  std::lock_guard g(fTravaBuffer);
  std::error_code ec;
  fs::remove(tbuf, ec);
  return fim;
}

// The lines of `tbuf` from byte `inicio` on go back in front of the ".buf" of the same name:
// they are older than anything written there since, so a unit's messages keep their order. When
// this fails the ".tbuf" stays, and the next run takes it up without the lines already posted.
bool TAVLThreadEnvio::DevolverAoBuffer(const fs::path& tbuf, uint64_t inicio, const fs::path& buf) {
  std::error_code ec;
  const uint64_t tamanho = fs::file_size(tbuf, ec);
  if (ec) return false;
  if (inicio >= tamanho) return true;
  fs::path novo = buf;
  novo += ".novo";
  try {
    {
      std::ifstream de(tbuf, std::ios::binary);
      std::ofstream para(novo, std::ios::trunc | std::ios::binary);
      de.seekg(static_cast<std::streamoff>(inicio));
      para << de.rdbuf();
      para.flush();
      if (!para) throw Exception("falha ao gravar " + novo.string());
    }
    std::lock_guard g(fTravaBuffer);
    if (fs::exists(buf)) {
      std::ifstream de(buf, std::ios::binary);
      std::ofstream para(novo, std::ios::app | std::ios::binary);
      if (fs::file_size(buf) > 0) para << de.rdbuf();
      para.flush();
      if (!para) throw Exception("falha ao gravar " + novo.string());
    }
    fs::rename(novo, buf);
    return true;
  } catch (const std::exception& x) {
    fs::remove(novo, ec);
    Log(fmt::format("Importar Buffer: devolver ao buffer {} -> {}", buf.filename().string(), x.what()), stError);
    return false;
  }
}

}  // namespace tunel
