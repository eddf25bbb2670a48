/*
 * Decodes keypad frames and passes their content on as requests to the store. Typically a handler
 * lets a Ler function decode the payload, with a Contexto where one is needed, and sends the
 * result through uFuncoesDBD_Macro; the frame handlers catch std::exception and log it.
 * Identificar and MontarComando also wait for answers, which come in through
 * GuardarVeiculoIdentificado and ProcessarRespostaRO. Download packets go to the command held by
 * fDM instead, and ReceberOlhoVivo writes its payload to a TCP socket.
 */
#include "servidores/perifericos/uDMTunelMQ.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uFuncoesDBD.h"
#include "servidores/perifericos/ProcessarMacrosDataSet.h"
#include "servidores/perifericos/uDMPrincipalTeclado.h"
#include "servidores/perifericos/uFuncoesDBD_Macro.h"

using namespace DBDispositivos_Intf;
namespace mq = uFuncoesDBD_Macro;
using plataforma::Agora;

namespace teclado {

namespace {
// timeOutDB is a fraction of a day: 1/1440 is one minute, about 60000 ms. Zero, a negative value
// or anything under a millisecond becomes 1 ms.
std::chrono::milliseconds EsperaDB(const TDMPrincipal& dm) {
  const auto ms = static_cast<long long>(dm.timeOutDB * 86400000.0);
  return std::chrono::milliseconds(ms > 0 ? ms : 1);
}

std::string DataGMTTexto(TDateTime d) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", d); }
}  // namespace

// The stop test handed to the base class captures dm by reference, so the server object must
// outlive this one. Through it Aguardar gives up early once finalizando is set.
TdmTunelMQ::TdmTunelMQ(TDMPrincipal& dm, std::string sender)
    : TDMProcessarSolicitacoesPeriferico(dm.Gerente().OperacoesRegistro(), dm.Canal(), EsperaDB(dm),
                                         [&dm] { return dm.finalizando.load(); }),
      fDM(dm),
      fSender(std::move(sender)) {}

void TdmTunelMQ::Log(const std::string& texto, TLogLevel nivel) const {
  if (fDM.Logger) fDM.Logger->Adicionar(texto, false, {}, nivel);
}

TContextoTeclado TdmTunelMQ::Contexto(const std::string& ns) const {
  TContextoTeclado c;
  c.NumeroSerie = ns;
  // The callbacks hold the server pointer and a copy of ns, not this object, so a context stays
  // usable after the call that built it while the server lives.
  TDMPrincipal* dm = &fDM;
  c.Fuso = [dm, ns](int32_t lat, int32_t lon, TDateTime gmt, int tipo) {
    return dm->RetornaFusoServidor(ns, lat, lon, gmt, tipo);
  };
  c.Agora = [] { return Agora(); };
  c.Log = [dm](const std::string& t, bool erro) { dm->Logger->Adicionar(t, false, {}, erro ? stError : stWarning); };
  return c;
}

// The ChecarCRCMacro answer only updates fCRCArvore, which MontarComando later binds to its
// queries, and wakes no waiter. Other answers go on to ReceberResposta. Exceptions are logged here
// and do not return to the thread that delivers the answer.
void TdmTunelMQ::ProcessarRespostaRO(const contrato::TROComplexType* resposta) {
  try {
    if (auto* p = dynamic_cast<const ParametroRetorno*>(resposta);
        p && plataforma::IgualSemCaixa(p->Nome, "ChecarCRCMacro")) {
      double n = 0;
      if (p->Valor.ComoNumero(n)) fCRCArvore = static_cast<int32_t>(n);
      return;
    }
    ReceberResposta(resposta);
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, "TDMTunelMQ.ProcessarRespostaRO", false);
  }
}

// The first vehicle wins: a repeated answer leaves fVeiculo untouched. The notice goes out after
// the lock is released, so the woken thread can take it at once.
void TdmTunelMQ::GuardarVeiculoIdentificado(const TVeiculoBaixaHistorico& v) {
  {
    std::lock_guard g(fTravaVeiculo);
    if (fVeiculo) return;
    fVeiculo = std::make_unique<TVeiculoBaixaHistorico>();
    fVeiculo->Assign(v);
  }
  fAvisoVeiculo.notify_all();
}

