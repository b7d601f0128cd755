// The document windows of the tools' tests hand each step to the tools, as in the program: the
// tool table is filled once, before any test runs.
#include "document/tool_table.h"
#include "tools/tool_handlers.h"

namespace brm::testing_tools {

const bool kToolTestsRegisterTools = [] {
  RegisterTools(ToolTable());
  return true;
}();

}  // namespace brm::testing_tools
