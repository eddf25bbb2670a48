// Periodic positions into RASTREAMENTO_PERIODICO_TEMP. Once a second (or as soon as a
// transaction's worth waits) the worker takes its whole queue, identifies each vehicle by the
// tracker's serial number and writes the rows in blocks of up to kLinhasPorBloco per round trip
// (EXECUTE BLOCK), kLinhasPorTransacao rows per commit. A position already in the table (same
// unit and GMT time: a redelivery, or a try again after a lost connection) is written over. A
// group that fails for a row's own fault is rolled back and written again block by block, then
// row by row, so that one bad position costs only itself; a group that fails because the
// database went away goes back to the queue, whole, ahead of what came meanwhile.
//
// A position's message is acknowledged when its row is committed or when it is refused for good
// (a serial that is not in a vehicle list that did load, no coordinates, a row the table
// refuses). Until the first vehicle list has loaded, no serial is taken as unknown: the
// positions wait, and the load is tried again at 1, 2, 5, 10, 30 s, then every 30 s.
#include <random>

#include "componentes/Utils/FuncoesComuns.h"
#include "servidores/dbdispositivos/uProcessadores.h"

#include <algorithm>

namespace dbd {

using namespace plataforma::bd;

namespace {
constexpr const char* kSqlVeiculos =
    "SELECT DISTINCT D.NUMERO_SERIE, VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, VEI.PLACA, "
    "TD.CODIGO AS CODIGO_TIPO_DISPOSITIVO, VEI.CODIGO_GRUPO_CG, VEICRC.CRC AS CRC_VEICULO, TD.IDENTIFICADOR, "
    "VCM.CRC_HODOMETRO, VCM.DELTA_HODOMETRO, VCM.CRC_HORIMETRO, VCM.DELTA_HORIMETRO "
    "FROM VEICULOS_DISPOSITIVOS VD "
    "JOIN VEICULOS VEI ON VEI.CODIGO = VD.CODIGOVEICULO AND VEI.APAGADO = 'F' "
    "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
    "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA AND T.IDENTIFICADOR = '10' "
    "LEFT JOIN VEICULOS_CG_CRC VEICRC ON VEICRC.CODIGO_VEICULO = VD.CODIGOVEICULO AND "
    "VEICRC.DISPOSITIVO_IDENTIFICADOR = '00' "
    "LEFT JOIN VEICULOS_CALIBRACAO_MOBILE VCM ON VCM.CODIGOVEICULO = VD.CODIGOVEICULO "
    "WHERE VD.REMOVIDO = 'F' ORDER BY D.NUMERO_SERIE";

constexpr const char* kColunas =
    "CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, LONGITUDE, LATITUDE, VELOCIDADE, SINALCELULAR, "
    "SINALGPS, PARADO, DIRECAO, HODOMETRO, HODOMETRO_SOBRA, HORIMETRO, TIPO";
constexpr int kCampos = 15;
constexpr const char* kTipos[kCampos] = {"INTEGER", "INTEGER", "TIMESTAMP", "TIMESTAMP", "INTEGER",
                                         "INTEGER", "INTEGER", "INTEGER",   "INTEGER",   "CHAR(1)",
                                         "INTEGER", "INTEGER", "INTEGER",   "INTEGER",   "VARCHAR(10)"};

// A position is one unit's report at one GMT time (unique in the table): the broker delivers
// again what the store had not acknowledged when it died, and the second copy must land on the
// row of the first.
constexpr const char* kIdentidade = " MATCHING (CODIGODISPOSITIVO, DATAHORA_GMT)";

std::string SqlBloco(int n) {
  if (n == 1) {
    std::string s = std::string("UPDATE OR INSERT INTO RASTREAMENTO_PERIODICO_TEMP (") + kColunas + ") VALUES (";
    for (int c = 0; c < kCampos; ++c) s += fmt::format("{}:C{}_0", c ? ", " : "", c);
    return s + ")" + kIdentidade;
  }
  std::string cab = "EXECUTE BLOCK (", corpo;
  for (int r = 0; r < n; ++r) {
    corpo += std::string("UPDATE OR INSERT INTO RASTREAMENTO_PERIODICO_TEMP (") + kColunas + ") VALUES (";
    for (int c = 0; c < kCampos; ++c) {
      cab += fmt::format("{}C{}_{} {} = :C{}_{}", (r || c) ? "," : "", c, r, kTipos[c], c, r);
      corpo += fmt::format("{}:C{}_{}", c ? "," : "", c, r);
    }
    corpo += std::string(")") + kIdentidade + ";\n";
  }
  return cab + ") AS BEGIN\n" + corpo + "END";
}
}  // namespace

TPeriodicoRecebido MontarPeriodico(const std::string& numeroSerie, bool status, bool parado,
                                   const DBDispositivos_Intf::TLocalizacaoZORO& p, std::shared_ptr<void> conclusao) {
  TPeriodicoRecebido r;
  r.Conclusao = std::move(conclusao);
  r.NumeroSerie = numeroSerie;
  r.Parado = parado;
  r.Status = status;
  r.DataHora = p.DataHora;
  r.DataHoraGMT = p.DataHoraGMT;
  r.Direcao = p.Direcao;
  r.Latitude = p.Latitude;
  r.Longitude = p.Longitude;
  r.Velocidade = p.Velocidade;
  r.SinalCelular = p.SinalCelular;
  r.SinalGPS = p.SinalGPS;
  r.Hodometro = p.Hodometro;
  r.Horimetro = p.Horimetro;
  r.Tipo = p.Tipo;
  r.CRC_Veiculo = p.CRC_Veiculo;
  r.CRC_Hodometro = p.CRC_Hodometro;
  r.CRC_Horimetro = p.CRC_Horimetro;
  return r;
}

struct TProcessarPeriodico::TLinha {
  const TPeriodicoRecebido* P;
  size_t Indice;  // in the step's list
  int32_t CodigoVeiculo, CodigoDispositivo;
};

TProcessarPeriodico::TProcessarPeriodico(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarPeriodico", std::move(contexto), tempoEspera), sqlVeiculos_(kSqlVeiculos) {
  ultimaCarga_ = plataforma::Agora() - 1;
}

TProcessarPeriodico::~TProcessarPeriodico() { EncerrarThread(); }

void TProcessarPeriodico::InicializarVariaveisBD() { TProcessar::InicializarVariaveisBD(); }

void TProcessarPeriodico::AoPerderConexao() {
  blocos_.clear();
  parametrosBloco_.clear();
}

void TProcessarPeriodico::DefinirSqlVeiculos(std::string sql) {
  std::lock_guard g(mSql_);
  sqlVeiculos_ = sql.empty() ? std::string(kSqlVeiculos) : std::move(sql);
}

size_t TProcessarPeriodico::VeiculosEmCache() {
  std::lock_guard g(mCache_);
  return cache_.Tamanho();
}

size_t TProcessarPeriodico::NaFila() {
  std::lock_guard g(SecaoCritica);
  return fila_.size();
}

void TProcessarPeriodico::AdicionarDadosPeriodico(const std::string& numeroSerie, const std::string&, bool, bool status,
                                                  bool parado, const DBDispositivos_Intf::TLocalizacaoZORO& p,
                                                  std::shared_ptr<void> conclusao) {
  TPeriodicoRecebido r = MontarPeriodico(numeroSerie, status, parado, p, std::move(conclusao));
  Adicionar(r);
}

bool TProcessarPeriodico::Adicionar(TPeriodicoRecebido& r, std::stop_token parar) {
  bool acordar;
  {
    std::unique_lock g(SecaoCritica);
    const size_t limite = std::max<size_t>(1, contexto_.LimiteFila);
    if (fila_.size() >= limite && !filaFechada_) {
      // Full (the database is away and the broker is not holding the flow back): the handler
      // waits for the worker rather than drop the position or let memory grow.
      Acordar();
      cvFila_.wait(g, parar, [&] { return fila_.size() < limite || filaFechada_; });
    }
    if (filaFechada_) return false;
    fila_.push_back(std::move(r));
    QtdeNaFila = static_cast<int>(fila_.size());
    acordar = fila_.size() % kLinhasPorTransacao == 0;
  }
  // Under heavy traffic a full transaction's worth goes at once instead of waiting for the
  // second to end: the queue stays short and the cycle never has to catch up.
  if (acordar) Acordar();
  return true;
}

std::vector<TPeriodicoRecebido> TProcessarPeriodico::Retirar() {
  std::vector<TPeriodicoRecebido> r;
  {
    std::lock_guard g(SecaoCritica);
    filaFechada_ = true;
    r.swap(fila_);
    QtdeNaFila = 0;
  }
  cvFila_.notify_all();
  return r;
}

void TProcessarPeriodico::Adotar(std::vector<TPeriodicoRecebido> itens) {
  if (itens.empty()) return;
  {
    std::lock_guard g(SecaoCritica);
    itens.insert(itens.end(), std::make_move_iterator(fila_.begin()), std::make_move_iterator(fila_.end()));
    fila_.swap(itens);
    QtdeNaFila = static_cast<int>(fila_.size());
  }
  Acordar();
}

void TProcessarPeriodico::Devolver(std::vector<TPeriodicoRecebido>& local, const std::vector<char>& feito) {
  std::vector<TPeriodicoRecebido> volta;
  for (size_t i = 0; i < local.size(); ++i)
    if (!feito[i]) volta.push_back(std::move(local[i]));
  local.clear();
  Adotar(std::move(volta));
}

void TProcessarPeriodico::AtualizarVeiculosCG(const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& lista) {
  {
    std::lock_guard g(SecaoCritica);
    for (int i = 0; i < lista.GetCount(); ++i) {
      const auto* e = lista.GetItems(i);
      if (!e || e->IdentificadorDispositivo != "00") continue;
      auto c = std::make_unique<TipoGeoReferenciamento_Intf::TVeiculosAtualizarCG>();
      c->Assign(*e);
      listaCG_.push_back(std::move(c));
    }
  }
  Acordar();
}

void TProcessarPeriodico::CalibrarHodometroMobile(int32_t codigoVeiculo, int32_t delta, TNorvaleLogger* log,
                                                  std::shared_ptr<void> conclusao) {
  if (log) log->AdicionarFmt("CalibracaoHodometroMobile(%d, %d)", false, stDebug, codigoVeiculo, delta);
  std::lock_guard g(mCalibracoes_);
  calibracoes_.push_back({codigoVeiculo, delta, 0, 0, log, std::move(conclusao)});
}

void TProcessarPeriodico::CalibrarHorimetroMobile(int32_t codigoVeiculo, int32_t delta, TNorvaleLogger* log,
                                                  std::shared_ptr<void> conclusao) {
  if (log) log->AdicionarFmt("CalibracaoHorimetroMobile(%d, %d)", false, stDebug, codigoVeiculo, delta);
  std::lock_guard g(mCalibracoes_);
  calibracoes_.push_back({codigoVeiculo, delta, 1, 0, log, std::move(conclusao)});
}

void TProcessarPeriodico::CarregarVeiculos() {
  if ((plataforma::Agora() - ultimaCarga_) * 86400.0 <= 3.0) {
    LogProcessador().Adicionar(
        "TProcessarPeriodico.CarregarVeiculos [Não carregado por ter feito carga recente (< 3 seg)]", false, {},
        stDebug);
    return;
  }
  std::string passo = "Iniciar Transação";
  TCacheVeiculos novo;
  try {
    AbrirTransacao();
    passo = "CreateAndOpenDataSet";
    std::string sql;
    {
      std::lock_guard g(mSql_);
      sql = sqlVeiculos_;
    }
    TComando q(Transacao(), sql);
    q.Executar();
    while (q.Proximo()) {
      TVeiculoCache v;
      v.NumeroSerie = q.Campo(0u).AsString();
      v.CodigoVeiculo = q.Campo(1u).AsInteger();
      v.CodigoDispositivo = q.Campo(2u).AsInteger();
      v.Placa = q.Campo(3u).AsString();
      v.CodigoTipoDispositivo = q.Campo(4u).AsInteger();
      v.CodigoGrupoCgVeiculo = q.Campo(5u).AsInteger();
      v.CgVeiculoCrc = q.Campo(6u).AsInteger();
      v.IdentificadorTipoDispositivo = q.Campo(7u).AsString();
      v.CRC_Hodometro = q.Campo(8u).AsInteger();
      v.CRC_HodometroDelta = q.Campo(9u).AsInteger();
      v.CRC_Horimetro = q.Campo(10u).AsInteger();
      v.CRC_HorimetroDelta = q.Campo(11u).AsInteger();
      novo.Adicionar(std::move(v));
    }
    passo = "Commit";
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    // A lost database is logged once for the program, not once per try.
    if (!ErroDeConexao(e)) RegistrarErro("CarregarVeiculos." + passo, e);
    // The vehicles loaded before stay in use: an empty list would drop every position.
    throw;
  }
  ultimaCarga_ = plataforma::Agora();
  veiculosCarregados_ = true;
  std::lock_guard g(mCache_);
  cache_ = std::move(novo);
  LogProcessador().AdicionarFmt("TProcessarPeriodico.CarregarVeiculos [%d veículos]", false, stDebug,
                                static_cast<int>(cache_.Tamanho()));
}

TComando& TProcessarPeriodico::ComandoBloco(int n) {
  auto& c = blocos_[n];
  if (!c) {
    c = std::make_unique<TComando>(Transacao(), SqlBloco(n));
    auto& ps = parametrosBloco_[n];
    ps.clear();
    for (int r = 0; r < n; ++r)
      for (int k = 0; k < kCampos; ++k) ps.push_back(c->Parametro(fmt::format("C{}_{}", k, r)));
  }
  return *c;
}

void TProcessarPeriodico::GravarBloco(const TLinha* linhas, int n) {
  TComando& cmd = ComandoBloco(n);
  const auto& ps = parametrosBloco_[n];
  for (int r = 0; r < n; ++r) {
    const auto& l = linhas[r];
    const auto& p = *l.P;
    const TParametro* q = &ps[static_cast<size_t>(r) * kCampos];
    cmd.SetInteger(q[0], l.CodigoVeiculo);
    cmd.SetInteger(q[1], l.CodigoDispositivo);
    cmd.SetDateTime(q[2], p.DataHora);
    cmd.SetDateTime(q[3], p.DataHoraGMT);
    cmd.SetInteger(q[4], p.Longitude);
    cmd.SetInteger(q[5], p.Latitude);
    cmd.SetInteger(q[6], p.Velocidade);
    cmd.SetInteger(q[7], p.SinalCelular);
    cmd.SetInteger(q[8], p.SinalGPS);
    cmd.SetString(q[9], p.Parado ? "T" : "F");
    cmd.SetInteger(q[10], p.Direcao);
    if (p.Hodometro < 0) {
      cmd.SetNull(q[11]);
      cmd.SetNull(q[12]);
    } else {
      cmd.SetInt64(q[11], p.Hodometro / 1000);
      cmd.SetInt64(q[12], p.Hodometro % 1000);
    }
    cmd.SetInteger(q[13], p.Horimetro);
    cmd.SetString(q[14], p.Tipo);
  }
  cmd.Executar();
}

// Size of the block that starts at row i of n: full blocks, then the rest in blocks of 16, 4
// and 1, so that few statements get prepared.
namespace {
int TamanhoBloco(size_t restantes, int maximo) {
  const int n = static_cast<int>(std::min<size_t>(maximo, restantes));
  return n >= maximo ? maximo : n >= 16 ? 16 : n >= 4 ? 4 : 1;
}
}  // namespace

void TProcessarPeriodico::GravarLinhas(std::vector<TLinha>& linhas, std::vector<char>& feito) {
  // Groups of blocks in one transaction; a group that fails for a row's fault is written again
  // block by block (and a failed block row by row), so that one bad position costs only itself.
  // A lost connection goes up at once: the rows not committed go back to the queue.
  for (size_t g = 0; g < linhas.size(); g += kLinhasPorTransacao) {
    const size_t n = std::min<size_t>(kLinhasPorTransacao, linhas.size() - g);
    QtdeEmProcessamento = static_cast<int>(linhas.size() - g);
    try {
      AbrirTransacao();
      for (size_t i = 0; i < n;) {
        const int tam = TamanhoBloco(n - i, kLinhasPorBloco);
        GravarBloco(&linhas[g + i], tam);
        i += static_cast<size_t>(tam);
      }
      Transacao().Commit();
      linhasGravadas_ += n;
      for (size_t i = 0; i < n; ++i) feito[linhas[g + i].Indice] = 1;
    } catch (const std::exception& e) {
      ReverterTransacao(&Transacao());
      if (ErroDeConexao(e)) throw;
      GravarLinhasPorBloco(&linhas[g], n, feito);
    }
  }
}

void TProcessarPeriodico::GravarLinhasPorBloco(TLinha* linhas, size_t total, std::vector<char>& feito) {
  size_t i = 0;
  while (i < total) {
    const int tam = TamanhoBloco(total - i, kLinhasPorBloco);
    try {
      AbrirTransacao();
      GravarBloco(&linhas[i], tam);
      Transacao().Commit();
      linhasGravadas_ += tam;
      for (int k = 0; k < tam; ++k) feito[linhas[i + k].Indice] = 1;
    } catch (const std::exception& e) {
      ReverterTransacao(&Transacao());
      if (ErroDeConexao(e)) throw;
      if (tam == 1) {
        RegistrarErro(fmt::format("Inserir Periódico [{}]", linhas[i].P->NumeroSerie), e);
        feito[linhas[i].Indice] = 1;  // refused for good by the table: its message is done
      } else {
        // One bad row must not take the others with it: the block's rows go again one by one.
        for (int k = 0; k < tam; ++k) {
          try {
            AbrirTransacao();
            GravarBloco(&linhas[i + k], 1);
            Transacao().Commit();
            ++linhasGravadas_;
          } catch (const std::exception& e1) {
            ReverterTransacao(&Transacao());
            if (ErroDeConexao(e1)) throw;
            RegistrarErro(fmt::format("Inserir Periódico [{}]", linhas[i + k].P->NumeroSerie), e1);
          }
          feito[linhas[i + k].Indice] = 1;
        }
      }
    }
    i += static_cast<size_t>(tam);
  }
}

void TProcessarPeriodico::VerificarStatus(const TVeiculoCache& v, const TPeriodicoRecebido& p) {
  auto envio = Registro().EnvioComandos();
  if (!envio) return;
  if (v.CodigoGrupoCgVeiculo > 0 && v.CgVeiculoCrc != 0 && p.CRC_Veiculo != v.CgVeiculoCrc && !NaoEnviarCG) {
    DBDispositivos_Intf::TEnvioComandos c;
    c.TipoComando = "ECG";
    c.Descricao = "AEV";
    c.CodigoDispositivo = v.CodigoDispositivo;
    c.CodigoVeiculo = v.CodigoVeiculo;
    c.CRC = v.CgVeiculoCrc;
    c.CodigoGrupoCRC = v.CodigoGrupoCgVeiculo;
    c.CodigoTipoDispositivo = v.CodigoTipoDispositivo;
    c.UltimoSerial = v.CodigoTipoDispositivo;
    c.VersaoFW = std::to_string(v.CodigoGrupoCgVeiculo);
    c.VersaoHW = std::to_string(v.CgVeiculoCrc);
    c.NumeroSerie = p.NumeroSerie;
    c.IdentificadorDispositivo = v.IdentificadorTipoDispositivo;
    c.TunelOrigem = "00";
    envio->AdicionarComando(c);
  }
  EnviarCalibracao(v, &p, false);
}

void TProcessarPeriodico::Processar() {
  std::string passo = "Atualizar lista veiculo";
  if (recarregar_ && std::chrono::steady_clock::now() >= proximaCarga_) {
    recarregar_ = false;
    try {
      CarregarVeiculos();
      esperaCarga_.Zerar();
      proximaCarga_ = {};
    } catch (const std::exception& e) {
      recarregar_ = true;  // the list loaded before (if any) stays in use meanwhile
      ++cargasFalhas_;
      if (ErroDeConexao(e)) throw;  // tried again on the new attachment, right after it opens
      proximaCarga_ = std::chrono::steady_clock::now() + esperaCarga_.Proxima();
    }
  }
  // No vehicle list yet: every serial would look unknown and its position would be refused.
  // Positions, calibrations and configuration changes wait for the list instead.
  if (!veiculosCarregados_) return;
  ProcessarCalibracoes();

  passo = "Montar Lista de recebidos";
  std::vector<TPeriodicoRecebido> local;
  {
    std::lock_guard g(SecaoCritica);
    local.swap(fila_);
    QtdeNaFila = 0;
  }
  cvFila_.notify_all();
  std::vector<char> feito(local.size(), 0);
  try {
    std::vector<TLinha> linhas;
    linhas.reserve(local.size());
    {
      std::lock_guard g(mCache_);
      for (size_t i = 0; i < local.size(); ++i) {
        auto& p = local[i];
        const TVeiculoCache* v = cache_.Buscar(p.NumeroSerie);
        if (!v) {
          LogProcessador().AdicionarFmt("Veículo %s não identificado", false, stError, p.NumeroSerie);
          feito[i] = 1;
          continue;
        }
        if (p.Latitude != 0 && p.Longitude != 0) {
          linhas.push_back(TLinha{&p, i, v->CodigoVeiculo, v->CodigoDispositivo});
        } else {
          LogProcessador().AdicionarFmt("(Latitude = %d) e (Logitude = %d)", false, stDebug, p.Latitude, p.Longitude);
          feito[i] = 1;
        }
        if (p.Status && !p.VerificacoesFeitas) VerificarStatus(*v, p);
        p.VerificacoesFeitas = true;
      }
    }
    passo = "Inserir Periódicos";
    // Handlers run side by side, so positions arrive out of order; the mover reads a vehicle's
    // rows in key order as arrival order: each unit's rows of the batch get keys in time order.
    std::stable_sort(linhas.begin(), linhas.end(), [](const TLinha& a, const TLinha& b) {
      if (a.CodigoDispositivo != b.CodigoDispositivo) return a.CodigoDispositivo < b.CodigoDispositivo;
      return a.P->DataHoraGMT < b.P->DataHoraGMT;
    });
    if (!linhas.empty()) GravarLinhas(linhas, feito);
  } catch (const std::exception& e) {
    // Nothing taken is lost: what was not committed (or refused) goes back ahead of the queue.
    Devolver(local, feito);
    QtdeEmProcessamento = 0;
    if (ErroDeConexao(e)) throw;  // the worker re-opens its attachment and tries them again
    recarregar_ = true;
    ReverterTransacao(&Transacao());
    RegistrarErro(passo, e);
  }
  QtdeEmProcessamento = 0;
  local.clear();  // committed: the messages are done
  ProcessarCG();
}

void TProcessarPeriodico::ProcessarCG() {
  std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TVeiculosAtualizarCG>> cg;
  {
    std::lock_guard g(SecaoCritica);
    cg.swap(listaCG_);
  }
  auto envio = Registro().EnvioComandos();
  for (const auto& dono : cg) {
    const auto* e = dono.get();
    try {
      std::lock_guard g(mCache_);
      const TVeiculoCache* v = cache_.Buscar(e->NumeroSerie);
      if (!v) {
        LogProcessador().Adicionar("Veículo não identificado para envio de CG: " + e->NumeroSerie, false, {}, stDebug);
        continue;
      }
      if (!envio) continue;
      DBDispositivos_Intf::TEnvioComandos c;
      c.TipoComando = "ECG";
      c.Descricao = "AEV";
      c.CodigoDispositivo = v->CodigoDispositivo;
      c.CodigoVeiculo = v->CodigoVeiculo;
      c.CRC = std::atoi(e->NovoCRC.c_str());
      c.CodigoGrupoCRC = e->CodigoGrupoCGVeiculo;
      c.CodigoTipoDispositivo = e->CodigoTipoDispositivo;
      c.UltimoSerial = e->CodigoTipoDispositivo;
      c.VersaoFW = std::to_string(e->CodigoGrupoCGVeiculo);
      c.VersaoHW = std::to_string(v->CgVeiculoCrc);
      c.NumeroSerie = v->NumeroSerie;
      c.IdentificadorDispositivo = v->IdentificadorTipoDispositivo;
      c.TunelOrigem = "00";
      envio->AdicionarComando(c);
    } catch (const std::exception& ex) {
      RegistrarErro("Atualizar CG", ex);
    }
  }
}

void TProcessarPeriodico::EnviarCalibracao(const TVeiculoCache& v, const TPeriodicoRecebido* p, bool forcado) {
  auto envio = Registro().EnvioComandos();
  if (!envio) return;
  auto comando = [&](const char* tipo, const char* descricao, int32_t crc, int32_t delta) {
    DBDispositivos_Intf::TEnvioComandos c;
    c.TipoComando = tipo;
    c.Descricao = descricao;
    c.CodigoDispositivo = v.CodigoDispositivo;
    c.CodigoVeiculo = v.CodigoVeiculo;
    c.CRC = v.CgVeiculoCrc;
    c.CodigoGrupoCRC = v.CodigoGrupoCgVeiculo;
    c.CodigoTipoDispositivo = v.CodigoTipoDispositivo;
    c.UltimoSerial = v.CodigoTipoDispositivo;
    c.VersaoFW = std::to_string(crc);
    c.VersaoHW = std::to_string(delta);
    c.NumeroSerie = v.NumeroSerie;
    c.IdentificadorDispositivo = v.IdentificadorTipoDispositivo;
    c.TunelOrigem = "00";
    envio->AdicionarComando(c);
  };
  if (v.CRC_Hodometro > 0 && (forcado || (p && p->CRC_Hodometro != v.CRC_Hodometro)))
    comando("COM", "Calibração Hodometro Mobile", v.CRC_Hodometro, v.CRC_HodometroDelta);
  if (v.CRC_Horimetro > 0 && (forcado || (p && p->CRC_Horimetro != v.CRC_Horimetro)))
    comando("CIM", "Calibração Horimetro Mobile", v.CRC_Horimetro, v.CRC_HorimetroDelta);
}

int32_t TProcessarPeriodico::NovoCRCCalibracao(int32_t atual) {
  thread_local std::mt19937 g{std::random_device{}()};
  std::uniform_int_distribution<int32_t> d(1, 65535);
  int32_t n;
  do n = d(g);
  while (n == atual);
  return n;
}

void TProcessarPeriodico::ProcessarCalibracoes() {
  std::vector<TCalibracao> local;
  {
    std::lock_guard g(mCalibracoes_);
    local.swap(calibracoes_);
  }
  for (size_t i = 0; i < local.size(); ++i) {
    auto& c = local[i];
    try {
      std::lock_guard g(mCache_);
      TVeiculoCache* v = cache_.BuscarPorCodigo(c.CodigoVeiculo);
      const char* nome = c.Tipo == 1 ? "Horimetro" : "Hodometro";
      if (!v) {
        LogCalibracao(c).AdicionarFmt(
            "Calibração Mobile: Veículo [%d] não foi identificado para Calibrar [%s] com Valor [%d]", false, stError,
            c.CodigoVeiculo, nome, c.Delta);
        continue;
      }
      AbrirTransacao();
      TComando upd(Transacao(),
                   "UPDATE VEICULOS_CALIBRACAO_MOBILE SET CRC_HODOMETRO = COALESCE(:CRC_HODOMETRO, CRC_HODOMETRO), "
                   "DELTA_HODOMETRO = COALESCE(:DELTA_HODOMETRO, DELTA_HODOMETRO), CRC_HORIMETRO = "
                   "COALESCE(:CRC_HORIMETRO, CRC_HORIMETRO), DELTA_HORIMETRO = COALESCE(:DELTA_HORIMETRO, "
                   "DELTA_HORIMETRO) WHERE CODIGOVEICULO = :CODIGOVEICULO");
      upd.SetInteger("CODIGOVEICULO", c.CodigoVeiculo);
      if (c.CRC == 0) c.CRC = NovoCRCCalibracao(c.Tipo == 1 ? v->CRC_Horimetro : v->CRC_Hodometro);
      if (c.Tipo == 1) {
        upd.SetInteger("CRC_HORIMETRO", c.CRC);
        upd.SetInteger("DELTA_HORIMETRO", c.Delta);
      } else {
        upd.SetInteger("CRC_HODOMETRO", c.CRC);
        upd.SetInteger("DELTA_HODOMETRO", c.Delta);
      }
      upd.Executar();
      Transacao().Commit();
      LogCalibracao(c).AdicionarFmt("Calibração Mobile: Veículo [%d] Alterou Calibrar [%s] com Valor [%d]", false,
                                    stError, c.CodigoVeiculo, nome, c.Delta);
      if (c.Tipo == 1) {
        v->CRC_Horimetro = c.CRC;
        v->CRC_HorimetroDelta = c.Delta;
      } else {
        v->CRC_Hodometro = c.CRC;
        v->CRC_HodometroDelta = c.Delta;
      }
      EnviarCalibracao(*v, nullptr, true);
    } catch (const std::exception& e) {
      ReverterTransacao(&Transacao());
      if (ErroDeConexao(e)) {
        // This request and the ones after it wait for the new attachment (its checksum is kept,
        // so the try again writes the same).
        std::lock_guard g(mCalibracoes_);
        calibracoes_.insert(calibracoes_.begin(), local.begin() + static_cast<std::ptrdiff_t>(i), local.end());
        throw;
      }
      RegistrarErro("ProcessarCalibracoes", e);
    }
  }
}

}  // namespace dbd
