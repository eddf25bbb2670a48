// The single-vehicle screen's map menu with its permission tags, and the commands it sends to the
// vehicle's tracking unit and keypad with the status windows of their pendencies.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/rastreio/unParametrosRastreamento.h"
#include "cliente/rastreio/unPendenciasStatus.h"
#include "cliente/web/modelo/unGoogle.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace tgr = TipoGeoReferenciamento_Intf;
using setores::TComandosDispositivos;
using setores::TParametrosComando;

namespace {

// The map menu: depth, caption, permission tag, the object name of an action the screen already
// has ("" makes a plain item; a plain item without children waits for its feature and is off).
struct TItemMenu {
  int Nivel;
  const char* Legenda;
  int Tag;
  const char* Acao;
};
constexpr TItemMenu kMenu[] = {
    {0, "Ferramentas", 49, "miFerramentas"},
    {1, "Rotear", 78, "miRotear"},
    {1, "Geocode", 79, "actGeocode"},
    {1, "Medir Distância", 80, "actMedirDistancia"},
    {1, "Localizar Endereço", 81, "actLocalizarEndereco"},
    {1, "Imprimir Tela", 75, "ImprimirTela1"},
    {1, "Localizar Clientes ou Referências", 82, ""},
    {0, "Remover", 217, "miRemover"},
    {1, "Rota", 66, "actRemoverRota"},
    {1, "Setores", 218, "actRemoverSetores"},
    {1, "Periódicos", 219, "actRemoverPeriodicos"},
    {1, "Distâncias", 220, "actRemoverDistancias"},
    {1, "Endereços", 221, "actRemoverEnderecos"},
    {1, "Tempo Real", 117, "actRemoverTempoReal"},
    {1, "Pontos de Parada", 261, ""},
    {1, "Excessos Velocidade", 262, ""},
    {1, "Histórico de Rastreamento", 263, ""},
    {0, "Cadastrar", 154, ""},
    {1, "Novo Cliente", 50, ""},
    {1, "Nova Referência", 51, ""},
    {0, "Visualizar", 67, ""},
    {1, "Todos Clientes", 68, ""},
    {1, "Todas Referências", 69, ""},
    {0, "Mostrar Clientes e Referências", 155, ""},
    {1, "Todos", 0, ""},
    {1, "Referências", 1, ""},
    {2, "Todos", 0, ""},
    {1, "Clientes", 2, ""},
    {2, "Todos", 0, ""},
    {0, "-", 0, ""},
    {0, "Editar Cliente", 52, ""},
    {0, "Editar Referência", 53, ""},
    {0, "Reposicionar Cliente", 156, ""},
    {0, "Reposicionar Referência", 157, ""},
    {0, "-", 0, ""},
    {0, "Iniciar Tempo Real", 85, "actTempoReal"},
    {0, "Localizar Último Periódico", 77, "actUltimoPeriodico"},
    {0, "Obter Distância", 70, ""},
    {1, "Veículos", 71, ""},
    {1, "Clientes", 72, ""},
    {1, "Referências", 73, ""},
    {0, "Obter Localização Atual", 87, "actLocalizacaoAtual"},
    {0, "Obter Periódicos", 173, ""},
    {1, "Últimos 100 Pontos", 174, "actPeriodicosUltimosPontos"},
    {1, "Do Período", 175, "actPeriodicosPeriodo"},
    {0, "Obter Histórico", 89, ""},
    {1, "Últimos 100 Pontos", 91, "actHistoricoUltimosPontos"},
    {1, "Do Período", 90, "miHistoricoPeriodo"},
    {0, "-", 0, ""},
    {0, "Opções do Histórico", 92, "actOpcoesHistorico"},
    {1, "Localizar Início", 93, ""},
    {1, "Localizar Fim", 94, ""},
    {1, "Localizar Data Hora", 95, ""},
    {1, "Visualizar Pontos de Parada", 96, ""},
    {1, "Visualizar Excessos de Velocidade", 97, ""},
    {1, "Visualizar Estatísticas", 98, ""},
    {1, "Visualizar Sentido", 99, ""},
    {1, "Mostrar Tempos de Pontos de Parada", 100, ""},
    {0, "Eliminar Histórico", 158, ""},
    {1, "Tudo", 167, ""},
    {1, "Dentro do Polígono", 168, ""},
    {1, "Fora do Polígono", 169, ""},
    {1, "Por Viagem", 170, ""},
    {0, "Exportar Histórico", 159, ""},
    {1, "para Shape File", 171, ""},
    {1, "para XML", 172, ""},
    {0, "Esconder Histórico", 160, ""},
    {0, "-", 0, ""},
    {0, "Selecionar Setores", 124, ""},
    {0, "Selecionar Setor Neste Ponto", 111, ""},
    {0, "-", 0, ""},
    {0, "Esconder Setor", 74, ""},
    {0, "Verificar Cumprimento", 123, ""},
};

// A device type's submenu name: accents folded, + - / * . \ as "_", blanks out.
QString NomeSubmenu(const std::string& descricao) {
  std::string t = web::RemoverAcentos(descricao);
  std::string r;
  for (char c : t) {
    if (c == ' ' || c == '\t') continue;
    r += std::string_view("+-/*.\\").find(c) != std::string_view::npos ? '_' : c;
  }
  return QString::fromStdString(r);
}

void Percorrer(QMenu* menu, const std::function<void(QAction*)>& f) {
  for (QAction* a : menu->actions()) {
    f(a);
    if (a->menu()) Percorrer(a->menu(), f);
  }
}

}  // namespace

