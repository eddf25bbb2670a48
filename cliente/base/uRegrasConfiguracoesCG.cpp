#include "cliente/base/uRegrasConfiguracoesCG.h"

#include <QRegularExpression>

namespace cliente {

int64_t ValorFaixaNumerica(int64_t novo, int64_t antigo) {
  if (novo >= 0) return novo;
  return antigo >= 0 ? antigo : 0;
}

QString ValorFaixaHorario(const QString& novo, const QString& antigo) {
  const QString t = novo.trimmed();
  if (t.isEmpty()) return antigo;
  static const QRegularExpression hora("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$");
  const auto m = hora.match(t);
  if (!m.hasMatch()) return antigo;
  const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(),
            s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  const bool valida = (h <= 23 && mi <= 59 && s <= 59) || (h == 24 && mi == 0 && s == 0);
  if (!valida) return antigo;
  const QString completa =
      QString("%1:%2:%3").arg(h, 2, 10, QChar('0')).arg(mi, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
  return novo.size() < 8 ? completa : novo;
}

TGeradorCRC::TGeradorCRC() : motor_(std::random_device{}()) {}

int32_t TGeradorCRC::Proximo() { return std::uniform_int_distribution<int32_t>(0, 64999)(motor_); }

void TItensAlterados::Registrar(TItemAlterado item) {
  for (auto& i : itens_)
    if (i.Tipo == item.Tipo && i.Codigo == item.Codigo && i.CgVeiculo == item.CgVeiculo) {
      i = std::move(item);
      return;
    }
  itens_.push_back(std::move(item));
}

bool TItensAlterados::TemIdentificador(const std::string& identificador) const {
  for (const auto& i : itens_)
    if (i.IdentificadorTecnologia == identificador) return true;
  return false;
}

QString ValorDoParametro(const QString& texto) {
  const int i = texto.indexOf("VALOR=");
  if (i < 0) return {};
  QString resto = texto.mid(i + 6);
  const int fim = resto.indexOf(QRegularExpression("[\r\n]"));
  return fim < 0 ? resto : resto.left(fim);
}

}  // namespace cliente
