// Test helpers: characteristics of a kind from a list of values, and tables from points.
#pragma once
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/nonlinearity.h"

inline std::unique_ptr<Nonlinearity> MakeNl(int kind, std::initializer_list<double> values) {
  auto f = std::make_unique<Nonlinearity>();
  f->Set(kind, values.begin(), static_cast<int>(values.size()));
  return f;
}

inline std::unique_ptr<Nonlinearity> MakeTable(const std::vector<POINT2D>& points, bool step) {
  auto f = std::make_unique<Nonlinearity>();
  f->SetTableSize(static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) f->value[1].points[i] = points[i];
  f->value[2].step = step;
  return f;
}
