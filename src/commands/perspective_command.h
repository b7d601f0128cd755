// Picture > "Perspective": the active layer given a one-point perspective through the
// perspective dialog; the layer keeps its size.
#pragma once

namespace brm {

class TCommandHost;

void Perspective1Click(TCommandHost& host);

}  // namespace brm
