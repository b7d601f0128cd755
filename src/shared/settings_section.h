// One key of the settings store read and written the way the programs keep their settings:
// every value is text; an integer is its decimal text (read also in the "0x"/"$" hexadecimal
// form), a boolean "1" or "0" and any integer other than 0 reads as on. A missing value, a text
// that is no number, and a value stored with another type all give the default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry_store.h"

namespace brm {

class TSettingsSection {
 public:
  // Opens the key; with create the missing levels are made, else a missing key reads defaults
  // and refuses every write.
  TSettingsSection(HKEY root, const std::string& path, bool create);
  ~TSettingsSection();
  TSettingsSection(const TSettingsSection&) = delete;
  TSettingsSection& operator=(const TSettingsSection&) = delete;

  bool IsOpen() const { return key_ != 0; }

  std::string ReadString(const std::string& name, const std::string& defaultValue);
  int32_t ReadInteger(const std::string& name, int32_t defaultValue);
  bool ReadBool(const std::string& name, bool defaultValue);

  // False when the value could not be written.
  bool WriteString(const std::string& name, const std::string& value);
  bool WriteInteger(const std::string& name, int32_t value);
  bool WriteBool(const std::string& name, bool value);

  // The value names of the key in the store's order.
  std::vector<std::string> ValueNames();

 private:
  // The text of a text value; false when it is missing or of another type.
  bool ReadText(const std::string& name, std::string& text);
  HKEY key_ = 0;
};

}  // namespace brm
