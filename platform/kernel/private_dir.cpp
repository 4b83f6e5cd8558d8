// Folders only their user can change: the state directory and its
// subfolders, checked before anything is written into them.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "t65/platform.h"

namespace t65 {

namespace {

// Who may own a folder that is trusted: this user, or root, who can change
// anything anyway.
bool TrustedOwner(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Every folder above `dir`, links followed: none may let another user swap
// what lies below it. A folder writable by all is fine when it is sticky
// (/tmp): there nobody but an entry's owner may rename or remove it.
bool AncestorsAreSafe(const std::string& dir, std::string& error) {
  char real[PATH_MAX];
  if (!::realpath(dir.c_str(), real)) {
    error = "cannot resolve " + dir + ": " + std::strerror(errno);
    return false;
  }
  for (std::filesystem::path p = std::filesystem::path(real).parent_path();; p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
      error = "cannot look at " + p.string() + ": " + std::strerror(errno);
      return false;
    }
    if (!TrustedOwner(st)) {
      error = p.string() + ", above " + dir + ", belongs to another user (uid " + std::to_string(st.st_uid) + ")";
      return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)) {
      error = p.string() + ", above " + dir + ", can be changed by other users (mode " + Octal(st.st_mode) + ")";
      return false;
    }
    if (p == p.root_path()) return true;
  }
}

}  // namespace

bool PrivateDirectory(const std::string& dir, bool ancestors, std::string& error) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(dir).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    error = "cannot look at " + dir + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    error = dir + " is a symbolic link";
  } else if (!S_ISDIR(st.st_mode)) {
    error = dir + " is not a directory";
  } else if (!TrustedOwner(st)) {
    error = dir + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    error = dir + " can be changed by other users (mode " + Octal(st.st_mode) + ")";
  } else {
    return !ancestors || AncestorsAreSafe(dir, error);
  }
  return false;
}

}  // namespace t65
