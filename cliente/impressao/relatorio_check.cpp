// relatorio-check [folder...]: loads every report template and fails (exit 1, one line per fault)
// on a malformed template, an unknown element kind, a field its pipeline does not declare, or a
// handler name its window does not register. Without folders it checks the templates compiled
// into the client; a folder holds one subfolder per window, each with its templates (*.json) and
// the handler names the window registers (manipuladores.txt, one per line).
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

#include "cliente/impressao/motor/uRelatorioBandas.h"

namespace {

QSet<QString> Registrados(const QString& pasta) {
  QSet<QString> r;
  QFile f(pasta + "/manipuladores.txt");
  if (f.open(QIODevice::ReadOnly))
    for (const QByteArray& linha : f.readAll().split('\n'))
      if (const QString n = QString::fromUtf8(linha).trimmed(); !n.isEmpty() && !n.startsWith('#')) r.insert(n);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList raizes;
  for (int i = 1; i < argc; ++i) raizes << QString::fromLocal8Bit(argv[i]);
  if (raizes.isEmpty()) raizes << ":/modelos";
  int modelos = 0, falhas = 0;
  for (const QString& raiz : raizes) {
    for (QDirIterator it(raiz, {"*.json"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QFileInfo info(it.next());
      ++modelos;
      try {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
          throw cliente::EModeloRelatorio(("não foi possível ler " + info.filePath()).toStdString());
        auto r = cliente::TRelatorioBandas::DeTexto(f.readAll(), info.filePath());
        const QSet<QString> registrados = Registrados(info.path());
        for (const QString& m : r->Manipuladores())
          if (!registrados.contains(m)) {
            std::fprintf(stderr, "%s: o manipulador %s não é registrado pela janela %s\n", qPrintable(info.filePath()),
                         qPrintable(m), qPrintable(info.dir().dirName()));
            ++falhas;
          }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        ++falhas;
      }
    }
  }
  std::printf("relatorio-check: %d modelos, %d falhas\n", modelos, falhas);
  return falhas ? 1 : 0;
}
