// Stand-in until the operations behind the remaining function codes land.
//
// The function codes whose operations belong to components not built yet (menus, pages, the editor,
// speech, notebooks, activities ...). ExecuteFunction routes each of them here, where it sounds the error
// beep. When a component lands, its codes move into ExecuteFunction's own table and leave this list.
#pragma once

// 1 when the code's operation is not built yet.
int bIsUnbuiltFunction(int code);
// The error beep for such a code; 0.
int RunUnbuiltFunction(int code, int bExecute);
