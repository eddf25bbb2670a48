// Every screen the program registers, opened in the main window after a real login to the
// process's one PonteCliente (demo seed, loopback, offscreen), its visible words read: the window
// title, labels, buttons, group and tab titles and the grids' column titles. None shows a field
// name where a title belongs, no column title is cut by its column and no accented letter is left
// in lower case inside an upper-case word.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/uMenuPrincipal.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/programa/uTelasPrograma.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using teste_cliente::Aguardar;

// An upper-case identifier joined by underscores: a field's name ("DATAHORA_INICIO").
// A name in brackets ("[SQLSERVER_FORTEZA] Ativo") is a setting's the user must find: the same
// name elsewhere in that text is named on purpose.
bool NomeDeCampo(QString texto) {
  static const QRegularExpression campo(R"((?<![\p{L}\d])[A-Z][A-Z0-9]*_[A-Z0-9_]*[A-Z0-9](?![\p{L}\d]))");
  static const QRegularExpression secao(R"(\[([A-Z0-9_]+)\])");
  for (auto it = secao.globalMatch(texto); it.hasNext();) texto.replace(it.next().captured(1), " ");
  return campo.match(texto).hasMatch();
}

// Upper-case titles that are the screens' own, as their design gives them: a column's field name
// is its title there.
bool TituloDoDesenho(const QString& classe, const QString& titulo) {
  static const std::set<std::pair<QString, QString>> titulos = {
      {"TfrmRelatorioPedidoSocorro", "REGIONAL"},
      {"TfrmRelatorioVisitasClientesReferencias", "CODIGO"},
  };
  return titulos.count({classe, titulo}) > 0;
}

// A lower-case accented letter inside a word whose other letters are all capitals ("SAíDA"):
// what upper-casing bytes rather than letters leaves.
bool AcentoQuebrado(const QString& texto) {
  static const QRegularExpression palavra(R"(\p{L}+)");
  for (auto it = palavra.globalMatch(texto); it.hasNext();) {
    const QString p = it.next().captured();
    int maiusculas = 0;
    bool minusculaSimples = false, minusculaAcentuada = false;
    for (const QChar c : p) {
      if (c.isUpper())
        ++maiusculas;
      else if (c.unicode() < 128)
        minusculaSimples = true;
      else
        minusculaAcentuada = true;
    }
    if (maiusculas >= 2 && minusculaAcentuada && !minusculaSimples) return true;
  }
  return false;
}

QString SemAtalho(QString texto) { return texto.remove(QRegularExpression("&(?!&)")); }

class TextosTelas : public Nucleo {
protected:
  const char* Nome() const override { return "cli_textos_telas"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    // The map pages where the program keeps them, so the screens that show one open.
    const auto paginas = pasta / "cliente" / "html";
    if (!std::filesystem::exists(paginas))
      std::filesystem::copy(NORVALE_PASTA_PAGINAS, paginas, std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    programa.DataTables.reset();
    programa.Principal.reset();
    programa.DM.reset();
    Nucleo::TearDown();
  }
  bool Iniciar(const std::string& usuario) {
    respostas.push_back({"DEMO", usuario, kSenha});
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = ArquivoCliente();
    o.PastaPrograma = pasta / "cliente";
    return programa.Iniciar(o, [this](cliente::TdmPrincipal& d) {
      cliente::RegistrarTelasSessao(d);
      d.PedirLogin = [this](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
        if (respostas.empty()) return std::nullopt;
        auto r = respostas.front();
        respostas.pop_front();
        return r;
      };
      d.Caixa = [this](cliente::TTipoCaixa, const QString& t) {
        caixas.push_back(t.toStdString());
        return 1;
      };
    });
  }

  // The faults of one window's words, each as "where: text".
  static QStringList Faltas(QWidget& tela, const QString& classe = QString()) {
    QStringList faltas;
    const auto ler = [&](const QString& onde, const QString& texto) {
      if (texto.trimmed().isEmpty()) return;
      if (NomeDeCampo(texto)) faltas << onde + " shows a field name: \"" + texto + "\"";
      if (AcentoQuebrado(texto)) faltas << onde + " breaks an accent: \"" + texto + "\"";
    };
    ler("window title", tela.windowTitle());
    for (auto* l : tela.findChildren<QLabel*>()) {
      if (!l->isVisibleTo(&tela)) continue;
      const QString t =
          Qt::mightBeRichText(l->text()) ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
      ler("label " + l->objectName(), SemAtalho(t));
    }
    for (auto* b : tela.findChildren<QAbstractButton*>())
      if (b->isVisibleTo(&tela)) ler("button " + b->objectName(), SemAtalho(b->text()));
    for (auto* g : tela.findChildren<QGroupBox*>())
      if (g->isVisibleTo(&tela)) ler("group " + g->objectName(), SemAtalho(g->title()));
    for (auto* t : tela.findChildren<QTabWidget*>())
      if (t->isVisibleTo(&tela))
        for (int i = 0; i < t->count(); ++i) ler("tab " + t->objectName(), SemAtalho(t->tabText(i)));
    for (auto* v : tela.findChildren<QAbstractItemView*>()) {
      if (!v->isVisibleTo(&tela) || !v->model()) continue;
      QHeaderView* h = nullptr;
      for (auto* c : v->findChildren<QHeaderView*>())
        if (c->orientation() == Qt::Horizontal && c->isVisibleTo(&tela)) h = c;
      if (!h) continue;
      auto* modelo = dynamic_cast<cliente::ModeloTabela*>(v->model());
      const int margem = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      const auto metricaCelula = v->fontMetrics();
      for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
        const QString titulo = v->model()->headerData(c, Qt::Horizontal).toString();
        const QString onde = "column " + QString::number(c) + " of " + v->objectName();
        ler(onde, titulo);
        if (titulo.trimmed().isEmpty()) continue;
        // Abbreviations ("UF", "RG", "CNPJ", "DOM") are titles in their own right.
        if (modelo && titulo == modelo->Campo(c) && titulo == titulo.toUpper() && titulo.size() > 4 &&
            !TituloDoDesenho(classe, titulo))
          faltas << onde + " titled with its field's name: \"" + titulo + "\"";
        // The title's own width, or its longest cell's when that is narrower: a column narrower
        // than both shows neither whole.
        const int largura = h->sectionSize(c);
        // The header's text between its margins: narrower, the title is elided.
        const int tituloLargura = h->fontMetrics().horizontalAdvance(titulo) + 2 * margem;
        int celula = 0;
        for (int r = 0; r < std::min(v->model()->rowCount(), 200); ++r)
          celula = std::max(celula,
                            metricaCelula.horizontalAdvance(v->model()->index(r, c).data(Qt::DisplayRole).toString()));
        if (largura < tituloLargura && (v->model()->rowCount() == 0 || largura < celula + margem))
          faltas << onde + " cuts its title: \"" + titulo + "\" (" + QString::number(largura) + " of " +
                        QString::number(tituloLargura) + " px)";
      }
    }
    return faltas;
  }