// Asks the store for the vehicle behind ns and blocks until GuardarVeiculoIdentificado fills
// fVeiculo, the timeout passes or the server stops. Returns a copy the caller owns, or null
// without a vehicle. fVeiculo is not cleared here, so a second call on the same object gives the
// first vehicle again.
std::unique_ptr<TVeiculoBaixaHistorico> TdmTunelMQ::Identificar(const std::string& ns, const std::string& origem) {
  const std::string guid = GUID();
  // Registered before the request is sent, so even an immediate answer finds its waiter. The
  // registry holds a weak_ptr and does not keep this object alive; shared_from_this throws unless
  // a shared_ptr owns the object.
  fDM.RegistrarIdentificacao(guid, std::static_pointer_cast<TdmTunelMQ>(shared_from_this()));
  const TDateTime prazo = Agora() + fDM.timeOutDB;
  Log("Buscando veículo - Baixa macros [TempoTimeout: " + plataforma::FormatarDataHora("hh:nn:ss.zzz", prazo) + "]");
  mq::IdentificarDispositivoMacro(fDM.Canal(), ns, "00", guid, "10");
  // The wait runs on the steady clock, so a change of the system time does not stretch or cut it;
  // prazo is the wall-clock counterpart for the log.
  const auto limite = std::chrono::steady_clock::now() + EsperaDB(fDM);
  while (true) {
    {
      // Woken by the answer; the 100 ms steps only look at the deadline and the stop.
      std::unique_lock g(fTravaVeiculo);
      fAvisoVeiculo.wait_for(g, std::chrono::milliseconds(100), [this] { return fVeiculo != nullptr; });
      if (fVeiculo) {
        auto r = std::make_unique<TVeiculoBaixaHistorico>();
        r->Assign(*fVeiculo);
        return r;
      }
    }
    if (std::chrono::steady_clock::now() >= limite || fDM.finalizando) break;
  }
  fDM.RemoverIdentificacao(guid);
  {
    std::lock_guard g(fTravaVeiculo);  // the answer may have come in the last step
    if (fVeiculo) {
      auto r = std::make_unique<TVeiculoBaixaHistorico>();
      r->Assign(*fVeiculo);
      return r;
    }
  }
  const std::string hora = plataforma::FormatarDataHora("hh:nn:ss.zzz", prazo);
  if (Agora() > prazo || std::chrono::steady_clock::now() >= limite)
    Log(fmt::format(" * * * * <{}> Veículo [{}] não identificado por TimeOut [\"{}\"]", origem, ns, hora), stWarning);
  else
    Log(fmt::format(" * * * * <{}> Veículo [{}] não identificado!! - TimeOut Esperado[\"{}\"]", origem, ns, hora),
        stWarning);
  return nullptr;
}

// --- 0x0A ----------------------------------------------------------------------------------------
void TdmTunelMQ::InformarStatus(const std::string& ns, const std::string& payload) {
  // A packet number that differs from the one the store holds sets baixa; otherwise the frame's
  // CRC is sent for checking. An unidentified vehicle, or one whose vehicle or device code is -1,
  // also takes the CRC path, because baixa stays false.
  std::string passo = "Ler";
  const auto rot = [&](const std::string& p) { return fmt::format("TdmTunelMQ.InformarStatus[{}].{}", ns, p); };
  try {
    const TLeitorQuadro l(payload);
    const auto ctx = Contexto(ns);
    const TStatusTeclado st = LerStatus(l, ctx);
    passo = "ValidarBaixaMacros";
    Log(rot(passo));
    bool baixa = false, macros2 = false;
    auto v = Identificar(ns, "TdmTunelMQ.InformarStatus.BaixaMacros");
    if (v) {
      Log("Validando baixa - Veiculo.Versao_Fw_Key = " + v->Versao_FW_KEY);
      if (v->CodigoVeiculo != -1 && v->CodigoDispositivo != -1) {
        const std::string k = plataforma::MaiusculasPt(v->Versao_FW_KEY);
        long long ver = 0;
        // Characters 4 and 5 of the key, counted from zero, are read as a number; a short key or
        // unreadable digits count as 0 and so fall into the branch up to 33.
        if (!plataforma::LerInteiro(k.size() > 4 ? k.substr(4, 2) : std::string(), ver)) ver = 0;
        if (ver <= 33) {
          // This is a text comparison of up to five characters from position 3. ABCG02K1 gives 2
          // and "G02K1", which is not below "G02K", so the packet numbers are compared and macros2
          // is set. ABCG01Z0 gives "G01Z0", which is below it, and baixa stays false. ABCG35A0
          // gives 35 and goes to the else branch.
          if ((k.size() > 3 ? k.substr(3, 5) : std::string()) >= "G02K") {
            macros2 = true;
            Log(fmt::format("Id sequencial macro 2 - Banco [{}] Pacote [{}]", v->IDPacote, st.IDPacote));
            baixa = st.IDPacote != v->IDPacote;
          }
        } else {
          Log(fmt::format("Id sequencial macro 1 - Banco [{}] Pacote [{}]", v->IDPacote, st.IDPacote));
          baixa = st.IDPacote != v->IDPacote;
        }
      }
    }
    if (!baixa) {
      passo = "Quebra CRC do pacote";
      Log(rot(passo));
      Log(fmt::format("Envia MacrosVerificarCRCCG - CRC do Pacote para CG: {} - {}", st.CRCCG,
                      DataGMTTexto(st.DataHoraGMT)));
      mq::MacrosVerificarCRCCG(fDM.Canal(), ns, "10", "10", st.CRCCG, st.DataHoraGMT);
    } else if (macros2) {
      passo = "Inserir Baixa Macros 2";
      Log(rot(passo));
      mq::InserirComandoMacros2(fDM.Canal(), ns, ns, "10", "10", "Baixa Macros 2 - Status", "00", st.IDPacote);
    }
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, rot(passo), false);
  }
}

