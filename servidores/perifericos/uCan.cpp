#include "servidores/perifericos/uCan.h"

#include <asio/post.hpp>

#include <algorithm>

#include <fmt/format.h>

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

namespace can {

TDMCAN::TDMCAN() : TDMDispositivo(stDebug) {
  Logger->SetDiretorio("Logs/DemetrixCan");
  Logger->SetPrefixo("logDMCan_");
}

// --- TThreadCan ---------------------------------------------------------------------------------
void TThreadCan::ProcessarComando() {
  if (IdentificadorComando.empty() || IdentificadorComando == "PRG") {
    fConversaoFalhou = false;
    DadosComando = plataforma::Utf8ParaCp1252(Parametros);
    return;
  }
  Log("TThreadCan.ProcessarComando - inherited");
  TThreadProcessador::ProcessarComando();
  if (fConversaoFalhou) return;
  Montar("TThreadCan.ProcessarComando.IdentificadorComando=", [&] {
    const std::string info = InformacaoAdicional;
    if (IdentificadorComando == "244") {
      DadosComando = perifericos::MontarPedidoEstatistico(DadosComando, info, WeekNumberRollover);
    } else if (IdentificadorComando == "245" || IdentificadorComando == "246") {
      TipoBaixa = IdentificadorComando == "245";
      DadosComando = perifericos::TransmitirAlarmes(DadosComando, info);
    } else if (IdentificadorComando == "256") {
      Log("TThreadCan.ProcessarComando - EnviarCG");
      Log("TThreadCan.EnviarCG - Montando CG");
      DadosComando = perifericos::EnviarCGCan(DadosComando, info);
    }
  });
}

void TThreadCan::ProcessarResposta() {
  if (Status == 0 && IdentificadorComando == "244") ProcessarEstatistico();
  if (Status == 0 && (IdentificadorComando == "246" || IdentificadorComando == "245")) ProcessarAlarme();
  TThreadProcessador::ProcessarResposta();
}

void TThreadCan::ProcessarEstatistico() {
  const std::string cab = fmt::format("[{}.{}] ProcessarEstatistico(Baixa).", NumeroSerie, CodigoComando);
  if (CancelarAcumular) {
    Log(fmt::format("ProcessarEstatistico[{}] - Cancelar Acumular Estatistico: {}", NumeroSerie, CodigoComando));
    Status = 1;
    return;
  }
  ReiniciarTimeOut();
  const bool completo = AguardarPacotes();
  const std::string b = CopiarBuffer();
  Log(fmt::format("{}Buffer:{} Total Pacotes:{} Processar:{}", cab, b.size(), PacoteTotal.load(),
                  completo ? "True" : "False"));
  if (b.empty() || !completo) {
    Log(cab + fmt::format("Falha ao validar pacote ->(Retorno [{}] <> EmptyStr) and (ProcessarPacote[Buffer({})="
                          "PacoteTotal({}) => {}]) then ",
                          BytesParaHex(b.substr(0, 16)), b.size(), PacoteTotal.load(), completo ? "True" : "False"));
    return;
  }
  auto ctx = Contexto();
  ListaEstatisticosZORO lista;
  int32_t tipoBaixa = 1;
  const int versao = static_cast<unsigned char>(b[0]) & 0x7F;
  try {
    if (versao == 1) {
      if (b.size() < 5) throw EConvertError("statistics download without its length");
      const int32_t l = BytesParaInteiro(std::string_view(b).substr(2, 2));
      if (l % 64 != 0) {
        Log(fmt::format("[{}.{}] ProcessarEstatistico - Quebra de pacotes incorreta (64)!", NumeroSerie,
                        CodigoComando));
        return;
      }
      for (int32_t r = 0; r < l / 64; ++r) {
        Log(cab + "ProcessarPontoEstatistico - TIPO I");
        const size_t inicio = 5 + static_cast<size_t>(r) * 64;
        if (inicio + 64 > b.size()) {
          Log(cab + "Pacote incompleto, pacote descartado! (64)");
          tipoBaixa = 2;
          break;
        }
        auto e = ProcessarPontoEstatistico(ctx, NumeroSerie, std::string_view(b).substr(inicio + 1, 63));
        if (!e->Processado) {
          Log(cab + "Apontamento não processado, pacote descartado! (64)");
          tipoBaixa = 2;
          break;
        }
        lista.Add(std::move(e));
      }
      Log(cab + fmt::format("Enviados {} dados", lista.GetCount()));
      if (lista.GetCount() > 0) Log(cab + "Enviando para InformarDadosEstatisticos - TIPO I");
    } else {
      Log(cab + fmt::format("Processando VersaoProtocolo = {:02d}", versao));
      size_t pos = 0;
      int registro = 0;
      while (pos < b.size()) {
        const int v = static_cast<unsigned char>(b[pos]) & 0x7F;
        const size_t tam = v == 2 ? 80 : (v >= 3 && v <= 8) ? 96 : 103;
        Log(cab + fmt::format("ProcessarPontoEstatisticoParcial - VersaoProtocolo: {:02d}", v));
        auto e = ProcessarPontoEstatisticoParcial(ctx, NumeroSerie, std::string_view(b).substr(pos, tam), v);
        ++registro;
        if (!e->Processado) {
          Log(cab + fmt::format("Apontamento não processado, pacote Parcial! Quebra({})", registro));
          tipoBaixa = 2;
          break;
        }
        lista.Add(std::move(e));
        pos += tam;
        if (registro == 1 && v == 2 && b.size() > 96 && static_cast<unsigned char>(b[96]) == 0x03 &&
            (b.size() - 96) % 48 == 0)
          pos += 16;
      }
      if (lista.GetCount() == 0)
        Log(cab + "Não encontrado nenhum comando no pacote.");
      else
        Log(cab + fmt::format("Enviando para InformarDadosEstatisticos(Qtde: {})", lista.GetCount()));
    }
    if (lista.GetCount() > 0) dbd::InformarDadosEstatisticos(fDM.Canal(), lista, NumeroSerie, "12", "10", tipoBaixa);
  } catch (const std::exception& e) {
    Log(cab + e.what(), stError);
  }
}

void TThreadCan::ProcessarAlarme() {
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
    auto ctx = Contexto();
    auto l = ProcessarAlarmeV2(ctx, NumeroSerie, perifericos::PacoteEventos(dados));
    Log(cab + fmt::format("Lista Alarmes = {}", l->GetCount()));
    dbd::InserirBaixaAlarmes(fDM.Canal(), NumeroSerie, "10", "12", *l, "", TipoBaixa);
  } catch (const std::exception& e) {
    Log("TThreadCan.ProcessarAlarme." + cab + e.what(), stError);
    DM().Logger->Adicionar("TThreadCan.ProcessarAlarme." + cab + e.what(), false, {}, stError);
  }
}

