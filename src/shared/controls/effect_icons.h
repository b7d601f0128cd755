// The small pictures of the transition list: one 16 x 16 picture per icon number (1 to 21), drawn
// by the program. The numbers group the transitions by what they do: the direction they move in
// (arrows), whether they open from or close to the centre, the corner they start from, and the
// pattern they build (dots, stripes, squares).
#pragma once

#include <QPixmap>

namespace brm {

constexpr int kEffectIconCount = 21;

// The picture of icon number n ("zicon_<n>"); a null picture outside 1..kEffectIconCount.
QPixmap EffectIcon(int number);

// The icon number that lists show beside transition style k (1..122); 0 for any other style.
int TransitionStyleIcon(int style);

}  // namespace brm
