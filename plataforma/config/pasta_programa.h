#pragma once
// "The program's folder": where a program finds its ".dat"/".con" files and under which its
// Logs/ folder lives. By default the folder of the running executable (/proc/self/exe); the
// service frame's --config-dir replaces it for the whole process, and tests point it at a
// scratch folder.
#include <filesystem>

namespace plataforma::config {

// The folder in force (never empty: falls back to the current folder when the executable
// cannot be located).
std::filesystem::path PastaPrograma();
// Replaces the folder for the whole process; an empty path returns to the executable's folder.
void DefinirPastaPrograma(const std::filesystem::path& pasta);
// Full path of the running executable; empty when /proc/self/exe cannot be read.
std::filesystem::path ArquivoExecutavel();

}  // namespace plataforma::config
