#include "cliente/alarmes/regras/uPesosVigencia.h"

#include <cmath>
#include <vector>

#include "cliente/alarmes/regras/uSimuladorPeso.h"
#include "plataforma/base/datahora.h"

namespace cliente::alarmes {

using tabelas::Valor;

namespace {

double Dia(const Valor& v) { return v.Nulo() ? 0 : std::floor(v.ComoDecimal()); }
bool Ativo(const tabelas::Tabela& t) {
  const Valor& v = t.ValorCampo("ATIVO");
  return !v.Nulo() && v.ComoTexto() == "T";
}
void Encerrar(tabelas::Tabela& t, double dia, bool desativar) {
  t.Editar();
  if (desativar) t.DefinirValor("ATIVO", Valor("F"));
  t.DefinirValor("DATA_FIM", Valor(dia));
  t.Gravar();
}

}  // namespace

std::string TextoSubstituirDia(const std::string& data) {
  return " O peso já existe para o dia ." + data + "\r\rDeseja substituir ?";
}

std::string TextoSubstituirPosteriores(const std::string& data) {
  return " Em caso de dúvidas entre em contato com o SUPORTE TÉCNICO.\r\r Sim - Substitui todas as datas posteriores a " +
         data + "\r Não - Adiciona o registro.";
}

bool AdicionarPeso(tabelas::Tabela& t, int codigoAlarmeEvento, double dia, double agora, const std::string& peso,
                   const std::string& permitido, const TPerguntasPeso& perguntas) {
  t.DefinirFiltrado(false);
  if (peso.empty() || peso < "0") {
    if (perguntas.Mensagem) perguntas.Mensagem("Informe um valor válido !");
    return false;
  }
  dia = std::floor(dia);
  const std::string data = plataforma::FormatarDataHora("dd/mm/yyyy", dia);
  // The rows as they stand before the scan: the changes below move none of them.
  std::vector<tabelas::Marcador> linhas;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) linhas.push_back(t.MarcadorAtual());
  bool perguntado = false, substituirPosteriores = false, entre = false;
  for (tabelas::Marcador m : linhas) {
    if (!t.IrParaMarcador(m)) continue;
    const double vigencia = Dia(t.ValorCampo("DATA_VIGENCIA"));
    if (vigencia == dia) {
      if (!perguntas.SubstituirDia || !perguntas.SubstituirDia(TextoSubstituirDia(data))) return false;
      Encerrar(t, dia, true);
    } else if (dia > vigencia) {
      if (Ativo(t) && t.ValorCampo("DATA_FIM").Nulo()) Encerrar(t, dia, false);
    } else if (Ativo(t)) {
      if (substituirPosteriores) {
        Encerrar(t, dia, true);
      } else if (!perguntado) {
        perguntado = true;
        const TRespostaPosteriores r = perguntas.SubstituirPosteriores
                                           ? perguntas.SubstituirPosteriores(TextoSubstituirPosteriores(data))
                                           : TRespostaPosteriores::Cancelar;
        if (r == TRespostaPosteriores::Cancelar) return false;
        if (r == TRespostaPosteriores::Sim) {
          substituirPosteriores = true;
          Encerrar(t, dia, true);
        } else {
          entre = true;
        }
      }
    }
  }
  t.Acrescentar();
  t.DefinirValor("CODIGOEVENTO", Valor(codigoAlarmeEvento));
  t.DefinirValor("DATA_CADASTRO", Valor(agora));
  t.DefinirValor("DATA_VIGENCIA", Valor(dia));
  t.DefinirValor("PESO", Valor(static_cast<long long>(Arredondar(LerNumero(peso)))));
  t.DefinirValor("PERMITIDO", Valor(LerNumero(permitido)));
  t.DefinirValor("ATIVO", Valor("T"));
  t.Gravar();
  const tabelas::Marcador novo = t.MarcadorAtual();
  t.OrdenarPor("DATA_VIGENCIA", true);
  t.DefinirFiltro("ATIVO = 'T'");
  t.DefinirFiltrado(true);
  if (entre && t.IrParaMarcador(novo)) {
    // Newest first: the row before the new one is the next later weight, the one after it the
    // next earlier.
    const int n = t.NumeroRegistro();
    if (n > 1) {
      t.IrParaRegistro(n - 1);
      const Valor posterior = t.ValorCampo("DATA_VIGENCIA");
      t.IrParaMarcador(novo);
      Encerrar(t, Dia(posterior), false);
    }
    t.IrParaMarcador(novo);
    if (t.NumeroRegistro() < t.QuantidadeRegistros()) {
      t.IrParaRegistro(t.NumeroRegistro() + 1);
      Encerrar(t, dia, false);
    }
    t.IrParaMarcador(novo);
  }
  return true;
}

}  // namespace cliente::alarmes