QAction* TfrmRastreamentoVeiculoWeb::ItemMenu(int tag) const {
  QAction* achado = nullptr;
  Percorrer(pmMenu, [&](QAction* a) {
    if (!achado && !a->isSeparator() && a->property("Tag").toInt() == tag) achado = a;
  });
  return achado;
}

QAction* TfrmRastreamentoVeiculoWeb::NovaAcao(const char* nome, const QString& legenda) {
  auto* a = new QAction(legenda, this);
  a->setObjectName(nome);
  addAction(a);
  return a;
}

void TfrmRastreamentoVeiculoWeb::MontarMenu() {
  const auto acao = [this](QAction*& a, const char* nome, const QString& legenda) { a = NovaAcao(nome, legenda); };
  acao(actIniciarTempoReal, "actIniciarTempoReal", QStringLiteral("Iniciar Tempo Real"));
  acao(actPararTempoReal, "actPararTempoReal", QStringLiteral("Parar Tempo Real"));
  acao(actHistoricoPeriodo, "actHistoricoPeriodo", QStringLiteral("Do Período"));
  acao(actHistoricoUltimosPontos, "actHistoricoUltimosPontos", QStringLiteral("Últimos 100 Pontos"));
  acao(actLocalizacaoAtual, "actLocalizacaoAtual", QStringLiteral("Obter Localização Atual"));
  acao(actUltimoPeriodico, "actUltimoPeriodico", QStringLiteral("Localizar Último Periódico"));
  acao(actTempoReal, "actTempoReal", QStringLiteral("Iniciar Tempo Real"));
  acao(actPeriodicosUltimosPontos, "actPeriodicosUltimosPontos", QStringLiteral("Últimos 100 Pontos"));
  acao(actPeriodicosPeriodo, "actPeriodicosPeriodo", QStringLiteral("Do Período"));
  acao(actRemoverPeriodicos, "actRemoverPeriodicos", QStringLiteral("Periódicos"));
  acao(actRemoverTempoReal, "actRemoverTempoReal", QStringLiteral("Tempo Real"));
  connect(actTempoReal, &QAction::triggered, this, [this] { actTempoRealExecute(); });
  connect(actIniciarTempoReal, &QAction::triggered, this, [this] { actIniciarTempoRealExecute(); });
  connect(actPararTempoReal, &QAction::triggered, this, [this] { actPararTempoRealExecute(); });
  connect(actPeriodicosUltimosPontos, &QAction::triggered, this, [this] { actPeriodicosUltimosPontosExecute(); });
  connect(actPeriodicosPeriodo, &QAction::triggered, this, [this] { actPeriodicosPeriodoExecute(); });
  connect(actRemoverPeriodicos, &QAction::triggered, this, [this] { actRemoverPeriodicosExecute(); });
  connect(actRemoverTempoReal, &QAction::triggered, this, [this] { actRemoverTempoRealExecute(); });
  connect(actHistoricoUltimosPontos, &QAction::triggered, this, [this] { actHistoricoUltimosPontosExecute(); });
  connect(actHistoricoPeriodo, &QAction::triggered, this, [this] { actHistoricoPeriodoExecute(); });
  connect(actLocalizacaoAtual, &QAction::triggered, this, [this] { actLocalizacaoAtualExecute(); });
  connect(actUltimoPeriodico, &QAction::triggered, this, [this] { actUltimoPeriodicoExecute(); });

  // The base's entries are reused where the table names them; the rest are made here.
  std::vector<QMenu*> pais{pmMenu};
  for (QAction* a : pmMenu->actions()) pmMenu->removeAction(a);
  for (const TItemMenu& i : kMenu) {
    pais.resize(static_cast<size_t>(i.Nivel) + 1);
    QMenu* pai = pais.back();
    const QString legenda = QString::fromUtf8(i.Legenda);
    if (legenda == "-") {
      pai->addSeparator();
      continue;
    }
    QAction* a = nullptr;
    if (*i.Acao) {
      a = findChild<QAction*>(QString::fromLatin1(i.Acao));
      if (!a)
        for (QMenu* m : findChildren<QMenu*>())
          if (m->menuAction()->objectName() == QLatin1String(i.Acao)) a = m->menuAction();
    }
    // The next entry one level deeper makes this a submenu.
    const bool temFilhos = (&i + 1) < std::end(kMenu) && (&i + 1)->Nivel > i.Nivel;
    if (!a && temFilhos) {
      auto* sub = new QMenu(legenda, this);
      a = sub->menuAction();
    } else if (!a) {
      a = new QAction(legenda, this);
      a->setEnabled(false);
    }
    if (std::string_view(i.Acao) == "miHistoricoPeriodo" || std::string_view(i.Acao) == "actOpcoesHistorico") {
      a->setObjectName(QString::fromLatin1(i.Acao));
      if (std::string_view(i.Acao) == "miHistoricoPeriodo") miHistoricoPeriodo = a;
      if (std::string_view(i.Acao) == "actOpcoesHistorico") actOpcoesHistorico = a;
    }
    a->setText(legenda);
    a->setProperty("Tag", i.Tag);
    pai->addAction(a);
    if (temFilhos) pais.push_back(a->menu());
  }
  // "Visualizar Sentido", a check item.
  if (QAction* sentido = ItemMenu(99)) {
    sentido->setCheckable(true);
    sentido->setEnabled(true);
    connect(sentido, &QAction::toggled, this, [this](bool v) { actOpcoesHistoricoSentidoExecute(v); });
  }
  // "Cancelar" and "Aplicar" of the cut.
  connect(pmEliminarHistorico->actions().at(0), &QAction::triggered, this, [this] { actCancelarEliminacaoExecute(); });
  connect(pmEliminarHistorico->actions().at(1), &QAction::triggered, this, [this] { actAplicarEliminacaoExecute(); });
  // "Do Período" runs the history action; the statistics and "Tudo" work on the tracks drawn.
  miHistoricoPeriodo->setEnabled(true);
  connect(miHistoricoPeriodo, &QAction::triggered, actHistoricoPeriodo, &QAction::trigger);
  // "Mostrar Tempos de Pontos de Parada", a check item that follows the labels' state.
  if (QAction* tempos = ItemMenu(100)) tempos->setCheckable(true);
  const std::pair<int, void (TfrmRastreamentoVeiculoWeb::*)()> ligados[] = {
      {93, &TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoInicioExecute},
      {94, &TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoFimExecute},
      {95, &TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoDatahoraExecute},
      {96, &TfrmRastreamentoVeiculoWeb::actVisualizarPontosParadaExecute},
      {97, &TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoExcessosVelocidadeExecute},
      {98, &TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoEstatisticasExecute},
      {100, &TfrmRastreamentoVeiculoWeb::actLabelTempoParadaExecute},
      {160, &TfrmRastreamentoVeiculoWeb::actMostrarEsconderHistoricoExecute},
      {261, &TfrmRastreamentoVeiculoWeb::actRemoverPontosParadaExecute},
      {262, &TfrmRastreamentoVeiculoWeb::actRemoverExcessosVelocidadeExecute},
      {263, &TfrmRastreamentoVeiculoWeb::LimparHistorico},
      {167, &TfrmRastreamentoVeiculoWeb::LimparHistorico},
      {168, &TfrmRastreamentoVeiculoWeb::actEliminarHistoricoDentroExecute},
      {169, &TfrmRastreamentoVeiculoWeb::actEliminarHistoricoForaExecute}};
  for (const auto& [tag, acao] : ligados)
    if (QAction* a = ItemMenu(tag)) {
      a->setEnabled(true);
      connect(a, &QAction::triggered, this, [this, acao] { (this->*acao)(); });
    }
  if (QAction* v = ItemMenu(67)) v->setVisible(false);
  MontarMenuCliRef();
}

