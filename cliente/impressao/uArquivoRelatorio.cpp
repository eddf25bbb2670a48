// The report archive: a finished report kept in a file of the client's own, so that the preview
// shows it again later, page for page, without the data it was made from. Each page is kept as
// the drawing itself (Qt's picture stream), with its texts (the search and the text exports), its
// pictures and the report's export grid.
//
// Layout (QDataStream, Qt 6.0, big-endian): "NVFROTA-RELATORIO", version 1, the document name,
// the paper (size in points, orientation, margins in millimetres), the page count, then per page
// the recording's resolution, the picture bytes, the texts and the pictures; last the grid.
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPicture>

#include <stdexcept>

#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace {

// Written as a QByteArray, so a length precedes the 17 characters and the reader gets them back in
// a single read.
constexpr const char* kAssinatura = "NVFROTA-RELATORIO";
// The reader accepts only this exact number, so a change to the order or type of the fields
// written needs a new one.
constexpr qint32 kVersao = 1;
// A corrupt or foreign file never makes the reader reserve more than this many items.
constexpr qint32 kLimiteItens = 1000000;

struct TPaginaArquivo {
  qint32 dpi = 96;
  QByteArray desenho;
  std::vector<TTextoRelatorio> textos;
  std::vector<TImagemRelatorio> imagens;
};

// Serves a finished report from memory: nothing is laid out again, and each answer is what was
// recorded when the archive was written. Page numbers start at 1; a number out of range draws
// nothing or returns an empty list.
class TRelatorioArquivo : public IRelatorio {
public:
  QString NomeDocumento() const override { return nome_; }
  // Changes the name in memory only; the archive on disk keeps the old one.
  void DefinirNomeDocumento(const QString& nome) override { nome_ = nome; }
  QPageLayout Layout() const override { return layout_; }
  int Paginas() override { return static_cast<int>(paginas_.size()); }
  void DesenharPagina(QPainter& p, int pagina) override {
    if (pagina < 1 || pagina > Paginas()) return;
    const auto& pg = paginas_[static_cast<size_t>(pagina - 1)];
    QPicture desenho;
    desenho.setData(pg.desenho.constData(), static_cast<uint>(pg.desenho.size()));
    // The drawing was recorded at its own resolution: scaled to the device's.
    const double escala = p.device() ? p.device()->logicalDpiX() / static_cast<double>(pg.dpi) : 1.0;
    // A page recorded at 96 dpi and drawn on a 600 dpi printer is scaled by 600 / 96 = 6.25.
    // Saving and restoring keeps that factor from multiplying into whatever the caller draws next
    // with the same painter.
    p.save();
    p.scale(escala, escala);
    p.drawPicture(0, 0, desenho);
    p.restore();
  }
  std::vector<TTextoRelatorio> Textos(int pagina) override {
    if (pagina < 1 || pagina > Paginas()) return {};
    return paginas_[static_cast<size_t>(pagina - 1)].textos;
  }
  std::vector<TImagemRelatorio> Imagens(int pagina) override {
    if (pagina < 1 || pagina > Paginas()) return {};
    return paginas_[static_cast<size_t>(pagina - 1)].imagens;
  }
  TGradeExportacao GradeExportacao() override { return grade_; }

  QString nome_;
  QPageLayout layout_;
  std::vector<TPaginaArquivo> paginas_;
  TGradeExportacao grade_;
};

// The stream keeps its first error until it is reset, so one call after a group of reads covers
// them all.
void Conferir(const QDataStream& s, const std::filesystem::path& arquivo) {
  if (s.status() != QDataStream::Ok)
    throw Exception("O arquivo " + arquivo.string() + " não é um relatório arquivado válido.");
}

// Reads the count that precedes a list. The status is checked first because a failed read leaves n
// at 0, which would pass the range test as an empty list.
qint32 Quantidade(QDataStream& s, const std::filesystem::path& arquivo) {
  qint32 n = 0;
  s >> n;
  Conferir(s, arquivo);
  if (n < 0 || n > kLimiteItens)
    throw Exception("O arquivo " + arquivo.string() + " não é um relatório arquivado válido.");
  return n;
}

}  // namespace