// --- TProcessar ---------------------------------------------------------------------------------
TProcessar::TProcessar(TDMPrincipal& dm, std::shared_ptr<TFilaProcessar> fila)
    : TProcessarPeriferico(std::move(fila)), fDM(dm) {
  fCtx.Logger = dm.LogProcessar.get();
  fCtx.RetornaFusoServidor = [&dm](const std::string& s, int32_t la, int32_t lo, TDateTime d, int t) {
    return dm.RetornaFusoServidor(s, la, lo, d, t);
  };
}

TProcessar::~TProcessar() { Parar(); }

void TProcessar::Log(const std::string& texto, TLogLevel nivel) {
  fDM.LogProcessar->Adicionar(texto, false, {}, nivel);
}

void TProcessar::ProcessarItem(const TItemProcessar& it) {
  const std::string& m = it.Mensagem;
  const std::string& serie = it.NumeroSerie;
  std::string passo = "Inicio";
  Log(fmt::format("Processar({:08x}, {}, {}, {})", static_cast<uint32_t>(it.IDThread), serie, it.CodigoComando,
                  BytesParaHex(m)));
  if (m.size() < 2 || m[0] != '[') {
    Log(fmt::format("Processar[{}] - Mensagem descartada: {}", serie, BytesParaHex(m)), stError);
    return;
  }
  auto rotulo = [&](const std::string& p) {
    passo = p;
    Log(fmt::format("TProcessar.Execute[{}].{}", serie, p));
  };
  try {
    fDM.ReiniciarTimeOutComando(it.CodigoComando, 0);
    const int codigo = static_cast<unsigned char>(m[1]);
    switch (codigo) {
      case 1: Login(it); break;
      case 10:
        rotulo("InformarLocalizacaoEStatus");
        InformarLocalizacaoEStatus(serie, m);
        break;
      case 99:
        rotulo("RemoverThreadAlarmes");
        fDM.RemoverThreadAlarmes(serie);
        rotulo("Desconectar Demais Comandos");
        fDM.DesconectarComando(serie);
        break;
      case 100:
        rotulo(fmt::format("Processar.ReceberEstatistico AVL {}", serie));
        InformarEstatistico(serie, m);
        break;
      case 101:
        rotulo("Acumular Estatístico");
        AcumularEstatistico(serie, it.Periferico, it.CodigoComando, m);
        break;
      case 102:
      case 104:
        rotulo("Receber Alarme Can");
        ReceberDadosCan(serie, m, codigo, it.CodigoComando, it.Periferico);
        break;
      default:
        Log(fmt::format("Cabeçalho [{}] Desconhecido. ZORO ({}) Msg » {}", codigo, serie, BytesParaHex(m)), stError);
    }
  } catch (const std::exception& e) {
    fDM.LogProcessar->AdicionarErroCritico(&e, "Processar." + passo, false);
  }
}

