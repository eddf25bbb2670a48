// The collection-status feeder's per-vehicle object and its database access, on a seeded embedded
// database: points classified against open sectors, what was sent recorded in the control rows,
// sequence gaps and restarts answered from the database, nothing sent twice.
#include <fmt/format.h>

#include <set>

#include "contrato/ServidorDataBase_Intf.h"
#include "servidores/historico/uAlimentadorStatusColeta.h"
#include "servidores/historico/uCargaInicialStatusSetores.h"
#include "servidores/historico/uSetorRealizadoHistoricos.h"
#include "tests/servidores/historico/suporte_historico.h"

namespace {

using namespace teste_hist;
using namespace alim;

// TDateTime counts days, so a minute is 1/1440. In the same unit 3.0 / 24 is the three hours
// between local time and GMT, and i / 86400.0 is i seconds.
constexpr double kMinuto = 1.0 / 1440.0;

// Runs the per-vehicle object on one seeded vehicle. Rows reach it through the database (Gravar,
// AbrirSetor) and messages through Mensagem; whatever it sends lands in enviados, which the checks
// read back through Sequencias.
class AlimentadorSetores : public BancoHistorico {
protected:
  // PrepararBanco has to come before Veiculo, Dispositivo and the insert, which all work on the
  // database it sets up. The sector 7001 added last is the one AbrirSetor's rows point to.
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    PrepararBanco(::testing::UnitTest::GetInstance()->current_test_info()->name(), "NORVALE_STATUS_COLETA",
                  "status_coleta");
    cfg = ctx.Banco;
    veiculo = static_cast<int32_t>(Veiculo(ns));
    disp = static_cast<int32_t>(Dispositivo(ns));
    // Points of the last half hour: after the start of a never-sent vehicle (today 0:00 minus
    // the apontamento wait).
    t0 = plataforma::AgoraUTC() - 30 * kMinuto;
    Executar("INSERT INTO SETORES (CODIGO, APELIDO, CHAVE_ESTRANGEIRA) VALUES (7001, 'S-7001', 'CH1')");
  }
  // The callback stores its own copy of the message, so a test can look at it after Processar has
  // returned. A second call builds another object on the same vehicle and database, which is how a
  // restart is played.
  std::unique_ptr<TSetorRealizadoHistoricos> Novo(int32_t timeoutMacro = 7200) {
    return std::make_unique<TSetorRealizadoHistoricos>(
        veiculo, banco.get(), timeoutMacro, ns,
        [this](const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp& m, bool) {
          ASSERT_EQ(m.GetCount(), 1);
          auto c = std::make_unique<VeiculoTramix_dbDisp>();
          c->Assign(*m.GetItems(0));
          enviados.push_back(std::move(c));
        });
  }
  // A stored history row; local time 3 hours before GMT.
  int64_t Gravar(int i, int32_t seq) {
    // The same numbering as in Mensagem, so a stored row and the message point with the same index
    // are one point: index 2 is code 500002 in both.
    const int64_t codigo = 500000 + i;
    Executar(fmt::format(
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, "
        "SEQUENCIAL_CONTROLE_VEICULO, EM_COLETA, LATITUDE, LONGITUDE) VALUES ({}, {}, {}, '{}', '{}', {}, 'F', "
        "-23000000, -46000000)",
        codigo, veiculo, disp, Texto(Gmt(i) - 3.0 / 24), Texto(Gmt(i)), seq));
    return codigo;
  }
  TDateTime Gmt(int i) const { return t0 + i * kMinuto; }
  // Keeps the milliseconds, so that a time written to the database still matches the unrounded one
  // carried by a message.
  static std::string Texto(TDateTime t) { return plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss.zzz", t); }
  // A message as the history store sends it, points i0..i1 (sequence = index + 1).
  std::unique_ptr<VeiculoTramix_dbDisp> Mensagem(int i0, int i1, bool codigos = true) {
    // Builds the message only and stores nothing. A test that expects the object to find these
    // points in the database must call Gravar for them as well. Mensagem(3, 4) carries sequences 4
    // and 5.
    auto v = std::make_unique<VeiculoTramix_dbDisp>();
    v->Codigo = veiculo;
    v->CodigoDispositivoAVL = disp;
    v->NumeroSerieAVL = ns;
    for (int i = i0; i <= i1; ++i) {
      auto& p = v->GetListaHistoricosBus().Add();
      p.Codigo = codigos ? 500000 + i : 0;
      p.DataHoraGMT = Gmt(i);
      p.DataHora = Gmt(i) - 3.0 / 24;
      p.SequencialControleVeiculo = i + 1;
      p.EmColeta = "F";
    }
    return v;
  }
  // Takes local times, not GMT. With fimLocal left at 0 the end is written as NULL, which leaves
  // the sector open; floor drops the time of day, so DATA_EXECUCAO is midnight of the starting
  // day.
  void AbrirSetor(int64_t codigo, TDateTime inicioLocal, int32_t controle = 11, TDateTime fimLocal = 0) {
    Executar(fmt::format(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGODISPOSITIVOAPONTAMENTO, CONTROLE, "
        "DATA_EXECUCAO, DATAHORA_INICIO, DATAHORA_FIM) VALUES ({}, 7001, {}, 77, {}, '{}', '{}', {})",
        codigo, veiculo, controle, Texto(std::floor(inicioLocal)), Texto(inicioLocal),
        fimLocal > 0 ? "'" + Texto(fimLocal) + "'" : std::string("NULL")));
    // The sector's control row, not yet processed. The object updates it as points go out, and the
    // first test checks it for the time of the last history.
    Executar(fmt::format(
        "INSERT INTO SETORES_REALIZADOS_CONTROLE (CODIGO_SETORES_REALIZADOS, PROCESSADO) VALUES ({}, 'F')", codigo));
  }
  // Every sequence number sent so far, each once.
  std::vector<int32_t> Sequencias() {
    // Joins all messages in the order they were sent, so a comparison with a fixed list checks
    // order as well as content.
    std::vector<int32_t> r;
    for (auto& v : enviados)
      for (int i = 0; i < v->GetListaHistoricosBus().GetCount(); ++i)
        r.push_back(v->GetListaHistoricosBus().GetItems(i)->SequencialControleVeiculo);
    return r;
  }
  // A set drops duplicates, so {1, 2, 2} gives sizes 2 and 3 and fails.
  static void SemRepeticao(const std::vector<int32_t>& s) {
    EXPECT_EQ(std::set<int32_t>(s.begin(), s.end()).size(), s.size()) << "a point went twice";
  }

  const std::string ns = "N0000005";
  int32_t veiculo = 0, disp = 0;
  TDateTime t0 = 0;
  // For the TCargaInicialStatusSetores objects that are built with a null database pointer and get
  // these settings in its place.
  dbd::TConfigBanco cfg;
  // Belongs to the fixture and not to the object under test, so it still holds the earlier
  // messages after a restart and can show a point sent by both objects.
  std::vector<std::unique_ptr<VeiculoTramix_dbDisp>> enviados;
};

// Follows one vehicle through four steps that build on each other: first send from the database, a
// packet in sequence, a gap, and a restart. Each step relies on the last sequence reached by the
// one before.
TEST_F(AlimentadorSetores, SetorDeTecladoCarimbaOsPontosEMoveOsControles) {
  // Starts ten minutes before point 0, in local time, so every point of the test falls inside the
  // sector.
  AbrirSetor(9001, Gmt(0) - 3.0 / 24 - 10 * kMinuto);
  for (int i = 0; i < 3; ++i) Gravar(i, i + 1);
  auto o = Novo();
  ASSERT_EQ(o->SetoresRealizados().size(), 1u);
  ASSERT_GT(o->CodigoControle(), 0);
  // A never-sent vehicle: the first message is read from the database instead.
  o->AddHistorico(*Mensagem(0, 2));
  ASSERT_TRUE(o->Processar(0));
  ASSERT_EQ(enviados.size(), 1u);
  const auto& l = enviados[0]->GetListaHistoricosBus();
  ASSERT_EQ(l.GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l.GetItems(i)->InfoSetor, "H");
    EXPECT_EQ(l.GetItems(i)->CodigoSetor, 7001);
    EXPECT_EQ(l.GetItems(i)->CodigoSetorRealizado, 9001);
    EXPECT_EQ(l.GetItems(i)->ApelidoSetor, "S-7001");
    EXPECT_EQ(l.GetItems(i)->ControleMacro, "11");
  }
  EXPECT_EQ(enviados[0]->NumeroSerieAVL, ns);
  // Three points went, with codes 500000 to 500002, and the vehicle's control row must name the
  // last of them. A restarted object starts from this row.
  EXPECT_EQ(Contar(fmt::format("SELECT CODIGOULTIMO_HISTORICO FROM SETORES_REALIZADOS_CONTROLE_VEI WHERE "
                               "CODIGOVEICULO = {}",
                               veiculo)),
            500002);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM SETORES_REALIZADOS_CONTROLE WHERE CODIGO_SETORES_REALIZADOS = 9001 AND "
                   "DATAHORA_GMT_HISTORICO IS NOT NULL AND PROCESSADO = 'F'"),
            1);

  // The next packet in sequence is appended and only it goes.
  Gravar(3, 4);
  Gravar(4, 5);
  // The last sequence sent was 3 and this packet starts at 4, so there is no gap and the two
  // points are taken from the message itself.
  o->AddHistorico(*Mensagem(3, 4));
  ASSERT_TRUE(o->Processar(0));
  ASSERT_EQ(enviados.size(), 2u);
  EXPECT_EQ(enviados[1]->GetListaHistoricosBus().GetCount(), 2);

  // A gap in the sequence (6 and 7 never came): the database is read, what it holds goes once.
  Gravar(5, 6);
  Gravar(6, 7);
  Gravar(7, 8);
  // The message holds sequence 8 alone while the last one sent was 5. Sequences 6 and 7 exist only
  // as rows, so the full list 1 to 8 proves the database was read, and that 8, present in both
  // places, was not doubled.
  o->AddHistorico(*Mensagem(7, 7));
  ASSERT_TRUE(o->Processar(0));
  SemRepeticao(Sequencias());
  EXPECT_EQ(Sequencias(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  // Restart: a new object reads the control row; the same message again sends nothing.
  o.reset();
  auto o2 = Novo();
  // Sequences 6 to 8 again, all sent by the previous object. The total must stay at 8.
  o2->AddHistorico(*Mensagem(5, 7));
  ASSERT_TRUE(o2->Processar(0));
  SemRepeticao(Sequencias());
  EXPECT_EQ(Sequencias().size(), 8u);
}

TEST_F(AlimentadorSetores, MaisDe2500PontosSaemEmMensagensDe2500) {
  AbrirSetor(9002, Gmt(0) - 3.0 / 24 - 10 * kMinuto);
  auto o = Novo();
  ASSERT_TRUE(o->Processar(0));  // the (empty) database read: the buffer is no longer full
  EXPECT_FALSE(o->BufferCheio());
  // Indexes 0 to 2500 make 2501 points, one more than a message takes, so the split must be 2500
  // and 1.
  auto m = Mensagem(0, 2500);
  // Mensagem spaces points a minute apart, which would spread these over some 42 hours; at a
  // second apart they cover about 42 minutes. Both times must be moved together to keep the three
  // hours between them.
  for (int i = 0; i < m->GetListaHistoricosBus().GetCount(); ++i)
    m->GetListaHistoricosBus().GetItems(i)->DataHoraGMT = t0 + i / 86400.0;  // a point a second
  for (int i = 0; i < m->GetListaHistoricosBus().GetCount(); ++i)
    m->GetListaHistoricosBus().GetItems(i)->DataHora = t0 + i / 86400.0 - 3.0 / 24;
  o->AddHistorico(*m);
  ASSERT_TRUE(o->Processar(0));
  ASSERT_EQ(enviados.size(), 2u);
  EXPECT_EQ(enviados[0]->GetListaHistoricosBus().GetCount(), 2500);
  EXPECT_EQ(enviados[1]->GetListaHistoricosBus().GetCount(), 1);
  SemRepeticao(Sequencias());
  EXPECT_EQ(o->TamanhoBuffer(), 0u);
}

// The buffer stops at 1500 points. From 1499 it takes the first of the ten offered, sequence 1500,
// and leaves 1501 to 1509 out; UltimoSequencial must stay at the last one taken, or the rest would
// be passed over.
TEST_F(AlimentadorSetores, BufferDe1499MaisDezRecebeUmPontoEFicaCheio) {
  auto o = Novo();
  // The first pass reads the empty database and clears the full mark a new object starts with.
  // Without it the message would not be taken into the buffer but replaced by a database read.
  ASSERT_TRUE(o->Processar(3600));
  o->AddHistorico(*Mensagem(0, 1498));
  ASSERT_TRUE(o->Processar(3600));  // no sector: everything held for the hour
  ASSERT_EQ(o->TamanhoBuffer(), 1499u);
  EXPECT_FALSE(o->BufferCheio());
  o->AddHistorico(*Mensagem(1499, 1508));
  EXPECT_EQ(o->TamanhoBuffer(), 1500u);
  EXPECT_TRUE(o->BufferCheio());
  EXPECT_EQ(o->UltimoSequencial(), 1500);
  EXPECT_TRUE(enviados.empty());
}

// The argument of Processar is the hold time in seconds for points that match no sector. At 3600
// the points just added stay in the buffer.
TEST_F(AlimentadorSetores, SemSetorOsPontosEsperamOTempoDeRetencao) {
  auto o = Novo();
  ASSERT_TRUE(o->Processar(0));
  o->AddHistorico(*Mensagem(0, 1));
  ASSERT_TRUE(o->Processar(3600));
  EXPECT_TRUE(enviados.empty());
  // Taken in more than the hold time ago (a hold of -1 s): they go, without a sector.
  ASSERT_TRUE(o->Processar(-1));
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(enviados[0]->GetListaHistoricosBus().GetCount(), 2);
  EXPECT_EQ(enviados[0]->GetListaHistoricosBus().GetItems(0)->InfoSetor, "");
}

TEST_F(AlimentadorSetores, SetorMobileSegurapontosAteOUltimoStatusValido) {
  auto o = Novo();
  ASSERT_TRUE(o->Processar(0));
  // Only the control row is stored, because the sector itself is handed straight to the object
  // below. The last check of the test looks for the status time in this row.
  Executar("INSERT INTO SETORES_REALIZADOS_CONTROLE (CODIGO_SETORES_REALIZADOS, PROCESSADO) VALUES (9003, 'F')");
  // A mobile terminal's sector (control "MB..."), last valid status at point 1.
  TLinhaSetorRealizado s;
  s.CodigoRealizado = 9003;
  s.Controle = "MB12";
  s.CodigoSetor = 7001;
  s.CodigoVeiculo = veiculo;
  s.CodigoDispositivoMobile = 77;
  s.DataHoraInicio = Gmt(0) - 3.0 / 24 - 10 * kMinuto;
  s.DataHoraGMTHistorico = s.DataHoraInicio;
  // The limit up to which points may go, itself included: points 0 and 1 leave as sequences 1 and
  // 2, while 3 and 4 are held even with a hold time of 0.
  s.DataHoraGMTStatusMobile = Gmt(1);
  o->CarregarSetoresRealizados(s);
  ASSERT_EQ(o->SetoresRealizados().size(), 1u);
  o->AddHistorico(*Mensagem(0, 3));
  ASSERT_TRUE(o->Processar(0));
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(Sequencias(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(enviados[0]->GetListaHistoricosBus().GetItems(0)->EmColeta, "F");

  // A keypad status does not move a mobile sector.
  TNotificacaoStatusMacro n;
  n.NumeroSerie = ns;
  n.CodigoVeiculo = veiculo;
  n.CodigoDispositivoApontamento = 77;
  // Later than every point in the message, so the sending of 3 and 4 depends on OrigemMobile
  // alone. The same notification is used twice with just that field changed.
  n.DataHoraGMT = Gmt(10);
  n.OrigemMobile = false;
  o->AddStatus(n);
  ASSERT_TRUE(o->Processar(0));
  EXPECT_EQ(Sequencias().size(), 2u);
  // The terminal's status does: the held points go, once.
  n.OrigemMobile = true;
  o->AddStatus(n);
  ASSERT_TRUE(o->Processar(0));
  EXPECT_EQ(Sequencias(), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM SETORES_REALIZADOS_CONTROLE WHERE CODIGO_SETORES_REALIZADOS = 9003 AND "
                   "DATAHORA_GMT_STATUS_MOBILE IS NOT NULL"),
            1);
}

TEST_F(AlimentadorSetores, ColetaDeSetorMobileMarcaOsPontosDentroDela) {
  auto o = Novo();
  ASSERT_TRUE(o->Processar(0));
  TLinhaSetorRealizado s;
  s.CodigoRealizado = 9004;
  s.Controle = "MB13";
  s.CodigoVeiculo = veiculo;
  s.CodigoDispositivoMobile = 77;
  s.DataHoraInicio = Gmt(0) - 3.0 / 24 - 10 * kMinuto;
  s.DataHoraGMTHistorico = s.DataHoraInicio;
  // Past the last point, so nothing is held back and all six marks can be checked.
  s.DataHoraGMTStatusMobile = Gmt(20);
  o->CarregarSetoresRealizados(s);
  // A collection from point 2 (exactly at its time) to point 3.
  Executar(
      fmt::format("INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM) "
                  "VALUES (1, 9004, '{}', '{}')",
                  Texto(Gmt(2) - 3.0 / 24), Texto(Gmt(3) - 3.0 / 24)));
  TNotificacaoStatusMacro n;
  n.NumeroSerie = ns;
  n.CodigoVeiculo = veiculo;
  n.CodigoDispositivoApontamento = 77;
  n.DataHoraGMT = Gmt(20);
  n.OrigemMobile = true;
  n.StatusColeta = 1;  // loads the sector's collections
  // The collection row has to be in the database by now, since this call is what brings it into
  // ListaColeta.
  o->AddStatus(n);
  ASSERT_EQ(o->SetoresRealizados()[0].ListaColeta.size(), 1u);
  o->AddHistorico(*Mensagem(0, 5));
  ASSERT_TRUE(o->Processar(0));
  // One letter per point in sending order. The collection covers points 2 and 3, and the marking
  // adds point 1 before it and point 4 after it, which leaves F for points 0 and 5.
  std::string marcas;
  for (auto& v : enviados)
    for (int i = 0; i < v->GetListaHistoricosBus().GetCount(); ++i)
      marcas += v->GetListaHistoricosBus().GetItems(i)->EmColeta;
  // Point 1 is marked as the one before the collection; 4 is still at the customer.
  EXPECT_EQ(marcas, "FTTTTF");
  SemRepeticao(Sequencias());
}

// A sector-opening record can arrive before its sector is in the database. AddApontamento then
// returns false and the object keeps the record, holding the points back until a later Processar
// finds the sector.
TEST_F(AlimentadorSetores, IniciarSetorSemSetorNoBancoFicaPendenteAteEleAparecer) {
  Executar(
      "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, INICIA_SETOR, INICIA_COLETA, FINALIZA_SETOR) VALUES "
      "(74, 'T', 'F', 'F')");
  {
    TCargaInicialStatusSetores bd(&logPrincipal, nullptr, "", 0, &cfg);
    // Must follow the insert and precede AddApontamento: the loaded table is what tells the object
    // that status 74 opens a sector.
    ListaStatusMacro().Carregar(bd);
  }
  auto o = Novo();
  ASSERT_TRUE(o->Processar(0));
  // Used for the record and for the sector stored later. Control 11 and device 77 also agree with
  // what AbrirSetor writes, so the pending record can find its row.
  const TDateTime inicioLocal = Gmt(0) - 3.0 / 24 - 10 * kMinuto;
  ServidorDataBase_Intf::TSetor a;
  a.Controle = "11";
  a.GetStatus().Codigo = 74;
  a.GetVeiculo().NumeroSerie = ns;
  a.GetVeiculo().CodigoDispositivoApontamento = 77;
  a.GetVeiculo().DataHora = inicioLocal;
  a.GetVeiculo().DataHoraGMT = inicioLocal + 3.0 / 24;
  EXPECT_FALSE(o->AddApontamento(a));
  EXPECT_TRUE(o->ApontamentoPendente());
  o->AddHistorico(*Mensagem(0, 1));
  // A hold of -1 would release points without a sector, so an empty enviados here can only come
  // from the pending record.
  ASSERT_TRUE(o->Processar(-1));
  EXPECT_TRUE(enviados.empty()) << "nothing goes while the sector opening is awaited";
  // The sector reaches the database: the next pass finds it and sends, stamped.
  AbrirSetor(9005, inicioLocal);
  ASSERT_TRUE(o->Processar(0));
  EXPECT_FALSE(o->ApontamentoPendente());
  ASSERT_EQ(Sequencias().size(), 2u);
  EXPECT_EQ(enviados[0]->GetListaHistoricosBus().GetItems(0)->CodigoSetorRealizado, 9005);
}

TEST_F(AlimentadorSetores, TabelaDeStatusClassificaCadaAcao) {
  Executar("INSERT INTO FLAGS_TIPOS (CODIGO, IDENTIFICADOR) VALUES (1, 'COL')");
  Executar("INSERT INTO FLAGS_TECNOLOGIA (CODIGO, TIPO) VALUES (1, 1)");
  // Starting a collection, by column or by flag, is decided before the sector columns; a status
  // with nothing set ends a collection.
  struct Caso {
    int32_t codigo;
    const char *iniciaSetor, *iniciaColeta, *finalizaSetor;
    bool flagCol;
    TAcaoStatusMacro acao;
  } casos[] = {
      {81, "F", "F", "F", true, TAcaoStatusMacro::IniciarColeta},     // "COL" with INICIA_COLETA 'F'
      {82, "F", "F", "F", false, TAcaoStatusMacro::FinalizarColeta},  // no flag, nothing set
      {83, "T", "F", "F", false, TAcaoStatusMacro::IniciarSetor},
      {84, "F", "F", "T", false, TAcaoStatusMacro::FinalizarSetor},
      {85, "T", "T", "F", false, TAcaoStatusMacro::IniciarColeta},  // collection wins
  };
  for (auto& c : casos) {
    Executar(
        fmt::format("INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, INICIA_SETOR, INICIA_COLETA, FINALIZA_SETOR) "
                    "VALUES ({}, '{}', '{}', '{}')",
                    c.codigo, c.iniciaSetor, c.iniciaColeta, c.finalizaSetor));
    // The link between status and flag type: status 81 points to flag 1, whose type is 'COL'. The
    // link row reuses the status code as its own key.
    if (c.flagCol)
      Executar(
          fmt::format("INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG, APAGADO) VALUES ({0}, {0}, 1, "
                      "'F')",
                      c.codigo));
  }
  TCargaInicialStatusSetores bd(&logPrincipal, nullptr, "", 0, &cfg);
  ListaStatusMacro().Carregar(bd);
  for (auto& c : casos) EXPECT_EQ(ListaStatusMacro().Classificar(c.codigo), c.acao) << c.codigo;
  // A code missing from the table gets the same answer as one with nothing set, such as 82.
  EXPECT_EQ(ListaStatusMacro().Classificar(999), TAcaoStatusMacro::FinalizarColeta);
}

// Connections nest by counting: each CriarConexao adds a level and each Commit removes one. With
// two opened, the first Commit leaves level 1 and the second brings it to 0, after which the next
// CriarConexao begins a new transaction.
TEST_F(AlimentadorSetores, ConexoesAninhadasConfirmamUmaVezEFiltroTemParametros) {
  TCargaInicialStatusSetores bd(&logPrincipal, banco.get(), ns, veiculo);
  std::string passo;
  bd.CriarConexao(passo);
  bd.CriarConexao(passo);
  EXPECT_EQ(passo, "Transação já existente");
  EXPECT_EQ(bd.Niveis(), 2);
  bd.Commit();
  EXPECT_EQ(bd.Niveis(), 1);
  bd.Commit();
  EXPECT_EQ(bd.Niveis(), 0);
  bd.CriarConexao(passo);
  EXPECT_EQ(passo, "Iniciando Transação");
  bd.Commit();

  // The flag decides on the vehicle condition and a start time of 0 leaves out the date condition.
  // Values go in as named parameters and never appear in the text.
  EXPECT_EQ(TCargaInicialStatusSetores::MontarFiltro(false, 0, 0), "");
  EXPECT_EQ(TCargaInicialStatusSetores::MontarFiltro(true, 5, 0), "WHERE CODIGOVEICULO = :CODIGOVEICULO");
  EXPECT_EQ(TCargaInicialStatusSetores::MontarFiltro(true, 5, 46000.5),
            "WHERE CODIGOVEICULO = :CODIGOVEICULO AND DATAHORA_INICIO = :DATAHORA_INICIO");
  EXPECT_EQ(TCargaInicialStatusSetores::MontarFiltro(false, 0, 46000.5), "WHERE  DATAHORA_INICIO = :DATAHORA_INICIO");
  // All open sectors, without a WHERE clause, and the start-up list.
  AbrirSetor(9006, Gmt(0));
  int linhas = 0;
  EXPECT_EQ(bd.BuscarSetoresRealizadosAbertos(false, 0, [&](const TLinhaSetorRealizado&) { ++linhas; }), 1);
  const auto abertos = bd.CargaInicialSetoresRealizadosAbertos();
  ASSERT_EQ(abertos.size(), 1u);
  EXPECT_EQ(abertos[0].NumeroSerie, ns);
  EXPECT_EQ(abertos[0].CodigoVeiculo, veiculo);
}

TEST_F(AlimentadorSetores, ProcedimentoLeOHistoricoEmPaginasDe1500) {
  // Inserts 1600 rows in a single statement, with sequences 1 to 1600. At a second apart the last
  // lies under 27 minutes after t0, so all are in the past.
  Executar(fmt::format(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1600) DO BEGIN INSERT INTO RASTREAMENTO_HISTORICO "
      "(CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, SEQUENCIAL_CONTROLE_VEICULO) VALUES "
      "(600000 + :I, {0}, {1}, DATEADD(:I SECOND TO TIMESTAMP '{2}'), DATEADD(:I SECOND TO TIMESTAMP '{3}'), :I + 1); "
      "I = I + 1; END END",
      veiculo, disp, Texto(t0 - 3.0 / 24), Texto(t0)));
  auto o = Novo();
  // A full page (1500) went; the buffer is empty and full: the next page is asked for.
  EXPECT_FALSE(o->Processar(-1));
  EXPECT_EQ(Sequencias().size(), 1500u);
  // An empty message adds no points; it makes the object go on with the next page, where the
  // remaining 100 rows are.
  o->AddHistorico(VeiculoTramix_dbDisp());
  ASSERT_TRUE(o->Processar(-1));
  EXPECT_EQ(Sequencias().size(), 1600u);
  SemRepeticao(Sequencias());
}

}  // namespace

