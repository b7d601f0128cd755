// The lamp of a 3D object: it is moved as a layer of its own (its layer events), so the mouse
// surface hands it nothing.
#include "tools/tool_handlers.h"

namespace brm {

const TToolHandlers& LightToolHandlers() {
  static const TToolHandlers h{};
  return h;
}

}  // namespace brm
