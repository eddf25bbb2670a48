#include "cliente/web/UMyExternal.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/base/unFormSkin.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::web {

// clang-format off
const std::array<TMetodoExternal, 67> kMetodosExternal = {{
    {"BuscarEndereco", 1, "SS", true},
    {"BuscarRota", 2, "SSSSS", true},
    {"BuscarReferencias", 3, "SSSS", true},
    {"BuscarNivelRef", 4, "", true},
    {"BuscarFocus", 5, "", true},
    {"AbrirVeiculo", 6, "S", false},
    {"SelecionarClienteReferencia", 7, "SS", false},
    {"AtualizaCoordenadas", 8, "S", false},
    {"SelecionarPontoParada", 9, "S", false},
    {"PosicaoSegmento", 10, "S", false},
    {"ReposicionarPonto", 11, "SS", false},
    {"MarcarTrechos", 12, "SSSSS", false},
    {"CoordenadasArea", 13, "S", false},
    {"AreaSelecionada", 14, "S", false},
    {"AdicionarPonto", 15, "SS", true},
    {"PontoSelecionado", 16, "S", false},
    {"AlterarGeocodePonto", 17, "SS", true},
    {"AlterarPadroesEdicao", 18, "", false},
    {"AtualizarAguarde", 19, "S", false},
    {"FinalizarAguarde", 20, "", false},
    {"AddLog", 21, "S", false},
    {"AtivarBrowser", 22, "S", false},
    {"ReceberRoteirizacao", 23, "SSSS", false},
    {"ReceberRetornoJavaScript", 24, "S", false},
    {"ReceberResumoRoteirizacao", 25, "SSS", false},
    {"MostrarMsg", 27, "S", false},
    {"MarcarVeiculo", 26, "S", false},
    {"BuscarNivelCirculoRef", 28, "", true},
    {"ConfirmarTrecho", 29, "SSSS", true},
    {"RotaSelecionada", 30, "S", false},
    {"SelecionaTrecho", 31, "S", false},
    {"FinalizarEdicaoRota", 32, "SSSS", true},
    {"DeleteTrecho", 33, "S", false},
    {"DeleteTrechoSequencia", 34, "SS", false},
    {"SalvarEdicaoRota", 35, "", true},
    {"AplicarEliminacao", 38, "", false},
    {"ScriptFinalizado", 36, "", false},
    {"RetornoBoolean", 37, "S", false},
    {"RetornarPontos", 39, "SS", true},
    {"ConfirmarTransversais", 40, "SSS", true},
    {"BuscarEnderecoMostrandoAguarde", 41, "SS", true},
    {"GetInfoVeiculo", 42, "S", true},
    {"GetInfoHistorico", 43, "SSSSSS", true},
    {"AtualizarPosicaoVeiculo", 44, "SSS", false},
    {"SelecionarPonto", 45, "SS", false},
    {"AlterarStatusTela", 46, "S", false},
    {"AtualizarCliRef", 47, "SSSS", false},
    {"CancelarAtualizarCliRef", 48, "", false},
    {"GetInfoCliRef", 49, "SS", true},
    {"GetInfoSetor", 50, "S", true},
    {"GetGeocode", 51, "SS", false},
    {"CoordenadasMouse", 52, "RR", false},
    {"AtualizarVeiculos", 53, "", false},
    {"CancelarAtualizarVeiculos", 54, "", false},
    {"FalhouBrowser", 55, "S", false},
    {"LocalizarVeiculo", 56, "", false},
    {"AtualizarTelaSetores", 57, "", false},
    {"CancelarAtualizarTelaSetores", 58, "", false},
    {"GetInfoAlarme", 201, "I", true},
    {"JustificarPacman", 202, "I", false},
    {"AtualizarServico", 203, "II", false},
    {"GetDadosInconformidade", 204, "I", true},
    {"AtualizarItinerario", 205, "II", false},
    {"GetInfoCliente", 206, "I", true},
    {"ajustarJanelaGeocode", 207, "RR", false},
    {"BuscarEnderecoGoogle", 208, "RRI", true},
    {"GetCompressao", 209, "S", false},
}};
// clang-format on

