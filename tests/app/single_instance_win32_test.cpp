// The program's name, as each kind of running program leaves it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/win32/single_instance.h"

namespace pimsor {
namespace {

// Each process gets names of its own, so runs in parallel processes never share a mutex; with
// process id 4120 and L"first" the name is Global\PimsorInstanceTest.4120.first.
std::wstring testName(const wchar_t* what) {
  return L"Global\\PimsorInstanceTest." + std::to_wstring(GetCurrentProcessId()) + L"." + what;
}

// Held as another Windows user holds it: the mutex's DACL grants this
// user nothing.
win32::UniqueHandle holdAsAnotherUser(const std::wstring& name) {
  // An initialized ACL with no entries, set as the DACL, denies every later open by name while the
  // creating call still returns a handle; if any setup step fails the handle is empty and the
  // caller's ASSERT stops the test.
  SECURITY_DESCRIPTOR descriptor;
  ACL nobody;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !InitializeAcl(&nobody, sizeof nobody, ACL_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, &nobody, FALSE))
    return {};
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  return win32::UniqueHandle(CreateMutexW(&attributes, FALSE, name.c_str()));
}

TEST(SingleInstance, TheFirstHoldsTheNameUntilItEnds) {
  const std::wstring name = testName(L"first");
  win32::UniqueHandle first, second;
  EXPECT_EQ(claimInstance(name.c_str(), first), Instance::Only);
  EXPECT_TRUE(first);
  EXPECT_EQ(claimInstance(name.c_str(), second), Instance::RunningHere);
  // Both handles close before the last claim, so no handle keeps the named mutex alive.
  second.reset();
  first.reset();
  EXPECT_EQ(claimInstance(name.c_str(), second), Instance::Only);
}

TEST(SingleInstance, AnotherUsersProgramCountsAsRunning) {
  const std::wstring name = testName(L"other");
  win32::UniqueHandle theirs = holdAsAnotherUser(name);
  ASSERT_TRUE(theirs);
  win32::UniqueHandle mine;
  EXPECT_EQ(claimInstance(name.c_str(), mine), Instance::RunningForAnother);
  EXPECT_FALSE(mine);
}

}  // namespace
}  // namespace pimsor
