// Temporary files of a fuzz entry: a private directory that lives as long as
// the process, and, for parsers that read a file by name, the input written
// to a file of one.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace t65fuzz {

class TempDirectory {
 public:
  TempDirectory() {
    path_ = (std::filesystem::temp_directory_path() / "t65-fuzz-XXXXXX").string();
    if (!::mkdtemp(path_.data())) std::abort();
  }
  ~TempDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class InputFile {
 public:
  explicit InputFile(const char* name) : path_(dir_.Path() + "/" + name) {}
  const std::string& Directory() const { return dir_.Path(); }
  // The file, holding the input's bytes.
  const std::string& Write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    return path_;
  }

 private:
  TempDirectory dir_;
  std::string path_;
};

}  // namespace t65fuzz