namespace {

class EConversao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

QFuture<QString> Pronto(const QString& texto = {}) { return QtFuture::makeReadyFuture(texto); }

// The text conversions of the methods whose texts carry numbers, with the messages the pages
// have always received for a text that does not convert.
int ParaInteiro(const QString& t) {
  bool ok = false;
  const QString s = t.trimmed();
  const qlonglong v = s.startsWith('$') ? s.mid(1).toLongLong(&ok, 16) : s.toLongLong(&ok, 10);
  if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw EConversao(("'" + t + "' is not a valid integer value").toStdString());
  return static_cast<int>(v);
}

double ParaReal(const QString& t) {
  bool ok = false;
  // The client formats and reads decimals with "." (set process-wide at the first address).
  const double v = t.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) throw EConversao(("'" + t + "' is not a valid floating point value").toStdString());
  return v;
}

double ParaRealVirgula(QString t) { return ParaReal(t.replace(',', '.')); }

bool ParaLogico(const QString& t) {
  const QString s = t.trimmed();
  if (s.compare("true", Qt::CaseInsensitive) == 0) return true;
  if (s.compare("false", Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (ok) return v != 0;
  throw EConversao(("'" + t + "' is not a valid boolean value").toStdString());
}

QString TextoNumero(double v) {
  if (std::trunc(v) == v && std::fabs(v) < 1e15) return QString::number(static_cast<qlonglong>(v));
  return QString::number(v, 'g', 17);
}

// Six decimals by adding half a unit of the sixth place and cutting toward zero.
double SeisCasas(double v) { return std::trunc(v * 1e6 + (v < 0 ? -0.5 : 0.5)) / 1e6; }

// A page argument checked for its declared kind; texts also take numbers and flags (as script
// values always became texts), never objects, lists, null or a missing value.
QJsonValue Verificar(const char* metodo, int posicao, char tipo, const QJsonValue& v) {
  const auto erro = [&](const char* esperado) {
    return EConversao(std::string(metodo) + ": argumento " + std::to_string(posicao + 1) + " deve ser " + esperado);
  };
  switch (tipo) {
    case 'S':
      if (v.isString()) return v;
      if (v.isDouble()) return TextoNumero(v.toDouble());
      if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
      throw erro("um texto");
    case 'I':
      if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::trunc(d) != d || d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
          throw erro("um inteiro");
        return d;
      }
      if (v.isString()) return ParaInteiro(v.toString());
      throw erro("um inteiro");
    default:
      if (v.isDouble() && std::isfinite(v.toDouble())) return v;
      if (v.isString()) return ParaReal(v.toString());
      throw erro("um número");
  }
}

QJsonObject Resultado(const QString& v) { return QJsonObject{{"ok", true}, {"v", v}}; }
QJsonObject Vazio() { return QJsonObject{{"ok", true}, {"v", QJsonValue::Null}}; }
QJsonObject Erro(const QString& e) { return QJsonObject{{"ok", false}, {"e", e}}; }

}  // namespace