// --- 0x1A ----------------------------------------------------------------------------------------
void TdmTunelMQ::InformarStatusNovo(const std::string& ns, const std::string& payload, int codigo,
                                    const std::string& tunel) {
  // TipoStatus chooses the requests: 0 sends both the download command and the table request, 1
  // only the former, 3 only the latter, while the CRC check does not depend on it. Each request
  // has its own try, so one that fails does not hold back the next.
  const auto rot = [&](const std::string& p) { return fmt::format("TdmTunelMQ.InformarStatus - Novo [{}].{}", ns, p); };
  Mobile_Intf::TMobile m;
  TStatusNovo st;
  try {
    const TLeitorQuadro l(payload);
    size_t pos = 0;
    Log(fmt::format("TTunelDispositivo.ProcessarCabecalhoStatus[{}]", ns));
    LerCabecalhoMacros(l, codigo, Contexto(ns), m, pos, "TdmTunelMQ.ProcessarCabecalhoStatus");
    st = LerCamposStatus(l, m, pos);
    m.NumeroSerieAVL = ns;
  } catch (const std::exception& e) {
    // A frame that cannot be read sends nothing.
    fDM.Logger->AdicionarErroCritico(&e, rot("Ler Cabeçalho"), false);
    return;
  }
  if (st.TipoStatus == 0 || st.TipoStatus == 1) try {
      Log(rot("Inserir Baixa Macros 2"));
      mq::InserirComandoMacros2(fDM.Canal(), ns, ns, "10", "10", "Baixa Macros 2 - Status", "00", m.IDPacote);
    } catch (const std::exception& e) {
      fDM.Logger->AdicionarErroCritico(&e, rot("Inserir Baixa Macros 2"), false);
    }
  try {
    Log(rot(fmt::format("Envia MacrosVerificarCRCCG - CRC do Pacote para CG: {}", st.CRCCG)));
    mq::MacrosVerificarCRCCG(fDM.Canal(), ns, "10", "10", st.CRCCG, m.DataHoraGMT);
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, rot("MacrosVerificarCRCCG"), false);
  }
  if (st.TipoStatus == 0 || st.TipoStatus == 3) try {
      Log(rot("Solicitando recomposição de tabela dinâmica"));
      mq::InformarDadosMacro(fDM.Canal(), m, "10", "10", true, tunel);
    } catch (const std::exception& e) {
      fDM.Logger->AdicionarErroCritico(&e, rot("Solicitando recomposição de tabela dinâmica"), false);
    }
  if (fDM.EnvioAutomatico) try {
      Log(rot("Verifica versão árvore"));
      ProcessarSincronizacaoMacros(ns, payload, codigo, tunel);
    } catch (const std::exception& e) {
      fDM.Logger->AdicionarErroCritico(&e, rot("Verifica versão árvore"), false);
    }
}

