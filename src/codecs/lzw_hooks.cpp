#include "codecs/lzw_hooks.h"

namespace brm {

TLzwHooks DefaultLzwHooks;

}  // namespace brm
