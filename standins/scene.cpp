// Stand-in until visual scenes land.
#include "standins/scene.h"

void DeleteScene(const char*) {}