// --- 0x20 ----------------------------------------------------------------------------------------
void TdmTunelMQ::ProcessarSincronizacaoMacros(const std::string& ns, const std::string& payload, int codigo,
                                              const std::string&) {
  const auto rot = [&](const std::string& p) { return fmt::format("ProcessarSincronizacaoMacros[{}]: {}", ns, p); };
  try {
    Log(rot(fmt::format("(Mensagem {})", BytesParaHex(payload.substr(0, 2)))));
    Log(rot("Ler Cabeçalho"));
    const TLeitorQuadro l(payload);
    Mobile_Intf::TMobile m;
    size_t pos = 0;
    // The version check reads the header with the macro frames' rules, whatever the code.
    if (!LerCabecalhoMacros(l, codigo == 0x1A ? 0x20 : codigo, Contexto(ns), m, pos,
                            "TdmTunelMQ.ProcessarCabecalhoMacros")) {
      // A refused header still leads to a request, with an empty version and CRC 0 instead of
      // half-read values.
      m.VersaoArvore.clear();
      m.CRC = 0;
    }
    Log(rot("Versão = " + m.VersaoArvore + fmt::format(" - CRC = {}", m.CRC)));
    mq::EnviarMacro(fDM.Canal(), "PortaTeclado.ProcessarSincronizacaoMacros", ns, m.VersaoArvore, m.CRC);
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, rot("ProcessarSincronizacaoMacros"), false);
  }
}

// --- 0x21, 0x22 ----------------------------------------------------------------------------------
void TdmTunelMQ::ProcessarMacros(const std::string& ns, const std::string& payload, int codigo,
                                 const std::string& tunel) {
  const auto rot = [&](const std::string& p) {
    return fmt::format("TTunelDispositivo.ProcessarMacros[{}] - {}", ns, p);
  };
  std::string passo = "ExisteComandoMacros";
  try {
    // While a download command exists for this keypad, its macro frames are dropped before they
    // are decoded.
    if (fDM.ExisteComandoMacros(ns)) {
      Log(rot("Existe um comando de baixa pendente!"));
      return;
    }
    passo = "Ler Cabeçalho";
    Log(rot("Mensagem[" + BytesParaHex(payload) + "]"));
    const TLeitorQuadro l(payload);
    Mobile_Intf::TMobile m;
    // pos links the two readers: it starts at zero for the header and is then handed to the field
    // reader, so the header has to be read first.
    size_t pos = 0;
    if (!LerCabecalhoMacros(l, codigo, Contexto(ns), m, pos, "TdmTunelMQ.ProcessarCabecalhoMacros")) {
      Log(rot("Falha na quebra do cabeçalho da macro. Pacote não processado!"), stError);
      return;
    }
    m.NumeroSerieAVL = ns;
    passo = "Ler Campos";
    LerCamposMacros(l, m, pos);
    Log(rot(fmt::format("Cabecalho - Qtde de Campos: {}", m.GetListaCampos().GetCount())));
    passo = "Enviando Mensagem DBD";
    Log(rot(passo));
    mq::InformarDadosMacro(fDM.Canal(), m, "10", "10", false, tunel);
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, rot(passo), false);
  }
}

// Follows the path of ProcessarMacros, but without the test for a pending download command, with
// LerCamposConsulta for the fields and ConsultaMacros for the request. A refused header or an
// exception is logged and sends nothing.
void TdmTunelMQ::ProcessarConsulta(const std::string& ns, const std::string& payload, int codigo, const std::string&) {
  const auto rot = [&](const std::string& p) {
    return fmt::format("TTunelDispositivo.ProcessarConsulta[{}] - {}", ns, p);
  };
  std::string passo = "Ler Cabeçalho";
  try {
    Log(rot("Mensagem[" + BytesParaHex(payload) + "]"));
    const TLeitorQuadro l(payload);
    Mobile_Intf::TMobile m;
    size_t pos = 0;
    if (!LerCabecalhoMacros(l, codigo, Contexto(ns), m, pos, "TdmTunelMQ.ProcessarCabecalhoMacros")) {
      Log(rot("Falha na quebra do cabeçalho da macro. Pacote não processado!"), stError);
      return;
    }
    m.NumeroSerieAVL = ns;
    passo = "Ler Campos";
    LerCamposConsulta(l, m, pos);
    Log(rot(fmt::format("Cabecalho - Qtde de Campos: {}", m.GetListaCampos().GetCount())));
    passo = "Enviando Mensagem DBD";
    Log(rot(passo));
    mq::ConsultaMacros(fDM.Canal(), m, "10", "10");
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, rot(passo), false);
  }
}

