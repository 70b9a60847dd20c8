// The emulated boards exist only with umockdev's preload library loaded before the
// program (umockdev-wrapper, which ctest starts this program under). Started without it,
// the program says so and runs no test (it fails).
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

bool PreloadLoaded() {
  void* preload = dlopen("libumockdev-preload.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (preload) dlclose(preload);
  return preload != nullptr;
}

class UnderUmockdev : public ::testing::Environment {
public:
  void SetUp() override {
    ASSERT_TRUE(PreloadLoaded()) << "the emulated boards need umockdev-wrapper: run this program through ctest, or "
                                    "as tests/emulated_usb/under-umockdev <program>";
  }
};

[[maybe_unused]] ::testing::Environment* const underUmockdev = ::testing::AddGlobalTestEnvironment(new UnderUmockdev);

}  // namespace
