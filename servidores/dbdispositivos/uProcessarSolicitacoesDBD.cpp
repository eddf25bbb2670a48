#include "servidores/dbdispositivos/uProcessarSolicitacoesDBD.h"

#include <cmath>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/json/leitor.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

using namespace plataforma::json;
using DBDispositivos_Intf::TLocalizacaoZORO;

const std::vector<std::string>& FuncoesSemProcessador() {
  static const std::vector<std::string> f = {
      "AtualizarStatusIgnicao", "SetarVeiculoLogado", "DesconectarTodosVeiculos", "AtualizarFatorCalibragem",
      "LoginTeclado", "LoginUBT", "InformarDadosEstatisticos", "InserirBaixaAlarmes", "InserirEvento",
      "AdicionarMensagemHistorico", "AtualizarTecnologia", "InformarDadosMacro", "InformarListaDadosMacro",
      "InserirBaixaMacros", "InserirComandoMacros", "InserirComandoMacros2", "InformarBaixaZerada",
      "MacrosVerificarCRCCG", "EnviarListaCGTeclado", "StatusMobile", "ConsultaMacros", "ConsultaMacrosMobile",
      "ZerarPacoteMobile", "IdentificarDispositivoMacro", "ChecarCRCMacro", "GerarQrysEnvioMacros",
      "InformarDadosMobile", "IdentificaVeiculoMobile", "getDadosMensagem", "CanAtualizarVersaoFirmware",
      "CanVerificarCRCCG", "InserirEventoRFID", "RFIDAtualizarVersaoFirmware", "RFIDVerificarCRCCG",
      "RFIDVerificarLote", "MifareInserirAlarme", "MifareAtualizarVersaoFirmware", "MifareVerificarCRCCG",
      "MifareVerificarListaMotoristas", "APCInserirEventos", "APCAtualizarVersaoFirmware", "APCVerificarCRCCG",
      "SerialAtualizarVersaoFirmware", "SerialVerificarCRCCG", "InserirComandoEstatistico"};
  return f;
}

bool DataHoraPosicaoValida(TDateTime dataHora) {
  // 1980-01-01 .. 2100-01-01: GPS time starts in 1980; anything else is a decoding fault.
  return std::isfinite(dataHora) && dataHora >= 29221.0 && dataHora < 73051.0;
}

namespace {
int32_t Inteiro(const Json& o, const char* nome) { return static_cast<int32_t>(std::trunc(LerNumero(o, nome))); }

template <class T>
std::unique_ptr<T> Objeto(const Json& o, const char* nome) {
  return JsonToObjetoRO<T>(Membro(o, nome));
}
}  // namespace

void TProcessarSolicitacoesDBD::InformarConfiguracoesGerais() {
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  if (auto* dm = dmPrincipal()) dm->AplicarConfiguracoesGerais();
}