void TfrmRastreamentoVeiculoWeb::AplicarPermissoes() {
  // Every entry of the two menus: allowed when untagged or the user type holds its tag; the
  // history options (92) keep their state. An entry whose feature is not here yet stays off.
  for (QMenu* m : {pmMenu, pmAlarmes})
    Percorrer(m, [this](QAction* a) {
      if (a->isSeparator() || a->property("SemDireito").toBool()) return;
      const int tag = a->property("Tag").toInt();
      if (tag == 92) return;
      const bool permitido = tag == 0 || dm_.VerificarPermissao(tag);
      a->setVisible(permitido);
      a->setEnabled(permitido && a->isEnabled());
    });
  if (QAction* v = ItemMenu(67)) v->setVisible(false);
  // Functionalities below the screen's entry in the menu tree, "Abrir Veículo" (2) of "Rastreamento
  // Geral": 1 the chat button, 2 the alarm treatment.
  const std::vector<std::string> tags = dm_.TagsFilhasMenu(kTagRastreamentoGeral, 2);
  const auto tem = [&](const char* t) { return std::find(tags.begin(), tags.end(), t) != tags.end(); };
  btnAdicionarChat->setVisible(tem("1"));
  btnTratarAlarmes->setVisible(tem("2"));
  lblAlarmes->setVisible(tem("2"));
}

