#pragma once
// The unscrambling file system GDAL reads a scrambled layer through: "/vsinorvale_camada/" +
// the real path. A layer registers its key for its own .shp, .shx and .dbf while it reads them;
// any other file, or a file of a layer without a registered key, is not opened through it.
#include <filesystem>
#include <string>

namespace cliente::gis {

inline constexpr const char* kPrefixoEmbaralhado = "/vsinorvale_camada";

// The key of one layer's set while alive (the set named by its .shp path, any extension).
class TRegistroChave {
public:
  TRegistroChave(const std::filesystem::path& shp, const std::string& chave);
  ~TRegistroChave();
  TRegistroChave(const TRegistroChave&) = delete;
  TRegistroChave& operator=(const TRegistroChave&) = delete;

private:
  std::string fBase;
};

}  // namespace cliente::gis