// --- 0x23, 0x90, 0xD0 ----------------------------------------------------------------------------
void TdmTunelMQ::AcumularMacros(const std::string& ns, const std::string& payload, int codigo) {
  const auto rot = [&](const std::string& p) { return fmt::format("AcumularMacros[{}].{}", ns, p); };
  std::string passo = "Ler";
  try {
    const auto p = LerPacoteMacros(TLeitorQuadro(payload));
    passo = "Procurar comando";
    Log(rot(passo));
    auto t = fDM.ExisteComandoMacros(ns);
    // Only packet 0 with code 0x23 or 0x90, on a keypad VerificarReplicado accepts, may open a
    // command by itself. A later packet without a command, such as Sq 3, is logged as not found
    // and dropped, so a download is not joined halfway. A 0xD0 frame can only add to an existing
    // command.
    if (!t && fDM.VerificarReplicado(ns) && p.Sq == 0 && (codigo == 0x23 || codigo == 0x90)) {
      passo = "Thread Não Existe - Criando Nova";
      Log(rot(passo));
      ListaNovasPendenciasDispositivos lista;
      auto& c = lista.Add();
      // The command is created with Codigo 0, which is why the lookup after ProcessarComando asks
      // for code 0; the two must stay equal.
      c.Codigo = 0;
      c.NumeroSerie = ns;
      c.IdentificadorComando = codigo == 0x90 ? "280" : "359";
      c.CodigoUsuario = 0;
      c.IdentificadorTecnologia = "10";
      c.IdentificadorDispositivo = "10";
      c.TunelOrigem = "00";
      fDM.ProcessarComando(lista, false);
      t = fDM.ExisteComandoTeclado(0, ns);
    }
    if (!t) {
      Log(rot("Comando não encontrado"));
      return;
    }
    passo = "AcumularBaixaMacros";
    Log(rot(fmt::format("AcumularBaixaMacros (NS={}, Sq={}, PcAt={}, PcTt={}, Dados={})", ns, p.Sq, p.PcAt, p.PcTt,
                        BytesParaHex(p.Dados))));
    fDM.AcumularBaixaMacros(*t, ns, p.Sq, p.PcAt, p.PcTt, p.Dados);
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, rot(passo), false);
  }
}

// --- Relayed download packets --------------------------------------------------------------------
void TdmTunelMQ::Acumular(const std::string& ns, const std::string& tunelOrigem, const std::string& informacao,
                          int64_t codigo, const std::string& mensagem, int32_t periferico) {
  // Both numbers stay 0 when informacao has no "de" or a part is not a number. rot reads atual by
  // reference, so texts built after the parsing carry the packet number.
  int32_t atual = 0, total = 0;
  std::string passo = "Descartar o Cabeçalho de Resposta";
  const auto rot = [&](const std::string& p) { return fmt::format("Acumular[{}, {}, {}].{}", ns, codigo, atual, p); };
  try {
    Log(rot(passo));
    // Only a message that starts with '[' and 0x08 loses its first four bytes: 5B 08 01 02 41 42
    // leaves 41 42. If nothing follows those four bytes the data is empty; other messages pass
    // whole.
    const bool cabecalho = mensagem.size() >= 2 && mensagem[0] == '[' && mensagem[1] == '\x08';
    const std::string dados = cabecalho ? (mensagem.size() > 4 ? mensagem.substr(4) : std::string()) : mensagem;
    passo = "VerificaInfo";
    // "3 de 10" is split at the first "de" and trimmed, giving atual 3 and total 10.
    const auto p = informacao.find("de");
    if (p != std::string::npos) {
      long long a = 0, b = 0;
      if (plataforma::LerInteiro(plataforma::Aparar(informacao.substr(0, p)), a)) atual = static_cast<int32_t>(a);
      if (plataforma::LerInteiro(plataforma::Aparar(informacao.substr(p + 2)), b)) total = static_cast<int32_t>(b);
    }
    passo = "ExisteComando";
    Log(rot(passo));
    auto t = fDM.ExisteComandoTeclado(codigo, ns);
    if (t) {
      passo = "AcumularBaixaHistorico";
      Log(rot(passo));
      fDM.AcumularBaixaHistorico(codigo, *t, ns, dados, total, atual);
      // AcumularRemoto is skipped for code 0 and for users 0 and 100; a command opened further
      // down has user 0 and does not call it either.
      if (codigo > 0 && t->CodigoUsuario != 0 && t->CodigoUsuario != 100) {
        Log("AcumularRemoto(CodigoComando, Dados, Informacao) - " + informacao);
        mq::AcumularRemoto(fDM.Canal(), codigo, informacao);
      }
      return;
    }
    passo = "Thread Não Existe";
    Log(rot(passo));
    // The code is taken from the raw message, not from dados. A message with the '[' 0x08 header
    // yields 0x08 here, so it cannot open a new command.
    const uint8_t cod = mensagem.size() >= 2 ? static_cast<uint8_t>(mensagem[1]) : 0;
    if (fDM.VerificarReplicado(ns) && (cod == 0x23 || cod == 0x90)) {
      ListaNovasPendenciasDispositivos lista;
      auto& c = lista.Add();
      c.Codigo = codigo;
      c.NumeroSerie = ns;
      c.IdentificadorComando = cod == 0x90 ? "280" : "359";
      c.CodigoUsuario = 0;
      c.IdentificadorTecnologia = "10";
      c.IdentificadorDispositivo = std::to_string(periferico);
      c.TunelOrigem = tunelOrigem;
      fDM.ProcessarComando(lista, false);
      if (auto n = fDM.ExisteComandoTeclado(codigo, ns)) {
        passo = "AcumularBaixaHistorico";
        fDM.AcumularBaixaHistorico(codigo, *n, ns, dados, total, atual);
      }
    }
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, rot(passo), false);
    // Unlike AcumularMacros, which only logs, a failure here also calls CancelaAcumular for the
    // command code.
    fDM.CancelaAcumular(codigo);
  }
}