// ------------------------------------------------------------------ commands

void TfrmRastreamentoVeiculoWeb::CarregarComandos() {
  try {
    TfrmRastreamentoGeralWeb* frota = Frota();
    if (!frota || !frota->Operacoes) return;
    const sdb::TOperacoesClientes* operacao = nullptr;
    for (int i = 0; i < frota->Operacoes->GetCount(); ++i)
      if (const auto* o = frota->Operacoes->GetItems(i); o && o->Codigo == CodigoOperacao) operacao = o;
    if (!operacao || !operacao->Tecnologia || !operacao->Tecnologia->ListaDispositivos) return;
    // The vehicle's devices by type.
    std::map<int, int> dispositivos;
    if (operacao->ListaVeiculos)
      for (int i = 0; i < operacao->ListaVeiculos->GetCount(); ++i) {
        const auto* v = operacao->ListaVeiculos->GetItems(i);
        if (!v || v->Codigo != CodigoVeiculo_ || !v->ListaDispositivos) continue;
        for (int k = 0; k < v->ListaDispositivos->GetCount(); ++k)
          if (const auto* d = v->ListaDispositivos->GetItems(k)) dispositivos[d->CodigoTipoDispositivo] = d->Codigo;
      }
    const auto* tipos = operacao->Tecnologia->ListaDispositivos.get();
    for (int t = 0; t < tipos->GetCount(); ++t) {
      const sdb::TTiposDispositivosOperacao* tipo = tipos->GetItems(t);
      if (!tipo) continue;
      const QString nome = NomeSubmenu(tipo->Descricao);
      QMenu* sub = nullptr;
      for (QAction* a : pmMenu->actions())
        if (a->menu() && a->menu()->objectName() == nome) sub = a->menu();
      if (!sub) {
        sub = new QMenu(QString::fromStdString(tipo->Descricao), pmMenu);
        sub->setObjectName(nome);
        pmMenu->addMenu(sub);
      }
      if (!dispositivos.empty() && tipo->ListaComandos) {
        for (int c = 0; c < tipo->ListaComandos->GetCount(); ++c) {
          const sdb::TComandosOperacao* k = tipo->ListaComandos->GetItems(c);
          if (!k) continue;
          auto it = dispositivos.find(tipo->Codigo);
          auto cmd = std::make_unique<TComandosDispositivos>(
              it == dispositivos.end() ? 0 : it->second, k->Codigo, QString::fromStdString(k->Identificador),
              QString::fromStdString(tipo->Identificador), QString::fromStdString(tipo->IdentificadorTecnologia),
              QString::fromStdString(k->RespostaComando), QString::fromStdString(k->AguardarReconexao),
              QString::fromStdString(k->TimeOutReconexao));
          if (k->ListaDeParametros)
            for (int p = 0; p < k->ListaDeParametros->GetCount(); ++p) {
              const sdb::TParametrosOperacao* x = k->ListaDeParametros->GetItems(p);
              if (!x) continue;
              TParametrosComando pc;
              pc.Codigo = pc.Indice = x->Codigo;
              pc.Descricao = QString::fromStdString(x->Descricao);
              pc.Valor = QString::fromStdString(x->ValorFixo);
              pc.Mascara = QString::fromStdString(x->Mascara);
              pc.InvisivelPV = x->InvisivelPlanoViagem == "T";
              pc.Escala = QString::fromStdString(x->Escala).trimmed() == ":" ? QStringLiteral("01:01")
                                                                             : QString::fromStdString(x->Escala);
              pc.Arredondamento =
                  x->Arredondamento.empty() ? QStringLiteral("T") : QString::fromStdString(x->Arredondamento);
              pc.TamanhoBytes = x->TamanhoBytes;
              pc.IntervaloMinimo = x->IntervaloMinimo;
              pc.IntervaloMaximo = x->IntervaloMaximo;
              pc.TipoCampo = QString::fromStdString(x->TipoCampo);
              cmd->AdicionarParametro(pc);
            }
          const QString resposta = cmd->RespostaComando;
          const QString descricao = QString::fromStdString(k->Descricao);
          if (resposta == "DIN") {
            QAction* item = sub->addAction(descricao);
            item->setProperty("Tag", static_cast<int>(ComandosMenu.size()));
            item->setProperty("Comando", true);
            ComandosMenu.push_back(std::move(cmd));
            connect(item, &QAction::triggered, this, [this, item] { ExecutarComandoMenu(item); });
            continue;
          }
          const int indice = static_cast<int>(ComandosAcoes.size());
          ComandosAcoes.push_back(std::move(cmd));
          const auto ligar = [&](QAction* a) {
            a->setProperty("Indice", indice);
            a->setText(descricao);
          };
          if (resposta == "ITR")
            ligar(actIniciarTempoReal);
          else if (resposta == "TTR")
            ligar(actPararTempoReal);
          else if (resposta == "OLA")
            ligar(actLocalizacaoAtual);
          else if (resposta == "EMM") {
            ligar(actChat);
            btnAdicionarChat->setText(QStringLiteral("C H A T"));
          } else if (resposta == "BHR") {
            ligar(actHistoricoPeriodo);
            actHistoricoUltimosPontos->setProperty("Indice", indice);
            miHistoricoPeriodo->setText(QStringLiteral("Do Período"));
          }
        }
      }
      sub->menuAction()->setVisible(!sub->actions().isEmpty());
    }
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmRastreamentoVeiculoWeb.CarregarComandos -> ") + e.what(), false, {},
                        stError);
  }
}

