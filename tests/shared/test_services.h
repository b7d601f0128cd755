// Main-window services a test sets as it needs them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "shared/main_services.h"

namespace brm::test {

// Constructing an object passes it to SetMainServices, and each override then reads a public
// field, so a test can change an answer between calls just by assigning to the field.
class TTestServices : public TMainServices {
 public:
  TTestServices() { SetMainServices(this); }
  // Passes null rather than an earlier registration, so of two overlapping objects the first
  // destroyed clears the other's too.
  ~TTestServices() override { SetMainServices(nullptr); }
  int32_t Language() const override { return LanguageNumber; }
  // With two captions, indexes 0 and 1 return them, while -1 and 2 give an empty string.
  std::string LanguageItemCaption(int32_t index) const override {
    return index >= 0 && size_t(index) < LanguageCaptions.size() ? LanguageCaptions[size_t(index)] : "";
  }
  const TSkinData* SkinData() const override { return Skin; }
  int32_t SkinFormPictureIndex() const override { return PictureIndex; }
  TEBackImage* BackImage() const override { return Back; }
  bool AlwaysCenter() const override { return Center; }
  std::array<int32_t, 4> MainWindowDelta() const override { return Delta; }
  int32_t SkinMemoColor() const override { return Memo; }
  int32_t SplashInterval() const override { return Splash; }
  std::string WorkFolder() const override { return Temp; }

  int32_t LanguageNumber = 0;
  std::vector<std::string> LanguageCaptions;
  // Held without ownership: the test keeps the pointed-to data alive.
  const TSkinData* Skin = nullptr;
  int32_t PictureIndex = 0;
  TEBackImage* Back = nullptr;
  bool Center = false;
  std::array<int32_t, 4> Delta{0, 0, 0, 0};
  int32_t Memo = 0xFFFFFF;
  int32_t Splash = 10000;
  std::string Temp;
};

}  // namespace brm::test
