// The interpreter loop built with switch dispatch, selected with
// Vm::use_switch_dispatch (tests run the programs both ways).
#define ILVM_SWITCH_DISPATCH
#define ILVM_RUN_CODE_NAME run_code_switch
#include "ilvm/runtime/interp.cpp"
