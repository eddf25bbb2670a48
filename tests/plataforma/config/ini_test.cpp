#include "plataforma/config/ini.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;
using plataforma::config::ArquivoIni;

namespace {

std::string LerBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void GravarBytes(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }

TEST(ArquivoIni, OrdemComentariosELinhasIntocadasVoltamIguais) {
  const std::string original =
      "; cabeçalho\r\n"
      "[ActiveMQ]\r\n"
      "Host = 127.0.0.9 \r\n"
      "# porta padrão\r\n"
      "Porta=61613\r\n"
      "\r\n"
      "[HABILITADO]\r\n"
      "Avl=T\r\n"
      "Teclado=F\r\n";
  ArquivoIni ini;
  ini.CarregarBytes(original);
  EXPECT_EQ(ini.ParaBytes(), original);
  EXPECT_FALSE(ini.Modificado());
  EXPECT_EQ(ini.Secoes(), (std::vector<std::string>{"ActiveMQ", "HABILITADO"}));
  EXPECT_EQ(ini.Chaves("activemq"), (std::vector<std::string>{"Host", "Porta"}));

  ini.GravarTexto("activemq", "PORTA", "61614");      // keeps its place and its spelling
  ini.GravarTexto("ActiveMQ", "Identificador", "X");  // after the last key, before the blank line
  ini.GravarTexto("Novo", "Chave", "1");              // new section at the end
  EXPECT_TRUE(ini.Modificado());
  EXPECT_EQ(ini.ParaBytes(),
            "; cabeçalho\r\n[ActiveMQ]\r\nHost = 127.0.0.9 \r\n# porta padrão\r\nPorta=61614\r\nIdentificador=X\r\n\r\n"
            "[HABILITADO]\r\nAvl=T\r\nTeclado=F\r\n[Novo]\r\nChave=1\r\n");
}

TEST(ArquivoIni, SecoesEChavesSemDistincaoDeCaixa) {
  ArquivoIni ini;
  ini.CarregarBytes("[Seção]\nChave=\"  entre aspas \"\nchave=segunda\n[SEÇÃO]\nOutra=2\n");
  EXPECT_EQ(ini.LerTexto("SEÇÃO", "CHAVE"), "  entre aspas ");    // first occurrence wins
  EXPECT_EQ(ini.LerTexto("seção", "outra", "padrão"), "padrão");  // only the first section is read
  EXPECT_TRUE(ini.ExisteChave("seÇão", "ChAvE"));
  EXPECT_EQ(ini.ParaBytes().find("\r\n"), std::string::npos);  // bare LF kept
}

TEST(ArquivoIni, LeiturasTipadas) {
  ArquivoIni ini;
  ini.CarregarBytes(
      "[S]\nDec=42\nNeg=-7\nHex=$1F\nHex2=0x10\nTexto=abc\nV1=1\nV0=0\nVT=T\nVf=f\nVSim=Sim\nVNao=Não\n"
      "R1=1,5\nR2=2.25\nRuim=1.2.3\n");
  EXPECT_EQ(ini.LerInteiro("S", "Dec"), 42);
  EXPECT_EQ(ini.LerInteiro("S", "Neg"), -7);
  EXPECT_EQ(ini.LerInteiro("S", "Hex"), 31);
  EXPECT_EQ(ini.LerInteiro("S", "Hex2"), 16);
  EXPECT_EQ(ini.LerInteiro("S", "Texto", 9), 9);
  struct {
    const char* chave;
    bool valor;
  } booleanos[] = {{"V1", true}, {"V0", false}, {"VT", true}, {"Vf", false}, {"VSim", true}, {"VNao", false}};
  for (auto& b : booleanos) EXPECT_EQ(ini.LerBooleano("S", b.chave, !b.valor), b.valor) << b.chave;
  EXPECT_TRUE(ini.LerBooleano("S", "Texto", true));  // not a Boolean: the default
  EXPECT_DOUBLE_EQ(ini.LerReal("S", "R1"), 1.5);
  EXPECT_DOUBLE_EQ(ini.LerReal("S", "R2"), 2.25);
  EXPECT_DOUBLE_EQ(ini.LerReal("S", "Ruim", 8.5), 8.5);
  EXPECT_FALSE(ini.Modificado());
}

TEST(ArquivoIni, PadroesQueFaltamSaoGravadosQuandoPedido) {
  const fs::path arq = teste::PastaTemporaria("ini") / "Programa.dat";
  GravarBytes(arq, "[Servidor]\r\nPortaServer=10200\r\n");
  {
    ArquivoIni ini(arq);
    EXPECT_EQ(ini.LerInteiro("Servidor", "PortaServer", 10103, true), 10200);      // present: untouched
    EXPECT_EQ(ini.LerTexto("ActiveMQ", "Identificador", "Programa"), "Programa");  // not asked: not written
    EXPECT_FALSE(ini.Modificado());
    EXPECT_EQ(ini.LerTexto("ActiveMQ", "Host", "127.0.0.1", true), "127.0.0.1");
    EXPECT_TRUE(ini.LerBooleano("HABILITADO", "Avl", true, true));
    EXPECT_DOUBLE_EQ(ini.LerReal("Mapa", "Zoom", 0.5, true), 0.5);
    EXPECT_TRUE(ini.SalvarSeModificado());
    EXPECT_FALSE(ini.SalvarSeModificado());
  }
  EXPECT_EQ(LerBytes(arq),
            "[Servidor]\r\nPortaServer=10200\r\n[ActiveMQ]\r\nHost=127.0.0.1\r\n[HABILITADO]\r\nAvl=1\r\n"
            "[Mapa]\r\nZoom=0.5\r\n");
  // Only the target remains: the temporary file was renamed over it.
  EXPECT_EQ(std::distance(fs::directory_iterator(arq.parent_path()), fs::directory_iterator()), 1);
}

TEST(ArquivoIni, Windows1252IdaEVolta) {
  const fs::path arq = teste::PastaTemporaria("ini") / "Banco.con";
  GravarBytes(arq, "[Conex\xE3o]\r\nDescri\xE7\xE3o=Jo\xE3o \x80\r\n");
  ArquivoIni ini(arq);
  EXPECT_EQ(ini.CodificacaoArquivo(), ArquivoIni::Codificacao::Cp1252);
  EXPECT_EQ(ini.LerTexto("Conexão", "Descrição"), "João €");
  ini.GravarTexto("Conexão", "Usuário", "Ação");
  ini.Salvar();
  EXPECT_EQ(LerBytes(arq), "[Conex\xE3o]\r\nDescri\xE7\xE3o=Jo\xE3o \x80\r\nUsu\xE1rio=A\xE7\xE3o\r\n");
}

TEST(ArquivoIni, Utf8ComESemBomELidoEMantido) {
  const fs::path pasta = teste::PastaTemporaria("ini");
  struct Caso {
    std::string bytes;
    ArquivoIni::Codificacao codificacao;
  } casos[] = {{"\xEF\xBB\xBF[Seção]\r\nNome=João\r\n", ArquivoIni::Codificacao::Utf8ComBom},
               {"[Seção]\r\nNome=João\r\n", ArquivoIni::Codificacao::Utf8}};
  for (const Caso& c : casos) {
    const fs::path arq = pasta / "x.dat";
    GravarBytes(arq, c.bytes);
    ArquivoIni ini(arq);
    EXPECT_EQ(ini.CodificacaoArquivo(), c.codificacao);
    EXPECT_EQ(ini.LerTexto("SEÇÃO", "nome"), "João");
    ini.GravarTexto("Seção", "Cidade", "São Paulo");
    ini.Salvar();
    EXPECT_EQ(LerBytes(arq), c.bytes + "Cidade=São Paulo\r\n");
  }
}

TEST(ArquivoIni, TextoQueQuebrariaOArquivoERecusado) {
  ArquivoIni ini;
  EXPECT_THROW(ini.GravarTexto("S", "Host", "x\r\n[Injetada]"), Exception);
  EXPECT_THROW(ini.GravarTexto("S", "A=B", "x"), Exception);
  EXPECT_THROW(ini.GravarTexto("S]", "A", "x"), Exception);
  EXPECT_THROW(ini.GravarTexto("S", " ", "x"), Exception);
  EXPECT_FALSE(ini.ExisteSecao("S"));
}

TEST(ArquivoIni, SalvarMantemPermissoesEFalhaComErroClaro) {
  const fs::path pasta = teste::PastaTemporaria("ini");
  const fs::path arq = pasta / "segredo.con";
  GravarBytes(arq, "[Banco]\r\n");
  ::chmod(arq.c_str(), 0600);
  ArquivoIni ini(arq);
  ini.GravarTexto("Banco", "Caminho", "x.fdb");
  ini.Salvar();
  struct stat st {};
  ASSERT_EQ(::stat(arq.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ArquivoIni semPasta(pasta / "nao-existe" / "a.dat");
  semPasta.GravarTexto("S", "C", "v");
  EXPECT_THROW(semPasta.Salvar(), Exception);
}

TEST(PastaPrograma, ExecutavelOuPastaDefinida) {
  using namespace plataforma::config;
  EXPECT_EQ(PastaPrograma(), ArquivoExecutavel().parent_path());
  const fs::path p = teste::PastaTemporaria("programa");
  DefinirPastaPrograma(p);
  EXPECT_EQ(PastaPrograma(), p);
  DefinirPastaPrograma({});
  EXPECT_EQ(PastaPrograma(), ArquivoExecutavel().parent_path());
}

}  // namespace
