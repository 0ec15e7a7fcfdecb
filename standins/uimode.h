// Stand-in until storing and editing sequences land.
#pragma once

// The interface mode (page and mode) saved before a modal screen and re-entered after it.
void SaveUiMode();
void RestoreUiMode();
