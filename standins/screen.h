// Stand-in until the emulated screen lands.
#pragma once

struct KeyHit {
    int x;
    int y;
    int keyType;
    int index;
};

void InitDisplay();
void DeleteDisplayObjects();
void ClearScreenAreas(int bKeys, int bText);
void PaintScreen();
void RedrawDeviceScreen();
// The grid key under a point of the 5 x 9 layout; -1 outside the key area.
int KeyAtPoint(int x, int y, KeyHit* out);
void DrawKey3D(int iAction, KeyHit* pkey3d);
