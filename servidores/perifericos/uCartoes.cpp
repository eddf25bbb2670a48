#include "servidores/perifericos/uCartoes.h"

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uFuncoesDBD.h"
#include "servidores/perifericos/uCodecPerifericos.h"
#include "servidores/perifericos/uFuncoesPerifericos.h"
#include "servidores/perifericos/uLeituraMensagem.h"
#include "servidores/perifericos/uTunelMQ.h"

using namespace DBDispositivos_Intf;
using namespace plataforma::json;
namespace dbd = uFuncoesDBD;
namespace fp = uFuncoesPerifericos;

namespace cartoes {

const TLeitor& Leitor(TTipoLeitor t) {
  static const TLeitor rfid{TTipoLeitor::RFID, "RFID", "13", "RfidQuorel", "Logs/Quorel/Rfid", "Logs/Rfid"};
  static const TLeitor mifare{TTipoLeitor::Mifare, "Mifare", "31", "MifareQuorel", "Logs/Quorel/Mifare", "Logs/Mifare"};
  return t == TTipoLeitor::RFID ? rfid : mifare;
}

namespace {
bool EhRFID(const TLeitor& l) { return l.Tipo == TTipoLeitor::RFID; }

TContextoDecodificacao Contexto(TDMControleDispositivo& dm) {
  TContextoDecodificacao ctx;
  ctx.Logger = dm.LogProcessar.get();
  ctx.RetornaFusoServidor = [&dm](const std::string& s, int32_t la, int32_t lo, TDateTime d, int t) {
    return dm.RetornaFusoServidor(s, la, lo, d, t);
  };
  return ctx;
}

std::unique_ptr<Lista_AlarmesV2> DecodificarEventos(const TLeitor& l, const TContextoDecodificacao& ctx,
                                                    const std::string& serie, const std::string& pacote) {
  return EhRFID(l) ? perifericos::ProcessarEventoRFID(ctx, serie, pacote)
                   : perifericos::ProcessarEventoMifare(ctx, serie, pacote);
}

void GuardarEventos(TDMControleDispositivo& dm, const TLeitor& l, const std::string& serie, bool tipoBaixa,
                    const Lista_AlarmesV2& lista) {
  if (EhRFID(l))
    fp::InserirEventoRFID(dm.Canal(), serie, "10", l.Dispositivo, "", tipoBaixa, lista);
  else
    fp::MifareInserirAlarme(dm.Canal(), serie, "10", l.Dispositivo, "", tipoBaixa, lista);
}
}  // namespace

// --- per-command log module -----------------------------------------------------------------------
TDMCartao::TDMCartao(const TLeitor& l, const std::string& nivel, bool presente) : TDMDispositivo(stDebug) {
  Logger->SetDiretorio(l.PastaLogComando);
  Logger->SetPrefixo(std::string("logDM") + l.Nome + "_");
  if (!presente)
    Logger->SetLogLevel(stError);
  else if (nivel == "stError")
    Logger->SetLogLevel(stError);
  else if (nivel == "stWarning")
    Logger->SetLogLevel(stWarning);
  else
    Logger->SetLogLevel(stDebug);
}

// --- command thread -------------------------------------------------------------------------------
std::unique_ptr<TDMDispositivo> TThreadCartao::CriarDMDispositivo() {
  auto& dm = static_cast<TDMPrincipal&>(fDM);
  return std::make_unique<TDMCartao>(fLeitor, dm.NivelLogConfigurado, dm.NivelLogPresente);
}

void TThreadCartao::ProcessarComando() {
  if (IdentificadorComando.empty() || IdentificadorComando == "PRG") {
    fConversaoFalhou = false;
    DadosComando = plataforma::Utf8ParaCp1252(Parametros);
    return;
  }
  TThreadProcessador::ProcessarComando();
  if (fConversaoFalhou) return;
  const std::string classe = std::string("TThread") + fLeitor.Nome;
  Montar(classe + ".ProcessarComando.IdentificadorComando=", [&] {
    const std::string& id = IdentificadorComando;
    const std::string info = InformacaoAdicional;
    if (id == "247") {
      TipoBaixa = true;
      DadosComando = perifericos::TransmitirAlarmes(DadosComando, info);
      if (DadosComando.empty()) TipoBaixa = false;
    } else if (id == "256" || id == "257") {
      const bool lista = id == "257";
      Log(fmt::format("{}.ProcessarComando - {}", classe, lista ? "ListaMotoristas" : "EnviarCG"));
      Log(fmt::format("{}.EnviarCG - {}", classe, lista ? "Montando ListaMotorista" : "Montando CG"));
      DadosComando = perifericos::EnviarCGCartao(DadosComando, info, lista);
    } else if (id == "258") {
      Log(classe + (EhRFID(fLeitor) ? ".ProcessarComando - Alterar de lista de motoristas"
                                    : ".ProcessarComando - Enviar lista motoristas"));
      Log("TThreadRFID.AlterarMotoristas - Finalização Envio de Lista Motoristas");
      DadosComando = perifericos::AlterarMotoristas(DadosComando, info);
    } else if (id == "259") {
      Log(classe + ".ProcessarComando - Finalizar envio de lista de motoristas");
      Log(classe + ".FinalizacaoMotoristas - Finalização Envio de Lista Motoristas");
      DadosComando = perifericos::FinalizacaoMotoristas(DadosComando, info);
    }
  });
}

void TThreadCartao::ProcessarResposta() {
  if (Status == 0 && EhRFID(fLeitor) && IdentificadorComando == "244") ProcessarEstatistico();
  if (Status == 0 && IdentificadorComando == "247") ProcessarAlarme();
  TThreadProcessador::ProcessarResposta();
}

void TThreadCartao::ProcessarEstatistico() {
  const std::string cab = fmt::format("ProcessarEstatistico[{}].", NumeroSerie);
  if (CancelarAcumular) {
    Log(fmt::format("ProcessarEstatistico[{}] - Cancelar Acumular Estatistico : {}", NumeroSerie, CodigoComando));
    return;
  }
  try {
    ReiniciarTimeOut();
    const bool completo = AguardarPacotes();
    const std::string dados = CopiarBuffer();
    if (!completo || dados.empty()) {
      Log(cab + "Falha ao validar pacote");
      return;
    }
    std::string b = std::string("[\x65", 2);
    b += static_cast<char>((dados.size() >> 8) & 0xFF);
    b += static_cast<char>(dados.size() & 0xFF);
    b += dados;
    auto ctx = Contexto();
    ListaEstatisticosZORO lista;
    const int32_t l = BytesParaInteiro(std::string_view(b).substr(2, 2));
    const bool parcial = static_cast<unsigned char>(b[4]) == 0x02;
    const int tam = parcial ? 80 : 64;
    if (l % tam != 0) {
      Log(cab +
          (parcial ? "Quebra de pacotes incorreta! (80)" : "Quebra de pacotes incorreta, pacote descartado! (64)"));
      return;
    }
    for (int32_t r = 0; r < l / tam; ++r) {
      const size_t inicio = (parcial ? 4 : 5) + static_cast<size_t>(r) * tam;
      if (inicio + tam > b.size()) {
        Log(cab + fmt::format("Pacote incompleto, pacote descartado! ({})", tam));
        lista.Clear();
        break;
      }
      auto e = parcial ? ProcessarPontoEstatisticoParcial(ctx, NumeroSerie, std::string_view(b).substr(inicio, 80), 4)
                       : ProcessarPontoEstatistico(ctx, NumeroSerie, std::string_view(b).substr(inicio + 1, 63));
      if (!e->Processado) {
        Log(cab + fmt::format("Apontamento não processado, pacote descartado! ({})", tam));
        lista.Clear();
        break;
      }
      lista.Add(std::move(e));
    }
    if (lista.GetCount() > 0) dbd::InformarDadosEstatisticos(fDM.Canal(), lista, NumeroSerie, "12", "10", 1);
  } catch (const std::exception& e) {
    Log(std::string("ProcessarEstatistico - Dipositivo: ") + NumeroSerie + " - " + e.what(), stError);
  }
}

void TThreadCartao::ProcessarAlarme() {
  if (CancelarAcumular) return;
  const std::string cab = fmt::format("ProcessarAlarme[{}].", NumeroSerie);
  try {
    ReiniciarTimeOut();
    AguardarPacotes();
    std::string dados;
    if (!JuntarAlarmes(dados) || dados.empty()) {
      Log(cab + "(Retorno <> EmptyStr) and (ProcessarPacote) - " + BytesParaHex(dados));
      return;
    }
    Log(cab + "ProcessarAlarme = " + BytesParaHex(dados));
    auto l = DecodificarEventos(fLeitor, Contexto(), NumeroSerie, perifericos::PacoteEventos(dados));
    Log(cab + fmt::format("Lista Alarmes = {}", l->GetCount()));
    GuardarEventos(fDM, fLeitor, NumeroSerie, TipoBaixa, *l);
  } catch (const std::exception& e) {
    const std::string t = std::string("TThread") + fLeitor.Nome + ".ProcessarAlarme." + cab + e.what();
    Log(t, stError);
    DM().Logger->Adicionar(t, false, {}, stError);
  }
}

// --- decoder --------------------------------------------------------------------------------------
namespace {
class TDecodificador {
public:
  TDecodificador(TDMControleDispositivo& dm, const TLeitor& l, const TFrameCartao& f)
      : fDM(dm), fL(l), fF(f), fCtx(Contexto(dm)) {}

