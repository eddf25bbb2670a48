// The map maker's scrambled layers: plain fixtures written here, scrambled in place with the
// layer's own key (the transform is its own inverse), loaded through CarregarMapa beside the
// plain originals; the key checked against the system's md5sum.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <tuple>

#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/mapa/uEscritorShape.h"
#include "cliente/mapa/uMapaVetorial.h"
#include "tests/suporte/ambiente.h"

using namespace cliente::gis;

namespace {

// A known default key: 28 bytes, 56 hexadecimal digits.
const std::string kPadrao = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B";

// Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty string.
std::string Ler(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
// The temporary stream replaces the old content and closes at the end of the statement, so the
// file is complete before the next line reads it.
void Gravar(const std::filesystem::path& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }

// Gathers the command's standard output until fread gives nothing more, so output longer than the
// buffer arrives in pieces. pclose waits for the command to end.
std::string Comando(const std::string& c) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(c.c_str(), "r"), pclose);
  std::string r;
  std::array<char, 4096> b{};
  while (size_t n = fread(b.data(), 1, b.size(), p.get())) r.append(b.data(), n);
  return r;
}

// A layer of kind `tipo`: two streets with their names, and its settings file.
void Camada(const std::filesystem::path& shp, int tipo, const std::string& descricao, const std::string& chave) {
  {
    TEscritorShape e(shp, TTipoShape::Polilinha, {{"NOME", 'C', 30, 0}, {"IMPORTANCI", 'N', 3, 0}});
    // The second street is the first moved 0.01 degree east, with importance 4 instead of 3, so
    // swapped or misread records show up in the description.
    for (int i = 0; i < 2; ++i) {
      e.NovaForma();
      e.DefinirTexto(0, i ? "Rua São João" : "Avenida Paulista");
      e.DefinirInteiro(1, 3 + i);
      e.AdicionarPonto(-46.65 + i * 0.01, -23.56);
      e.AdicionarPonto(-46.64 + i * 0.01, -23.55);
      e.AdicionarPonto(-46.63 + i * 0.01, -23.555);
    }
    e.Salvar();
  }
  // A .cpg file declares the encoding of the .dbf text; without it the reader must settle the
  // encoding of "São João" by itself.
  std::filesystem::remove(std::filesystem::path(shp).replace_extension(".cpg"));
  std::ofstream ini(std::filesystem::path(shp).replace_extension(".ini"));
  ini << "[Geral]\nVisibilidade=" << tipo << "\nDescricao=" << descricao << "\n";
  // Without a key the entry is left out altogether, not written empty.
  if (!chave.empty()) ini << "Chave=" << chave << "\n";
}

// Scrambles the set's three files in place with the layer's key.
void Embaralhar(const std::filesystem::path& shp, const std::string& padrao) {
  // This layer is never opened; it only derives the key. Path and ChavePadrao must be set first,
  // and the layer's .ini must already be on disk, since its Chave is part of the key.
  TGIS_LayerPalvox camada;
  camada.Path = shp;
  camada.ChavePadrao = padrao;
  camada.CarregarChaveCamada();
  // An MD5 digest has 16 bytes. On failure ASSERT leaves only this function, with the files still
  // unscrambled, and the caller goes on.
  ASSERT_EQ(camada.Chave.size(), 16u);
  for (const char* ext : {".shp", ".shx", ".dbf"}) {
    const auto p = std::filesystem::path(shp).replace_extension(ext);
    std::string b = Ler(p);
    // The transform depends on the position in the file, so each file is done whole from offset 0.
    camada.DecodificarBloco(0, b.size(), reinterpret_cast<uint8_t*>(b.data()));
    Gravar(p, b);
  }
}

// One line per layer with its name, settings, records and points, such as
// "a_ruas.shp|200|Ruas|1:Avenida Paulista:...". The folder is left out, so the same layers loaded
// from two places give equal texts.
std::string Descrever(TGIS_ViewerWnd& v) {
  std::string r;
  for (const auto& c : v.Items()) {
    const auto* p = dynamic_cast<const TGIS_LayerPalvox*>(c.get());
    r += c->Name.toStdString() + "|" + std::to_string(p->Visibilidade) + "|" + p->Descricao.toStdString();
    for (const auto& s : c->Formas()) {
      r += "|" + std::to_string(s.Uid) + ":" + s.GetField("NOME").toString().toStdString() + ":" +
           s.GetField("IMPORTANCI").toString().toStdString();
      for (const auto& parte : s.Partes)
        for (const auto& q : parte) r += ":" + std::to_string(q.x()) + "," + std::to_string(q.y());
    }
    r += "\n";
  }
  return r;
}

// Both folders get the same layers, and each test starts from a fresh pair. Each scrambled layer
// has its own Chave, so one key cannot open both.
class CamadaEmbaralhada : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("camada_embaralhada");
    std::filesystem::create_directories(pasta / "plano");
    std::filesystem::create_directories(pasta / "embaralhado");
    // The plain originals' settings carry no key: they are read as they lie.
    for (const auto& [d, ruas, estados] : std::vector<std::tuple<std::filesystem::path, std::string, std::string>>{
             {pasta / "plano", "", ""}, {pasta / "embaralhado", "00FF", "A1B2C3"}}) {
      Camada(d / "a_ruas.shp", 200, "Ruas", ruas);
      Camada(d / "b_estados.shp", 600, "Estados", estados);
    }
    // Scrambling comes after Camada, which writes the .ini the key is read from. A second call on
    // the same files would restore the plain bytes.
    Embaralhar(pasta / "embaralhado" / "a_ruas.shp", kPadrao);
    Embaralhar(pasta / "embaralhado" / "b_estados.shp", kPadrao);
  }
  std::filesystem::path pasta;
};