bool TfrmRastreamentoVeiculoWeb::ConectadoParaComando(const QString& formato) {
  if (AtualizarStatusConexao(Conectado, StatusIgnicao)) return true;
  cliente::Mensagem(formato.arg(QStringLiteral("O comando não pode ser enviado para o dispositivo"),
                                QStringLiteral("O dispositivo está desconectado!")),
                    this);
  return false;
}

bool TfrmRastreamentoVeiculoWeb::DialogoComando(const TComandosDispositivos& comando, const QString& legenda,
                                                QString& parametros) {
  if (PrepararComando) return PrepararComando(comando, legenda, parametros);
  setores::TfrmParametrosRastreamento dlg(this);
  dlg.setWindowTitle(legenda);
  dlg.SetDescricaoComando(legenda);
  const bool semPerguntas = dlg.MontarParametros(comando);
  if (semPerguntas) {
    if (Confirmar(QStringLiteral("Realmente deseja executar o comando:\r'%1'").arg(legenda), this) != 1) return false;
  } else if (dlg.exec() != QDialog::Accepted) {
    return false;
  }
  parametros = dlg.GerarParametros(comando);
  return true;
}

void TfrmRastreamentoVeiculoWeb::ExecutarComandoMenu(QAction* item) {
  if (!ConectadoParaComando(QStringLiteral("%1!\r%2"))) return;
  const int indice = item ? item->property("Tag").toInt() : -1;
  if (!item || !item->property("Comando").toBool() || indice < 0 || indice >= static_cast<int>(ComandosMenu.size()))
    return;
  PrepararEEnviar(*ComandosMenu[static_cast<size_t>(indice)], item->text(), QString());
}