  void Executar() {
    const std::string& m = fF.Mensagem;
    Log(fmt::format("Processar({:08x}, {}, {})", static_cast<uint32_t>(fF.IDThread), fF.NumeroSerie, BytesParaHex(m)));
    if (m.size() < 2 || m[0] != '[') {
      Log(fmt::format("Processar[{}] - Mensagem descartada: {}", fF.NumeroSerie, BytesParaHex(m)), stError);
      return;
    }
    try {
      fDM.ReiniciarTimeOutComando(fF.CodigoComando, 0);
      const int codigo = static_cast<unsigned char>(m[1]);
      const bool rfid = EhRFID(fL);
      switch (codigo) {
        case 1:
          if (!rfid) return Desconhecido(codigo);
          Passo("AdicionarAVL");
          fDM.AdicionarAVL(fF.Sender, fF.NumeroSerie);
          break;
        case 10: InformarLocalizacaoEStatus(); break;
        case 99:
          Passo("RemoverThreadAlarmes");
          fDM.RemoverThreadAlarmes(fF.NumeroSerie);
          Passo(rfid ? "RemoverDemaisComandos" : "Desconectar Demais Comandos");
          fDM.DesconectarComando(fF.NumeroSerie);
          break;
        case 100:
          if (!rfid) return Desconhecido(codigo);
          InformarEstatistico();
          break;
        case 101:
          if (!rfid) return Desconhecido(codigo);
          Acumular();
          break;
        case 102:
        case 103: ReceberAlarmeV2(); break;
        case 136: VersaoFirmware(); break;
        default: Desconhecido(codigo);
      }
    } catch (const std::exception& e) {
      fDM.LogProcessar->AdicionarErroCritico(&e, "Processar." + fPasso, false);
    }
  }

private:
  void Log(const std::string& t, TLogLevel n = stDebug) { fDM.LogProcessar->Adicionar(t, false, {}, n); }
  void Passo(const std::string& p) {
    fPasso = p;
    if (!EhRFID(fL)) Log(fmt::format("TProcessar.Execute[{}].{}", fF.NumeroSerie, p));
  }
  void Desconhecido(int codigo) {
    Log(fmt::format("Cabeçalho [{}] Desconhecido. ZORO ({}) Msg » {}", codigo, fF.NumeroSerie,
                    BytesParaHex(fF.Mensagem)),
        stError);
  }

