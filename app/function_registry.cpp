// The one list of function-code registrations: every component that owns codes registers them here.
#include "app/function_registry.h"

#include "access/headptr.h"
#include "access/mouse.h"
#include "access/scan.h"
#include "links/irmenus.h"
#include "links/mti.h"
#include "links/phonemenus.h"
#include "links/serial.h"
#include "menus/calc.h"
#include "menus/clockmenu.h"
#include "menus/dicemenu.h"
#include "menus/feedback.h"
#include "menus/fileorg.h"
#include "menus/maint.h"
#include "menus/qzhelp.h"
#include "menus/settingsmenu.h"
#include "menus/vocreview.h"
#include "menus/wp_menu.h"
#include "pctools/SeqList.h"
#include "pctools/vocmgmt.h"
#include "runtime/function.h"
#include "screen/activity.h"
#include "screen/activityeditor.h"
#include "screen/activityrow.h"
#include "screen/areamenu.h"
#include "screen/dispfunc.h"
#include "screen/editcmds.h"
#include "screen/editmenus.h"
#include "screen/iconchooser.h"
#include "screen/keyedit.h"
#include "screen/manageactivities.h"
#include "screen/notebook.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/setupkey.h"
#include "screen/store.h"
#include "screen/tutor_search.h"
#include "speech/Digspch.h"
#include "speech/mp3player.h"
#include "speech/speech.h"
#include "vocab/datalog.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"
#include "vocab/wordpred.h"

// Fills the function-code table by calling the registration routine of each component in turn,
// without conditions and without checking a result. StartDevice makes this its very first step,
// ahead of loading settings, the user area and the first page, so the handlers are in place before
// anything can execute a function code. Each component keeps its own codes and handlers; this list
// only decides that they are registered at all. Nothing here finds components by itself, so one
// that is not called stays unknown to the table.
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
    RegisterActivityFunctions();
    RegisterActivityRowFunctions();
    RegisterActivityEditorFunctions();
    RegisterManageActivityFunctions();
    RegisterSpeechFunctions();
    RegisterMp3PlayerFunctions();
    RegisterPageFunctions();
    RegisterStoreFunctions();
    RegisterDataLogFunctions();
    RegisterMaskingFunctions();
    RegisterTutorFunctions();
    // Word prediction registers in two parts, this one and its menu's on the next line; neither
    // call stands in for the other.
    RegisterWordPredictionFunctions();
    RegisterWordPredictMenuFunctions();
    RegisterMtiFunctions();
    RegisterSerialFunctions();
    RegisterIRFunctions();
    RegisterPhoneFunctions();
    RegisterOverlayFunctions();
    RegisterUserAreaMenuFunctions();
    RegisterMouseFunctions();
    RegisterHeadPointerFunctions();
    RegisterHelpFunctions();
    RegisterFileOrganizerFunctions();
    RegisterFeedbackFunctions();
    RegisterMaintenanceFunctions();
    RegisterClockMenuFunctions();
    RegisterSettingsMenuFunctions();
    RegisterDiceMenuFunctions();
    RegisterCalculatorFunctions();
    RegisterScanFunctions();
    RegisterVocReviewFunctions();
    RegisterSequenceListFunctions();
    // A new component that owns function codes needs its own call in this list.
    RegisterVocabularyManagementFunctions();
}
