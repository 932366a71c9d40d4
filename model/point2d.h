// A point of two doubles: table rows, imported pairs and the steps of a step characteristic.
#pragma once

struct POINT2D {
  double x;
  double y;
};