std::optional<int64_t> TfrmRastreamentoVeiculoWeb::PrepararEEnviar(const TComandosDispositivos& c,
                                                                   const QString& legenda, const QString& informacao) {
  QString parametros;
  try {
    if (!DialogoComando(c, legenda, parametros)) return std::nullopt;
  } catch (const std::exception& e) {
    // A value the unit could not take (a line break in it): nothing is sent.
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
    return std::nullopt;
  }
  return EnviarComandoServidor(c.CodigoDispositivo, c.CodigoComando, informacao, c.RespostaComando, c.TimeOutReconexao,
                               c.AguardarReconexao, parametros, c.IdentificadorTecnologia, c.IdentificadorDispositivo,
                               c.IdentificadorComando, legenda);
}

void TfrmRastreamentoVeiculoWeb::actLocalizacaoAtualExecute() {
  const QVariant v = actLocalizacaoAtual->property("Indice");
  const int indice = v.isValid() ? v.toInt() : -1;
  if (indice < 0 || indice >= static_cast<int>(ComandosAcoes.size())) {
    cliente::Mensagem(QStringLiteral("As configurações da operação %1 não permitem o envio do comando de \"%2\"!")
                          .arg(DescricaoOperacao, QStringLiteral("Localização Atual")),
                      this);
    return;
  }
  if (!ConectadoParaComando(QStringLiteral("%1!\r %2"))) return;
  // With parameters to type the dialog shows, as for the menu's commands.
  const auto codigo =
      PrepararEEnviar(*ComandosAcoes[static_cast<size_t>(indice)], actLocalizacaoAtual->text(), QString());
  if (codigo && *codigo != 0) CentralizarProximoPeriodico = true;
}

