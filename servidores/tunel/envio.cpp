#include "servidores/tunel/envio.h"

#include <algorithm>
#include <fstream>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/json/escritor.h"
#include "servidores/tunel/protocolo.h"

namespace tunel {

namespace fs = std::filesystem;

namespace {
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

// Values wider than their columns (an id above 0xFFFFFF, a negative command code) are written
// whole; the reader splits on the blanks, so they come back unchanged.
std::string FormatarLinhaBuffer(const TLinhaBuffer& l) {
  std::string serial = l.Envio.NumeroSerie.substr(0, 8);
  serial.resize(8, ' ');
  return fmt::format("{} {:02X} {:06X} {} {:04X} {:04X} {} {}", l.Momento, l.Tipo,
                     static_cast<uint64_t>(l.Envio.IDThread), serial, static_cast<uint32_t>(l.Envio.Rem),
                     static_cast<uint32_t>(l.Envio.CodigoComando), Hex(l.Envio.Informacao), Hex(l.Envio.Mensagem));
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
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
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
  l.Envio.CodigoComando = static_cast<int32_t>(static_cast<uint32_t>(v));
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
  fParando = true;
  fThread.request_stop();
  if (fThread.joinable()) fThread.join();
  Log("ThreadEnvio -> Destroy Ok");
}

void TAVLThreadEnvio::Log(const std::string& texto, TLogLevel nivel) {
  if (fLog) fLog->Adicionar(texto, false, {}, nivel);
}

void TAVLThreadEnvio::DefinirNivelLog(TLogLevel nivel) {
  if (fLog) fLog->SetLogLevel(nivel);
}

void TAVLThreadEnvio::AdicionarEnvio(TEnviaServidores envio) {
  if (fParando)
    throw std::runtime_error(fmt::format(
        "AVL [{}.{:06x}] Não foi possível adicionar o comando para enviar ao servidor. ThreadEnvio Terminando ou não existe",
        envio.NumeroSerie, envio.IDThread));
  std::lock_guard g(fTrava);
  fFila.push_back(std::move(envio));
  fW = fFila.size();
}

bool TAVLThreadEnvio::DeveGuardar(std::string_view m) const {
  if (m.size() < 2) return false;
  return fOpcoes.StringComandosBuffer.find(Hex(m.substr(0, 2))) != std::string::npos;
}

void TAVLThreadEnvio::Publicar(const TEnviaServidores& e, int tipoArquivo) {
  const char* topico = TopicoServidor(e.Rem);
  if (tipoArquivo == 2)
    fPublicador.Publicar(topico, "InformarPacotesEnviados", CorpoPacotesEnviados(e));
  else if (tipoArquivo == 3)
    fPublicador.Publicar(topico, "Acumular", CorpoAcumular(e));
  else
    fPublicador.Publicar(topico, "Processar", CorpoProcessar(e));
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
      std::this_thread::sleep_for(fOpcoes.PausaTentativa);
    }
  }
  fBrokerFora = false;
  try {
    Publicar(e, TipoArquivo(e.Tipo));
  } catch (const std::exception& x) {
    Log(fmt::format("Enviar para o servidor [{}] a mensagem equipamento [{}.{:06x}] -> [{}]", TopicoServidor(e.Rem),
                    e.NumeroSerie, e.IDThread, x.what()),
        stError);
    return false;
  }
  return true;
}

void TAVLThreadEnvio::Executar(std::stop_token parar) {
  for (;;) {
    bool fim = parar.stop_requested();
    if (!fim) std::this_thread::sleep_for(fOpcoes.Ciclo);
    std::vector<TEnviaServidores> lote;
    {
      std::lock_guard g(fTrava);
      lote.swap(fFila);
      fW = 0;
    }
    fX = lote.size();
    if (!lote.empty()) Log(fmt::format("ThreadEnvio Acordou - Processar {:02d} Envios", lote.size()));
    for (size_t i = 0; i < lote.size(); ++i) {
      fX = lote.size() - i;
      const auto& e = lote[i];
      try {
        if (std::string_view(TopicoServidor(e.Rem)) == "ServidorGenerico") {
          Log(fmt::format("[{}] Servidor não identificado [{}]", e.NumeroSerie, e.Rem), stError);
          ++fDescartados;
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
          } catch (const std::exception&) {
          }
        }
        if (DeveGuardar(e.InicioMensagem.empty() ? e.Mensagem : e.InicioMensagem)) {
          GravarBuffer(e, TipoArquivo(e.Tipo));
        } else {
          ++fDescartados;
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

void TAVLThreadEnvio::GravarBuffer(const TEnviaServidores& envio, int tipoArquivo) {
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
    if (!f) throw std::runtime_error("falha ao gravar " + arq.string());
    ++fGuardados;
  } catch (const std::exception& x) {
    ++fDescartados;
    Log(std::string("GravarBuffer :: Gerar Buffer após Exceção -> ") + x.what(), stError);
  }
}

int TAVLThreadEnvio::ImportarBuffer() {
  std::lock_guard importacao(fTravaImportacao);
  std::vector<fs::path> arquivos;
  {
    std::error_code ec;
    for (auto& d : fs::directory_iterator(fOpcoes.PastaBuffer, ec))
      if (d.path().extension() == ".buf") arquivos.push_back(d.path());
  }
  if (arquivos.empty()) return 1;
  std::sort(arquivos.begin(), arquivos.end());  // per component, oldest day first
  int status = 2;
  for (const auto& buf : arquivos) {
    fs::path tbuf = buf, proc = buf;
    tbuf.replace_extension(".tbuf");
    proc.replace_extension(".proc");
    {
      std::lock_guard g(fTravaBuffer);
      std::error_code ec;
      fs::rename(buf, tbuf, ec);
      if (ec) continue;
    }
    std::ifstream in(tbuf, std::ios::binary);
    std::ofstream saida(proc, std::ios::app | std::ios::binary);
    std::vector<std::string> sobra;
    std::string linha;
    bool falhou = false;
    while (std::getline(in, linha)) {
      if (!linha.empty() && linha.back() == '\r') linha.pop_back();
      if (linha.empty()) continue;
      if (falhou) {
        sobra.push_back(linha);
        continue;
      }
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
      bool ok = false;
      for (int t = 0; t < 5 && !ok; ++t) {
        if (!fPublicador.Conectado()) continue;
        try {
          Publicar(l.Envio, l.Tipo);
          ok = true;
        } catch (const std::exception& x) {
          Log(std::string("Erro na sincronizacao: ") + x.what(), stError);
          break;
        }
      }
      if (!ok) {
        falhou = true;
        sobra.push_back(linha);
        continue;
      }
      ++fEnviados;
      Log(fmt::format("PROCESSAR BUFFER {} [{}] - IN ({:02x} {:02x} {:04x}) 1/1 ({})", RotuloComponente(l.Envio.Rem),
                      l.Envio.NumeroSerie, l.Envio.Rem, 1, l.Envio.Mensagem.size(), Hex(l.Envio.Mensagem)));
      saida << linha << "\r\n";
      saida.flush();
      if (fOpcoes.DelayBuffer.count() > 0) std::this_thread::sleep_for(fOpcoes.DelayBuffer);
    }
    in.close();
    saida.close();
    {
      std::lock_guard g(fTravaBuffer);
      if (!sobra.empty()) {
        std::ofstream volta(buf, std::ios::app | std::ios::binary);
        for (auto& s : sobra) volta << s << "\r\n";
      }
      std::error_code ec;
      fs::remove(tbuf, ec);
    }
    if (falhou) {
      status = 3;
      break;
    }
  }
  return status;
}

}  // namespace tunel
