// TdmPrincipal::ClonarMacro2: a macro copied to another operation as a new version, or stored as
// a new revision of its own version, as new rows of the clone's remote tables applied together.
#include <fmt/format.h>

#include <array>
#include <string>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/nucleo/uVersaoMacroRepetida.h"

namespace cliente {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

// Columns of a sector status copied from the source operation's status (CODIGO comes from the
// server, CODIGOOPERACAO is the target's).
constexpr std::array kColunasStatus = {"DESCRICAO",
                                       "FINALIZA_SETOR",
                                       "INICIA_COLETA",
                                       "INOPERANTE",
                                       "SOCORRO",
                                       "COR",
                                       "MOSTRA_MSG",
                                       "TOCA_SOM",
                                       "SOM",
                                       "TEMPO_SOM",
                                       "VERIFICA_PERIODICO_FORA",
                                       "COR_PERIODICO_FORA",
                                       "MOSTRA_MSG_FORA",
                                       "TOCA_SOM_FORA",
                                       "SOM_FORA",
                                       "TEMPO_SOM_FORA",
                                       "VERIFICA_PERIODICO_DENTRO",
                                       "COR_PERIODICO_DENTRO",
                                       "MOSTRA_MSG_DENTRO",
                                       "TOCA_SOM_DENTRO",
                                       "SOM_DENTRO",
                                       "TEMPO_SOM_DENTRO",
                                       "INICIA_SETOR"};

constexpr std::array kColunasTabelaDinamica = {
    "SCRIPT_SQL_TECLADO", "SCRIPT_SQL_PND",        "MODELO",           "TIPO", "NIVEL",
    "EXIGE_SEQUENCIA",    "VISUALIZACAO_CIRCULAR", "EXECUCAO_IMEDIATA"};

void Reabrir(Tabela& t) {
  t.Fechar();
  t.Abrir();
  t.Primeiro();
}

void CancelarEdicao(Tabela& t) {
  if (t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao) t.Cancelar();
}

// The positions of the source tree items the source macro's alarm event names.
struct TMacroAlarme {
  std::string PosicaoFuncao, PosicaoCampo, PosicaoValor;
};

// The clone's tables, made for each call: rows posted by a call that failed go away with them and
// are never applied by a later one.
struct TabelasClone {
  explicit TabelasClone(const std::shared_ptr<tabelas::RemoteAdapterDB>& db)
      : qryCloneMacros("Macros2.Clonar.Lista", db),
        qryCloneMacrosArvore("Macros2.Clonar.ListaConf", db),
        qryCloneMacrosVisibilidade("Macros2.Clonar.Visibilidade", db),
        qryCloneRegrasConsulta("Macros2.Clonar.RegrasConsulta", db),
        qryCloneTabelaDinamica("Macros2.Clonar.TabelaDinamica", db),
        qryMacrosVersao("Macros2.Versao", db),
        qryMacrosCRC("Macros2.CRC", db),
        qryMacroAlarmesEventos("Operacoes.Macros2", db),
        qryCloneStatus("Macros2.Clonar.Status", db),
        qryClonarStatusNovaOperacao("Macros2.Clonar.Status", db),
        qryCloneFlagsStatus("Macros2.Clonar.FlagsStatus", db),
        qryCloneFlagsStatusNovaOperacao("Macros2.Clonar.FlagsStatus", db),
        qryCloneFlags("Macros2.Clonar.Flags", db),
        qryCloneFlagsNovaOperacao("Macros2.Clonar.Flags", db) {
    qryCloneMacrosArvore.DefinirMestre(qryCloneMacros, "CODIGO", "CODIGO_MACRO");
    qryCloneMacrosVisibilidade.DefinirMestre(qryCloneMacrosArvore, "CODIGO", "CODIGO_MACRO_ARVORE");
    qryCloneRegrasConsulta.DefinirMestre(qryCloneMacrosArvore, "CODIGO", "CODIGO_MACRO_ARVORE");
    qryCloneTabelaDinamica.DefinirMestre(qryCloneMacrosArvore, "CODIGO", "CODIGO_MACRO_ARVORE");
    qryCloneFlagsStatusNovaOperacao.DefinirMestre(qryClonarStatusNovaOperacao, "CODIGO", "CODIGO_STATUS");
  }
  Tabela qryCloneMacros, qryCloneMacrosArvore, qryCloneMacrosVisibilidade, qryCloneRegrasConsulta,
      qryCloneTabelaDinamica, qryMacrosVersao, qryMacrosCRC, qryMacroAlarmesEventos, qryCloneStatus,
      qryClonarStatusNovaOperacao, qryCloneFlagsStatus, qryCloneFlagsStatusNovaOperacao, qryCloneFlags,
      qryCloneFlagsNovaOperacao;
};

}  // namespace