// --- 0x71 ----------------------------------------------------------------------------------------
bool TdmTunelMQ::ProcessarMacro(const std::string& ns, const std::string& payload) {
  // The frame is decoded before the vehicle is asked for, so an unreadable one does not cost the
  // wait in Identificar. The vehicle serves only as a condition and for the log; the request is
  // addressed by ns. True means InserirBaixaMacros returned without throwing.
  const auto rot = [&](const std::string& p) {
    return fmt::format("TTunelDispositivo.ProcessarMacro[{}] - {}", ns, p);
  };
  std::string passo = "Ler Macros";
  try {
    ListaFuncoes lista;
    LerMacros71(TLeitorQuadro(payload), Contexto(ns), lista);
    passo = "Identificar Veiculo";
    auto v = Identificar(ns, "TdmTunelMQ.ProcessarMacro");
    if (!v) return false;
    const std::string k = plataforma::MaiusculasPt(v->Versao_FW_KEY);
    Log(rot(fmt::format("Veiculo [{}] - Versão[Fw_Key={}]: {}", v->NumeroSerie, k.size() > 4 ? k.substr(4, 2) : "",
                        v->CodigoVeiculo)));
    passo = "InserirBaixaMacros";
    mq::InserirBaixaMacros(fDM.Canal(), lista, ns, "10", "10", false);
    Log(rot("Fim"));
    return true;
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, rot(passo), false);
    return false;
  }
}

// --- Other frames --------------------------------------------------------------------------------
void TdmTunelMQ::LoginTeclado(const std::string& ns, const std::string& payload) {
  try {
    TLoginTeclado login;
    LerLoginTeclado(TLeitorQuadro(payload), login);
    Log(fmt::format("LoginTeclado[{}].{}", ns, "Enviar"));
    mq::LoginTeclado(fDM.Canal(), login, ns, "10");
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, fmt::format("LoginTeclado[{}].{}", ns, "Ler"), false);
  }
}

bool TdmTunelMQ::CadastrarLocalizacao(const std::string& ns, const std::string& payload) {
  try {
    Log(fmt::format("CadastrarLocalizacao ({})", ns));
    TLocalizacaoTeclado r;
    LerLocalizacao(TLeitorQuadro(payload), Contexto(ns), r);
    // One coordinate at exactly 0 is enough to refuse the point: latitude 0 with longitude -46.6
    // returns false and sends nothing.
    if (r.Ponto.Latitude == 0 || r.Ponto.Longitude == 0) {
      Log(fmt::format("Mensagem do AVL {} não foi adicionada por possuir pontos zerados! » {}", ns,
                      BytesParaHex(payload)),
          stWarning);
      return false;
    }
    mq::CadastrarLocalizacao(fDM.Canal(), ns, "10", r.CodigoCliente, r.Descricao, r.Ponto);
    return true;
  } catch (const std::exception& e) {
    Log(fmt::format("Erro : {}", e.what()), stError);
    return false;
  }
}

