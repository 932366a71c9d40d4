// Whether the focus goes to a push button because the user is clicking it: a field that corrects
// its text as it is left puts the focus back, so that the click acts only once the correction is seen.
#pragma once
#include <windows.h>

class CQelButton;

// The push button the focus goes to while the user clicks it; null for any other window (the
// focus moved by Tab onto a button is no click on it).
CQelButton* PushButtonBeingClicked(HWND window);