std::string LimparEndereco(const std::string& resposta) {
  // Line breaks as CR LF. (Cutting the result back to the received length would drop the end
  // of any answer that had a bare line break: the whole converted text is kept.)
  std::string t;
  for (size_t i = 0; i < resposta.size(); ++i) {
    const char c = resposta[i];
    if (c == '\r') {
      t += "\r\n";
      if (i + 1 < resposta.size() && resposta[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      t += "\r\n";
    } else {
      t += c;
    }
  }
  // What the vendor puts before the JSON goes; from the first "{" on all stays, and an answer
  // without "{" is a plain address kept whole. A prefix of digits only (a zero-padded length
  // such as "0012") goes whole: dropping just its zeros would leave "12{...}", which no page
  // can read. Otherwise only the prefix's "0" characters go.
  const size_t chave = t.find('{');
  if (chave != std::string::npos && chave > 0) {
    if (t.find_first_not_of("0123456789") == chave) {
      t.erase(0, chave);
    } else {
      std::string prefixo = t.substr(0, chave);
      prefixo.erase(std::remove(prefixo.begin(), prefixo.end(), '0'), prefixo.end());
      t = prefixo + t.substr(chave);
    }
  }
  return t.empty() ? "null" : t;
}

// ---------------------------------------------------------------- owner defaults

void IDonoPagina::Mensagem(const QString& texto) {
  // The page's text is shown as it is: never read as markup.
  QMessageBox caixa(QMessageBox::Information, QStringLiteral("Informação"), texto, QMessageBox::Ok, JanelaDona());
  caixa.setTextFormat(Qt::PlainText);
  caixa.exec();
}
QFuture<QString> IDonoPagina::ConfirmarTransversais(const QString&, const QString&, bool) { return Pronto(); }
QFuture<QString> IDonoPagina::GetInfoVeiculo(int) { return Pronto(); }
QFuture<QString> IDonoPagina::GetInfoHistorico(int, int, double, double, double, double) { return Pronto(); }
QFuture<QString> IDonoPagina::GetInfoCliRef(int, const QString&) { return Pronto(); }
QFuture<QString> IDonoPagina::GetInfoSetor(int) { return Pronto(); }
QFuture<QString> IDonoPagina::GetInfoAlarme(int) { return Pronto(); }
QFuture<QString> IDonoPagina::GetDadosInconformidade(int) { return Pronto(); }
QFuture<QString> IDonoPagina::GetInfoCliente(int) { return Pronto(); }

// ---------------------------------------------------------------- container

TExternalContainer::TExternalContainer(IDonoPagina* owner, ICorrecaoPagina* correcao, remoto::Canal* canal,
                                       TNorvaleLogger* log)
    : owner_(owner), correcao_(correcao), canal_(canal), log_(log), external_(new TMyExternal(this)) {}

TExternalContainer::~TExternalContainer() { delete external_; }

// ---------------------------------------------------------------- bridge

TMyExternal::TMyExternal(TExternalContainer* container) : container_(container) {}

QVariantMap TMyExternal::Aridades() const {
  QVariantMap r;
  for (const auto& m : kMetodosExternal) r.insert(m.Nome, static_cast<int>(std::string_view(m.Argumentos).size()));
  return r;
}

QJsonObject TMyExternal::Despachar(int indice, const QList<QJsonValue>& argumentos) {
  const TMetodoExternal& m = kMetodosExternal.at(static_cast<size_t>(indice));
  const std::string_view tipos(m.Argumentos);
  try {
    if (static_cast<size_t>(argumentos.size()) != tipos.size())
      throw EConversao(std::string(m.Nome) + ": " + std::to_string(tipos.size()) + " argumento(s) esperado(s)");
    QList<QJsonValue> a;
    for (size_t i = 0; i < tipos.size(); ++i) a << Verificar(m.Nome, static_cast<int>(i), tipos[i], argumentos[i]);
    return Trabalhar(indice, a);
  } catch (const std::exception& e) {
    if (container_->Log())
      container_->Log()->Adicionar(std::string("Ponte da página: ") + m.Nome + ": " + e.what(), false, {}, stError);
    return Erro(QString::fromUtf8(e.what()));
  }
}

QJsonObject TMyExternal::Adiar(QFuture<QString> futuro) {
  if (futuro.isFinished()) {
    try {
      return Resultado(futuro.result());
    } catch (const std::exception& e) {
      return Erro(QString::fromUtf8(e.what()));
    }
  }
  const int ticket = proximoTicket_++;
  QPointer<TMyExternal> eu(this);
  futuro
      .then(this,
            [eu, ticket](const QString& v) {
              if (eu) emit eu->resposta(ticket, true, v);
            })
      .onFailed(this,
                [eu, ticket](const std::exception& e) {
                  if (eu) emit eu->resposta(ticket, false, QString::fromUtf8(e.what()));
                })
      .onFailed(this, [eu, ticket] {
        if (eu) emit eu->resposta(ticket, false, QStringLiteral("erro desconhecido"));
      });
  return QJsonObject{{"t", ticket}};
}

QJsonObject TMyExternal::PerguntarServidor(const std::function<void(TMapLink&)>& invocar,
                                           std::function<QString(TMapLink&)> ler, std::function<QString()> seErro,
                                           bool aguarde) {
  if (!container_->Canal()) return Resultado(seErro());
  std::shared_ptr<TMapLink> proxy;
  try {
    proxy = ServidorDataBase_Async::CoServidorMapLink_Async::Create(*container_->Canal());
    invocar(*proxy);
  } catch (const std::exception&) {
    return Resultado(seErro());
  }
  QPointer<TfrmAguarde> dialogo;
  if (aguarde) {
    dialogo = new TfrmAguarde(nullptr);
    // A bridge that goes before the answer takes its dialog with it.
    connect(this, &QObject::destroyed, dialogo.data(), &QObject::deleteLater);
    dialogo->setAttribute(Qt::WA_DeleteOnClose, false);
    dialogo->Mostrar(4);
    dialogo->SetMensagem(QStringLiteral("Processando"));
  }
  const int ticket = proximoTicket_++;
  const auto limite = std::chrono::steady_clock::now() + proxy->RequestTimeout();
  auto* relogio = new QTimer(this);
  relogio->setInterval(intervaloEspera_);
  connect(relogio, &QTimer::timeout, this,
          [this, relogio, proxy, limite, ticket, dialogo, ler = std::move(ler), seErro = std::move(seErro)] {
            if (!proxy->AnswerReceived() && std::chrono::steady_clock::now() < limite) return;
            relogio->stop();
            relogio->deleteLater();
            QString v;
            try {
              v = ler(*proxy);
            } catch (const std::exception&) {
              v = seErro();
            }
            delete dialogo.data();
            emit resposta(ticket, true, v);
          });
  relogio->start();
  return QJsonObject{{"t", ticket}};
}

QJsonObject TMyExternal::Trabalhar(int indice, const QList<QJsonValue>& a) {
  IDonoPagina* dono = container_->Owner();
  IDonoPagina nenhum;
  IDonoPagina& d = dono ? *dono : nenhum;
  const auto S = [&](int i) { return a[i].toString(); };
  const auto I = [&](int i) {
    return a[i].isDouble() ? static_cast<int>(a[i].toDouble()) : ParaInteiro(a[i].toString());
  };
  const auto R = [&](int i) { return a[i].toDouble(); };
  switch (indice) {
    case 3: {  // BuscarNivelRef
      const auto n = d.NivelReferencia();
      return Resultado(!n ? QString() : QString::number(*n == 0 ? 4 : *n));
    }
    case 4: {  // BuscarFocus
      QWidget* w = d.JanelaDona();
      return Resultado(w && (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget())) ? "true" : "false");
    }
    case 5: d.AbrirVeiculo(ParaInteiro(S(0))); return Vazio();
    case 6:
      ParaReal(S(0));
      ParaReal(S(1));
      return Vazio();
    case 7: {  // AtualizaCoordenadas: "lat%lng"
      const QStringList partes = S(0).split('%');
      d.AtualizaCoordenadas(partes.value(0), partes.value(1));
      return Vazio();
    }
    case 8: d.SelecionarPontoParada(ParaInteiro(S(0))); return Vazio();
    case 9: d.PosicaoSegmento(ParaInteiro(S(0))); return Vazio();
    case 10: d.ReposicionarPonto(ParaReal(S(0)), ParaReal(S(1))); return Vazio();
    case 11:
      d.MarcarTrechos(ParaInteiro(S(0)), ParaInteiro(S(1)), ParaInteiro(S(2)), ParaInteiro(S(3)), ParaLogico(S(4)));
      return Vazio();
    case 13: d.AreaSelecionada(ParaInteiro(S(0))); return Vazio();
    case 14:
    case 16:
    case 28:
    case 31:
    case 34:
    case 38: return Resultado({});
    case 20:  // AddLog
      if (container_->Log()) container_->Log()->Adicionar((d.PrefixoLog() + S(0)).toStdString(), false, {}, stDebug);
      return Vazio();
    case 21: d.AtivarBrowser(S(0)); return Vazio();
    case 22: d.ReceberRoteirizacao(ParaInteiro(S(0)), ParaInteiro(S(1)), ParaInteiro(S(2)), S(3)); return Vazio();
    case 23: d.ReceberRetornoJavaScript(S(0)); return Vazio();
    case 24: d.ReceberResumoRoteirizacao(ParaInteiro(S(0)), ParaInteiro(S(1)), S(2)); return Vazio();
    case 25: d.Mensagem(S(0)); return Vazio();
    case 26: d.MarcarVeiculo(ParaInteiro(S(0))); return Vazio();
    case 27: {  // BuscarNivelCirculoRef
      const auto n = d.NivelCirculoReferencia();
      return Resultado(!n ? QString() : QString::number(*n == 0 ? 2 : *n));
    }
    case 37: d.RetornoBoolean(ParaLogico(S(0))); return Vazio();
    case 39: return Adiar(d.ConfirmarTransversais(S(0), S(1), !S(2).isEmpty()));
    case 41: return Adiar(d.GetInfoVeiculo(ParaInteiro(S(0))));
    case 42:
      return Adiar(d.GetInfoHistorico(ParaInteiro(S(0)), ParaInteiro(S(1)), ParaReal(S(2)), ParaReal(S(3)),
                                      ParaReal(S(4)), ParaReal(S(5))));
    case 43: d.AtualizarPosicaoVeiculo(ParaInteiro(S(0)), ParaReal(S(1)), ParaReal(S(2))); return Vazio();
    case 44: d.SelecionarPonto(ParaReal(S(0)), ParaReal(S(1))); return Vazio();
    case 45: d.AlterarStatusTela(ParaLogico(S(0))); return Vazio();
    case 46: d.AtualizarCliRef(ParaReal(S(0)), ParaReal(S(1)), ParaReal(S(2)), ParaReal(S(3))); return Vazio();
    case 47: d.CancelarAtualizarCliRef(); return Vazio();
    case 48: return Adiar(d.GetInfoCliRef(ParaInteiro(S(0)), S(1)));
    case 49: return Adiar(d.GetInfoSetor(ParaInteiro(S(0))));
    case 51:
      d.CoordenadasMouse(QString::fromStdString(FormatarLatitude(R(0))),
                         QString::fromStdString(FormatarLongitude(R(1))));
      return Vazio();
    case 52: d.AtualizarVeiculos(); return Vazio();
    case 53: d.CancelarAtualizarVeiculos(); return Vazio();
    case 54: d.FalhouBrowser(S(0)); return Vazio();
    case 55: d.LocalizarVeiculo(); return Vazio();
    case 56: d.AtualizarTelaSetores(); return Vazio();
    case 57: d.CancelarAtualizarTelaSetores(); return Vazio();
    case 58: return Adiar(d.GetInfoAlarme(I(0)));
    case 59: d.JustificarPacman(I(0)); return Vazio();
    case 60: {
      const int status = d.AtualizarServico(I(0), I(1));
      if (status < 0) return Erro(QStringLiteral("AtualizarServico: falha %1").arg(status));
      // The page learns whether the move was taken: 0, or the screen's error code.
      return Resultado(QString::number(status));
    }
    case 61: return Adiar(d.GetDadosInconformidade(I(0)));
    case 62: d.AtualizarItinerario(I(0), I(1)); return Vazio();
    case 63: return Adiar(d.GetInfoCliente(I(0)));
    case 64: d.ajustarJanelaGeocode(R(0), R(1)); return Vazio();
    case 66: d.GetCompressao(ParaInteiro(S(0))); return Vazio();
    default: break;
  }
  // The bridge's own work on the server.
  switch (indice) {
    case 0:
    case 40: {  // BuscarEndereco, BuscarEnderecoMostrandoAguarde: any error gives "null"
      double lat, lon;
      try {
        lat = SeisCasas(ParaRealVirgula(S(0)));
        lon = SeisCasas(ParaRealVirgula(S(1)));
      } catch (const std::exception&) {
        return Resultado("null");
      }
      return PerguntarServidor(
          [lat, lon](TMapLink& p) { p.Invoke_BuscarEndereco(lat, lon, "TMyExternal.BuscarEndereco"); },
          [](TMapLink& p) { return QString::fromStdString(LimparEndereco(p.Retrieve_BuscarEndereco())); },
          [] { return QStringLiteral("null"); }, indice == 40);
    }
    case 1: {  // BuscarRota: any error gives "null"
      double c[4];
      try {
        for (int i = 0; i < 4; ++i) c[i] = ParaRealVirgula(S(i));
      } catch (const std::exception&) {
        return Resultado("null");
      }
      ICorrecaoPagina* correcao = container_->Correcao();
      if (S(4) == "S" && correcao) {
        correcao->CorrigirSateliteParaMapa(c[1], c[0]);
        correcao->CorrigirSateliteParaMapa(c[3], c[2]);
      }
      return PerguntarServidor(
          [c](TMapLink& p) { p.Invoke_BuscarRota(c[0], c[1], c[2], c[3], "TMyExternal.BuscarRota"); },
          [correcao](TMapLink& p) {
            const std::string rota = p.Retrieve_BuscarRota();
            return QString::fromStdString(correcao ? correcao->CorrigirRota(rota) : rota);
          },
          [] { return QStringLiteral("null"); }, false);
    }
    case 65: {  // BuscarEnderecoGoogle: an error gives "" and a log line
      TNorvaleLogger* log = container_->Log();
      const double lat = R(0), lng = R(1);
      const bool rua = I(2) == 1;
      if (log) log->AdicionarFmt("Buscando Endereço Google: Lat(%f) Lng(%f)", false, stDebug, lat, lng);
      auto falha = [log] {
        if (log) {
          const std::runtime_error e("Erro ao buscar Endereço Google");
          log->AdicionarErroCritico(&e, "TMyExternal.BuscarEnderecoGoogle", false);
        }
        return QString();
      };
      return PerguntarServidor(
          [lat, lng, rua](TMapLink& p) {
            p.Invoke_BuscarEnderecoGoogle(lat, lng, rua, "TMyExternal.BuscarEnderecoGoogle");
          },
          [](TMapLink& p) { return QString::fromStdString(p.Retrieve_BuscarEnderecoGoogle()); }, falha, false);
    }
    case 2: return Resultado(Referencias(d, S(0), S(1), S(2), S(3)));
    default:
      // The methods the pages still call but nothing answers any more.
      return kMetodosExternal[static_cast<size_t>(indice)].Resultado ? Resultado({}) : Vazio();
  }
}

QString TMyExternal::Referencias(IDonoPagina& d, QString latC, QString lonC, QString latB, QString lonB) {
  tabelas::Tabela* t = d.TabelaReferencias();
  if (!t) return QStringLiteral("null");
  t->DefinirFiltrado(false);
  if (t->Vazia()) return QStringLiteral("r=[]");
  QString r;
  try {
    // Only numbers made here enter the filter: the page's texts are converted first.
    const double c[4] = {ParaRealVirgula(latC), ParaRealVirgula(lonC), ParaRealVirgula(latB), ParaRealVirgula(lonB)};
    std::string filtro = fmt::format("LATITUDE<{:.8f} AND LATITUDE>{:.8f} AND LONGITUDE<{:.8f} AND LONGITUDE>{:.8f}",
                                     c[0], c[2], c[1], c[3]);
    const bool doVeiculo = d.ReferenciasDoVeiculo();
    if (doVeiculo) filtro += " AND MOSTRAR=TRUE";
    t->DefinirFiltro(filtro);
    t->DefinirFiltrado(true);
    nlohmann::json linhas = nlohmann::json::array();
    const auto texto = [&](const char* campo) { return t->ValorCampo(campo).ComoTexto(); };
    for (t->Primeiro(); !t->Eof(); t->Proximo()) {
      const double lat = t->ValorCampo("LATITUDE").ComoDecimal(), lon = t->ValorCampo("LONGITUDE").ComoDecimal();
      // Every value goes as JSON, so a description keeps its "&" and quotes and stays a text.
      nlohmann::json o = nlohmann::json::object();
      o["cod"] = texto("CODIGO");
      o["posicao"] = container_->Correcao()
                         ? nlohmann::json::parse(container_->Correcao()->PontoCorrigido(lon, lat))
                         : nlohmann::json{{"latS", lat}, {"lngS", lon}, {"latV", lat}, {"lngV", lon}};
      o["raio"] = texto("RAIO");
      o["cor"] = texto("CORRAIO");
      o["tipo"] = texto("TIPO");
      o["descricao"] = texto("DESCRICAO");
      o["contato"] = texto("CONTATO");
      o["telefone"] = texto("TELEFONE");
      if (doVeiculo) o["obs"] = texto("OBSERVACAO");
      linhas.push_back(std::move(o));
    }
    r = QString::fromStdString("r=" + linhas.dump());
  } catch (const std::exception&) {
    r = QStringLiteral("r=[]");
  }
  t->DefinirFiltrado(false);
  t->DefinirFiltro({});
  return r;
}

// ---------------------------------------------------------------- the 67 methods

#define NORVALE_EXTERNAL_0(indice, nome) \
  QJsonObject TMyExternal::nome() { return Despachar(indice, {}); }
#define NORVALE_EXTERNAL_1(indice, nome, a) \
  QJsonObject TMyExternal::nome(const QJsonValue& a) { return Despachar(indice, {a}); }
#define NORVALE_EXTERNAL_2(indice, nome, a, b) \
  QJsonObject TMyExternal::nome(const QJsonValue& a, const QJsonValue& b) { return Despachar(indice, {a, b}); }
#define NORVALE_EXTERNAL_3(indice, nome, a, b, c)                                                \
  QJsonObject TMyExternal::nome(const QJsonValue& a, const QJsonValue& b, const QJsonValue& c) { \
    return Despachar(indice, {a, b, c});                                                         \
  }
#define NORVALE_EXTERNAL_4(indice, nome, a, b, c, e)                                                                  \
  QJsonObject TMyExternal::nome(const QJsonValue& a, const QJsonValue& b, const QJsonValue& c, const QJsonValue& e) { \
    return Despachar(indice, {a, b, c, e});                                                                           \
  }
#define NORVALE_EXTERNAL_5(indice, nome, a, b, c, e, f)                                                             \
  QJsonObject TMyExternal::nome(const QJsonValue& a, const QJsonValue& b, const QJsonValue& c, const QJsonValue& e, \
                                const QJsonValue& f) {                                                              \
    return Despachar(indice, {a, b, c, e, f});                                                                      \
  }

NORVALE_EXTERNAL_2(0, BuscarEndereco, Lat, Lon)
NORVALE_EXTERNAL_5(1, BuscarRota, LatO, LonO, LatD, LonD, TipoMapa)
NORVALE_EXTERNAL_4(2, BuscarReferencias, LatC, LonC, LatB, LonB)
NORVALE_EXTERNAL_0(3, BuscarNivelRef)
NORVALE_EXTERNAL_0(4, BuscarFocus)
NORVALE_EXTERNAL_1(5, AbrirVeiculo, Codigo)
NORVALE_EXTERNAL_2(6, SelecionarClienteReferencia, Lat, Lng)
NORVALE_EXTERNAL_1(7, AtualizaCoordenadas, Str)
NORVALE_EXTERNAL_1(8, SelecionarPontoParada, Codigo)
NORVALE_EXTERNAL_1(9, PosicaoSegmento, Pos)
NORVALE_EXTERNAL_2(10, ReposicionarPonto, Lat, Lng)
NORVALE_EXTERNAL_5(11, MarcarTrechos, PontoInicio, SegmentoInicio, PontoFinal, SegmentoFinal, Marcar)
NORVALE_EXTERNAL_1(12, CoordenadasArea, Coords)
NORVALE_EXTERNAL_1(13, AreaSelecionada, Codigo)
NORVALE_EXTERNAL_2(14, AdicionarPonto, Lat, Lng)
NORVALE_EXTERNAL_1(15, PontoSelecionado, Codigo)
NORVALE_EXTERNAL_2(16, AlterarGeocodePonto, Lat, Lng)
NORVALE_EXTERNAL_0(17, AlterarPadroesEdicao)
NORVALE_EXTERNAL_1(18, AtualizarAguarde, Msg)
NORVALE_EXTERNAL_0(19, FinalizarAguarde)
NORVALE_EXTERNAL_1(20, AddLog, Msg)
NORVALE_EXTERNAL_1(21, AtivarBrowser, Tipo)
NORVALE_EXTERNAL_4(22, ReceberRoteirizacao, Index, IndexProximo, Posicao, Instrucoes)
NORVALE_EXTERNAL_1(23, ReceberRetornoJavaScript, Resposta)
NORVALE_EXTERNAL_3(24, ReceberResumoRoteirizacao, Codigo, ProximoCodigo, Resposta)
NORVALE_EXTERNAL_1(25, MostrarMsg, Msg)
NORVALE_EXTERNAL_1(26, MarcarVeiculo, Codigo)
NORVALE_EXTERNAL_0(27, BuscarNivelCirculoRef)
NORVALE_EXTERNAL_4(28, ConfirmarTrecho, Lat, Lng, Distancia, Pontos)
NORVALE_EXTERNAL_1(29, RotaSelecionada, Codigo)
NORVALE_EXTERNAL_1(30, SelecionaTrecho, Value)
NORVALE_EXTERNAL_4(31, FinalizarEdicaoRota, Distancia, Lat, Lng, Pontos)
NORVALE_EXTERNAL_1(32, DeleteTrecho, Codigo)
NORVALE_EXTERNAL_2(33, DeleteTrechoSequencia, CodigoInicio, CodigoFim)
NORVALE_EXTERNAL_0(34, SalvarEdicaoRota)
NORVALE_EXTERNAL_0(35, AplicarEliminacao)
NORVALE_EXTERNAL_0(36, ScriptFinalizado)
NORVALE_EXTERNAL_1(37, RetornoBoolean, Value)
NORVALE_EXTERNAL_2(38, RetornarPontos, Pontos, Codigo)
NORVALE_EXTERNAL_3(39, ConfirmarTransversais, Anterior, Posterior, Final)
NORVALE_EXTERNAL_2(40, BuscarEnderecoMostrandoAguarde, Lat, Lng)
NORVALE_EXTERNAL_1(41, GetInfoVeiculo, Codigo)
QJsonObject TMyExternal::GetInfoHistorico(const QJsonValue& IndexHistorico, const QJsonValue& IndexSegmento,
                                          const QJsonValue& LatIni, const QJsonValue& LngIni, const QJsonValue& LatFim,
                                          const QJsonValue& LngFim) {
  return Despachar(42, {IndexHistorico, IndexSegmento, LatIni, LngIni, LatFim, LngFim});
}
NORVALE_EXTERNAL_3(43, AtualizarPosicaoVeiculo, Id, Lat, Lng)
NORVALE_EXTERNAL_2(44, SelecionarPonto, Lat, Lng)
NORVALE_EXTERNAL_1(45, AlterarStatusTela, Status)
NORVALE_EXTERNAL_4(46, AtualizarCliRef, latNE, lngNE, latSW, lngSW)
NORVALE_EXTERNAL_0(47, CancelarAtualizarCliRef)
NORVALE_EXTERNAL_2(48, GetInfoCliRef, Codigo, Tipo)
NORVALE_EXTERNAL_1(49, GetInfoSetor, Codigo)
NORVALE_EXTERNAL_2(50, GetGeocode, Lat, Lng)
NORVALE_EXTERNAL_2(51, CoordenadasMouse, Lat, Lng)
NORVALE_EXTERNAL_0(52, AtualizarVeiculos)
NORVALE_EXTERNAL_0(53, CancelarAtualizarVeiculos)
NORVALE_EXTERNAL_1(54, FalhouBrowser, Tipo)
NORVALE_EXTERNAL_0(55, LocalizarVeiculo)
NORVALE_EXTERNAL_0(56, AtualizarTelaSetores)
NORVALE_EXTERNAL_0(57, CancelarAtualizarTelaSetores)
NORVALE_EXTERNAL_1(58, GetInfoAlarme, Codigo)
NORVALE_EXTERNAL_1(59, JustificarPacman, Codigo)
NORVALE_EXTERNAL_2(60, AtualizarServico, IdCarga, CodigoSetor)
NORVALE_EXTERNAL_1(61, GetDadosInconformidade, Id)
NORVALE_EXTERNAL_2(62, AtualizarItinerario, Distancia, Tempo)
NORVALE_EXTERNAL_1(63, GetInfoCliente, Codigo)
NORVALE_EXTERNAL_2(64, ajustarJanelaGeocode, x, y)
NORVALE_EXTERNAL_3(65, BuscarEnderecoGoogle, Lat, Lng, Rua)
NORVALE_EXTERNAL_1(66, GetCompressao, Value)

}  // namespace cliente::web
