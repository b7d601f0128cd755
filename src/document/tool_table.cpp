#include "document/tool_table.h"

namespace brm {

void TToolTable::Register(int32_t toolId, const TToolHandlers& handlers) {
  if (toolId < 0 || toolId >= ToolCount) return;
  handlers_[size_t(toolId)] = handlers;
  registered_[size_t(toolId)] = true;
}

const TToolHandlers& TToolTable::Of(int32_t toolId) const {
  static const TToolHandlers kNone{};
  return toolId >= 0 && toolId < ToolCount ? handlers_[size_t(toolId)] : kNone;
}

bool TToolTable::Registered(int32_t toolId) const {
  return toolId >= 0 && toolId < ToolCount && registered_[size_t(toolId)];
}

TToolTable& ToolTable() {
  static TToolTable table;
  return table;
}

}  // namespace brm
