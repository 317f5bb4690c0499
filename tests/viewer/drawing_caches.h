// Test programs that draw give back cairo's and fontconfig's program-wide
// caches after their last test, so that the leak checker reports only leaks.
#pragma once

#include <gtest/gtest.h>

#include "viewer/plot_drawing.h"

class DrawingCachesRelease : public ::testing::Environment {
 public:
  void TearDown() override { ReleaseDrawingCaches(); }
};

inline ::testing::Environment* const kDrawingCachesRelease =
    ::testing::AddGlobalTestEnvironment(new DrawingCachesRelease);
