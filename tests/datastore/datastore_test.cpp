#include "testenv.h"
#include <gtest/gtest.h>
TEST(Datastore, Placeholder) {}
