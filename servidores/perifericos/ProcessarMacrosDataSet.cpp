#include "servidores/perifericos/ProcessarMacrosDataSet.h"

#include <fmt/format.h>

#include "plataforma/base/texto.h"

using TipoGeoReferenciamento_Intf::TComandoDispositivo;

TProcessarMacrosDataSet::TProcessarMacrosDataSet(const TPacote* arvore, const TPacote* visibilidade,
                                                 const TPacote* regras, const TPacote* comando, int32_t versao,
                                                 int32_t crc, int32_t codigoVeiculo, int32_t codigoDispositivo,
                                                 std::string ns, std::string disp, std::string tec, uint8_t byteInfo,
                                                 TNorvaleLogger* logger)
    : fArvore(arvore),
      fVisibilidade(visibilidade),
      fRegras(regras),
      fComando(comando),
      fVersao(versao),
      fCRC(crc),
      fCodigoVeiculo(codigoVeiculo),
      fCodigoDispositivo(codigoDispositivo),
      fNumeroSerie(std::move(ns)),
      fIdentificadorDispositivo(std::move(disp)),
      fIdentificadorTecnologia(std::move(tec)),
      fByteInformacao(byteInfo),
      fLogger(logger) {}

void TProcessarMacrosDataSet::Log(const std::string& t) const {
  if (fLogger) fLogger->Adicionar(t, false);
}

std::string TProcessarMacrosDataSet::Celula(size_t linha, const char* coluna) const {
  if (!fComando || linha >= fComando->Linhas().size()) return {};
  const auto& cols = fComando->Colunas();
  for (size_t i = 0; i < cols.size(); ++i)
    if (plataforma::IgualSemCaixa(cols[i].Nome, coluna)) {
      const auto& v = fComando->Linhas()[linha][i];
      if (auto* s = std::get_if<std::string>(&v)) return *s;
      if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
      if (auto* d = std::get_if<double>(&v)) return fmt::format("{}", *d);
      if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
      return {};
    }
  return {};
}

std::string TProcessarMacrosDataSet::MontarArvore() {
  ++Contador;
  return std::string(1, '\x12');
}

std::string TProcessarMacrosDataSet::ParametrosEnvioComandoMacro() {
  const size_t n = fComando ? fComando->Linhas().size() : 0;
  Log("ParametrosEnvioComandoMacro - Total Enviado = 0");
  Log(fmt::format("ParametrosEnvioComandoMacro - qryMacroComando.RecordCount = {}", n));
  std::string r = "TempoTimeout=00:00\r";
  r += fmt::format("TotalParametros={}\r", n);
  for (size_t i = 0; i < n; ++i) {
    Log(fmt::format("while - TipoCampo = {} - ValorFixo = {}", Celula(i, "TIPO_CAMPO"), Celula(i, "VALORFIXO")));
    long long tam = 0;
    plataforma::LerInteiro(Celula(i, "TAMANHOBYTES"), tam);
    r += "ESCALA=" + Celula(i, "ESCALA") + "\r";
    r += "ARREDONDAMENTO=" + Celula(i, "ARREDONDAMENTO") + "\r";
    r += fmt::format("TAMANHOBYTES={}\r", tam);
    r += "TIPO_CAMPO=" + Celula(i, "TIPO_CAMPO") + "\r";
    r += "VALOR=" + Celula(i, "VALORFIXO") + "\r";
  }
  return r;
}

std::unique_ptr<TComandoDispositivo> TProcessarMacrosDataSet::MontarComandos() {
  const size_t n = fComando ? fComando->Linhas().size() : 0;
  Log(fmt::format("  Montar Comandos - qryMacroComando.RecordCount = {}", n));
  auto c = std::make_unique<TComandoDispositivo>();
  c->Descricao = Celula(0, "DESCRICAO");
  c->Parametros = ParametrosEnvioComandoMacro();
  const size_t ultima = n == 0 ? 0 : n - 1;
  c->CodigoDispositivo = fCodigoDispositivo;
  c->CodigoAVL = fCodigoDispositivo;
  c->IdentificadorDispositivo = fIdentificadorDispositivo;
  c->IdentificadorTecnologia = fIdentificadorTecnologia;
  c->IdentificadorComando = Celula(ultima, "IDENTIFICADOR");
  // TIMEOUT_RECONEXAO is "hh:nn": a time of day.
  const auto partes = plataforma::Dividir(Celula(ultima, "TIMEOUT_RECONEXAO"), ':');
  long long h = 0, m = 0;
  if (partes.size() >= 2 && plataforma::LerInteiro(plataforma::Aparar(partes[0]), h) &&
      plataforma::LerInteiro(plataforma::Aparar(partes[1]), m))
    c->DataHoraTimeOut = static_cast<double>(h * 60 + m) / 1440.0;
  c->NumeroSerie = fNumeroSerie;
  c->Status = "P";
  c->RespostaComando = "EMC";
  c->TunelOrigem = fIdentificadorDispositivo;
  const std::string arvore = MontarArvore();
  std::string info;
  info += '\0';
  info += static_cast<char>(fByteInformacao);
  info += static_cast<char>((Contador >> 8) & 0xFF);
  info += static_cast<char>(Contador & 0xFF);
  info += arvore;
  info += std::string(2, '\0');
  c->InformacaoAdicional = info;
  (void)fArvore, (void)fVisibilidade, (void)fRegras, (void)fVersao, (void)fCRC, (void)fCodigoVeiculo;
  return c;
}
