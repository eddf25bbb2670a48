#include "servidores/avl/uFuncoesDBD.h"

#include "plataforma/json/escritor.h"

namespace uFuncoesDBD {
using V = contrato::Variant;
using S = std::string;

void AtualizarFatorCalibragem(TCanalComunicacao& c, const S& ns) {
  c.SolicitarInformacao("", kDBDispositivos, "AtualizarFatorCalibragem", ns);
}
void AtualizarIDPacote(TCanalComunicacao& c, int32_t id, const S& ns, const S& disp, const S& tec,
                       const TLocalizacaoZORO& pos) {
  c.SolicitarInformacao("", kDBHistorico, "AtualizarIDPacote", {"IDPacote", "NumeroSerie", "Dispositivo", "Tecnologia"},
                        {V(id), V(ns), V(disp), V(tec)}, {"UltimaPosicaoConhecida"}, {&pos});
}
void AtualizarStatusIgnicao(TCanalComunicacao& c, const S& ns, const S& tec, int32_t st, TDateTime dh, TDateTime gmt,
                            const S& s1, const S& s2, const S& s3, const S& s4, const S& s5, const S& s6) {
  c.SolicitarInformacao(
      "", kDBDispositivos, "AtualizarStatusIgnicao",
      {"NumeroSerie", "IdentificadorTecnologia", "DataHora", "DataHoraGMT", "StatusIgnicao", "StatusSensor1",
       "StatusSensor2", "StatusSensor3", "StatusSensor4", "StatusSensor5", "StatusSensor6"},
      {V(ns), V(tec), V(dh), V(gmt), V(st), V(s1), V(s2), V(s3), V(s4), V(s5), V(s6)});
}
void AtualizarStatusPendencia(TCanalComunicacao& c, int64_t cod, const S& st, const S& idServ, TDateTime to,
                              const S& ns, const S& disp, const S& tec) {
  c.SolicitarInformacao("", kDBClient, "AtualizarStatusPendencia",
                        {"CodigoPendencia", "StatusPendencia", "TempoTimeout", "IdentificadorServidor", "NumeroSerie",
                         "IdentificadorDispositivo", "IdentificadorTecnologia"},
                        {V(cod), V(st), V(to), V(idServ), V(ns), V(disp), V(tec)});
}
void DesconectarTodosVeiculos(TCanalComunicacao& c, const S& disp, const S& tec) {
  c.SolicitarInformacao("", kDBDispositivos, "DesconectarTodosVeiculos", {"Mensagem", "Tecnologia"}, {V(disp), V(tec)});
}
void getListaHorarioGMT(TCanalComunicacao& c) { c.SolicitarInformacao("", kDBDispositivos, "getListaHorarioGMT", S()); }
void InformarDadosEstatisticos(TCanalComunicacao& c, const ListaEstatisticosZORO& e, const S& ns, const S& disp,
                               const S& tec, int32_t tipo) {
  c.SolicitarInformacao("", kDBDispositivos, "InformarDadosEstatisticos",
                        {"NumeroSerie", "IdentificadorDispositivo", "Tecnologia", "TipoBaixa"},
                        {V(ns), V(disp), V(tec), V(tipo)}, {"Estatistico"}, {&e});
}
void InformarDadosPeriodico(TCanalComunicacao& c, const S& ns, const S& tec, const TLocalizacaoZORO& p, bool parado,
                            bool status, bool hist) {
  c.SolicitarInformacao("", kDBDispositivos, "InformarDadosPeriodico",
                        {"NumeroSerie", "Tecnologia", "Parado", "Status", "PossuiHistorico"},
                        {V(ns), V(tec), V(parado), V(status), V(hist)}, {"Posicao"}, {&p});
}
void InformarDadosTempoReal(TCanalComunicacao& c, const S& ns, const TLocalizacaoZORO& p) {
  c.SolicitarInformacao("", kDBDispositivos, "InformarDadosTempoReal",
                        {"NumeroSerie", "Tecnologia", "IdentificadorComando"}, {V(ns), V("10"), V("200")}, {"Posicao"},
                        {&p});
}
void InserirBaixaAlarmes(TCanalComunicacao& c, const S& ns, const S& tec, const S& disp, const Lista_AlarmesV2& l,
                         const S& info, bool tipo) {
  c.SolicitarInformacao("", kDBDispositivos, "InserirBaixaAlarmes",
                        {"NumeroSerie", "Tecnologia", "IdentificadorDispositivo", "InformacaoAdicional", "TipoBaixa"},
                        {V(ns), V(tec), V(disp), V(info), V(tipo)}, {"ListaAlarmes"}, {&l});
}
void InserirBaixaRastreamento(TCanalComunicacao& c, const ListaPontosBaixaHistorico& pontos, int32_t id, int64_t cod,
                              const S& ns, const S& disp, const S& tec, bool tipo, int32_t versao,
                              const TLocalizacaoZORO* ultima) {
  TLocalizacaoZORO vazia;
  c.SolicitarInformacao(
      "", kDBHistorico, "InserirBaixaRastreamento",
      {"IdPacotes", "CodPendencia", "NumeroSerie", "Dispositivo", "Tecnologia", "TipoBaixa", "Versao"},
      {V(id), V(cod), V(ns), V(disp), V(tec), V(tipo), V(versao)}, {"Pontos", "UltimaPosicaoConhecida"},
      {&pontos, ultima ? ultima : &vazia});
}
void InserirComandoCalibracao(TCanalComunicacao& c, const S& ns, const S& disp, const S& tec, const S& desc,
                              int32_t hod) {
  c.SolicitarInformacao(
      "", kDBDispositivos, "InserirComandoCalibracao",
      {"NumeroSerie", "IdentificadorDispositivo", "IdentificadorTecnologia", "Descricao", "Hodometro"},
      {V(ns), V(disp), V(tec), V(desc), V(hod)});
}
void InserirComandoEstatistico(TCanalComunicacao& c, const S& ns, const S& disp, const S& desc) {
  c.SolicitarInformacao("", kDBDispositivos, "InserirComandoEstatistico",
                        {"NumeroSerie", "IdentificadorDispositivo", "IdentificadorTecnologia", "Descricao"},
                        {V(ns), V(disp), V("10"), V(desc.empty() ? S("Baixa Estatistico - Status") : desc)});
}
void InserirEvento(TCanalComunicacao& c, const S& ns, const S& tec, const S& disp, const S& ev,
                   const TLocalizacaoZORO& p, const S& info) {
  c.SolicitarInformacao(
      "", kDBDispositivos, "InserirEvento",
      {"NumeroSerie", "Tecnologia", "IdentificadorDispositivo", "IdentificadorEvento", "InformacaoAdicional"},
      {V(ns), V(tec), V(disp), V(ev), V(info)}, {"Posicao"}, {&p});
}
void InserirPendencia(TCanalComunicacao& c, const S& ns, const S& disp, const S& tec, const S& cmd, const S& par) {
  c.SolicitarInformacao("", kDBDispositivos, "InserirPendencia",
                        {"NumeroSerie", "IdentificadorDispositivo", "Tecnologia", "Comando", "Parametros"},
                        {V(ns), V(disp), V(tec), V(cmd), V(par)});
}
void InserirPendenciaBaixaHistorico(TCanalComunicacao& c, const S& ns, const S& disp, const S& tec, const S& desc,
                                    const TLocalizacaoZORO& p) {
  c.SolicitarInformacao("", kDBHistorico, "InserirPendenciaBaixaHistorico",
                        {"NumeroSerie", "IdentificadorDispositivo", "IdentificadorTecnologia", "Descricao"},
                        {V(ns), V(disp), V(tec), V(desc)}, {"UltimaPosicaoConhecida"}, {&p});
}
void NotificarFinalizacaoBHR(TCanalComunicacao& c, const S& ns, int64_t cod) {
  c.SolicitarInformacao("", kDBHistorico, "NotificarFinalizacaoBHR", {"NumeroSerie", "CodigoComando"}, {V(ns), V(cod)});
}
void ListaNumeroSerieAVL(TCanalComunicacao& c, const S& t) {
  c.SolicitarInformacao("", kDBDispositivos, "ListaNumeroSerieAVL", t);
}
void SolicitarListaIgnorados(TCanalComunicacao& c) {
  c.SolicitarInformacao("", kDBDispositivos, "SolicitarListaIgnorados", S());
}
void SetarVeiculoLogado(TCanalComunicacao& c, const S& ns, const S& fw, const S& hw, const S& chip, const S& tec,
                        const S& imei, bool logado) {
  c.SolicitarInformacao("", kDBDispositivos, "SetarVeiculoLogado",
                        {"NumeroSerie", "Versao_FW", "Versao_HW", "Serial_Chip_GSM", "Tecnologia", "Imei", "Logado"},
                        {V(ns), V(fw), V(hw), V(chip), V(tec), V(imei), V(logado)});
}
void TestarConexao(TCanalComunicacao& c, const S& t) {
  c.SolicitarInformacao("", kDBDispositivos, "TestarConexao", t);
  c.SolicitarInformacao("", kDBHistorico, "TestarConexao", t);
}
void getDadosMensagem(TCanalComunicacao& c, int64_t cod) {
  c.SolicitarInformacao("", kDBDispositivos, "getDadosMensagem", {"CodigoComandoDispositivo"}, {V(cod)});
}
}  // namespace uFuncoesDBD
