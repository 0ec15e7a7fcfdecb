// Stand-in until visual scenes land.
#pragma once

// Deletes the named scene's picture and thumbnail; "*" deletes every scene.
void DeleteScene(const char* name);
