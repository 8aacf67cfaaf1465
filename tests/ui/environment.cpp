/*
 * Registers a UiEnvironment with gtest at static initialisation, for every test here.
 */
#include "win32_support.h"

namespace {
const auto* environment = ::testing::AddGlobalTestEnvironment(new pimsor::ui::test::UiEnvironment);
}  // namespace
