// Rows/s inserted in one transaction with one prepared statement (INTEGER PK, VARCHAR(10),
// DOUBLE): our layer against the bare Firebird OO API, in the same run, embedded and over TCP.
// Every measured run starts on a freshly recreated table; the order of the two alternates.
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <vector>

#include "plataforma/bd/banco.h"

using namespace Firebird;
namespace fs = std::filesystem;
namespace bd = plataforma::bd;

namespace {

double Agora() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Alvo {
  std::string nome;
  std::string banco;  // path (embedded) or 127.0.0.1:path
  std::string senha;
};

IMaster* master = fb_get_master_interface();

IAttachment* AnexarOuCriar(ThrowStatusWrapper& st, const Alvo& a, bool criar) {
  IUtil* util = master->getUtilInterface();
  IProvider* prov = master->getDispatcher();
  IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
  dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
  if (!a.senha.empty()) dpb->insertString(&st, isc_dpb_password, a.senha.c_str());
  dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
  if (a.banco[0] == '/') dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
  if (criar) {
    dpb->insertInt(&st, isc_dpb_page_size, 8192);
    dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1252");
  }
  IAttachment* att = criar ? prov->createDatabase(&st, a.banco.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
                           : prov->attachDatabase(&st, a.banco.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
  dpb->dispose();
  prov->release();
  return att;
}

void RecriarTabela(ThrowStatusWrapper& st, IAttachment* att) {
  ITransaction* tra = att->startTransaction(&st, 0, nullptr);
  att->execute(&st, tra, 0,
               "recreate table POS (ID integer not null primary key, PLACA varchar(10), VEL double precision)",
               SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
  tra->commit(&st);
}

// The bare OO API, as a program without our layer writes it.
double InserirCru(ThrowStatusWrapper& st, IAttachment* att, int n) {
  const double t0 = Agora();
  ITransaction* tra = att->startTransaction(&st, 0, nullptr);
  IStatement* ins = att->prepare(&st, tra, 0, "insert into POS (ID, PLACA, VEL) values (?, ?, ?)", SQL_DIALECT_V6,
                                 IStatement::PREPARE_PREFETCH_METADATA);
  IMessageMetadata* meta = ins->getInputMetadata(&st);
  std::vector<unsigned char> buf(meta->getMessageLength(&st), 0);
  const unsigned oId = meta->getOffset(&st, 0), oPl = meta->getOffset(&st, 1), oVel = meta->getOffset(&st, 2);
  for (unsigned i = 0; i < 3; ++i) {
    const ISC_SHORT zero = 0;
    std::memcpy(buf.data() + meta->getNullOffset(&st, i), &zero, sizeof zero);
  }
  for (int i = 0; i < n; ++i) {
    const int32_t id = i;
    const double vel = i * 0.5;
    const std::string p = "ABC" + std::to_string(i % 10000);
    const ISC_USHORT len = static_cast<ISC_USHORT>(p.size());
    std::memcpy(buf.data() + oId, &id, sizeof id);
    std::memcpy(buf.data() + oVel, &vel, sizeof vel);
    std::memcpy(buf.data() + oPl, &len, sizeof len);
    std::memcpy(buf.data() + oPl + 2, p.data(), p.size());
    ins->execute(&st, tra, meta, buf.data(), nullptr, nullptr);
  }
  meta->release();
  ins->free(&st);
  tra->commit(&st);
  return n / (Agora() - t0);
}

// Our layer, parameters resolved once.
double InserirCamada(bd::TBancoDados& banco, int n) {
  const double t0 = Agora();
  bd::TTransacao tra(banco);
  {
    bd::TComando ins(tra, "insert into POS (ID, PLACA, VEL) values (:ID, :PLACA, :VEL)");
    const bd::TParametro id = ins.Parametro("ID"), placa = ins.Parametro("PLACA"), vel = ins.Parametro("VEL");
    for (int i = 0; i < n; ++i) {
      ins.SetInteger(id, i);
      ins.SetString(placa, "ABC" + std::to_string(i % 10000));
      ins.SetDouble(vel, i * 0.5);
      ins.Executar();
    }
  }
  tra.Commit();
  return n / (Agora() - t0);
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string Lista(const std::vector<double>& v) {
  std::string r;
  for (double x : v) r += fmt::format("{}{:.0f}", r.empty() ? "" : " ", x);
  return r;
}

int Uso() {
  std::fprintf(stderr,
               "usage: bd_bench [--linhas N] [--rodadas R] [--alvo embarcado|tcp|ambos] [--pasta DIR]\n"
               "                [--senha-arquivo FILE]   (default var/firebird/sysdba.password)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int linhas = 100000, rodadas = 5;
  std::string alvo = "ambos", pasta = (fs::temp_directory_path() / "norvale-bench").string();
  std::string arquivoSenha = "var/firebird/sysdba.password";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Uso();
    const std::string v = argv[++i];
    if (a == "--linhas")
      linhas = std::stoi(v);
    else if (a == "--rodadas")
      rodadas = std::stoi(v);
    else if (a == "--alvo")
      alvo = v;
    else if (a == "--pasta")
      pasta = v;
    else if (a == "--senha-arquivo")
      arquivoSenha = v;
    else
      return Uso();
  }
  pasta = fs::absolute(pasta).string();
  fs::create_directories(pasta);

  std::vector<Alvo> alvos;
  if (alvo == "embarcado" || alvo == "ambos") alvos.push_back({"embarcado", pasta + "/bench_embarcado.fdb", ""});
  if (alvo == "tcp" || alvo == "ambos") {
    std::ifstream in(arquivoSenha);
    std::string senha;
    if (!in || !std::getline(in, senha)) {
      std::fprintf(stderr, "cannot read %s (run from the project folder, scripts/database.sh start)\n",
                   arquivoSenha.c_str());
      return 1;
    }
    alvos.push_back({"tcp", "127.0.0.1:" + pasta + "/bench_tcp.fdb", senha});
  }

  ThrowStatusWrapper st(master->getStatus());
  try {
    std::printf("%d rows per run, %d runs per method; rows/s\n", linhas, rodadas);
    for (const Alvo& a : alvos) {
      fs::remove(a.banco.substr(a.banco.find('/')));  // nobody holds it: the server closed it at the last detach
      IAttachment* att = AnexarOuCriar(st, a, true);
      bd::ParametrosConexao p;
      p.Banco = a.banco;
      p.Senha = a.senha;
      bd::TBancoDados banco(p);
      // One unmeasured run of each first: the engine's cache and the file grow to size.
      RecriarTabela(st, att);
      InserirCru(st, att, linhas);
      RecriarTabela(st, att);
      InserirCamada(banco, linhas);
      std::vector<double> cru, camada, razoes;
      for (int r = 0; r < rodadas; ++r) {
        for (int k = 0; k < 2; ++k) {
          RecriarTabela(st, att);
          if ((r + k) % 2 == 0)
            cru.push_back(InserirCru(st, att, linhas));
          else
            camada.push_back(InserirCamada(banco, linhas));
        }
        razoes.push_back(camada.back() / cru.back());  // side by side, so the machine's load hits both
      }
      const double mc = Mediana(cru), ml = Mediana(camada);
      std::printf("%-9s raw OO API  median %8.0f  [%s]\n", a.nome.c_str(), mc, Lista(cru).c_str());
      std::printf("%-9s our layer   median %8.0f  [%s]\n", a.nome.c_str(), ml, Lista(camada).c_str());
      std::printf("%-9s layer / raw: ratio of medians %.3f, median of paired runs %.3f\n", a.nome.c_str(), ml / mc,
                  Mediana(razoes));
      std::fflush(stdout);
      att->detach(&st);
    }
  } catch (const FbException& e) {
    char buf[1024];
    master->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
    std::fprintf(stderr, "Firebird error: %s\n", buf);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  return 0;
}