  void InformarLocalizacaoEStatus() {
    const std::string& m = fF.Mensagem;
    const std::string& s = fF.NumeroSerie;
    auto crc = [&] {
      Passo("Quebrando CRC CG");
      Log("Quebrando CRC CG");
      const int32_t v = perifericos::LerCRCCartao(m);
      Log(fmt::format("Envia CRC atual da CG: {}", v));
      if (EhRFID(fL))
        fp::RFIDVerificarCRCCG(fDM.Canal(), s, "10", v);
      else
        fp::MifareVerificarCRCCG(fDM.Canal(), s, "10", v);
    };
    if (EhRFID(fL)) {
      try {
        crc();
        if (m.size() > 12) {
          Log("Quebrando Lote");
          const int32_t lote = perifericos::LerLoteCartao(m);
          Log(fmt::format("Envia LoteAtual: {}", lote));
          fp::RFIDVerificarLote(fDM.Canal(), s, "10", lote);
        }
      } catch (const std::exception& e) {
        fDM.LogProcessar->AdicionarErroCritico(&e, "InformarLocalizacaoEStatus[" + s + "]", false);
      }
      return;
    }
    try {
      crc();
    } catch (const std::exception& e) {
      fDM.LogProcessar->AdicionarErroCritico(&e, "InformarLocalizacaoEStatus[" + s + "].Quebrando CRC CG", false);
    }
    try {
      Passo("Quebrando Lote motoristas");
      Log("Quebrando Lote motoristas");
      const int32_t lote = perifericos::LerLoteCartao(m);
      Log(fmt::format("Verifica atualização de lista de motoristas - Lote: {}", lote));
      fp::MifareVerificarListaMotoristas(fDM.Canal(), s, lote);
    } catch (const std::exception& e) {
      fDM.LogProcessar->AdicionarErroCritico(&e, "InformarLocalizacaoEStatus[" + s + "].Quebrando Lote motoristas",
                                             false);
    }
  }

