#include "standins/mapinfo/interpreter.h"
#include <gtest/gtest.h>
TEST(Smoke, Eval) { standins::mapinfo::Interpreter in; EXPECT_EQ(in.eval("1+2"), "3"); }
