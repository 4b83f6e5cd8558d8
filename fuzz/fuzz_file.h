// For entries whose parser reads a file by name: the input written to a file
// of a private temporary directory that lives as long as the process.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace t65fuzz {

class InputFile {
 public:
  explicit InputFile(const char* name) {
    dir_ = (std::filesystem::temp_directory_path() / "t65-fuzz-XXXXXX").string();
    if (!::mkdtemp(dir_.data())) std::abort();
    path_ = dir_ + "/" + name;
  }
  ~InputFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Directory() const { return dir_; }
  // The file, holding the input's bytes.
  const std::string& Write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    return path_;
  }

 private:
  std::string dir_;
  std::string path_;
};

}  // namespace t65fuzz
