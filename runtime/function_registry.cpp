// The one list of function-code registrations: every component that owns codes registers them here.
#include "runtime/function_registry.h"

#include "runtime/function.h"
#include "screen/areamenu.h"
#include "screen/dispfunc.h"
#include "screen/editcmds.h"
#include "screen/editmenus.h"
#include "screen/iconchooser.h"
#include "screen/keyedit.h"
#include "screen/notebook.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/setupkey.h"
#include "vocab/orvndl.h"
#include "vocab/tutor.h"

// Fills the handler table that the dispatcher searches, by calling the registration function of
// each component in turn. It has to run before the first function code is dispatched: a code
// without a handler does nothing except sound the error beep. A new component adds its call here.
void RegisterAllFunctions() {
    RegisterRuntimeFunctions();
    RegisterSequenceFunctions();
    RegisterEditorFunctions();
    RegisterEditMenuFunctions();
    RegisterNotebookFunctions();
    RegisterDisplayFunctions();
    RegisterKeyEditFunctions();
    RegisterSetupKeyFunctions();
    RegisterIconChooserFunctions();
    RegisterPageFunctions();
    RegisterTutorFunctions();
    RegisterOverlayFunctions();
    RegisterUserAreaMenuFunctions();
}
