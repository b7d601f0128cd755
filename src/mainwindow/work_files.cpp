/*
 * Clears leftover files out of two folders, choosing them by name alone. One shared sweep does the
 * work for both: it gets the name test for a folder as a function pointer, gathers the matching
 * names, then checks and removes them one by one. Nothing is kept between calls and nothing is
 * reported back.
 */
#include "mainwindow/work_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <vector>

#include "shared/shared_routines.h"

namespace brm {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void Sweep(const std::string& dir, bool (*matches)(const std::string&), const std::set<std::string>& spare) {
  if (dir.empty()) return;
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  // Names are gathered before any deletion, so the directory does not change while readdir walks
  // it.
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    if (matches(e->d_name)) names.push_back(e->d_name);
  }
  closedir(d);
  for (const std::string& name : names) {
    const std::string path = JoinPath(dir, name);
    // The match is on exact text, so a spared path must be spelled just as JoinPath builds it.
    if (spare.count(path)) continue;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    unlink(path.c_str());
  }
}

}  // namespace

bool IsOldWorkFileName(const std::string& name) {
  const std::string lower = Lower(name);
  const size_t dot = lower.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = lower.substr(dot);
  if (ext != ".bmp" && ext != ".wav" && ext != ".avi") return false;
  const std::string stem = lower.substr(0, dot);
  // "00012345.bmp" passes with its eight digits; "0001234.bmp" has seven and stays.
  if (stem.size() < 8 || stem.compare(0, 3, "000") != 0) return false;
  for (char c : stem)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsPlayerCopyName(const std::string& name) {
  const std::string lower = Lower(name);
  return lower.size() > 4 && EndsWith(lower, ".exe");
}

void DeleteOldWorkFiles(const std::string& tempDir, const std::string& viewersDir, const std::set<std::string>& spare) {
  Sweep(tempDir, IsOldWorkFileName, spare);
  Sweep(viewersDir, IsPlayerCopyName, spare);
}

}  // namespace brm
