#include "servidores/avl/uProcessar.h"

#include <asio.hpp>
#include <fstream>

#include <fmt/format.h>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/texto.h"
#include "servidores/avl/ControleTrajeto.h"
#include "servidores/avl/DataModulePrincipal.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uFuncoesDBD.h"

using namespace DBDispositivos_Intf;
namespace dbd = uFuncoesDBD;

// --- Olho Vivo ------------------------------------------------------------------------------
TProcessarOV::TProcessarOV(std::string host, int porta, TNorvaleLogger* log)
    : fHost(std::move(host)), fPorta(porta), fLog(log), fThread([this] { Execute(); }) {}

TProcessarOV::~TProcessarOV() {
  fTerminado = true;
  fCv.notify_all();
  if (fThread.joinable()) fThread.join();
}

void TProcessarOV::Adicionar(const std::string& serie, const std::string& mensagem) {
  {
    std::lock_guard g(fTrava);
    fFila.push_back(serie + ";" + mensagem);
  }
  fCv.notify_one();
}

void TProcessarOV::Execute() {
  while (!fTerminado) {
    std::deque<std::string> lote;
    {
      std::unique_lock g(fTrava);
      fCv.wait_for(g, std::chrono::minutes(10), [this] { return fTerminado || !fFila.empty(); });
      if (fTerminado) break;
      lote.swap(fFila);
    }
    if (lote.empty()) continue;
    std::string passo = "Criar Socket";
    try {
      asio::io_context io;
      asio::ip::tcp::socket s(io);
      passo = "Conectar";
      asio::ip::tcp::resolver r(io);
      asio::connect(s, r.resolve(fHost, std::to_string(fPorta)));
      for (auto& t : lote) {
        if (fTerminado) break;
        auto p = t.find(';');
        std::string serie = t.substr(0, p), msg = p == std::string::npos ? std::string() : t.substr(p + 1);
        passo = "Escrever Mensagem: " + serie;
        std::string linha = msg.substr(0, 99) + "\r\n";
        asio::write(s, asio::buffer(linha));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      std::error_code ec;
      s.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    } catch (const std::exception& e) {
      if (fLog) fLog->AdicionarErroCritico(&e, "ReceberOlhoVivo." + passo, false);
    }
  }
}

// --- Dispatcher -------------------------------------------------------------------------------
TProcessar::TProcessar(TDMPrincipal& dm, std::shared_ptr<TFilaProcessar> fila)
    : TProcessarPeriferico(std::move(fila)), fDM(dm) {
  fCtx.Logger = dm.Logger.get();
  fCtx.RetornaFusoServidor = [&dm](const std::string& s, int32_t la, int32_t lo, TDateTime d, int t) {
    return dm.RetornaFusoServidor(s, la, lo, d, t);
  };
}

TProcessar::~TProcessar() { Parar(); }

void TProcessar::LogErro(const std::exception& e, const std::string& passo) {
  fDM.LogProcessar->AdicionarErroCritico(&e, passo, false);
}

void TProcessar::ProcessarItem(const TItemProcessar& it) {
  const std::string& m = it.Mensagem;
  if (fDM.LogProcessar->LogLevel() >= stDebug)
    fDM.LogProcessar->Adicionar(fmt::format("Processar({:08x}, {}, {}, {})", static_cast<uint64_t>(it.IDThread),
                                            it.NumeroSerie, it.CodigoComando, BytesParaHex(m)),
                                false);
  if (m.size() <= 1 || m[0] != '[') return;
  try {
    fDM.ReiniciarTimeOutComando(it.CodigoComando, 0);
  } catch (const std::exception& e) {
    LogErro(e, "ReiniciarTimeOutComando");
  }
  const int codigo = static_cast<unsigned char>(m[1]);
  try {
    switch (codigo) {
      case 1: Login(it); break;
      case 2:
      case 91:
      case 107:
      case 4:
      case 5: break;
      case 3: ProcessarRegiao(it); break;
      case 8:
      case 24:
      case 101: Acumular(it, "1 de 1"); break;
      case 9: InformarTR(it); break;
      case 10: InformarLocalizacaoEStatus(it); break;
      case 15: ReceberOffSet(it); break;
      case 49:
        if (fDM.OlhoVivoHabilitado) fDM.OlhoVivo().Adicionar(it.NumeroSerie, m);
        break;
      case 97: ReceberAlarme(it); break;
      case 98: InformarPeriodico(it); break;
      case 99: Desconectar(it); break;
      case 100: ReceberEstatistico(it); break;
      case 102:
      case 103: ReceberAlarmeV2(it, codigo); break;
      default:
        fDM.LogProcessar->Adicionar(
            fmt::format("Cabeçalho [{}] Desconhecido. ZORO ({}) Msg » {}", codigo, it.NumeroSerie, BytesParaHex(m)),
            false, {}, stError);
    }
  } catch (const std::exception& e) {
    LogErro(e, fmt::format("Processar[{}].Cabecalho {}", it.NumeroSerie, codigo));
  }
}

void TProcessar::ProcessarLogin(const std::string& sender, const std::string& serie, const std::string& imei, int,
                                int64_t, const std::string& chip, const std::string& hw, const std::string& fw) {
  try {
    dbd::SetarVeiculoLogado(fDM.Canal(), serie, fw, hw, chip, "10", imei, true);
    TProcessarPeriferico::ProcessarLogin(sender, serie, imei, 0, 0, chip, hw, fw);
  } catch (const std::exception& e) {
    LogErro(e, "ProcessarLogin[" + serie + "].SetarVeiculoLogado");
  }
}

void TProcessar::Desconectar(const TItemProcessar& it) {
  dbd::SetarVeiculoLogado(fDM.Canal(), it.NumeroSerie, "", "", "", "10", "", false);
  fDM.RemoverAVL(it.Sender, it.NumeroSerie);
  fDM.RemoverThreadAlarmes(it.NumeroSerie);
}

void TProcessar::ProcessarRegiao(const TItemProcessar& it) {
  // Diagnostic dump of the region image beside the program's logs (fixed names, so one dump at a
  // time whatever thread works the unit).
  static std::mutex travaRegiao;
  std::lock_guard g(travaRegiao);
  try {
    const std::string& m = it.Mensagem;
    int32_t l = BytesParaInteiro(m.substr(2, 2));
    std::string dados = m.substr(4, static_cast<size_t>(std::max(0, l)));
    auto pasta = std::filesystem::path(fDM.Logger->Diretorio()).parent_path();
    std::ofstream(pasta / "regiao.bin", std::ios::binary) << dados;
    std::ofstream(pasta / "regiao.hex", std::ios::binary) << BytesParaHex(dados);
  } catch (const std::exception& e) {
    LogErro(e, "ProcessarRegiao [" + it.NumeroSerie + "]");
  }
}

void TProcessar::ReceberOffSet(const TItemProcessar& it) {
  try {
    const std::string& m = it.Mensagem;
    int32_t valor = BytesParaInteiro(m.substr(3, 2));
    fDM.InformarOffSet(it.CodigoComando, std::to_string(static_cast<unsigned char>(m.at(2))), std::to_string(valor));
  } catch (const std::exception& e) {
    LogErro(e, fmt::format("ReceberOffSet({}, {}).LerOffSet", it.CodigoComando, it.NumeroSerie));
  }
}

void TProcessar::InformarTR(const TItemProcessar& it) {
  const std::string& m = it.Mensagem;
  try {
    for (size_t i = 2; i + 1 <= m.size(); i += 14) {
      auto p = ProcessarPontoAtual(fCtx, it.NumeroSerie, std::string_view(m).substr(i, 14));
      if (p->Latitude != 0 && p->Longitude != 0)
        dbd::InformarDadosTempoReal(fDM.Canal(), it.NumeroSerie, *p);
      else
        fDM.LogProcessar->Adicionar(
            "Latitude e Logitude zeradas. A posição foi descartada para o dispositivo " + it.NumeroSerie, false);
    }
  } catch (const std::exception& e) {
    LogErro(e, "InformarTR [" + it.NumeroSerie + "].ProcessarPontoAtual");
  }
}

void TProcessar::ReceberAlarme(const TItemProcessar& it) {
  const std::string& m = it.Mensagem;
  if (m.size() <= 19) {
    fDM.LogProcessar->Adicionar("ReceberAlarme [" + it.NumeroSerie + "] Tamanho da Mensagem é menor do que esperado",
                                false, {}, stError);
    return;
  }
  std::string passo = "ProcessarPonto";
  try {
    auto p = ProcessarPonto(fCtx, it.NumeroSerie, m, tiReceberAlarme, false);
    passo = "IdentificarMensagem";
    const int ev = static_cast<unsigned char>(m[19]);
    std::string info;
    if (m.size() >= 21) {
      if (ev == 9 || ev == 11) {
        passo = "Ler Temperatura";
        // Tenths of a degree, two's complement: -25.7 °C and colder stay negative.
        info = fmt::format("{:.2f}", BytesParaInteiro16Sinal(m.substr(20, 2)) / 10.0);
      } else {
        passo = "Ler MensagemOperador";
        const size_t l = static_cast<unsigned char>(m[20]);
        info = m.substr(21, l);
      }
    }
    if (ev == 1 || ev == 2) {
      passo = ev == 1 ? "AtualizarStatusIgnicao(T)" : "AtualizarStatusIgnicao(F)";
      dbd::AtualizarStatusIgnicao(fDM.Canal(), it.NumeroSerie, "10", ev == 1 ? 0 : 1, p->DataHora, p->DataHoraGMT, "A",
                                  "A", "A", "A", "A", "A");
    }
    passo = "InserirEvento";
    dbd::InserirEvento(fDM.Canal(), it.NumeroSerie, "10", "00", std::to_string(ev), *p,
                       plataforma::Cp1252ParaUtf8(info));
  } catch (const std::exception& e) {
    LogErro(e, fmt::format("ReceberAlarme [{}].{}", it.NumeroSerie, passo));
  }
}

void TProcessar::InformarPeriodico(const TItemProcessar& it) {
  const std::string& m = it.Mensagem;
  const std::string pre = "InformarPeriodico [" + it.NumeroSerie + "]";
  std::unique_ptr<TLocalizacaoZORO> pos;
  try {
    pos = ProcessarPonto(fCtx, it.NumeroSerie, std::string_view(m).substr(0, 19), tiPeriodico, false);
  } catch (const std::exception& e) {
    LogErro(e, pre + ".ProcessarPonto");
    return;
  }
  if (pos->Latitude != 0 && pos->Longitude != 0) {
    pos->Tipo = "P";
    dbd::InformarDadosPeriodico(fDM.Canal(), it.NumeroSerie, "10", *pos, false, false, m.size() > 22);
  } else {
    fDM.LogProcessar->Adicionar(pre + " Descartado - Lat/Lon Zerados", false);
  }
  if (m.size() <= 19) return;
  const int V = static_cast<unsigned char>(m[6]) >> 4;
  int32_t idPacote = 0, N = 0;
  bool montar = false;
  std::string passo = "LerTamanhoMensagem";
  try {
    if (V == 0) {
      const int b = static_cast<unsigned char>(m[19]);
      idPacote = b >> 1;
      montar = b & 1;
      N = BytesParaInteiro(m.substr(20, 2));
    } else if (V == 1) {
      idPacote = BytesParaInteiro(m.substr(19, 2));
      N = BytesParaInteiro(m.substr(21, 2));
      montar = N > 512;
    }
    if (montar) {
      if (N >= fDM.TamanhoMinimoBaixaHistorico && fDM.UsarSincronizacaoHistoricoPeriodico)
        dbd::InserirPendenciaBaixaHistorico(fDM.Canal(), it.NumeroSerie, "00", "10", "Baixa Histórico - Periódico",
                                            *pos);
      else
        dbd::AtualizarIDPacote(fDM.Canal(), 99999, it.NumeroSerie, "00", "10", *pos);
    } else if (N < 1) {
      dbd::AtualizarIDPacote(fDM.Canal(), idPacote, it.NumeroSerie, "00", "10", *pos);
    } else {
      passo = fmt::format("ProcessarBaixaHistorico Versao {}", V);
      const size_t inicio = V == 0 ? 22 : 23;
      std::string_view stream =
          inicio < m.size() ? std::string_view(m).substr(inicio, static_cast<size_t>(N)) : std::string_view();
      TTrajetoGPS trajeto(fCtx, it.NumeroSerie);
      trajeto.Decodificar(stream);
      if (trajeto.UltimoIndice() < 0) {
        fDM.LogProcessar->Adicionar(pre + " InserirBaixaRastreamento: DESCARTADO", false);
      } else {
        auto lista = trajeto.getListaBaixaRastreamento();
        fDM.LogProcessar->Adicionar(fmt::format("{} InserirBaixaRastreamento: {:02d} Pontos", pre, lista->GetCount()),
                                    false);
        dbd::InserirBaixaRastreamento(fDM.Canal(), *lista, idPacote, 0, it.NumeroSerie, "00", "10", false, V,
                                      pos.get());
      }
    }
  } catch (const std::exception& e) {
    LogErro(e, fmt::format("{}.{} => DMPrincipal.UsarSincronizacaoHistoricoPeriodico = {}", pre, passo,
                           fDM.UsarSincronizacaoHistoricoPeriodico ? "True" : "False"));
    if (fDM.UsarSincronizacaoHistoricoPeriodico) {
      fDM.LogProcessar->Adicionar("InserirBaixaHistorico - Erro", false);
      try {
        dbd::InserirPendenciaBaixaHistorico(fDM.Canal(), it.NumeroSerie, "00", "10", "Baixa Histórico - Erro Periódico",
                                            *pos);
      } catch (const std::exception& e2) {
        LogErro(e2, pre + ".InserirPendenciaBaixaHistorico");
      }
    }
  }
}

void TProcessar::InformarLocalizacaoEStatus(const TItemProcessar& it) {
  const std::string& m = it.Mensagem;
  const std::string pre = "InformarLocalizacaoEStatus [" + it.NumeroSerie + "]";
  std::string passo = "ProcessarPonto";
  try {
    auto pos = ProcessarPonto(fCtx, it.NumeroSerie, m, tiLocalizacaoStatus, true);
    pos->Tipo = "S";
    dbd::InformarDadosPeriodico(fDM.Canal(), it.NumeroSerie, "10", *pos, false, true, false);
    passo = "StatusSensores";
    auto byte = [&](size_t i) { return i < m.size() ? static_cast<unsigned char>(m[i]) : 0; };
    const int b68 = byte(68), b67 = byte(67), b20 = byte(20), b56 = byte(56), b5 = byte(5);
    auto ld = [](int b, int bit) { return std::string((b >> bit) & 1 ? "L" : "D"); };
    dbd::AtualizarStatusIgnicao(fDM.Canal(), it.NumeroSerie, "10", (b20 & 0x10) ? 0 : 1, pos->DataHora,
                                pos->DataHoraGMT, ld(b68, 0), ld(b68, 1), ld(b68, 2), ld(b67, 0), ld(b67, 1),
                                ld(b67, 2));
    passo = "Historico";
    const int hist = (b56 & 0x80) ? 2 : (b56 & 0x40) ? 1 : 0;
    if (hist == 2) {
      if (fDM.UsarSincronizacaoHistoricoPeriodico)
        dbd::InserirPendenciaBaixaHistorico(fDM.Canal(), it.NumeroSerie, "00", "10", "Baixa Histórico - Status", *pos);
      else
        dbd::AtualizarIDPacote(fDM.Canal(), 99999, it.NumeroSerie, "00", "10", *pos);
    } else if (hist == 0) {
      if (fDM.UsarStatusComoPeriodicoParaThreadHistorico)
        dbd::AtualizarIDPacote(fDM.Canal(), -1, it.NumeroSerie, "00", "10", *pos);
    }
    passo = "Estatistico";
    if ((b20 & 0x40) && fDM.UsarSincronizacaoHistoricoPeriodico)
      dbd::InserirComandoEstatistico(fDM.Canal(), it.NumeroSerie, "00", "Baixa Estatistico - Status");
    passo = "Calibracao";
    const int cal = b5 >> 6;
    if (cal == 1)
      dbd::InserirComandoCalibracao(fDM.Canal(), it.NumeroSerie, "00", "10", "Pedido de Calibração - ZORO",
                                    BytesParaInteiro(m.substr(24, 4)));
    else if (cal == 2)
      dbd::AtualizarFatorCalibragem(fDM.Canal(), it.NumeroSerie);
  } catch (const std::exception& e) {
    LogErro(e, pre + "." + passo);
  }
}

void TProcessar::ReceberEstatistico(const TItemProcessar& it) {
  const std::string& m = it.Mensagem;
  try {
    if (m.size() < 3) throw EConvertError("statistics message without version byte");
    const int versao = static_cast<unsigned char>(m[2]) & 0x7F;
    ListaEstatisticosZORO lista;
    auto e = versao == 1
                 ? ProcessarPontoEstatistico(fCtx, it.NumeroSerie, std::string_view(m).substr(3))
                 : ProcessarPontoEstatisticoParcial(fCtx, it.NumeroSerie, std::string_view(m).substr(2), versao);
    if (e->Processado) lista.Add(std::move(e));
    if (lista.GetCount() > 0) {
      fDM.LogProcessar->Adicionar(fmt::format("Enviando lista de telemetria - VersaoProtocolo = {:02d}", versao),
                                  false);
      dbd::InformarDadosEstatisticos(fDM.Canal(), lista, it.NumeroSerie, "00", "10", 0);
    }
  } catch (const std::exception& e) {
    LogErro(e, "InformarEstatistico(Telemetria)[" + it.NumeroSerie + "]");
  }
}

void TProcessar::ReceberAlarmeV2(const TItemProcessar& it, int codigo) {
  try {
    if (auto t = fDM.ExisteComandoAlarme(it.NumeroSerie)) {
      fDM.LogProcessar->Adicionar("ReceberAlarmeV2 [" + it.NumeroSerie + "]: Thread Encontrada Acumular Baixa", false);
      fDM.AcumularBaixaHistorico(t->CodigoComando, *t, it.NumeroSerie, it.Mensagem, t->PacoteTotal, t->PacoteAtual);
      return;
    }
    auto lista = ProcessarAlarmeV2(fCtx, it.NumeroSerie, it.Mensagem);
    if (lista->GetCount() > 0)
      dbd::InserirBaixaAlarmes(fDM.Canal(), it.NumeroSerie, "10", "00", *lista, "", false);
    else
      fDM.LogProcessar->Adicionar(fmt::format("ReceberAlarmeV2 [{}]: lista vazia", it.NumeroSerie), false, {}, stError);
  } catch (const std::exception& e) {
    LogErro(e, fmt::format("ReceberAlarmeV2({}, {})", it.NumeroSerie, codigo));
  }
}

void TProcessar::Acumular(const TItemProcessar& it, const std::string& informacao) {
  fDM.AcumularTunel(it.NumeroSerie, it.TunelOrigem, informacao, it.CodigoComando, it.Mensagem, it.Periferico, true);
}
