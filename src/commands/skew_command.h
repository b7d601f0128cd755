// Picture > "Skew/Shear": the active layer sheared across or down by the dialog's last moved bar,
// growing to hold the sheared picture; uncovered pixels are transparent paper colour.
#pragma once

namespace brm {

class TCommandHost;

void Skew1Click(TCommandHost& host);

}  // namespace brm
