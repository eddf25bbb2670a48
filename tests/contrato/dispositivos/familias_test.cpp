// Every type of the device contract round-trips through a broker body, and the largest type of
// each family lists its fields in the order the receiving programs expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "componentes/Utils/uTradutorMQ.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/Mobile_Intf.h"
#include "plataforma/json/escritor.h"
#include "plataforma/json/leitor.h"

namespace {

using contrato::CampoInfo;
using contrato::ClasseInfo;
using contrato::Tipo;
using contrato::TROArray;
using contrato::TROComplexType;

class Registro : public ::testing::Environment {
public:
  // Only the two device units: the library may hold other units with classes of the same name.
  void SetUp() override {
    Mobile_Intf::Registrar();
    DBDispositivos_Intf::Registrar();
  }
};
[[maybe_unused]] const auto* const kRegistro = ::testing::AddGlobalTestEnvironment(new Registro);

// Distinct, non-zero values for every field, two elements in every list, nested levels filled
// down to a fixed depth (the macro fields nest into themselves).
void Preencher(TROComplexType& obj, int semente, int profundidade);

void PreencherValor(const contrato::TipoDado& t, void* p, int semente) {
  switch (t.tipo) {
    case Tipo::Integer: *static_cast<int32_t*>(p) = -1000 - semente; break;
    case Tipo::Int64: *static_cast<int64_t*>(p) = 5'000'000'000LL + semente; break;
    case Tipo::Double: *static_cast<double*>(p) = semente + 0.25; break;
    case Tipo::DateTime: *static_cast<double*>(p) = 45000.5 + semente; break;
    case Tipo::String:
    case Tipo::WideString:
    case Tipo::Utf8String: *static_cast<std::string*>(p) = "Situação " + std::to_string(semente); break;
    case Tipo::Bytes: *static_cast<std::string*>(p) = std::string("\x02\x80\xff\x00\x41", 5); break;
    case Tipo::Boolean: *static_cast<bool*>(p) = true; break;
    case Tipo::Enum: *static_cast<uint8_t*>(p) = static_cast<uint8_t>(t.Enum->Valores.size() - 1); break;
    case Tipo::Variant: *static_cast<contrato::Variant*>(p) = contrato::Variant("v" + std::to_string(semente)); break;
    default: FAIL() << "kind without a value";
  }
}

void PreencherArray(TROArray& a, int semente, int profundidade) {
  a.Resize(2);
  for (int32_t i = 0; i < 2; ++i) {
    void* ref = a.GetItemRef(i);
    if (a.GetItemType().tipo == Tipo::Struct)
      Preencher(*static_cast<TROComplexType*>(ref), semente + i, profundidade - 1);
    else
      PreencherValor(a.GetItemType(), ref, semente + i);
  }
}

void Preencher(TROComplexType& obj, int semente, int profundidade) {
  if (profundidade <= 0) return;
  if (obj.ClassInfo().EhArray) return PreencherArray(static_cast<TROArray&>(obj), semente, profundidade);
  for (const CampoInfo* c : obj.ClassInfo().Publicados()) {
    ++semente;
    if (c->Tipo.tipo == Tipo::Struct || c->Tipo.tipo == Tipo::Array)
      Preencher(c->Obter(obj), semente * 10, profundidade - 1);
    else
      PreencherValor(c->Tipo, c->Endereco(obj), semente);
  }
}

std::string ParaJson(const TROComplexType& obj) {
  std::string saida;
  plataforma::json::Escritor e(saida);
  ObjetoToJSon({}, obj, e, false);
  return saida;
}

std::vector<std::string> Nomes(const std::vector<const CampoInfo*>& campos) {
  std::vector<std::string> r;
  for (auto* c : campos) r.emplace_back(c->Nome);
  return r;
}

struct Familia {
  const char* nome;
  std::vector<const char*> classes;  // every struct and array class of the family
  const char* maior;                 // its largest type
  std::vector<std::string> declarada;
  std::vector<std::string> ordenada;  // empty: the same as declared
};

const std::vector<std::string> kPontos = {"AberturaPorta",
                                          "Chuva",
                                          "Codigo",
                                          "Consumo",
                                          "ConsumoAbsoluto",
                                          "DataHora",
                                          "DataHoraGMT",
                                          "EmColeta",
                                          "Eventos",
                                          "FechamentoPorta",
                                          "Frenagem",
                                          "GiroMotor",
                                          "Hodometro",
                                          "HodometroRelativo",
                                          "HodometroSobra",
                                          "Horimetro",
                                          "Ignicao",
                                          "Latitude",
                                          "Longitude",
                                          "Parado",
                                          "Peso",
                                          "RFIDs",
                                          "SensoresTemperatura",
                                          "SequencialControleVeiculo",
                                          "SinalCelular",
                                          "SinalGPS",
                                          "Temperatura",
                                          "TempoMovimento",
                                          "Trena",
                                          "TrenaDelta",
                                          "Velocidade"};

const std::vector<std::string> kVeiculo = {"Calibracao_FatorCalibragem",
                                           "Calibracao_Hodometro",
                                           "Calibracao_HodometroCalibrado",
                                           "Calibracao_PulsosAcumulados",
                                           "CgVeiculoCrc",
                                           "CgVeiculoCrc_Mobile",
                                           "Chave_Estrangeira",
                                           "CodigoDispositivo",
                                           "CodigoGrupoCgVeiculo",
                                           "CodigoOperacao",
                                           "CodigoTipoDispositivo",
                                           "CodigoVeiculo",
                                           "ConsumoAbsolutoAnterior",
                                           "CRC_Hodometro",
                                           "CRC_HodometroDelta",
                                           "CRC_Horimetro",
                                           "CRC_HorimetroDelta",
                                           "DataHoraBaixaHistorico",
                                           "DataHoraBaixaHistoricoCan",
                                           "DataHoraUltimaInformacao",
                                           "DataHora_UltimaInconformidade",
                                           "EmColeta",
                                           "Empresa",
                                           "EmpresaOperacaoTempoReal",
                                           "EstatisticoParcial",
                                           "Hodometro",
                                           "HodometroAnterior",
                                           "HodometroAnteriorSobra",
                                           "HodometroSobra",
                                           "Horimetro",
                                           "IdentificadorTipoDispositivo",
                                           "Identificador_Veiculo",
                                           "IDPacote",
                                           "IDPacoteCan",
                                           "Ignicao",
                                           "Latitude",
                                           "Longitude",
                                           "NumeroSerie",
                                           "NumeroSerieKEYB",
                                           "Placa",
                                           "SequencialMacro",
                                           "SessaoMacro",
                                           "UltimoPeriodicoConhecido",
                                           "VeiculoOperacaoTempoReal",
                                           "VersaoFW",
                                           "VersaoHW",
                                           "Versao_FW_KEY"};

const std::vector<std::string> kMobile = {"CabecalhoPacote",
                                          "CodigoCliente",
                                          "CodigoDispositivo_Mobile",
                                          "Codigo_Repositorio",
                                          "Codigo_Setor",
                                          "Consumo_Absoluto",
                                          "CRC",
                                          "DataHora",
                                          "DataHoraGMT",
                                          "Hodometro",
                                          "Horimetro",
                                          "IDBaixa",
                                          "IDCampo",
                                          "IDFuncao",
                                          "IDPacote",
                                          "Latitude",
                                          "ListaCampos",
                                          "Longitude",
                                          "Matricula",
                                          "NumeroSerieAVL",
                                          "NumeroSerieMobile",
                                          "Senha",
                                          "SeqTabelaDinamica",
                                          "Sessao",
                                          "TempoSLA",
                                          "VersaoArvore"};

const std::vector<Familia>& Familias() {
  static const std::vector<Familia> f = {
      {"Posicao",
       {"TLocalizacaoZORO", "TPeriodicosRecebidos", "TEventosRecebidos", "ListaLocalizacaoZORO",
        "ListaPeriodicosRecebidos", "ListaEventosRecebidos"},
       "TPeriodicosRecebidos",
       {"NumeroSerie", "Tecnologia", "Posicao", "Parado", "Status", "PossuiHistorico"},
       {"NumeroSerie", "Parado", "Posicao", "PossuiHistorico", "Status", "Tecnologia"}},
      {"Historico",
       {"THistoricoRastreamento", "TPontosBaixaRastreamento", "TPeso", "TSensorTemperaturaHistorico",
        "TAcumularBaixaHistorico", "ListaHistoricoRastreamento", "ListaPontosBaixaHistorico",
        "ListaEventosBaixaHistorico", "ListaRFID", "ListaSensoresTemperaturaHistorico", "AcumularBaixaHistorico"},
       "THistoricoRastreamento",
       {"PontosLista", "IDPacotes", "CodPendencia", "NumeroSerie", "Dispositivo", "Tecnologia", "TipoBaixa",
        "UltimaPosicaoConhecida", "Versao"},
       {"CodPendencia", "Dispositivo", "IDPacotes", "NumeroSerie", "PontosLista", "Tecnologia", "TipoBaixa",
        "UltimaPosicaoConhecida", "Versao"}},
      {"PontosHistorico", {"TPontosBaixaRastreamento"}, "TPontosBaixaRastreamento", kPontos, {}},
      {"Veiculo", {"TVeiculoBaixaHistorico", "ListaVeiculoBaixaHistorico"}, "TVeiculoBaixaHistorico", kVeiculo, {}},
      {"Estatisticos",
       {"TEstatisticoZORO", "TEstatisticoZORO_Eventos", "TEstatisticoTempoFaixaGiro",
        "TEstatisticoTempoFaixaVelocidade", "TEstatisticoTempoPedalAcelerador", "TEstatistico", "ListaEstatistico",
        "ListaEstatisticosZORO", "ListaEventosEstatisticos"},
       "TEstatistico",
       {"Estatistico", "NumeroSerie", "IdentificadorDispositivo", "Tecnologia", "TipoBaixa"},
       {"Estatistico", "IdentificadorDispositivo", "NumeroSerie", "Tecnologia", "TipoBaixa"}},
      {"AlarmesV2",
       {"TAlarmesV2", "TEventosRecebidosV2", "TAPCEventos", "TAPCEventosInfo", "ListaEventosRecebidosV2",
        "Lista_AlarmesV2", "Lista_Inf_Dinamicas", "ListaAPCEventos", "ListaAPCEventosInfo"},
       "TAlarmesV2",
       {"DataHora", "DataHoraGMT", "Evento", "Hodometro", "Horimetro", "Informacoes_Dinamicas", "Latitude", "Longitude",
        "Motorista", "Nivel_Celular", "Precisao_GPS", "Serial_Sincronizacao", "Sincronizador_Evento", "Velocidade"},
       {}},
      {"ArvoreAlarmes",
       {"TAlarmesTecnologia", "TAlarmesTipoDispositivos", "TAlarmesEventos", "TAlarmesEventosParametros",
        "ListaAlarmesTecnologia", "ListaAlarmesTiposDispositivos", "ListaAlarmesEventos", "ListaAlarmesEventosParam"},
       "TAlarmesEventosParametros",
       {"Posicao", "TempoValidacao", "Escala"},
       {"Escala", "Posicao", "TempoValidacao"}},
      {"Mobile", {"TMobile", "TMobileCampos", "ListaMobile", "ListaMobileCampos"}, "TMobile", kMobile, {}},
      {"DadosMacros",
       {"TDadosMacros", "TConsultaMacrosMobile", "TStatusMobileInfo", "ListaDadosMacros"},
       "TDadosMacros",
       {"ListaDados", "Dispositivo", "Tecnologia", "TipoBaixa", "TunelOrigem", "ConsultaMobile", "StatusMobileInfo"},
       {"ConsultaMobile", "Dispositivo", "ListaDados", "StatusMobileInfo", "Tecnologia", "TipoBaixa", "TunelOrigem"}},
      {"MacrosTeclado",
       {"TMacros_Funcoes", "TMacros_Campos", "TBaixaMacros", "TLoginTeclado", "TMacros_Veiculo", "TMacros_Mascara",
        "TMacros_Sequencial", "ListaFuncoes", "ListaCampos", "ListaBaixaMacros", "ListaMacros_Mascara",
        "ListaMacros_Sequencial", "ListaMacros_Veiculo"},
       "TMacros_Funcoes",
       {"Pacote_Inf", "Data_Hora", "Hodometro_Acumulado", "Latitude", "Longitude", "Horimetro", "Versao_Arvore", "PK",
        "ID_Funcao", "Lista_Campos"},
       {"Data_Hora", "Hodometro_Acumulado", "Horimetro", "ID_Funcao", "Latitude", "Lista_Campos", "Longitude",
        "Pacote_Inf", "PK", "Versao_Arvore"}},
      {"Comandos",
       {"TNovaPendenciaDispositivo", "TEnvioComandos", "TDadosMensagem", "TComandosEnviados",
        "ListaNovasPendenciasDispositivos", "PendeciasDeEnvioPV", "ListaEnvioComandos", "ListaComandosEnviados",
        "ListaRemoverComandosGrid"},
       "TEnvioComandos",
       {"CodigoDispositivo", "CodigoGrupoCRC", "CodigoTipoDispositivo", "CodigoVeiculo", "CRC", "Descricao",
        "IdentificadorDispositivo", "IdentificadorTecnologia", "NumeroSerie", "NumeroSerieMobile", "TipoComando",
        "TunelOrigem", "Ultima_DataHora", "UltimoSerial", "VersaoFW", "VersaoFW_Key", "VersaoHW"},
       {}},
      {"FusoHorario",
       {"TGMT", "TVeiculoFusoHorario", "TEmpresaFusoHorario", "TFusos", "TPontoLatLon", "ListaVeiculoFusoHorario",
        "ListaEmpresasFusoHorario", "ListaFusos", "ListaPontosLatLon"},
       "TVeiculoFusoHorario",
       {"CodigoEmpresa", "FusoHorarioOficial", "FusoHorarioVerao", "HorarioVeraoFimAVL", "HorarioVeraoInicioAVL",
        "NumeroSerie", "UsarGMTOperacao"},
       {}},
      {"Consultas",
       {"TParametrosQuery", "TResultadoQuery", "ParametroRetorno", "TDadosVeiculoQuorel", "TVeiculoCRC",
        "TVeiculoCRCDispositivo", "STR_BD", "TRetornoConsulta", "TUsuarioLogado", "ListaParametrosRetorno",
        "ListaDispositivos", "ListaAVLBD", "ListaVeiculoCRC", "ListaVeiculoCRCDispositivo", "ListaSTR_BD",
        "ListaParametrosQuery", "ListaResultadoQuery", "ListaString", "ListaVariant"},
       "ParametroRetorno",
       {"Nome", "Valor", "GUID"},
       {"GUID", "Nome", "Valor"}},
  };
  return f;
}

void PrintTo(const Familia& f, std::ostream* os) { *os << f.nome; }

class FamiliaContrato : public ::testing::TestWithParam<Familia> {};

TEST_P(FamiliaContrato, CadaTipoVaiAoJsonEVoltaIgual) {
  for (const char* nome : GetParam().classes) {
    SCOPED_TRACE(nome);
    auto original = contrato::CriarPorNome(nome);
    ASSERT_EQ(original->ClassName(), nome);
    Preencher(*original, 1, 4);
    const std::string json = ParaJson(*original);
    auto arvore = plataforma::json::Analisar(json);
    auto lido = JsonToObjetoRO(&arvore, original->ClassInfo());
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(ParaJson(*lido), json);
  }
}

TEST_P(FamiliaContrato, CamposDoMaiorTipoNaOrdemDeclaradaEOrdenada) {
  const Familia& f = GetParam();
  const ClasseInfo* classe = contrato::ProcurarClasse(f.maior);
  ASSERT_NE(classe, nullptr);
  EXPECT_EQ(Nomes(classe->Publicados()), f.declarada);
  EXPECT_EQ(Nomes(classe->Ordenados()), f.ordenada.empty() ? f.declarada : f.ordenada);
}

INSTANTIATE_TEST_SUITE_P(Dispositivos, FamiliaContrato, ::testing::ValuesIn(Familias()),
                         [](const auto& info) { return std::string(info.param.nome); });

// Every class of the two units belongs to one family above, so none escapes the round trip.
TEST(FamiliaContrato, TodasAsClassesDasUnidadesCobertas) {
  std::vector<std::string> cobertas;
  for (const auto& f : Familias())
    for (const char* c : f.classes) cobertas.emplace_back(c);
  int total = 0;
  for (const ClasseInfo* c : contrato::ClassesRegistradas()) {
    if (c->Unidade != "DBDispositivos_Intf" && c->Unidade != "Mobile_Intf") continue;
    ++total;
    EXPECT_NE(std::find(cobertas.begin(), cobertas.end(), c->Nome), cobertas.end()) << c->Nome;
  }
  EXPECT_EQ(total, 51 + 48 + 2 + 2);
}

TEST(Hodometro, CincoBilhoesDeMetrosVoltamDoJson) {
  DBDispositivos_Intf::TVeiculoBaixaHistorico veiculo;
  veiculo.Hodometro = 5'000'000'000LL;
  veiculo.HodometroAnterior = 4'999'999'999LL;
  veiculo.GetUltimoPeriodicoConhecido().Hodometro = 5'000'000'001LL;
  auto arvore = plataforma::json::Analisar(ParaJson(veiculo));
  auto lido = JsonToObjetoRO<DBDispositivos_Intf::TVeiculoBaixaHistorico>(&arvore);
  EXPECT_EQ(lido->Hodometro, 5'000'000'000LL);
  EXPECT_EQ(lido->HodometroAnterior, 4'999'999'999LL);
  EXPECT_EQ(lido->GetUltimoPeriodicoConhecido().Hodometro, 5'000'000'001LL);
}

}  // namespace
