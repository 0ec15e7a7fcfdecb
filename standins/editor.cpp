// Stand-in until the text editor lands.
#include "standins/editor.h"

CEditor workspace;
CEditor* crntedit = &workspace;

void InitEditors(int) {
    workspace = CEditor();
    crntedit = &workspace;
}
void DestroyEditors() {}