void TProcessar::InformarLocalizacaoEStatus(const std::string& serie, const std::string& m) {
  const auto st = perifericos::LerStatusCan(m);
  try {
    if (!st.Versao) throw EConvertError("firmware version beyond the frame");
    Log("Versão Firmware: " + *st.Versao);
    fp::CanAtualizarVersaoFirmware(fDM.Canal(), serie, plataforma::Cp1252ParaUtf8(*st.Versao), "");
  } catch (const std::exception& e) {
    fDM.LogProcessar->AdicionarErroCritico(&e, "InformarLocalizacaoEStatus.Versão Firmware", false);
  }
  try {
    Log("Quebrando CRC CG");
    Log(fmt::format("Envia CRC atual da CG: {}", st.CRC));
    fp::CanVerificarCRCCG(fDM.Canal(), serie, "10", st.CRC);
  } catch (const std::exception& e) {
    fDM.LogProcessar->AdicionarErroCritico(&e, "InformarLocalizacaoEStatus.Quebrando CRC CG", false);
  }
  try {
    Log("Quebrando flag de baixa: POSICAO_13 : " + (st.FlagBaixa ? std::to_string(*st.FlagBaixa) : std::string()));
    const bool pedir = st.FlagBaixa && *st.FlagBaixa == 1;
    Log(std::string("Pedir Baixa Estatistico : ") + (pedir ? "Sim" : "Não"));
    if (pedir) {
      Log("Solicitando baixa de telemetria");
      dbd::InserirComandoEstatistico(fDM.Canal(), serie, "12", "Baixa Estatistico (Can) - Status");
    }
  } catch (const std::exception& e) {
    fDM.LogProcessar->AdicionarErroCritico(&e, "InformarLocalizacaoEStatus.Quebrando flag de baixa", false);
  }
}

void TProcessar::InformarEstatistico(const std::string& serie, const std::string& m) {
  try {
    if (m.size() < 3) throw EConvertError("statistics frame without its version byte");
    const int versao = static_cast<unsigned char>(m[2]) & 0x7F;
    ListaEstatisticosZORO lista;
    auto e = versao == 1 ? ProcessarPontoEstatistico(fCtx, serie, std::string_view(m).substr(3))
                         : ProcessarPontoEstatisticoParcial(fCtx, serie, std::string_view(m).substr(2), versao);
    if (e->Processado) lista.Add(std::move(e));
    if (lista.GetCount() > 0) {
      Log(fmt::format("Enviando lista de telemetria - VersaoProtocolo = {:02d}", versao));
      dbd::InformarDadosEstatisticos(fDM.Canal(), lista, serie, "12", "10", 0);
    }
  } catch (const std::exception& e) {
    fDM.LogProcessar->AdicionarErroCritico(&e, "InformarEstatistico[" + serie + "]", false);
  }
}

void TProcessar::AcumularEstatistico(const std::string& serie, int32_t periferico, int64_t codigoComando,
                                     const std::string& m) {
  const auto p = perifericos::LerPacoteDownload(m);
  Log("ExisteComando");
  auto t = fDM.ExisteComando(serie);
  if (!t && fDM.VerificarReplicado(serie) && p.Atual == 1) {
    Log("TESTE DE REPLICAÇÃO - Criar a Thread e acumular o buffer dos pacotes recebidos.");
    CriarComandoInterno(fDM, codigoComando, serie, "244", periferico, false);
    t = fDM.ExisteComando(serie);
  }
  if (t) {
    Log(fmt::format("Pacote Atual[{}] = Pacote Total[{}]", p.Atual, p.Total));
    fDM.AcumularBaixaHistorico(0, *t, serie, p.Dados, p.Total, p.Atual);
    return;
  }
  Log(fmt::format("Não acumulou informação do pacote {} - PacoteAtual [{}] - CodigoComando [{}]",
                  BytesParaHex(m.substr(0, 2)), p.Atual, codigoComando),
      stError);
}

