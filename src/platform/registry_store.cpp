/*
 * Keeps a tree of keys and typed values in memory, loads it from a text file on first use and
 * writes it back whole. Calls that read or change a key take mutex_, turn the HKEY into a node
 * through ResolveLocked, which also triggers the load, and walk down by folded names; methods
 * ending in Locked expect the mutex to be held. Changes only set dirty_; the file is written when
 * a handle is closed, on a flush, on a change of location or at destruction.
 */
#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/byte_order.h"
#include "platform/file_write.h"
#include "platform/user_paths.h"

namespace brm {

// One key. A parent owns its children through Keys and a handle shares that ownership, so a node
// can outlive its removal from the tree. Parent is a plain pointer and may then point at freed
// memory, which is why Deleted is tested before a node reached by a handle is used.
struct TRegistryStore::Node {
  struct Value {
    std::string Name;
    TRegValueType Type = REG_NONE;
    std::vector<uint8_t> Data;
  };
  std::string Name;
  bool ReadOnly = false;
  bool Deleted = false;
  Node* Parent = nullptr;
  std::map<std::string, std::shared_ptr<Node>> Keys;  // by folded name
  std::map<std::string, Value> Values;                // by folded name

  // A mark applies to everything below it, but only the marked key stores the flag, so the walk
  // goes up to the root.
  bool EffectiveReadOnly() const {
    for (const Node* n = this; n; n = n->Parent)
      if (n->ReadOnly) return true;
    return false;
  }
  // Covers the whole subtree because a handle may hold a node at any depth; later calls through it
  // then get ERROR_KEY_DELETED.
  void MarkDeleted() {
    Deleted = true;
    for (auto& [_, child] : Keys) child->MarkDeleted();
  }
};

// What an HKEY stands for, other than the fixed roots: its value is the address of this object,
// which is allocated on its own so that the address holds while handles_ grows or shrinks.
struct TRegistryStore::Handle {
  std::shared_ptr<Node> Key;
  TRegAccess Access = TRegAccess::Read;
};

namespace {

struct RootName {
  HKEY Key;
  const char* Name;
};
// roots_ has the same order: the two are matched by index when a root is looked up, loaded or
// saved.
constexpr RootName kRoots[] = {{HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
                               {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
                               {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
                               {HKEY_USERS, "HKEY_USERS"}};
constexpr const char* kHeader = "Brightmere settings 1";

bool IsRoot(HKEY key) {
  for (const RootName& r : kRoots)
    if (r.Key == key) return true;
  return false;
}

// Splits a key path on "\"; empty levels (a leading, trailing or doubled "\") are skipped.
// False when a level holds a control character.
bool SplitKeyPath(const std::string& path, std::vector<std::string>& parts) {
  parts.clear();
  std::string current;
  for (char c : path) {
    if (c == '\\') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return true;
}

// Makes text fit on one line, since the loader reads line by line and a raw newline would end the
// value early. Bytes from 0x80 up pass unchanged; 0x1B becomes \x1b, the 1 from its high four bits
// and the b from its low four.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text starting at line[pos] (which must be '"'); pos ends after the closing quote.
bool Unquote(const std::string& line, size_t& pos, std::string& out) {
  out.clear();
  if (pos >= line.size() || line[pos] != '"') return false;
  ++pos;
  while (pos < line.size()) {
    char c = line[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos >= line.size()) return false;
    char e = line[pos++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (pos + 2 > line.size()) return false;
        int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
        if (hi < 0 || lo < 0) return false;
        // \x1b gives 1 * 16 + 11 = 27.
        out += char(hi * 16 + lo);
        pos += 2;
        break;
      }
      // Covers the escaped backslash and quote too, which stand for themselves.
      default: out += e; break;
    }
  }
  return false;
}

// Commas and spaces may stand between bytes but not inside one: "41,0a" gives 0x41 and 0x0A, while
// "4,1" fails. Empty text succeeds with no bytes, so an empty value can be loaded.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ',' || text[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 2 > text.size()) return false;
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi * 16 + lo));
    i += 2;
  }
  return true;
}

std::string HexBytes(const std::vector<uint8_t>& data) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) out += ',';
    out += hex[data[i] >> 4];
    out += hex[data[i] & 15];
  }
  return out;
}