bool TdmTunelMQ::CalibrarHodometro(const std::string& ns, const std::string& payload) {
  // passo tells the two failures apart in the log: "Ler" is the decoding, the later text is the
  // request to the store.
  std::string passo = "Ler";
  try {
    const auto c = LerCalibracao(TLeitorQuadro(payload), Contexto(ns));
    passo = "CHAMADA DBDISPOSITIVOS";
    Log(fmt::format("CalibrarHodometro[{}] - {}", ns, passo));
    mq::CalibrarHodometro(fDM.Canal(), ns, c.DataHora, c.Latitude, c.Longitude, c.Hodometro, c.KM, "00", "10");
    return true;
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, fmt::format("CalibrarHodometro[{}] - {}", ns, passo), false);
    return false;
  }
}

void TdmTunelMQ::EscreverMensagem(const std::string& ns, const std::string& payload,
                                  const std::string& identificadorEnvio) {
  try {
    Log(fmt::format("EscreverMensagem({})", ns));
    const TLeitorQuadro l(payload);
    // A zero here means nothing is stored. Otherwise the text is the payload from offset 3, so an
    // 8-byte frame gives 5 bytes.
    if (l.Byte(3) == 0) return;
    mq::AdicionarMensagemHistorico(fDM.Canal(), ns, "10", 0, "M", payload.size() > 3 ? payload.substr(3) : "", "S",
                                   identificadorEnvio);
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, "EscreverMensagem", false);
  }
}

bool TdmTunelMQ::ReceberAlarme(const std::string& ns, const std::string& payload) {
  try {
    Log(fmt::format("ReceberAlarme({})", ns));
    TAlarmeTeclado a;
    LerAlarme(TLeitorQuadro(payload), Contexto(ns), a);
    uFuncoesDBD::InserirEvento(fDM.Canal(), ns, "10", "10", a.Evento, a.Posicao, a.Informacao);
    return true;
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, "ReceberAlarme", false);
    return false;
  }
}

void TdmTunelMQ::ReceberCalibracaoHodometro(const std::string& ns, const std::string& payload) {
  try {
    // The decoder gets no Contexto here and the caller gets no result, so a failure shows only in
    // the log.
    const auto c = LerCalibracaoHodometro(TLeitorQuadro(payload));
    mq::CalibracaoHodometro(fDM.Canal(), ns, c.Equipamento, c.Horimetro, c.Hodometro);
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, "ReceberCalibracaoHodometro", false);
  }
}

void TdmTunelMQ::ProcessarLoginRFID(const std::string& ns, const std::string& payload) {
  try {
    Log("TTunelDispositivo.ProcessarLoginRFID: " + ns);
    const auto r = LerLoginRFID(TLeitorQuadro(payload));
    mq::RFIDAtualizarVersaoFirmware(fDM.Canal(), ns, r.Versao, r.Serial, false);
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, "ProcessarLoginRFID", false);
  }
}

// Sends payload plus CRLF over a new TCP connection and returns once it is written; no reply is
// read. Resolve, connect and write form a chain of callbacks that run on the calling thread inside
// run_for, so one limit covers all three steps. A failed step or an expired limit is thrown as
// EExternalException with host and port.
void EnviarOlhoVivo(const std::string& host, int porta, const std::string& payload, int tempoLimiteMs) {
  asio::io_context io;
  asio::ip::tcp::socket s(io);
  asio::ip::tcp::resolver r(io);
  std::error_code erro = asio::error::timed_out;
  bool fim = false;
  // asio::buffer does not copy, so linha must live until the write ends; as a local of this
  // function it outlasts run_for, like the variables the callbacks hold by reference.
  const std::string linha = payload + "\r\n";
  r.async_resolve(host, std::to_string(porta),
                  [&](const std::error_code& ec, asio::ip::tcp::resolver::results_type rs) {
                    if (ec) {
                      erro = ec, fim = true;
                      return;
                    }
                    asio::async_connect(s, rs, [&](const std::error_code& ec2, const asio::ip::tcp::endpoint&) {
                      if (ec2) {
                        erro = ec2, fim = true;
                        return;
                      }
                      asio::async_write(s, asio::buffer(linha),
                                        [&](const std::error_code& ec3, size_t) { erro = ec3, fim = true; });
                    });
                  });
  // A limit of zero or less falls back to 5000 ms. run_for returns early when the chain ends; when
  // the limit passes first, fim is still false and the result counts as a timeout.
  io.run_for(std::chrono::milliseconds(tempoLimiteMs > 0 ? tempoLimiteMs : 5000));
  // Errors while closing are ignored: shutdown fails on a socket that never connected, and that
  // must not replace the result in erro.
  std::error_code ig;
  s.shutdown(asio::ip::tcp::socket::shutdown_both, ig);
  s.close(ig);
  if (!fim) erro = asio::error::timed_out;
  if (erro) throw EExternalException(fmt::format("{}:{} - {}", host, porta, erro.message()));
}