  void InformarEstatistico() {
    const std::string& m = fF.Mensagem;
    Passo("InformarEstatistico");
    if (m.size() < 3) throw EConvertError("statistics frame without its version byte");
    ListaEstatisticosZORO lista;
    auto e = static_cast<unsigned char>(m[2]) == 0x02
                 ? ProcessarPontoEstatisticoParcial(fCtx, fF.NumeroSerie, std::string_view(m).substr(2), 2)
                 : ProcessarPontoEstatistico(fCtx, fF.NumeroSerie, std::string_view(m).substr(3));
    if (e->Processado) {
      lista.Add(std::move(e));
      Log("InformarEstatistico - Enviando lista de telemetria.");
      dbd::InformarDadosEstatisticos(fDM.Canal(), lista, fF.NumeroSerie, "00", "10", 0);
    }
  }

  void Acumular() {
    const std::string cab = fmt::format("Acumular[{}].", fF.NumeroSerie);
    Passo("Acumular");
    const auto p = perifericos::LerPacoteDownload(fF.Mensagem);
    if (auto t = fDM.ExisteComando(fF.NumeroSerie)) {
      Log(cab + "AcumularBaixaMacros");
      fDM.AcumularBaixaHistorico(0, *t, fF.NumeroSerie, p.Dados, p.Total, p.Atual);
    } else {
      Log(cab + fmt::format("Não acumulou informação do pacote - PacoteAtual [{}] - CodigoComando [{}]", p.Atual,
                            fF.CodigoComando),
          stError);
    }
  }

  void ReceberAlarmeV2() {
    const std::string& s = fF.NumeroSerie;
    const std::string cab = fmt::format("Acumular[{}, {}, {}].", s, fF.CodigoComando, fF.Periferico);
    Passo("ReceberAlarmeV2");
    try {
      Log(fmt::format("TProcessar.ReceberAlarmeV2({}, {})", s, static_cast<unsigned char>(fF.Mensagem[1])));
      const auto p = perifericos::LerPacoteDownload(fF.Mensagem);
      auto t = fDM.ExisteComandoAlarme(s);
      if (p.Atual == 1 && p.Total == 1) {
        auto lista = DecodificarEventos(fL, fCtx, s, perifericos::PacoteEventos(p.Dados));
        fDM.Logger->Adicionar(fmt::format("TProcessar - Numero Serie = {} - Lista Alarmes = {}", s, lista->GetCount()),
                              true);
        GuardarEventos(fDM, fL, s, false, *lista);
        return;
      }
      int64_t codigo = 0;
      if (!t)
        t = fDM.ComandoAlarmeOuNovo(s, [&] {
          // Codes of internal commands come from the core's atomic counter: never repeated.
          codigo = fDM.ProximoCodigoLocal();
          Log(cab + fmt::format("Criando Thread Alarmes -> CodigoComando = [{}]", codigo));
          Log(cab + fmt::format("ProcessarComando -> CodigoComando={}", codigo));
          auto n = CriarComandoInterno(fDM, codigo, s, "247", fF.Periferico, false);
          Log(cab + std::string("ExisteThread=") + (n ? "True" : "False"));
          return n;
        });
      if (t) fDM.AcumularBaixaHistorico(codigo, *t, s, fF.Mensagem, p.Total, p.Atual);
    } catch (const std::exception& e) {
      fDM.LogProcessar->AdicionarErroCritico(&e, cab + "ReceberAlarmeV2", false);
    }
  }

  void VersaoFirmware() {
    const std::string& s = fF.NumeroSerie;
    const std::string versao = plataforma::Cp1252ParaUtf8(perifericos::LerVersaoFirmware(fF.Mensagem));
    if (EhRFID(fL)) {
      Passo("InformarLocalizacaoEStatus");
      Log(fmt::format("InformarLocalizacaoEStatus[{}].Versão Firmware: {}", s, versao));
      fp::RFIDAtualizarVersaoFirmware(fDM.Canal(), s, versao, "", true);
    } else {
      Passo("ProcessarLoginMifare");
      const std::string serial = plataforma::Cp1252ParaUtf8(perifericos::LerSerialLeitor(fF.Mensagem));
      Log(fmt::format("ProcessarLoginMifare[{}].Versão Firmware[{}]: {}", s, s, versao));
      fp::MifareAtualizarVersaoFirmware(fDM.Canal(), s, versao, serial);
    }
  }

