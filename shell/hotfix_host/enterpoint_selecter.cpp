#include "shell/hotfix_host/enterpoint_selecter.h"

namespace Coldfix {

void RegisterHotfixHostTypes(engine::TypeRegistry& types) {
    types.add_component<EnterpointSelecter>("EnterpointSelecter");
}

}  // namespace Coldfix