// A text value written as a quoted text: ends with its one NUL and holds no other.
bool IsPlainText(const std::vector<uint8_t>& data) {
  if (data.empty() || data.back() != 0) return false;
  for (size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == 0) return false;
  return true;
}

}  // namespace

// Folds A to Z only, whatever the locale, so a name gives the same map key on every run. Names
// that differ only in the case of an accented letter stay two names.
std::string RegFoldName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return folded;
}

TRegistryStore& TRegistryStore::Instance() {
  static TRegistryStore store;
  return store;
}

std::string TRegistryStore::DefaultLocation() {
  const char* chosen = std::getenv("BRM_REGISTRY_FILE");
  // A variable that is set but empty counts as unset.
  if (chosen && *chosen) return chosen;
  return UserConfigDir() + "/registry";
}

TRegistryStore::TRegistryStore() : location_(DefaultLocation()) {}

TRegistryStore::~TRegistryStore() {
  std::lock_guard lock(mutex_);
  if (dirty_) SaveLocked();
}

void TRegistryStore::SetLocation(const std::string& file) {
  std::lock_guard lock(mutex_);
  // Pending changes belong to the old file, so they are saved before location_ changes; the new
  // file is read when a key is next used.
  if (dirty_) SaveLocked();
  ResetLocked();
  location_ = file;
}

std::string TRegistryStore::Location() const {
  std::lock_guard lock(mutex_);
  return location_;
}

// Handles go first: one to a root holds a plain pointer to a node in roots_, which must still
// exist when it is marked. With loaded_ off, the next ResolveLocked builds the tree anew.
void TRegistryStore::ResetLocked() {
  for (auto& h : handles_)
    if (h && h->Key) h->Key->MarkDeleted();
  handles_.clear();
  for (auto& r : roots_) r->MarkDeleted();
  roots_.clear();
  loaded_ = false;
  dirty_ = false;
}

TRegistryStore::Node* TRegistryStore::RootLocked(HKEY root) {
  for (size_t i = 0; i < std::size(kRoots); ++i)
    if (kRoots[i].Key == root) return roots_[i].get();
  return nullptr;
}

void TRegistryStore::EnsureLoadedLocked() {
  if (loaded_) return;
  roots_.clear();
  // The roots are made even when there is no file, so that a first run can create keys below them.
  for (const RootName& r : kRoots) {
    auto node = std::make_unique<Node>();
    node->Name = r.Name;
    roots_.push_back(std::move(node));
  }
  loaded_ = true;
  LoadLocked();
}