// Builds the whole archive in memory before touching the disk, so an exception while drawing a
// page leaves an existing file as it was. AbrirArquivoRelatorio reads the fields in this same
// order; change the two together.
void GravarArquivoRelatorio(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  QByteArray bytes;
  {
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // Fixes how Qt encodes fonts, images and rectangles, whichever newer Qt runs the client; the
    // reader sets the same value.
    s.setVersion(QDataStream::Qt_6_0);
    s << QByteArray(kAssinatura) << kVersao << relatorio.NomeDocumento();
    const QPageLayout l = relatorio.Layout();
    // The page size is stored unrotated, so landscape A4 goes out as 595 x 842 points and needs
    // the orientation beside it.
    s << l.pageSize().size(QPageSize::Point) << static_cast<qint32>(l.orientation())
      << l.margins(QPageLayout::Millimeter);
    const int paginas = relatorio.Paginas();
    s << static_cast<qint32>(paginas);
    for (int i = 1; i <= paginas; ++i) {
      QPicture desenho;
      // Declared after the picture, so it is destroyed first if drawing throws.
      QPainter p;
      if (!p.begin(&desenho)) throw Exception("Não foi possível arquivar a página " + std::to_string(i));
      relatorio.DesenharPagina(p, i);
      // The picture's data is complete only once the painter has ended, so this must come before
      // its bytes are read.
      p.end();
      s << static_cast<qint32>(desenho.logicalDpiX()) << QByteArray(desenho.data(), static_cast<int>(desenho.size()));
      const auto textos = relatorio.Textos(i);
      s << static_cast<qint32>(textos.size());
      for (const auto& t : textos)
        s << t.Retangulo << t.Texto << t.Fonte << static_cast<qint32>(t.Alinhamento) << static_cast<qint32>(t.Rotacao);
      const auto imagens = relatorio.Imagens(i);
      s << static_cast<qint32>(imagens.size());
      for (const auto& img : imagens) s << img.Retangulo << img.Imagem;
    }
    const TGradeExportacao g = relatorio.GradeExportacao();
    s << g.Folha << static_cast<qint32>(g.Larguras.size());
    for (double w : g.Larguras) s << w;
    s << static_cast<qint32>(g.Linhas.size());
    for (const auto& linha : g.Linhas) {
      // Each row carries its own cell count, so rows of different lengths survive.
      s << static_cast<qint32>(linha.size());
      for (const auto& c : linha) s << c.Texto << c.Numero << c.Valor << c.Negrito;
    }
  }
  // The flush brings out a write error still hidden in QFile's buffer while the callback can still
  // throw.
  GravarSubstituindo(arquivo, [&](const std::filesystem::path& temporario) {
    QFile f(QString::fromStdString(temporario.string()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
      throw Exception("Não foi possível gravar " + arquivo.string());
  });
}

std::unique_ptr<IRelatorio> AbrirArquivoRelatorio(const std::filesystem::path& arquivo) {
  QFile f(QString::fromStdString(arquivo.string()));
  if (!f.open(QIODevice::ReadOnly)) throw Exception("Não foi possível abrir " + arquivo.string());
  QDataStream s(&f);
  s.setVersion(QDataStream::Qt_6_0);
  QByteArray assinatura;
  qint32 versao = 0;
  s >> assinatura >> versao;
  Conferir(s, arquivo);
  if (assinatura != kAssinatura || versao != kVersao)
    throw Exception("O arquivo " + arquivo.string() + " não é um relatório arquivado válido.");
  auto r = std::make_unique<TRelatorioArquivo>();
  QSizeF pontos;
  qint32 orientacao = 0;
  QMarginsF margens;
  s >> r->nome_ >> pontos >> orientacao >> margens;
  Conferir(s, arquivo);
  // Any stored orientation other than landscape is taken as portrait.
  r->layout_ = QPageLayout(QPageSize(pontos, QPageSize::Point),
                           orientacao == QPageLayout::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           margens, QPageLayout::Millimeter);
  const qint32 paginas = Quantidade(s, arquivo);
  for (qint32 i = 0; i < paginas; ++i) {
    TPaginaArquivo pg;
    s >> pg.dpi >> pg.desenho;
    Conferir(s, arquivo);
    // DesenharPagina divides by this resolution.
    if (pg.dpi <= 0) throw Exception("O arquivo " + arquivo.string() + " não é um relatório arquivado válido.");
    // The count is read once, in the loop's initialiser, just ahead of its items.
    for (qint32 k = 0, n = Quantidade(s, arquivo); k < n; ++k) {
      TTextoRelatorio t;
      qint32 alinhamento = 0, rotacao = 0;
      s >> t.Retangulo >> t.Texto >> t.Fonte >> alinhamento >> rotacao;
      t.Alinhamento = alinhamento;
      t.Rotacao = rotacao;
      pg.textos.push_back(std::move(t));
    }
    for (qint32 k = 0, n = Quantidade(s, arquivo); k < n; ++k) {
      TImagemRelatorio img;
      s >> img.Retangulo >> img.Imagem;
      pg.imagens.push_back(std::move(img));
    }
    // Catches a failure in the last picture, which no later count on this page would reveal.
    Conferir(s, arquivo);
    r->paginas_.push_back(std::move(pg));
  }
  s >> r->grade_.Folha;
  for (qint32 k = 0, n = Quantidade(s, arquivo); k < n; ++k) {
    double w = 0;
    s >> w;
    r->grade_.Larguras.push_back(w);
  }
  for (qint32 k = 0, n = Quantidade(s, arquivo); k < n; ++k) {
    std::vector<TCelulaExportacao> linha;
    for (qint32 j = 0, m = Quantidade(s, arquivo); j < m; ++j) {
      TCelulaExportacao c;
      s >> c.Texto >> c.Numero >> c.Valor >> c.Negrito;
      linha.push_back(std::move(c));
    }
    r->grade_.Linhas.push_back(std::move(linha));
  }
  Conferir(s, arquivo);
  // A page count of 0 passes Quantidade, so it is refused here.
  if (r->paginas_.empty()) throw Exception("O arquivo " + arquivo.string() + " não tem páginas.");
  return r;
}

}  // namespace cliente