namespace {

using namespace alim;

// Runs the distributor with real workers, limited to ten, whose send callback throws the messages
// away. The tests look at which worker a serial number gets and not at what is sent.
class DistribuidorColeta : public teste_hist::BancoHistorico {
protected:
  void SetUp() override {
    PrepararBanco(::testing::UnitTest::GetInstance()->current_test_info()->name(), "NORVALE_STATUS_COLETA",
                  "status_coleta");
    distribuidor = std::make_unique<TDistribuidorHistoricoVeiculos>(
        logPrincipal, 10,
        [this](int n) {
          auto w = std::make_unique<TProcessarHistoricoStatusSetores>(
              n, ctx, 333, 120, 30, [](const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp&, bool) {});
          w->Iniciar();
          return w;
        },
        nullptr, [] { return false; }, 30, 120);
  }
  void TearDown() override {
    // The workers were built on the fixture's context, so they must be gone before the base class
    // takes the database down.
    distribuidor.reset();
    BancoHistorico::TearDown();
  }
  std::unique_ptr<TDistribuidorHistoricoVeiculos> distribuidor;
};

TEST_F(DistribuidorColeta, OnzeVeiculosComLimiteDezVoltamAoPrimeiroPeloRodizio) {
  std::vector<TProcessarHistoricoStatusSetores*> w;
  // Twelve serials against ten workers: the first ten create workers 0 to 9, then the eleventh
  // goes back to worker 0 and the twelfth to worker 1.
  for (int i = 1; i <= 12; ++i) w.push_back(distribuidor->getThread(fmt::format("N{:07}", i)));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(w[static_cast<size_t>(i)]->Numero(), i);
  EXPECT_EQ(w[10], w[0]);
  EXPECT_EQ(w[11], w[1]);
  EXPECT_EQ(distribuidor->Workers(), 10u);
  // The same serial (in any case) keeps its worker.
  EXPECT_EQ(distribuidor->getThread("n0000003"), w[2]);
  EXPECT_FALSE(w[2]->EnvioQueue.load());
}

TEST_F(DistribuidorColeta, ResumoTemDezLinhasComAsQueFaltamZeradas) {
  for (int i = 1; i <= 3; ++i) distribuidor->getThread(fmt::format("N{:07}", i));
  const auto r = distribuidor->ResumoThreads();
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[0].substr(0, 12), "Thr 00 (00).");
  for (int i = 3; i < 10; ++i)
    EXPECT_EQ(r[static_cast<size_t>(i)], fmt::format("Thr {:02} (00)..............: 000 [X]; 000 [W]", i));
}

}  // namespace