  TDMControleDispositivo& fDM;
  const TLeitor& fL;
  const TFrameCartao& fF;
  TContextoDecodificacao fCtx;
  std::string fPasso = "Inicio";
};
}  // namespace

void ProcessarFrame(TDMControleDispositivo& dm, const TLeitor& l, const TFrameCartao& f) {
  TDecodificador(dm, l, f).Executar();
}

// --- handler --------------------------------------------------------------------------------------
void TProcessarSolicitacoesCartao::Acumular(const Json& c) {
  auto* dm = DMControleDispositivo();
  TdmTunelMQ t(*dm, {{102, 103}, "247"});
  t.Acumular(perifericos::LerTx(c, "NumeroSerie"), perifericos::LerTx(c, "NumeroSerieMobile"),
             perifericos::LerTx(c, "TunelOrigem"), perifericos::LerTx(c, "Informacao"),
             perifericos::LerInteiro64(c, "CodigoComando"), perifericos::LerBytes(c, "Mensagem"),
             perifericos::LerInteiro32(c, "Periferico"), perifericos::LerTx(c, "IDThread"));
}

void TProcessarSolicitacoesCartao::InformarPacotesEnviados(const Json& c) {
  auto* dm = DMControleDispositivo();
  const int64_t codigo = perifericos::LerInteiro64(c, "CodigoComando");
  try {
    dm->InformarPacotesEnviados(codigo, perifericos::LerTx(c, "Pacotes"));
  } catch (const std::exception& e) {
    dm->Logger->AdicionarErroCritico(&e, fmt::format("InformarPacotesEnviados[{}]", codigo), false);
  }
}

void TProcessarSolicitacoesCartao::Processar(const Json& c) {
  auto* dm = DMControleDispositivo();
  TFrameCartao f;
  f.Sender = Sender();
  f.IDThread = perifericos::LerInteiro64(c, "IDThread");
  f.NumeroSerie = perifericos::LerTx(c, "NumeroSerieAVL");
  f.CodigoComando = perifericos::LerInteiro64(c, "CodigoComando");
  f.Mensagem = perifericos::LerBytes(c, "Mensagem");
  f.Periferico = perifericos::LerInteiro32(c, "Periferico");
  // Decoded here, on the message's own handler thread: what it sends goes out persistent and the
  // message is acknowledged once the broker has it.
  ProcessarFrame(*dm, LeitorMensagem(), f);
}

// --- main data module -----------------------------------------------------------------------------
TDMPrincipal::TDMPrincipal(TOpcoesDM opcoes, TTipoLeitor tipo)
    : TDMPrincipalLeitor(std::move(opcoes)), fLeitor(Leitor(tipo)) {
  Logger->SetDiretorio(fLeitor.PastaLog);
  Logger->SetPrefixo("logDMControleDispositivo");
  LogProcessar->SetDiretorio(fLeitor.PastaLog);
}

TDMPrincipal::~TDMPrincipal() { DataModuleDestroy(); }

void TDMPrincipal::DataModuleCreate() {
  TDMControleDispositivo::DataModuleCreate();
  replicado = fIni->LerBooleano("Configuracao", "Replicado", false, true);
  if (auto v = fIni->Valor("Log", "Level")) {
    NivelLogPresente = true;
    NivelLogConfigurado = *v;
  }
  fIni->SalvarSeModificado();
}

std::unique_ptr<TThreadProcessador> TDMPrincipal::ClasseThreadProcessador() {
  if (fLeitor.Tipo == TTipoLeitor::RFID) return std::make_unique<TThreadRFID>(*this);
  return std::make_unique<TThreadMifare>(*this);
}

TClasseProcessarSolicitacoes TDMPrincipal::ClasseProcessarSolicitacoes() {
  if (fLeitor.Tipo == TTipoLeitor::RFID) return ::ClasseProcessarSolicitacoes<TProcessarSolicitacoesRfid>();
  return ::ClasseProcessarSolicitacoes<TProcessarSolicitacoesMifare>();
}

}  // namespace cartoes