// Reads in one pass: a line in brackets picks or makes the current key, and the value lines after
// it go there. A line that cannot be read is skipped and the rest still loads; a later line for
// the same value replaces the earlier one.
void TRegistryStore::LoadLocked() {
  std::ifstream in(location_, std::ios::binary);
  if (!in) return;
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return;  // not a settings file of ours
  Node* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Cleared first, so that values under an unreadable heading are dropped instead of landing
      // in the key before it.
      current = nullptr;
      if (line.back() != ']') continue;
      std::vector<std::string> parts;
      if (!SplitKeyPath(line.substr(1, line.size() - 2), parts) || parts.empty()) continue;
      Node* node = nullptr;
      for (size_t i = 0; i < std::size(kRoots); ++i)
        if (RegFoldName(parts[0]) == RegFoldName(kRoots[i].Name)) node = roots_[i].get();
      if (!node) continue;
      // Missing levels are made on the way, so a heading works without one for its parent, and a
      // repeated heading adds to the same key.
      for (size_t i = 1; i < parts.size(); ++i) {
        auto& slot = node->Keys[RegFoldName(parts[i])];
        if (!slot) {
          slot = std::make_shared<Node>();
          slot->Name = parts[i];
          slot->Parent = node;
        }
        node = slot.get();
      }
      current = node;
      continue;
    }
    if (!current) continue;
    if (line == "!read-only") {
      current->ReadOnly = true;
      continue;
    }
    size_t pos = 0;
    std::string name;
    if (!Unquote(line, pos, name) || pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    std::string rest = line.substr(pos);
    Node::Value value;
    value.Name = name;
    if (!rest.empty() && rest[0] == '"') {
      std::string text;
      size_t p = 0;
      if (!Unquote(rest, p, text)) continue;
      value.Type = REG_SZ;
      value.Data.assign(text.begin(), text.end());
      // The file leaves out the closing NUL, but it is part of the stored data.
      value.Data.push_back(0);
    } else if (rest.rfind("expand:", 0) == 0) {
      std::string text;
      size_t p = 7;
      if (!Unquote(rest, p, text)) continue;
      value.Type = REG_EXPAND_SZ;
      value.Data.assign(text.begin(), text.end());
      value.Data.push_back(0);
    } else if (rest.rfind("dword:", 0) == 0) {
      std::string digits = rest.substr(6);
      // Eight hexadecimal digits are 32 bits, so v cannot overflow below.
      if (digits.empty() || digits.size() > 8) continue;
      uint32_t v = 0;
      bool ok = true;
      for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) ok = false;
        v = v * 16 + uint32_t(d < 0 ? 0 : d);
      }
      if (!ok) continue;
      value.Type = REG_DWORD;
      // Stored low byte first whatever the machine: dword:0000012c is 300 and becomes 2C 01 00 00.
      value.Data = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    } else if (rest.rfind("hex:", 0) == 0) {
      if (!ParseHexBytes(rest.substr(4), value.Data)) continue;
      value.Type = REG_BINARY;
    } else if (rest.rfind("hex(", 0) == 0) {
      // Other types carry their decimal number: in hex(7):41,00 close is 5, the number is "7" and
      // the bytes start at 7.
      size_t close = rest.find("):");
      if (close == std::string::npos) continue;
      char* end = nullptr;
      std::string number = rest.substr(4, close - 4);
      unsigned long type = std::strtoul(number.c_str(), &end, 10);
      if (number.empty() || *end || type > 0xFFFFFFFFul) continue;
      if (!ParseHexBytes(rest.substr(close + 2), value.Data)) continue;
      value.Type = TRegValueType(type);
    } else {
      continue;
    }
    current->Values[RegFoldName(name)] = std::move(value);
  }
}

// Builds the whole text before touching the disk. Without a load there is nothing to save, and
// writing would replace the file with an empty one. dirty_ is cleared only after success, so a
// failed save is tried again at the next close or flush.
bool TRegistryStore::SaveLocked() {
  if (!loaded_) return true;
  std::ostringstream out;
  out << kHeader << "\n";
  // The lambda gets itself as a parameter because it cannot name itself while being defined. A key
  // below a root is written even without values, so empty keys survive. Paths need no quoting, as
  // SplitKeyPath refuses control characters.
  auto writeNode = [&](auto&& self, const Node& node, const std::string& path) -> void {
    out << "\n[" << path << "]\n";
    if (node.ReadOnly) out << "!read-only\n";
    for (const auto& [_, v] : node.Values) {
      out << Quote(v.Name) << '=';
      // The quoted form must give back the same bytes, so text without a closing NUL, or with
      // another inside, goes out as hex(type), as does a dword that is not 4 bytes long.
      if ((v.Type == REG_SZ || v.Type == REG_EXPAND_SZ) && IsPlainText(v.Data)) {
        if (v.Type == REG_EXPAND_SZ) out << "expand:";
        out << Quote(std::string(v.Data.begin(), v.Data.end() - 1));
      } else if (v.Type == REG_DWORD && v.Data.size() == 4) {
        char buf[16];
        uint32_t d = LoadU32LE(v.Data.data());
        std::snprintf(buf, sizeof buf, "%08x", d);
        out << "dword:" << buf;
      } else if (v.Type == REG_BINARY) {
        out << "hex:" << HexBytes(v.Data);
      } else {
        out << "hex(" << uint32_t(v.Type) << "):" << HexBytes(v.Data);
      }
      out << "\n";
    }
    for (const auto& [_, child] : node.Keys) self(self, *child, path + "\\" + child->Name);
  };
  for (size_t i = 0; i < roots_.size(); ++i) {
    const Node& root = *roots_[i];
    if (root.Keys.empty() && root.Values.empty()) continue;
    writeNode(writeNode, root, kRoots[i].Name);
  }
  const std::string text = out.str();

  // The folder is private to the user; the file is replaced whole, so that a crash leaves either
  // the old or the new settings.
  const std::string::size_type slash = location_.find_last_of('/');
  // For "/registry" slash is 0 and the folder is the file system's root, which needs no making.
  if (slash != std::string::npos && slash > 0) MakeDirectories(location_.substr(0, slash), 0700);
  if (!ReplaceFileContents(location_, text.data(), text.size(), 0600)) return false;
  dirty_ = false;
  return true;
}