int64_t TfrmRastreamentoVeiculoWeb::EnviarComandoServidor(
    int CodigoDispositivo, int CodigoComando, const QString& InformacaoAdicional, const QString& RespostaComando,
    const QString& TimeOutReconexao, const QString& AguardarReconexao, const QString& Parametros,
    const QString& IdentificadorTecnologia, const QString& IdentificadorDispositivo,
    const QString& IdentificadorComando, const QString& Descricao) {
  QCoreApplication::processEvents();
  if (RespostaComando != "TTR" && !ConectadoParaComando(QStringLiteral("%1!\r%2"))) return 0;
  try {
    sdb::TNovaPendencia p;
    p.CodigoVeiculo = CodigoVeiculo_;
    p.CodigoDispositivo = CodigoAVL_;
    p.Parametros = Parametros.toStdString();
    p.Mensagem = "PENDENTE";
    p.RespostaComando = RespostaComando.toStdString();
    tgr::TComandoDispositivo k;
    k.CodigoAVL = CodigoAVL_;
    k.CodigoComando = CodigoComando;
    k.CodigoDispositivo = CodigoDispositivo;
    k.CodigoVeiculo = CodigoVeiculo_;
    k.Descricao = Descricao.toStdString();
    k.IdentificadorComando = IdentificadorComando.toStdString();
    k.IdentificadorDispositivo = IdentificadorDispositivo.toStdString();
    k.IdentificadorTecnologia = IdentificadorTecnologia.toStdString();
    k.InformacaoAdicional = InformacaoAdicional.toStdString();
    k.Parametros = Parametros.toStdString();
    k.NumeroSerie = NumeroSerie.toStdString();
    k.AguardarReconexao = AguardarReconexao.toStdString();
    const QTime limite = QTime::fromString(TimeOutReconexao, "hh:mm");
    k.DataHoraTimeOut = limite.isValid() ? limite.msecsSinceStartOfDay() / 86400000.0 : 0;
    k.RespostaComando = RespostaComando.toStdString();
    k.Status = "P";
    auto servidor = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    servidor->Invoke_EnviarComandoDispositivo(&k);
    // The answer is waited for up to the request time-out: a silent server ends the send.
    const bool respondeu = TempoLimiteServidor
                               ? AguardarResposta(TEsperaLimitada{*servidor, *TempoLimiteServidor},
                                                  std::chrono::milliseconds(100), EsperaMensagens::Com)
                               : AguardarResposta(*servidor, std::chrono::milliseconds(100), EsperaMensagens::Com);
    if (!respondeu) throw Exception("sem resposta do servidor no tempo limite");
    p.Codigo = servidor->Retrieve_EnviarComandoDispositivo();
    // The server answers -1 for a command it refused, 0 when its queue is full: nothing was sent.
    if (p.Codigo <= 0) {
      dm_.Log().Adicionar(fmt::format("EnviarComandoServidor: comando {} não aceito pelo servidor ({})",
                                      Descricao.toStdString(), p.Codigo),
                          false, {}, stError);
      return 0;
    }
    AtualizarPendenciasInternas(p);
    auto* janela = new setores::TfrmPendenciasStatus(this, RespostaComando, p.Codigo, Descricao, &dm_.Log());
    EmbutirStatusPendencia(janela);
    return p.Codigo;
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro ao inserir nova Pendencia: " + Descricao.toStdString(), false, {}, stError);
    dm_.Log().AdicionarErroCritico(&e, "EnviarComandoServidor", false);
    return 0;
  }
}

