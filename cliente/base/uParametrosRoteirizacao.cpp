#include "cliente/base/uParametrosRoteirizacao.h"

#include "plataforma/tabelas/tabela.h"

namespace cliente {
namespace {

struct TFaixa {
  const char* Descricao;
  int Distancia;
  int Velocidade;
};

constexpr TFaixa kFaixas[] = {
    {"0-5 Km", 5, 20}, {"5-10 Km", 10, 30}, {"10-15 Km", 15, 40}, {"15-20 Km", 20, 50}, {"+20 Km", 9999, 60},
};

// A time of day as the field keeps it: the day fraction, or its text in a text field.
void DefinirHora(tabelas::Tabela& t, const char* campo, int horas, int minutos, const char* texto) {
  int i = t.IndiceCampo(campo);
  if (i >= 0 && t.Campos()[i].Tipo == tabelas::TipoCampo::Texto)
    t.DefinirValor(campo, texto);
  else
    t.DefinirValor(campo, (horas * 60 + minutos) / 1440.0);
}

}  // namespace

void PreencherFaixasDistancia(tabelas::Tabela& tabela) {
  for (const auto& f : kFaixas) {
    tabela.Acrescentar();
    tabela.DefinirValor("DESCRICAO", f.Descricao);
    tabela.DefinirValor("DISTANCIA_PERCORRIDA", f.Distancia);
    tabela.DefinirValor("VELOCIDADE_MEDIA", f.Velocidade);
    tabela.DefinirValor("DELTA_DISTANCIA", 35.0);
    tabela.Gravar();
  }
}

void CarregarParametrosRoteirizacao(tabelas::Tabela& tabela) {
  tabela.Acrescentar();
  try {
    tabela.DefinirValor("DISTANCIA_BUFFER", 0);
    tabela.DefinirValor("TAMANHO_BUFFER", 10);
    DefinirHora(tabela, "TEMPO_PERMANENCIA_DEFAULT", 0, 15, "00:15:00");
    DefinirHora(tabela, "TEMPO_TOLERANCIA", 0, 5, "00:05:00");
    DefinirHora(tabela, "TEMPO_MAXIMO_ESPERA", 0, 30, "00:30:00");
    tabela.DefinirValor("MAX_FILHOS_PESQUISADOS", 3);
    tabela.DefinirValor("MAX_NOS_PESQUISADOS", 2);
    DefinirHora(tabela, "HORA_INICIO_DESLOCAMENTO", 7, 0, "07:00:00");
    DefinirHora(tabela, "HORA_TERMINO_DESLOCAMENTO", 20, 0, "20:00:00");
    tabela.Gravar();
  } catch (...) {
    // The half-filled row would be posted by the caller's next move.
    tabela.Cancelar();
    throw;
  }
}

}  // namespace cliente