TEST_F(CamadaEmbaralhada, ComAChavePadraoLeOsMesmosDadosDoOriginal) {
  TGIS_ViewerWnd plano, embaralhado;
  CarregarMapa(plano, pasta / "plano");
  CarregarMapa(embaralhado, pasta / "embaralhado", kPadrao);
  ASSERT_EQ(embaralhado.Count(), 2);
  EXPECT_EQ(Descrever(embaralhado), Descrever(plano));
  // Equal descriptions could both be wrong, so known content is looked for too. The text stops
  // before the "ã" and so does not depend on the encoding.
  EXPECT_NE(Descrever(embaralhado).find("2:Rua S"), std::string::npos) << Descrever(embaralhado);
  EXPECT_NE(Descrever(embaralhado).find("|600|Estados"), std::string::npos);
  // The scrambled files are not shapefiles as they lie on the disk.
  TGIS_LayerPalvox direto;
  direto.Path = pasta / "embaralhado" / "a_ruas.shp";
  direto.ChaveCarregada = true;  // no key: read as it lies
  EXPECT_THROW(direto.Open(), EGIS);
}

TEST_F(CamadaEmbaralhada, SemMaterialDeChaveLeComoHoje) {
  // No default key and no Chave: the plain set and its settings load as before.
  std::filesystem::create_directories(pasta / "sem");
  Camada(pasta / "sem" / "ruas.shp", 200, "Ruas", "");
  Camada(pasta / "sem" / "outra.shp", 300, "Outra", "");
  // Without its .ini the layer still loads, with visibility 0 and an empty description.
  std::filesystem::remove(pasta / "sem" / "outra.ini");
  std::vector<std::string> notas;
  LogMapa() = [&](const std::string& t) { notas.push_back(t); };
  TGIS_ViewerWnd v;
  CarregarMapa(v, pasta / "sem");
  // The handler holds a reference to the local `notas`, so it is taken off before that vector goes
  // away.
  LogMapa() = nullptr;
  ASSERT_EQ(v.Count(), 2);
  EXPECT_NE(Descrever(v).find("ruas.shp|200|Ruas|1:Avenida Paulista"), std::string::npos) << Descrever(v);
  EXPECT_NE(Descrever(v).find("outra.shp|0||1:Avenida Paulista"), std::string::npos) << Descrever(v);
  // The notes come in file name order, outra before ruas, although ruas was written first.
  EXPECT_EQ(notas, (std::vector<std::string>{"Camada outra.shp sem arquivo de configuração: lida sem embaralhamento",
                                             "Camada ruas.shp sem chave: lida sem embaralhamento"}));
}

TEST_F(CamadaEmbaralhada, ChaveEOMd5DosBytesDaChavePadraoChaveEChavePadrao) {
  TGIS_LayerPalvox camada;
  camada.Path = pasta / "embaralhado" / "a_ruas.shp";
  camada.ChavePadrao = kPadrao;
  camada.CarregarChaveCamada();
  EXPECT_TRUE(camada.ChaveCarregada);
  const auto bytes = pasta / "bytes.bin";
  // The digest is taken over raw bytes, not hexadecimal text: 28 of the default key, 2 of the
  // layer's "00FF" and 28 of the default key again, 58 in all.
  Gravar(bytes, cliente::HexParaTexto(kPadrao + "00FF" + kPadrao));
  // md5sum prints 32 lowercase digits and then the file name, hence the cut here and the
  // lowercasing below.
  const std::string md5sum = Comando("md5sum '" + bytes.string() + "'").substr(0, 32);
  std::string hex = cliente::TextoParaHex(camada.Chave);
  std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_EQ(hex, md5sum);
  // The transform: XOR with the position's low byte and the key, NOT at odd positions.
  std::array<uint8_t, 4> b{0, 0, 0, 0};
  // Zero bytes come out as the mask itself. Offset 16 is past the key's end, so it uses key byte 0
  // again while the position still enters as 16.
  DecodificarBloco(16, b.size(), b.data(), camada.Chave);
  const auto* k = reinterpret_cast<const uint8_t*>(camada.Chave.data());
  EXPECT_EQ(b[0], static_cast<uint8_t>(16 ^ k[0]));
  EXPECT_EQ(b[1], static_cast<uint8_t>(~(17 ^ k[1])));
  EXPECT_EQ(b[2], static_cast<uint8_t>(18 ^ k[2]));
}

TEST_F(CamadaEmbaralhada, ChaveQueNaoEHexadecimalRecusaACamadaEMantemAsAnteriores) {
  // "G" is no hexadecimal digit. Only the second layer's settings are spoiled, so the first can
  // still load.
  std::ofstream(pasta / "embaralhado" / "b_estados.ini") << "[Geral]\nVisibilidade=600\nChave=0G\n";
  TGIS_ViewerWnd v;
  try {
    CarregarMapa(v, pasta / "embaralhado", kPadrao);
    ADD_FAILURE() << "no error";
  } catch (const EGIS& e) {
    EXPECT_NE(std::string(e.what()).find("b_estados.ini"), std::string::npos) << e.what();
    // The message names the file but must not show the key's text.
    EXPECT_EQ(std::string(e.what()).find("0G"), std::string::npos) << e.what();
  }
  // a_ruas.shp was added before the error and stays in the viewer; the failed load does not undo
  // it.
  ASSERT_EQ(v.Count(), 1);
  EXPECT_EQ(v.Items()[0]->Name.toStdString(), "a_ruas.shp");
}

}  // namespace