void TfrmRastreamentoVeiculoWeb::AtualizarPendenciasInternas(const sdb::TNovaPendencia& Pendencia) {
  try {
    const sdb::TNovaPendencia& c = Pendencia;
    // The finished pendency leaves the list but lives to the end: the event may be that very entry.
    std::unique_ptr<sdb::TNovaPendencia> retirada;
    if (c.Status == sdb::StatusPendencia_spExecutado)
      for (auto it = NovasPendencias.rbegin(); it != NovasPendencias.rend(); ++it)
        if ((*it)->Codigo == c.Codigo) {
          retirada = std::move(*it);
          NovasPendencias.erase(std::next(it).base());
          break;
        }
    if (c.Mensagem != "PENDENTE") {
      // A window's update may close it (and so end it): each list is walked through its guards
      // and emptied of the ended ones afterwards.
      const auto atualizar = [&c](std::vector<QPointer<setores::TfrmPendenciasStatus>>& janelas, auto&& escolher) {
        for (size_t i = 0; i < janelas.size(); ++i)
          if (setores::TfrmPendenciasStatus* w = janelas[i].data(); w && escolher(*w)) w->AtualizarPendencia(c);
        std::erase_if(janelas, [](const QPointer<setores::TfrmPendenciasStatus>& w) { return w.isNull(); });
      };
      if (auto it = JanelasPendencias.find(c.Codigo); it != JanelasPendencias.end()) {
        atualizar(it->second, [](const setores::TfrmPendenciasStatus&) { return true; });
        if (it->second.empty()) JanelasPendencias.erase(it);
      }
      // The location request's windows follow the end of a real-time stop.
      if (c.Status == sdb::StatusPendencia_spExecutado && c.RespostaComando == "TTR")
        for (auto it = JanelasPendencias.begin(); it != JanelasPendencias.end();) {
          if (it->first != c.Codigo)
            atualizar(it->second, [](const setores::TfrmPendenciasStatus& w) { return w.RespostaComando == "ITR"; });
          it = it->second.empty() ? JanelasPendencias.erase(it) : std::next(it);
        }
      if (c.Status == sdb::StatusPendencia_spExecutado && c.RespostaComando == "OLA")
        CentralizarProximoPeriodico = true;
    } else {
      NovasPendencias.push_back(std::make_unique<sdb::TNovaPendencia>());
      NovasPendencias.back()->Assign(c);
    }
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmRastreamentoVeiculoWeb.AtualizarPendenciasInternas -> ") + e.what(),
                        false, {}, stError);
  }
}

void TfrmRastreamentoVeiculoWeb::EmbutirStatusPendencia(setores::TfrmPendenciasStatus* janela) {
  JanelasPendencias[janela->CodigoPendencia].emplace_back(janela);
  auto* painel = new QFrame(this);
  painel->setObjectName("pnlInfo");
  painel->setProperty(setores::TfrmPendenciasStatus::kPainelPendencia, true);
  painel->setFrameShape(QFrame::Panel);
  painel->setAutoFillBackground(true);
  auto* l = new QVBoxLayout(painel);
  l->setContentsMargins(5, 0, 5, 5);
  auto* titulo = new QLabel(QStringLiteral("Informações"), painel);
  titulo->setObjectName("lblInfo");
  titulo->installEventFilter(this);
  l->addWidget(titulo);
  janela->setParent(painel, Qt::Widget);
  l->addWidget(janela);
  janela->show();
  painel->adjustSize();
  int visiveis = 0;
  for (auto* f : findChildren<QFrame*>(QStringLiteral("pnlInfo"), Qt::FindDirectChildrenOnly))
    visiveis += f->isVisible() || f == painel;
  painel->move(visiveis == 1 ? QPoint(0, 0) : QPoint(20 * (visiveis - 1), 20 * (visiveis - 1)));
  painel->show();
  painel->raise();
}

bool TfrmRastreamentoVeiculoWeb::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == grdPeriodicos && e->type() == QEvent::Enter) grdPeriodicosMouseEnter();
  // The "Informações" panels move by their caption.
  if (auto* titulo = qobject_cast<QLabel*>(objeto); titulo && titulo->objectName() == "lblInfo") {
    auto* painel = qobject_cast<QFrame*>(titulo->parentWidget());
    auto* m = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseButtonPress && painel) {
      arrasto_ = m->position().toPoint();
      arrastando_ = painel;
      return true;
    }
    if (e->type() == QEvent::MouseMove && arrastando_ == painel) {
      painel->move(painel->pos() + m->position().toPoint() - arrasto_);
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && arrastando_ == painel) {
      painel->move(painel->pos() + m->position().toPoint() - arrasto_);
      arrastando_ = nullptr;
      return true;
    }
  }
  return TfrmRastreamentoWeb::eventFilter(objeto, e);
}

}  // namespace cliente
