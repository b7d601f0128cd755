// Batch conversion without widgets: the choices of the conversion dialog, the names of the files
// a run writes, the conversion of one file in memory (load, colour reduction, write), and a run
// over a list of files on the worker pool while the caller's thread stays free to show progress.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "raster/bitmap32.h"

namespace brm {

// The dialog's lists, in their order.
inline constexpr const char* kConvertFileTypes[] = {"BMP", "GIF", "JPG", "PCX", "PNG", "TIF"};
inline constexpr const char* kConvertColourChoices[] = {"2 Colors", "16 Colors", "256 Colors", "16 Million Colors"};
inline constexpr const char* kConvertDitherChoices[] = {"No Dither", "Bayer", "Burkes", "Floyd"};

struct TConvertSettings {
  int32_t FileType = 0;  // index into kConvertFileTypes
  int32_t Colours = 3;   // index into kConvertColourChoices
  int32_t Dither = 0;    // index into kConvertDitherChoices
  // Every file after the first is mapped onto the palette the first file's reduction chose.
  bool CommonPalette = false;
  // Extensions of the written files in upper case (".BMP") instead of lower case (".bmp").
  bool UpperCaseExtension = true;
  std::string Destination;
  TColor32 PaperColor = clWhite32;  // transparent in PNG results and in GIF results of icons
};

// The colour-reduction flag of a dither choice: "No Dither" 32, "Bayer" 65, "Burkes" 34,
// "Floyd" 68; the colour count of a colour choice (2, 16, 256; 0 for "16 Million Colors").
int32_t ConvertReductionFlag(int32_t dither);
int32_t ConvertColourCount(int32_t colours);

// The files a run writes, in list order: each source's name with the chosen type's extension in
// the destination folder; a name this run already gives another source gets "_2", then "_3",
// before its extension.
std::vector<std::string> ConvertOutputNames(const std::vector<std::string>& sources, const TConvertSettings& settings);

// Converts one file: reads it through the image pack (an ".ICO" source's transparent pixels take
// the paper colour), reduces its colours (onto `mapOnto` when given, else to the chosen count;
// `chosen`, when given, receives the palette used), and writes `target` new, renamed into place
// once whole. Raises the reader's or the writer's exception; the target is then left as it was.
void ConvertImageFile(const std::string& source, const std::string& target, const TConvertSettings& settings,
                      const std::vector<uint32_t>* mapOnto = nullptr, std::vector<uint32_t>* chosen = nullptr);

// One run over a list of files on the worker pool (WorkerCount() workers, one file each at a
// time), started on a thread of its own so that the caller's thread can show progress and stop
// it. The written files do not depend on the worker count: the names are settled first, and with
// the common palette the first file is converted before the others start.
class TConvertRun {
 public:
  TConvertRun(std::vector<std::string> sources, TConvertSettings settings);
  ~TConvertRun();  // stops and waits
  TConvertRun(const TConvertRun&) = delete;
  TConvertRun& operator=(const TConvertRun&) = delete;

  const std::vector<std::string>& Targets() const { return targets_; }
  void Start();
  // Waits up to `milliseconds` for the run to end; true once it has.
  bool WaitFor(int32_t milliseconds);
  // No file is started after this; files being written are finished.
  void Stop();
  // Files written so far, and the source of the one that finished last (empty before the first).
  int32_t Done() const { return done_.load(); }
  std::string LastSource() const;
  // After the end: the first error in list order (null when none) and whether Stop came first.
  std::exception_ptr Error() const { return error_; }
  bool Stopped() const { return stop_.load() && !error_; }

 private:
  void Run();
  void ConvertAt(int32_t index, const std::vector<uint32_t>* mapOnto, std::vector<uint32_t>* chosen);

  std::vector<std::string> sources_, targets_;
  TConvertSettings settings_;
  std::thread thread_;
  std::atomic<int32_t> next_{0}, done_{0};
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::condition_variable ended_;
  bool finished_ = false;
  int32_t errorIndex_ = -1;
  std::exception_ptr error_;
  std::string lastSource_;
};

}  // namespace brm