bool TProcessar::ReceberDadosCan(const std::string& serie, const std::string& m, int codigo, int64_t codigoComando,
                                 int32_t periferico) {
  try {
    const auto p = perifericos::LerPacoteDownload(m);
    Log(fmt::format("TProcessar.ReceberDadosCan({}, {})", serie, codigo));
    Log(fmt::format("{} de {})", p.Atual, p.Total));
    auto t = fDM.ExisteComandoAlarme(serie);
    if (p.Atual == 1 && p.Total == 1) {
      auto lista = ProcessarAlarmeV2(fCtx, serie, perifericos::PacoteEventos(p.Dados));
      Log(fmt::format("TProcessar - Numero Serie = {} - Lista Informações = {}", serie, lista->GetCount()));
      dbd::InserirBaixaAlarmes(fDM.Canal(), serie, "10", "12", *lista, "", false);
      return true;
    }
    int64_t novo = 0;
    if (!t)
      t = fDM.ComandoAlarmeOuNovo(serie, [&] {
        // Codes of internal commands come from the core's atomic counter: never repeated.
        novo = fDM.ProximoCodigoLocal();
        Log(fmt::format("Criando Thread Can -> CodigoComando = [{}]", novo));
        Log(fmt::format("ProcessarComando -> CodigoComando={}", novo));
        auto n = CriarComandoInterno(fDM, novo, serie, "246", periferico, false);
        Log(std::string("ExisteThread=") + (n ? "True" : "False"));
        return n;
      });
    if (t) fDM.AcumularBaixaHistorico(novo, *t, serie, m, p.Total, p.Atual);
    (void)codigoComando;
    return true;
  } catch (const std::exception& e) {
    fDM.LogProcessar->AdicionarErroCritico(&e, "ReceberDadosCan", false);
    return false;
  }
}

// --- handler ------------------------------------------------------------------------------------
void TProcessarSolicitacoesCan::Acumular(const Json& c) {
  auto* dm = static_cast<TDMPrincipal*>(DMControleDispositivo());
  TdmTunelMQ t(*dm, {{102, 104}, "246"});
  t.Acumular(perifericos::LerTx(c, "NumeroSerie"), perifericos::LerTx(c, "NumeroSerieMobile"),
             perifericos::LerTx(c, "TunelOrigem"), perifericos::LerTx(c, "Informacao"),
             perifericos::LerInteiro64(c, "CodigoComando"), perifericos::LerBytes(c, "Mensagem"),
             perifericos::LerInteiro32(c, "Periferico"), perifericos::LerTx(c, "IDThread"));
}

void TProcessarSolicitacoesCan::InformarPacotesEnviados(const Json& c) {
  DMControleDispositivo()->InformarPacotesEnviados(perifericos::LerInteiro64(c, "CodigoComando"),
                                                   perifericos::LerTx(c, "Pacotes"));
}

void TProcessarSolicitacoesCan::Processar(const Json& c) {
  auto* dm = static_cast<TDMPrincipal*>(DMControleDispositivo());
  TItemProcessar it;
  it.Sender = Sender();
  it.IDThread = perifericos::LerInteiro64(c, "IDThread");
  it.NumeroSerie = perifericos::LerTx(c, "NumeroSerieAVL");
  it.TunelOrigem = "00";
  it.CodigoComando = perifericos::LerInteiro64(c, "CodigoComando");
  it.Mensagem = perifericos::LerBytes(c, "Mensagem");
  it.Periferico = perifericos::LerInteiro32(c, "Periferico");
  // Acknowledged once the decoder thread has worked it and the broker has what it sent.
  it.Conclusao = TokenConclusao();
  dm->AdicionarInfoTunel(std::move(it));
}

// --- TDMPrincipal -------------------------------------------------------------------------------
TDMPrincipal::TDMPrincipal(TOpcoesDM opcoes) : TDMPrincipalLeitor(std::move(opcoes)) {
  Logger->SetDiretorio("Logs/Quorel/Can");
  Logger->SetPrefixo("logDMControleDispositivo");
  LogProcessar->SetDiretorio("Logs/Quorel/Can");
  if (fOpcoes.Io) tmrProcessarCmd = std::make_unique<asio::steady_timer>(*fOpcoes.Io);
}