void TProcessarSolicitacoesDBD::ProcessarRespostaComando() {
  TdmPrincipal* dm = dmPrincipal();
  if (!dm) return;
  auto& r = dbd::Registro();
  auto log = [&](const std::string& t, TLogLevel n = stError) { dm->Log().Adicionar(t, false, {}, n); };

  if (Mensagem().size() > dm->TamanhoMaximoMensagem()) {
    log(fmt::format("Mensagem [{}] de {} recusada: {} bytes (máximo {})", Funcao(), Sender(), Mensagem().size(),
                    dm->TamanhoMaximoMensagem()));
    return;
  }
  // The functions without a processor here (FuncoesSemProcessador) end in the last branch,
  // logged as unknown; no name is compared twice on the position's way.
  if (FuncaoAtual("InformarDadosPeriodico")) {
    const Json o = CorpoJSon();
    const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia");
    const bool parado = LerBooleano(o, "Parado"), status = LerBooleano(o, "Status"),
               hist = LerBooleano(o, "PossuiHistorico");
    auto p = Objeto<TLocalizacaoZORO>(o, "Posicao");
    if (!p) {
      log(fmt::format("InformarDadosPeriodico [{}] sem Posicao: descartado", ns));
      return;
    }
    if (!DataHoraPosicaoValida(p->DataHora) || !DataHoraPosicaoValida(p->DataHoraGMT)) {
      log(fmt::format("InformarDadosPeriodico [{}] com data inválida ({}, {}): descartado", ns, p->DataHora,
                      p->DataHoraGMT));
      return;
    }
    (void)tec;
    (void)hist;
    // Also while the periodic worker is being made (again): the position waits for it, its
    // message unacknowledged.
    r.EntregarPeriodico(MontarPeriodico(ns, status, parado, *p, TokenConclusao()), TokenParada());
  } else if (FuncaoAtual("InformarDadosTempoReal")) {
    const Json o = CorpoJSon();
    const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia"),
                      idc = LerTexto(o, "IdentificadorComando");
    auto p = Objeto<TLocalizacaoZORO>(o, "Posicao");
    if (!p) {
      log(fmt::format("InformarDadosTempoReal [{}] sem Posicao: descartado", ns));
      return;
    }
    if (auto w = r.TempoReal()) w->InformarDadosTempoReal(ns, tec, idc, *p, TokenConclusao());
  } else if (FuncaoAtual("CadastrarLocalizacao")) {
    const Json o = CorpoJSon();
    const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia"),
                      cli = LerTexto(o, "CodigoCliente"), desc = LerTexto(o, "Descricao");
    auto p = Objeto<TLocalizacaoZORO>(o, "PontoAVL");
    if (!p) {
      log(fmt::format("CadastrarLocalizacao [{}] sem PontoAVL: descartado", ns));
      return;
    }
    if (auto w = r.Localizacao()) w->CadastrarLocalizacao(ns, tec, cli, desc, *p, TokenConclusao());
  } else if (FuncaoAtual("CalibrarHodometro")) {
    const Json o = CorpoJSon();
    const std::string ns = LerTexto(o, "NumeroSerie"), disp = LerTexto(o, "IdentificadorDispositivo"),
                      tec = LerTexto(o, "Tecnologia");
    const TDateTime dh = LerNumero(o, "DataHora");
    const int32_t lat = Inteiro(o, "Latitude"), lon = Inteiro(o, "Longitude"),
                  acum = Inteiro(o, "HodometroAcumulado"), km = Inteiro(o, "KM");
    if (auto w = r.CalibrarHodometro()) w->CalibrarHodometro(ns, lat, dh, lon, acum, km, disp, tec, TokenConclusao());
  } else if (FuncaoAtual("CalibracaoHodometro")) {
    const Json o = CorpoJSon();
    const std::string ns = LerTexto(o, "NumeroSerie"), eq = LerTexto(o, "Equipamento");
    const int32_t hor = Inteiro(o, "Horimetro"), hod = Inteiro(o, "Hodometro");
    if (auto w = r.CalibrarHodometro()) w->CalibracaoHodometro(ns, eq, hor, hod, TokenConclusao());
  } else if (FuncaoAtual("CalibrarHodometroMobile") || FuncaoAtual("CalibrarHorimetroMobile")) {
    const Json o = CorpoJSon();
    const bool hodometro = FuncaoAtual("CalibrarHodometroMobile");
    const int32_t veic = Inteiro(o, "CodigoVeiculo"), delta = Inteiro(o, hodometro ? "DeltaHodometro" : "DeltaHorimetro");
    if (auto w = r.Periodico()) {
      if (hodometro)
        w->CalibrarHodometroMobile(veic, delta, dm->LogCalibracaoMobile());
      else
        w->CalibrarHorimetroMobile(veic, delta, dm->LogCalibracaoMobile());
    }
  } else if (FuncaoAtual("EnviarComandoAtualizarArvoreMacro")) {
    const Json o = CorpoJSon();
    auto c = Objeto<TipoGeoReferenciamento_Intf::TComandoDispositivo>(o, "Mensagem");
    if (c)
      if (auto w = r.CMD()) w->EnviarComandoDBC(*c);
  } else if (FuncaoAtual("InformarNovoStatusMobile")) {
    const Json o = CorpoJSon();
    ServidorDataBase_Intf::TStatusVeiculo s;
    s.CodigoVeiculo = Inteiro(o, "CodigoVeiculo");
    s.CodigoAVL = Inteiro(o, "CodigoDispositivo");
    s.Conectado = LerTexto(o, "Conectado");
    s.NumeroSerie = LerTexto(o, "NumeroSerieMobile");
    s.Tecnologia = LerTexto(o, "Tecnologia");
    s.Ignicao = "F";
    if (auto w = r.CMD()) w->ProcessarStatus(s);
  } else if (FuncaoAtual("InserirPendencia")) {
    const Json o = CorpoJSon();
    const std::string ns = LerTexto(o, "NumeroSerie"), disp = LerTexto(o, "IdentificadorDispositivo"),
                      tec = LerTexto(o, "Tecnologia"), cmd = LerTexto(o, "Comando"), par = LerTexto(o, "Parametros");
    if (auto w = r.EnvioComandos()) w->InserirPendencia(ns, disp, tec, cmd, par);
  } else if (FuncaoAtual("InserirComandoCalibracao")) {
    const Json o = CorpoJSon();
    DBDispositivos_Intf::TEnvioComandos c;
    c.NumeroSerie = LerTexto(o, "NumeroSerie");
    c.IdentificadorDispositivo = LerTexto(o, "IdentificadorDispositivo");
    c.IdentificadorTecnologia = LerTexto(o, "IdentificadorTecnologia");
    c.Descricao = LerTexto(o, "Descricao");
    c.UltimoSerial = Inteiro(o, "Hodometro");
    c.TipoComando = "CAL";
    c.TunelOrigem = "00";
    if (auto w = r.EnvioComandos()) w->AdicionarComando(c);
  } else if (FuncaoAtual("StatusBaixaEnvioFirmware")) {
    const Json o = CorpoJSon();
    const int32_t cod = Inteiro(o, "CodigoBaixaRastreamento"), avl = Inteiro(o, "AVL");
    const std::string tipo = LerTexto(o, "TipoComando");
    const int st = dm->StatusComandoBaixa(cod, avl, tipo);
    Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"CodigoAVL", "Status"},
                                {contrato::Variant(avl), contrato::Variant(static_cast<int32_t>(st))});
  } else if (FuncaoAtual("BuscaVeiculoMacro")) {
    const Json o = CorpoJSon();
    const std::string guid = LerTexto(o, "GUID"), ns = LerTexto(o, "NumeroSerie");
    auto v = dm->BuscaVeiculoMacro(ns);
    Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"GUID"}, {contrato::Variant(guid)}, {"Result"},
                                {v.get()});
  } else if (FuncaoAtual("getListaHorarioGMT")) {
    auto g = dm->getListaHorarioGMT();
    Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), *g);
  } else if (FuncaoAtual("ListaNumeroSerieAVL")) {
    const Json o = CorpoJSon();
    auto l = dm->ListaNumeroSerieAVL(LerTexto(o, "Mensagem"));
    Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), *l);
  } else if (FuncaoAtual("SolicitarListaIgnorados")) {
    dm->AtualizarListaIgnorados(dm->Replicado(), true);
  } else if (FuncaoAtual("AtualizarListaCRC") || FuncaoAtual("AtualizarVeiculo")) {
    dm->AtualizarVeiculos();
  } else if (FuncaoAtual("AtualizarVeiculosCG")) {
    dm->AtualizarVeiculos();
    const Json o = CorpoJSon();
    auto l = Objeto<TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG>(o, "Mensagem");
    if (l)
      if (auto w = r.Periodico()) w->AtualizarVeiculosCG(*l);
  } else if (FuncaoAtual("LerConfiguracoesGerais")) {
    dm->EnviarConfiguracoesGerais();
  } else if (FuncaoAtual("TestarConexao")) {
    dm->TestarConexao(1);
  } else if (FuncaoAtual("TestarConexaoDB")) {
    dm->TestarConexao(2);
  } else if (FuncaoAtual("PingDBClient")) {
  } else if (FuncaoAtual("InserirComandoCD")) {
    log("InserirComandoCD foi chamado e não está implementado", stWarning);
  } else if (FuncaoAtual("InformarConfiguracoesGerais")) {
    TProcessarSolicitacoes::ProcessarRespostaComando();
  } else {
    log(fmt::format("WARNING Função não identificada: [{}]", Funcao()), stWarning);
  }
}

}  // namespace dbd