TdmPrincipal::TResultadoClonagemMacro2 TdmPrincipal::ClonarMacro2(const std::string& Descricao, Tabela& Macro,
                                                                  Tabela& Arvore, Tabela& Visibilidade,
                                                                  Tabela& RegrasConsulta, Tabela& TabelaDinamica,
                                                                  int32_t CodigoOperacao) {
  std::optional<TabelasClone> q;
  TResultadoClonagemMacro2 resultado;
  try {
    fLog.Adicionar("Inicio Clone Macro 2.0", false);
    TMacroAlarme alarme;  // the source items the alarm event names, by position
    const bool revisao = Descricao.empty();
    const Valor codigoMacro = Macro.ValorCampo("CODIGO");
    const Valor versao = Macro.ValorCampo("VERSAO");
    const Valor operacaoOrigem = Macro.ValorCampo("CODIGO_OPERACAO");
    q.emplace(fAdapterDB);

    q->qryCloneMacros.Abrir();
    q->qryCloneMacros.Acrescentar();
    q->qryCloneMacros.DefinirValor("CODIGO", Valor(static_cast<long long>(q->qryCloneMacros.ProximaChaveTemporaria())));
    if (revisao) {
      fLog.Adicionar("Clone Macro 2.0 por Alteração", false);
      q->qryMacrosCRC.DefinirParametro("VERSAO", versao);
      Reabrir(q->qryMacrosCRC);
      q->qryCloneMacros.DefinirValor("DESCRICAO", Macro.ValorCampo("DESCRICAO"));
      q->qryCloneMacros.DefinirValor("VERSAO", versao);
      q->qryCloneMacros.DefinirValor("CHAVE_ESTRANGEIRA", Macro.ValorCampo("CHAVE_ESTRANGEIRA"));
      q->qryCloneMacros.DefinirValor("CODIGO_OPERACAO", operacaoOrigem);
      q->qryCloneMacros.DefinirValor(
          "CRC", Valor(static_cast<long long>(q->qryMacrosCRC.ValorCampo("CRC").ComoInteiro() + 1)));
    } else {
      fLog.Adicionar("Clone Macro 2.0 botão Clonar", false);
      Reabrir(q->qryMacrosVersao);
      q->qryCloneMacros.DefinirValor("CODIGO_OPERACAO", Valor(CodigoOperacao));
      q->qryCloneMacros.DefinirValor("DESCRICAO", Valor(Descricao));
      q->qryCloneMacros.DefinirValor(
          "VERSAO", Valor(static_cast<long long>(q->qryMacrosVersao.ValorCampo("VERSAO").ComoInteiro() + 1)));
      q->qryCloneMacros.DefinirValor("CRC", Valor(1));
    }
    q->qryCloneMacros.DefinirValor("STATUS", Valor("E"));
    q->qryCloneMacros.DefinirValor("APAGADO", Valor("F"));
    q->qryCloneMacros.DefinirValor("ALTERADO", Valor("F"));
    q->qryCloneMacros.Gravar();

    q->qryMacroAlarmesEventos.DefinirParametro("CODIGO_MACRO", codigoMacro);
    Reabrir(q->qryMacroAlarmesEventos);
    const bool temAlarme = !q->qryMacroAlarmesEventos.Vazia();
    Arvore.Primeiro();

    if (!revisao) {
      fLog.Adicionar("Clone Macro 2.0 Clonar Status", false);
      q->qryCloneStatus.DefinirParametro("CODIGOOPERACAO", operacaoOrigem);
      Reabrir(q->qryCloneStatus);
      q->qryClonarStatusNovaOperacao.DefinirParametro("CODIGOOPERACAO", Valor(CodigoOperacao));
      Reabrir(q->qryClonarStatusNovaOperacao);
      auto& origem = q->qryCloneStatus;
      auto& destino = q->qryClonarStatusNovaOperacao;
      for (origem.Primeiro(); !origem.Eof(); origem.Proximo()) {
        if (destino.Localizar("DESCRICAO", {origem.ValorCampo("DESCRICAO")})) continue;
        destino.Acrescentar();
        destino.DefinirValor("CODIGO", Valor(static_cast<long long>(destino.ProximaChaveTemporaria())));
        destino.DefinirValor("CODIGOOPERACAO", Valor(CodigoOperacao));
        for (const char* c : kColunasStatus) destino.DefinirValor(c, origem.ValorCampo(c));
        destino.Gravar();
        destino.AplicarAtualizacoes();
        // The applied row carries its server key; find it again by description for the flags.
        destino.Localizar("DESCRICAO", {origem.ValorCampo("DESCRICAO")});

        auto& flags = q->qryCloneFlagsStatus;
        flags.Fechar();
        flags.DefinirParametro("CODIGO_STATUS", origem.ValorCampo("CODIGO"));
        flags.DefinirParametro("CODIGOOPERACAO", operacaoOrigem);
        flags.Abrir();
        flags.DefinirFiltro("APAGADO = 'F'");
        flags.DefinirFiltrado(true);
        for (flags.Primeiro(); !flags.Eof(); flags.Proximo()) {
          auto& novas = q->qryCloneFlagsStatusNovaOperacao;
          novas.Acrescentar();
          novas.DefinirValor("CODIGO", Valor(static_cast<long long>(novas.ProximaChaveTemporaria())));
          novas.DefinirValor("CODIGO_FLAG", flags.ValorCampo("CODIGO_FLAG"));
          novas.DefinirValor("APAGADO", Valor("F"));
          novas.Gravar();
        }
      }

      q->qryCloneFlags.DefinirParametro("CODIGOOPERACAO", operacaoOrigem);
      Reabrir(q->qryCloneFlags);
      q->qryCloneFlagsNovaOperacao.DefinirParametro("CODIGOOPERACAO", Valor(CodigoOperacao));
      Reabrir(q->qryCloneFlagsNovaOperacao);
      auto& novasFlags = q->qryCloneFlagsNovaOperacao;
      for (q->qryCloneFlags.Primeiro(); !q->qryCloneFlags.Eof(); q->qryCloneFlags.Proximo()) {
        const Valor flag = q->qryCloneFlags.ValorCampo("CODIGO_FLAG");
        if (novasFlags.Localizar("CODIGO_FLAG", {flag})) continue;
        novasFlags.Acrescentar();
        novasFlags.DefinirValor("CODIGO", Valor(static_cast<long long>(novasFlags.ProximaChaveTemporaria())));
        novasFlags.DefinirValor("CODIGO_OPERACAO", Valor(CodigoOperacao));
        novasFlags.DefinirValor("CODIGO_FLAG", flag);
        novasFlags.Gravar();
      }
    }

    fLog.Adicionar("Clone Macro 2.0 Arvore", false);
    auto& itens = q->qryCloneMacrosArvore;
    for (; !Arvore.Eof(); Arvore.Proximo()) {
      itens.Acrescentar();
      itens.DefinirValor("CODIGO", Valor(static_cast<long long>(itens.ProximaChaveTemporaria())));
      if (temAlarme) {
        const int64_t item = Arvore.ValorCampo("CODIGO").ComoInteiro();
        const std::string posicao = Arvore.ValorCampo("POSICAO").ComoTexto();
        const auto& ev = q->qryMacroAlarmesEventos;
        if (item == ev.ValorCampo("CODIGOFUNCAO").ComoInteiro()) alarme.PosicaoFuncao = posicao;
        if (item == ev.ValorCampo("CODIGOCAMPO").ComoInteiro()) alarme.PosicaoCampo = posicao;
        if (item == ev.ValorCampo("CODIGOVALOR").ComoInteiro()) alarme.PosicaoValor = posicao;
      }
      for (const auto& c : Arvore.Campos()) {
        if (c.Nome == "CODIGO" || c.Nome == "CODIGO_MACRO" || c.Nome == "TIPO_DADO" || c.Nome == "STATUS_MACRO")
          continue;
        const int i = itens.IndiceCampo(c.Nome);
        if (i >= 0 && itens.Campos()[static_cast<size_t>(i)].Calculado) continue;
        itens.DefinirValor(c.Nome, Arvore.ValorCampo(c.Nome));
      }
      if (!revisao && q->qryCloneStatus.Localizar("CODIGO", {Arvore.ValorCampo("STATUS")}) &&
          q->qryClonarStatusNovaOperacao.Localizar("DESCRICAO", {q->qryCloneStatus.ValorCampo("DESCRICAO")}))
        itens.DefinirValor("STATUS", q->qryClonarStatusNovaOperacao.ValorCampo("CODIGO"));
      itens.Gravar();

      for (Visibilidade.Primeiro(); !Visibilidade.Eof(); Visibilidade.Proximo()) {
        auto& v = q->qryCloneMacrosVisibilidade;
        v.Acrescentar();
        v.DefinirValor("CODIGO", Valor(static_cast<long long>(v.ProximaChaveTemporaria())));
        v.DefinirValor("POSICAO_MACRO_ARVOREVISIVEL", Visibilidade.ValorCampo("POSICAO_MACRO_ARVOREVISIVEL"));
        v.DefinirValor("INVISIVEL", Visibilidade.ValorCampo("INVISIVEL"));
        v.Gravar();
      }
      for (RegrasConsulta.Primeiro(); !RegrasConsulta.Eof(); RegrasConsulta.Proximo()) {
        auto& r = q->qryCloneRegrasConsulta;
        r.Acrescentar();
        r.DefinirValor("CODIGO", Valor(static_cast<long long>(r.ProximaChaveTemporaria())));
        r.DefinirValor("SCRIPT_SQL", RegrasConsulta.ValorCampo("SCRIPT_SQL"));
        r.Gravar();
      }
      for (TabelaDinamica.Primeiro(); !TabelaDinamica.Eof(); TabelaDinamica.Proximo()) {
        auto& t = q->qryCloneTabelaDinamica;
        t.Acrescentar();
        t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
        for (const char* c : kColunasTabelaDinamica) t.DefinirValor(c, TabelaDinamica.ValorCampo(c));
        t.Gravar();
      }
    }

    fLog.Adicionar("Clone Macro 2.0 Visibilidade/ RegraConsulta", false);
    CancelarEdicao(Macro);
    try {
      q->qryCloneMacros.AplicarAtualizacoes();
    } catch (const std::exception& e) {
      if (!macros::ErroVersaoRepetida(e)) throw;
      // Another client stored the same pair since it was read: the numbers once more, the header
      // and its tree still pending.
      fLog.Adicionar("Clone Macro 2.0: versão tomada por outro cliente, nova numeração", false);
      auto& cab = q->qryCloneMacros;
      cab.Primeiro();
      cab.Editar();
      if (revisao) {
        Reabrir(q->qryMacrosCRC);
        cab.DefinirValor("CRC", Valor(static_cast<long long>(q->qryMacrosCRC.ValorCampo("CRC").ComoInteiro() + 1)));
      } else {
        Reabrir(q->qryMacrosVersao);
        cab.DefinirValor("VERSAO",
                         Valor(static_cast<long long>(q->qryMacrosVersao.ValorCampo("VERSAO").ComoInteiro() + 1)));
      }
      cab.Gravar();
      cab.AplicarAtualizacoes();
    }
    resultado.Versao = q->qryCloneMacros.ValorCampo("VERSAO").ComoInteiro();
    resultado.Crc = q->qryCloneMacros.ValorCampo("CRC").ComoInteiro();
    if (!revisao) {
      q->qryClonarStatusNovaOperacao.AplicarAtualizacoes();
      q->qryCloneFlagsNovaOperacao.AplicarAtualizacoes();
    }

    // A revision takes the place of its macro, so the macro's alarm event moves to the new items.
    // A copy to another operation is a macro of its own: the source's alarm event stays as it was.
    if (revisao && temAlarme) {
      auto& ev = q->qryMacroAlarmesEventos;
      ev.Editar();
      auto apontar = [&](const std::string& posicao, const char* campo) {
        if (!posicao.empty() && itens.Localizar("POSICAO", {Valor(posicao)}))
          ev.DefinirValor(campo, itens.ValorCampo("CODIGO"));
      };
      apontar(alarme.PosicaoFuncao, "CODIGOFUNCAO");
      apontar(alarme.PosicaoCampo, "CODIGOCAMPO");
      apontar(alarme.PosicaoValor, "CODIGOVALOR");
      ev.Gravar();
      fLog.Adicionar("Clone Macro 2.0 AlarmesEventos", false);
      ev.AplicarAtualizacoes();
    }
    resultado.Sucesso = true;
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "Erro Clone Macro 2.0", false);
    resultado.Erro = e.what();
    try {
      CancelarEdicao(Macro);
      if (q) {
        CancelarEdicao(q->qryCloneMacros);
        CancelarEdicao(q->qryClonarStatusNovaOperacao);
        CancelarEdicao(q->qryCloneFlagsNovaOperacao);
      }
    } catch (const std::exception& e2) {
      fLog.AdicionarErroCritico(&e2, "Erro Clone Macro 2.0", false);
    }
  }
  return resultado;
}

}  // namespace cliente
