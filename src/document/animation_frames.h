// TAnimationStrip: the frame strip at the bottom of an animation's document window. Its frames
// are the image layers of the document (layer 0 is frame 1). It shows, adds, duplicates and
// deletes frames, keeps the delay of each frame (sixtieths of a second) and plays the frames on
// a timer, with an optional sound.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QDialog;
class QLabel;
class QTimer;
class QToolButton;

namespace brm {

class TBitmap32;
class TChildForm;

// A spin field's value: a value given to it is clamped to Min..Max when the two differ and kept
// as it is when they are equal; changing the value fires OnChange, changing Max does not.
struct TSpinValue {
  int32_t Value = 1, Min = 1, Max = 1;
  std::function<void()> OnChange;
  void SetValue(int32_t v);
};

// The playback interval of a frame delay: max(1, delay x 1000 div 60) milliseconds.
int32_t FrameDelayInterval(int32_t delay);

class TAnimationStrip : public QWidget {
 public:
  TAnimationStrip(TChildForm& form, QWidget* parent);

  // ---- handlers ----
  void HomeBtnClick();
  void LeftBtnClick();
  void RightBtnClick();
  void EndBtnClick();
  void SpinEdit6Change();
  void SpinEdit7Change();
  void VcrPlayClick();
  void vcrstopClick();
  void SpeedButton21Click();
  void DupBtnClick();
  void DelBtnClick();
  // The "Delay:" label: one delay for every frame through the size dialog relabelled
  // "Change Delay".
  void Label19Click();
  // "Add audio file to animation (AVI Only)": the add-sound dialog names the sound file.
  void SpeedButton40Click();
  // A transition's picture becomes a new frame after the current one.
  void MyPicShow1AfterNewFrame(const TBitmap32& screen);
  // One tick of the playback timer: advances PlayFrame while this document is active.
  void Timer1Timer();

  // AddLayer made a frame: the frame spin's maximum follows the count, Label12 shows it.
  void FrameAdded();
  // Playing: the Stop button shown.
  bool Playing() const;

  // ---- controls ----
  QToolButton* HomeBtn;
  QToolButton* LeftBtn;
  QToolButton* VcrPlay;
  QToolButton* vcrstop;
  QToolButton* RightBtn;
  QToolButton* EndBtn;
  QToolButton* SpeedButton21;
  QToolButton* DupBtn;
  QToolButton* DelBtn;
  QToolButton* smEffectsBtn;
  QToolButton* SpeedButton40;
  QLabel* Label19;
  QLabel* DelayLabel;                  // shows SpinEdit7
  QLabel* Label12;                     // "Frame 1/5"
  TSpinValue SpinEdit6;                // current frame, 1..count
  TSpinValue SpinEdit7{10, 0, 0, {}};  // delay of the active frame, no range
  QTimer* Timer1;
  // The layers palette's list position and opacity track (percent) as the strip last set them.
  int32_t ListItemIndex = 0;
  int32_t TrackEdit = 100;

  // Sound of the animation: started with the file name, stopped; empty plays silently.
  std::function<void(const std::string& file)> PlayAudio;
  std::function<void()> StopAudio;
  // Whether this document is the one the timer serves (the active document); default: always.
  std::function<bool()> IsActiveDocument;
  // Runs a dialog of the strip modally and returns its result (1 OK); tests answer here.
  std::function<int(QDialog&)> RunModal;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class TShow { First, Previous, Next, Last };
  void ShowFrame(TShow which);
  void ClearFrameFlags();
  void MarkFrame(int32_t index);
  void Repaint();
  void SetModified();
  // The number (from 1) of the frame the spin shows; 1 with no frames.
  int32_t CurrentFrameNumber() const;

  TChildForm& Form_;
};

}  // namespace brm