// Compares the HKEY with the addresses in handles_ without dereferencing it, so a value not in the
// list ends in ERROR_INVALID_HANDLE. Roots need no handle and give full access. access may be
// nullptr and is left unset on failure, so callers test the node first.
TRegistryStore::Node* TRegistryStore::ResolveLocked(HKEY key, TRegAccess* access, int32_t& error) {
  EnsureLoadedLocked();
  error = ERROR_SUCCESS;
  if (IsRoot(key)) {
    if (access) *access = TRegAccess::Full;
    return RootLocked(key);
  }
  for (auto& h : handles_) {
    if (h && reinterpret_cast<HKEY>(h.get()) == key) {
      if (h->Key->Deleted) {
        error = ERROR_KEY_DELETED;
        return nullptr;
      }
      if (access) *access = h->Access;
      return h->Key.get();
    }
  }
  error = ERROR_INVALID_HANDLE;
  return nullptr;
}

namespace {
std::shared_ptr<TRegistryStore::Node> SharedOf(TRegistryStore::Node* node) {
  // Root nodes are owned by the store itself; a handle to one holds a non-owning pointer.
  return std::shared_ptr<TRegistryStore::Node>(std::shared_ptr<TRegistryStore::Node>{}, node);
}
}  // namespace

// Opens the key at path with full access, making the levels that are missing; the access of the
// base counts only where a level has to be made.
int32_t TRegistryStore::CreateKey(HKEY base, const std::string& path, HKEY& result) {
  std::lock_guard lock(mutex_);
  result = 0;
  int32_t error;
  TRegAccess access;
  Node* node = ResolveLocked(base, &access, error);
  if (!node) return error;
  std::vector<std::string> parts;
  if (!SplitKeyPath(path, parts)) return ERROR_INVALID_PARAMETER;
  // Walk down as far as the key exists; the levels still missing are made below a key the user
  // may write to, through a handle with full access.
  std::shared_ptr<Node> current;
  Node* walk = node;
  for (size_t i = 0; i < parts.size(); ++i) {
    auto it = walk->Keys.find(RegFoldName(parts[i]));
    if (it == walk->Keys.end()) {
      if (access != TRegAccess::Full || walk->EffectiveReadOnly()) return ERROR_ACCESS_DENIED;
      auto child = std::make_shared<Node>();
      child->Name = parts[i];
      child->Parent = walk;
      walk->Keys[RegFoldName(parts[i])] = child;
      dirty_ = true;
      current = child;
    } else {
      current = it->second;
    }
    walk = current.get();
  }
  // Fails only when nothing was made: new levels go only below keys that are not read-only, and
  // carry no mark themselves.
  if (walk->EffectiveReadOnly()) return ERROR_ACCESS_DENIED;
  auto handle = std::make_unique<Handle>();
  // The handle needs a shared owner, which the plain pointer walk cannot give: it comes from the
  // last level walked or, for an empty path, from the root or the handle behind base.
  if (current) {
    handle->Key = current;
  } else if (!node->Parent) {
    handle->Key = SharedOf(node);
  } else {
    // An empty path reopens the base key itself.
    for (auto& h : handles_)
      if (h && h->Key.get() == node) handle->Key = h->Key;
  }
  handle->Access = TRegAccess::Full;
  result = reinterpret_cast<HKEY>(handle.get());
  handles_.push_back(std::move(handle));
  return ERROR_SUCCESS;
}