TDMPrincipal::~TDMPrincipal() { DataModuleDestroy(); }

void TDMPrincipal::DataModuleCreate() {
  TDMControleDispositivo::DataModuleCreate();
  replicado = fIni->LerBooleano("Configuracao", "Replicado", false, true);
  fIni->SalvarSeModificado();
}

void TDMPrincipal::DataModuleDestroy() {
  if (finalizando.exchange(true)) return;
  {
    std::lock_guard g(fEstadoTmr->trava);
    fEstadoTmr->vivo = false;
    if (tmrProcessarCmd) tmrProcessarCmd->cancel();
  }
  std::vector<std::unique_ptr<TProcessar>> todas;
  {
    std::lock_guard g(fTravaProcessar);
    if (fProcessar) todas.push_back(std::move(fProcessar));
    for (auto& t : fAposentadas) todas.push_back(std::move(t));
    fAposentadas.clear();
  }
  for (auto& t : todas) t->Terminate();
  for (auto& t : todas) t->Parar();
  todas.clear();
  EncerrarNucleo();
  const size_t n = fFila->Descartar();
  if (n > 0)
    Logger->Adicionar(fmt::format("{} mensagens não processadas ficam para nova entrega do ActiveMQ", n), false, {},
                      stError);
}

void TDMPrincipal::AdicionarInfoTunel(TItemProcessar item) {
  bool ativo;
  {
    std::lock_guard g(fTravaProcessar);
    ativo = fProcessar && fProcessar->Ativo();
  }
  try {
    fFila->Adicionar(std::move(item));
  } catch (const std::exception& e) {
    LogProcessar->AdicionarErroCritico(&e, "Adicionar InfoTunel a thread Processar", false);
  }
  if (!ativo) HabilitarTmrProcessarCmd();
}

TProcessar* TDMPrincipal::ThreadProcessar() {
  std::lock_guard g(fTravaProcessar);
  return fProcessar.get();
}

size_t TDMPrincipal::Aposentadas() {
  std::lock_guard g(fTravaProcessar);
  return fAposentadas.size();
}

void TDMPrincipal::RecolherAposentadas() {
  std::vector<std::unique_ptr<TProcessar>> prontas;
  {
    std::lock_guard g(fTravaProcessar);
    auto it =
        std::stable_partition(fAposentadas.begin(), fAposentadas.end(), [](const auto& t) { return !t->Finalizada(); });
    prontas.assign(std::make_move_iterator(it), std::make_move_iterator(fAposentadas.end()));
    fAposentadas.erase(it, fAposentadas.end());
  }
}

void TDMPrincipal::tmrProcessarCmdTimer() {
  RecolherAposentadas();
  std::lock_guard g(fTravaProcessar);
  if (finalizando) return;
  if (fProcessar && fProcessar->Ativo()) return;
  if (fProcessar) {
    // Replaced, not waited for: its batch comes again through the broker; what waits in the
    // queue goes to the new thread.
    fProcessar->Terminate();
    fProcessar->AbandonarLote();
    fAposentadas.push_back(std::move(fProcessar));
  }
  try {
    auto nova = std::make_unique<TProcessar>(*this, fFila);
    nova->Iniciar();
    fProcessar = std::move(nova);
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "Iniciar Thread Processar Comandos", false);
    fTmrHabilitado = false;
    HabilitarTmrProcessarCmd();
  }
}

void TDMPrincipal::HabilitarTmrProcessarCmd() {
  if (!tmrProcessarCmd || fTmrHabilitado.exchange(true)) return;
  asio::post(*fOpcoes.Io, [this, estado = fEstadoTmr] {
    std::lock_guard g(estado->trava);
    if (!estado->vivo) return;
    tmrProcessarCmd->expires_after(std::chrono::milliseconds(1000));
    tmrProcessarCmd->async_wait([this, estado](const std::error_code& ec) {
      if (ec) return;
      std::lock_guard g2(estado->trava);
      if (!estado->vivo) return;
      fTmrHabilitado = false;  // the tick disables the timer
      try {
        tmrProcessarCmdTimer();
      } catch (const std::exception& e) {
        Logger->AdicionarErroCritico(&e, "Iniciar Thread Processar Comandos", false);
      }
    });
  });
}

}  // namespace can