bool TdmTunelMQ::ReceberOlhoVivo(const std::string& ns, const std::string& payload) {
  try {
    EnviarOlhoVivo(fDM.HostOlhoVivo, fDM.PortaOlhoVivo, payload, fDM.TempoLimiteOlhoVivoMs);
    return true;
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, fmt::format("ReceberOlhoVivo[{}]", ns), false);
    return false;
  }
}

// --- 0x03: the macro-tree refresh ----------------------------------------------------------------
void TdmTunelMQ::ProcessarPeriodico(const std::string& ns, const std::string&, const std::string& tunelOrigem) {
  // Exceptions from MontarComando, such as the timeouts raised by IdentificarVeiculo and
  // ExecutarQrys, end the refresh here with a log line.
  try {
    MontarComando(ns, tunelOrigem);
  } catch (const std::exception& e) {
    fDM.Logger->AdicionarErroCritico(&e, fmt::format("TdmTunelMQ.ProcessarPeriodico[{}]", ns), false);
  }
}

// Waits twice, first for the vehicle and then for the four query tables, from which
// TProcessarMacrosDataSet builds the command that is sent last. Without a positive device code it
// stops before a query is sent. Version and CRC are the values fVersaoArvore and fCRCArvore hold
// at that moment.
void TdmTunelMQ::MontarComando(const std::string& ns, const std::string& tunelOrigem) {
  IdentificarVeiculo(ns);
  auto v = MacrosVeiculo();
  if (!v || v->CodigoDispositivo <= 0) return;
  // Clears the queries and tables of an earlier run; otherwise the new entries would stand behind
  // old ones of the same name and DataSet would return the old tables.
  PrepararConsultas();
  auto& c = Consultas();
  // The store runs its own statements: only the names and the bound values travel.
  const contrato::Variant versao(static_cast<int32_t>(fVersaoArvore)), crc(static_cast<int32_t>(fCRCArvore));
  c.AdicionarQuery(kQryArvore, "", {versao, crc}, {"VERSAO", "CRC"});
  c.AdicionarQuery(kQryVisibilidade, "", {versao, crc}, {"VERSAO", "CRC"});
  c.AdicionarQuery(kQryVisibilidadeRegras, "", {versao, crc}, {"VERSAO", "CRC"});
  c.AdicionarQuery(kQryComando, "", {contrato::Variant("11")}, {"CODIGOTIPODISPOSITIVO"});
  // With true all four queries are sent. The wait ends with the first batch answer, so a table
  // missing from it appears as a null pointer in the DataSet calls below.
  ExecutarQrys("TDMTunelMQ.ProcessarPeriodico.MontarComando.Qrys", true);
  // The pointers lead into the slots of Consultas(), so the query set must not be cleared or
  // extended while b is in use.
  TProcessarMacrosDataSet b(c.DataSet(kQryArvore), c.DataSet(kQryVisibilidade), c.DataSet(kQryVisibilidadeRegras),
                            c.DataSet(kQryComando), fVersaoArvore, fCRCArvore, v->CodigoVeiculo, v->CodigoDispositivo,
                            ns, "10", "10", 0, fDM.Logger.get());
  auto comando = b.MontarComandos();
  comando->Resultado = tunelOrigem;
  mq::EnviarComandoAtualizarArvoreMacro(fDM.Canal(), *comando);
}

}  // namespace teclado