// Makes nothing: a missing level, or a path SplitKeyPath refuses, is ERROR_FILE_NOT_FOUND. A
// read-only key can be opened for reading; one marked after it was opened in full is caught by the
// test in SetValue.
int32_t TRegistryStore::OpenKey(HKEY base, const std::string& path, TRegAccess access, HKEY& result) {
  std::lock_guard lock(mutex_);
  result = 0;
  int32_t error;
  TRegAccess baseAccess;
  Node* node = ResolveLocked(base, &baseAccess, error);
  if (!node) return error;
  std::vector<std::string> parts;
  if (!SplitKeyPath(path, parts)) return ERROR_FILE_NOT_FOUND;
  std::shared_ptr<Node> current;
  Node* walk = node;
  for (const std::string& part : parts) {
    auto it = walk->Keys.find(RegFoldName(part));
    if (it == walk->Keys.end()) return ERROR_FILE_NOT_FOUND;
    current = it->second;
    walk = current.get();
  }
  if (access == TRegAccess::Full && walk->EffectiveReadOnly()) return ERROR_ACCESS_DENIED;
  auto handle = std::make_unique<Handle>();
  if (current) {
    handle->Key = current;
  } else if (!node->Parent) {
    handle->Key = SharedOf(node);
  } else {
    for (auto& h : handles_)
      if (h && h->Key.get() == node) handle->Key = h->Key;
  }
  handle->Access = access;
  result = reinterpret_cast<HKEY>(handle.get());
  handles_.push_back(std::move(handle));
  return ERROR_SUCCESS;
}

// The handle of a deleted key can still be closed, as Deleted is not tested here; if it was the
// last owner, the node is freed.
int32_t TRegistryStore::CloseKey(HKEY key) {
  std::lock_guard lock(mutex_);
  if (IsRoot(key)) return ERROR_SUCCESS;
  for (auto it = handles_.begin(); it != handles_.end(); ++it) {
    if (reinterpret_cast<HKEY>(it->get()) == key) {
      handles_.erase(it);
      // Writes all pending changes, not just those made through this handle.
      if (dirty_) SaveLocked();
      return ERROR_SUCCESS;
    }
  }
  return ERROR_INVALID_HANDLE;
}

int32_t TRegistryStore::FlushKey(HKEY key) {
  std::lock_guard lock(mutex_);
  int32_t error;
  if (!ResolveLocked(key, nullptr, error)) return error;
  if (dirty_ && !SaveLocked()) return ERROR_WRITE_FAULT;
  return ERROR_SUCCESS;
}

// type and data may be nullptr, so a caller can ask only whether the value exists.
int32_t TRegistryStore::QueryValue(HKEY key, const std::string& name, TRegValueType* type, std::vector<uint8_t>* data) {
  std::lock_guard lock(mutex_);
  int32_t error;
  Node* node = ResolveLocked(key, nullptr, error);
  if (!node) return error;
  auto it = node->Values.find(RegFoldName(name));
  if (it == node->Values.end()) return ERROR_FILE_NOT_FOUND;
  if (type) *type = it->second.Type;
  if (data) *data = it->second.Data;
  return ERROR_SUCCESS;
}

int32_t TRegistryStore::SetValue(HKEY key, const std::string& name, TRegValueType type,
                                 const std::vector<uint8_t>& data) {
  std::lock_guard lock(mutex_);
  int32_t error;
  TRegAccess access;
  Node* node = ResolveLocked(key, &access, error);
  if (!node) return error;
  if (access != TRegAccess::Full || node->EffectiveReadOnly()) return ERROR_ACCESS_DENIED;
  // Makes the value if it is missing. The first spelling stays: after "Width", setting "WIDTH"
  // changes the data but keeps the name "Width".
  Node::Value& v = node->Values[RegFoldName(name)];
  if (v.Name.empty()) v.Name = name;
  v.Type = type;
  v.Data = data;
  dirty_ = true;
  return ERROR_SUCCESS;
}