  // Every registered screen opened, read and closed in turn; the faults of all of them at the end.
  void Ler(const std::string& usuario);

  cliente::TProgramaCentralFrota programa;
};

TESTE_CLI_COMPARTILHADA(TextosTelas);

void TextosTelas::Ler(const std::string& usuario) {
  ASSERT_TRUE(Iniciar(usuario));
  auto& f = *programa.Principal;
  // The permission code each screen is opened with from the menu.
  std::map<QString, int> codigos;
  for (const auto& tabela : {cliente::ItensMenuPrincipal(), cliente::AcoesSemMenu()})
    for (const auto& item : tabela)
      if (*item.Classe) codigos.emplace(item.Classe, item.Codigo);

  QStringList faltas, naoAbertas;
  // A window a screen opens modally while it is made or shown (a question, a picker) is read
  // too, then closed, so the pass goes on.
  QString telaAtual;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* j = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!j || !j->isVisible() || j->property("lida").toBool()) return;
    j->setProperty("lida", true);
    for (const auto& falta : Faltas(*j, telaAtual))
      faltas << telaAtual + " (" + j->metaObject()->className() + "): " + falta;
    if (auto* caixa = qobject_cast<QMessageBox*>(j)) {
      // A question on leaving a screen: leave it.
      QAbstractButton* alvo = caixa->buttons().value(0);
      for (auto* b : caixa->buttons())
        if (b->text() == "&Sim") alvo = b;
      if (alvo) return alvo->click();
    }
    j->reject();
  });
  vigia.start();

  const QStringList classes = cliente::TfrmFormSkinMDI::ClassesRegistradas();
  ASSERT_GT(classes.size(), 50);
  for (const QString& classe : classes) {
    telaAtual = classe;
    if (qEnvironmentVariableIsSet("TEXTOS_TELAS_PASSOS")) std::fprintf(stderr, "%s\n", qPrintable(classe));
    QPointer<cliente::TfrmFormSkin> tela;
    const auto codigo = codigos.find(classe);
    try {
      // As AbrirFormulario opens it.
      f.Tag = codigo == codigos.end() ? 0 : codigo->second;
      tela = cliente::TfrmFormSkinMDI::Criar(classe, &f);
      if (!tela || tela->result() != 0) {
        naoAbertas << classe;
        if (tela) tela->deleteLater();
        Aguardar([&] { return tela.isNull(); }, 5s);
        continue;
      }
      f.RegistrarFormulario(tela);
      f.MostrarNaArea(tela);
      // Until its words stay the same for a while: the screens fill their lists as they show.
      QStringList antes;
      QElapsedTimer estavel;
      estavel.start();
      Aguardar(
          [&] {
            if (!tela) return true;
            const QStringList agora = Faltas(*tela) << tela->windowTitle();
            if (agora != antes) antes = agora, estavel.restart();
            return estavel.elapsed() > 150;
          },
          5s);
      if (!tela) {
        naoAbertas << classe + " (closed itself)";
        continue;
      }
      for (const auto& falta : Faltas(*tela, classe)) faltas << classe + ": " + falta;
      if (const char* capturas = std::getenv("NORVALE_CAPTURAS"))
        tela->grab().save(QString("%1/%2-%3.png").arg(capturas, classe, QString::fromStdString(usuario)));
      f.RemoverFormulario(tela);
      tela->close();
    } catch (const std::exception& e) {
      // An editor the factory makes for another screen, opened here without that screen's row.
      naoAbertas << classe + " (" + e.what() + ")";
    }
    if (tela) tela->deleteLater();
    Aguardar([&] { return tela.isNull(); }, 5s);
  }
  for (const auto& n : naoAbertas) std::fprintf(stderr, "not opened: %s\n", n.toStdString().c_str());
  EXPECT_EQ(faltas, QStringList{}) << faltas.join("\n").toStdString();
}

// As the administrator, who reaches every screen, and as an operator.
TEST_F(TextosTelas, CadaTelaRegistradaMostraSuasPalavrasInteiras) { Ler("ADMIN"); }
TEST_F(TextosTelas, CadaTelaDoOperadorMostraSuasPalavrasInteiras) { Ler("OPERADOR"); }

}  // namespace