int32_t TRegistryStore::DeleteValue(HKEY key, const std::string& name) {
  std::lock_guard lock(mutex_);
  int32_t error;
  TRegAccess access;
  Node* node = ResolveLocked(key, &access, error);
  if (!node) return error;
  if (access != TRegAccess::Full || node->EffectiveReadOnly()) return ERROR_ACCESS_DENIED;
  if (node->Values.erase(RegFoldName(name)) == 0) return ERROR_FILE_NOT_FOUND;
  dirty_ = true;
  return ERROR_SUCCESS;
}

int32_t TRegistryStore::DeleteKey(HKEY base, const std::string& path) {
  std::lock_guard lock(mutex_);
  int32_t error;
  TRegAccess access;
  Node* node = ResolveLocked(base, &access, error);
  if (!node) return error;
  std::vector<std::string> parts;
  // Refusing an empty path means that a base key, and so a root, cannot be deleted through itself.
  if (!SplitKeyPath(path, parts) || parts.empty()) return ERROR_INVALID_PARAMETER;
  Node* walk = node;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    auto it = walk->Keys.find(RegFoldName(parts[i]));
    if (it == walk->Keys.end()) return ERROR_FILE_NOT_FOUND;
    walk = it->second.get();
  }
  auto it = walk->Keys.find(RegFoldName(parts.back()));
  if (it == walk->Keys.end()) return ERROR_FILE_NOT_FOUND;
  if (access != TRegAccess::Full || it->second->EffectiveReadOnly()) return ERROR_ACCESS_DENIED;
  // Comes before the erase, which may free the node and its subtree when no handle holds them.
  it->second->MarkDeleted();
  walk->Keys.erase(it);
  dirty_ = true;
  return ERROR_SUCCESS;
}

// Names come in the order of their folded form but in their own spelling. They are copies, so the
// caller may delete keys while going through them.
int32_t TRegistryStore::EnumKeys(HKEY key, std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
  names.clear();
  int32_t error;
  Node* node = ResolveLocked(key, nullptr, error);
  if (!node) return error;
  for (const auto& [_, child] : node->Keys) names.push_back(child->Name);
  return ERROR_SUCCESS;
}

int32_t TRegistryStore::EnumValues(HKEY key, std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
  names.clear();
  int32_t error;
  Node* node = ResolveLocked(key, nullptr, error);
  if (!node) return error;
  for (const auto& [_, v] : node->Values) names.push_back(v.Name);
  return ERROR_SUCCESS;
}

// An existing mark does not block this call, so a read-only key can be unmarked again. An empty
// path means the base key. Keys below keep their own flags and feel the mark through
// EffectiveReadOnly.
int32_t TRegistryStore::SetKeyReadOnly(HKEY base, const std::string& path, bool readOnly) {
  std::lock_guard lock(mutex_);
  int32_t error;
  Node* node = ResolveLocked(base, nullptr, error);
  if (!node) return error;
  std::vector<std::string> parts;
  if (!SplitKeyPath(path, parts)) return ERROR_INVALID_PARAMETER;
  for (const std::string& part : parts) {
    auto it = node->Keys.find(RegFoldName(part));
    if (it == node->Keys.end()) return ERROR_FILE_NOT_FOUND;
    node = it->second.get();
  }
  if (node->ReadOnly != readOnly) {
    node->ReadOnly = readOnly;
    dirty_ = true;
  }
  return ERROR_SUCCESS;
}

bool TRegistryStore::Flush() {
  std::lock_guard lock(mutex_);
  return !dirty_ || SaveLocked();
}

// Takes no lock, like the two setters below: SetValue does. The NUL is added here, so an empty
// text is stored as one byte.
int32_t TRegistryStore::SetString(HKEY key, const std::string& name, const std::string& text, TRegValueType type) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return SetValue(key, name, type, data);
}

// Low byte first, the order SaveLocked reads back: 258 is stored as 02 01 00 00.
int32_t TRegistryStore::SetInteger(HKEY key, const std::string& name, uint32_t value) {
  return SetValue(key, name, REG_DWORD,
                  {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

int32_t TRegistryStore::SetBinary(HKEY key, const std::string& name, const std::vector<uint8_t>& data) {
  return SetValue(key, name, REG_BINARY, data);
}

}  // namespace brm
