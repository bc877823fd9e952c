// Naming places exactly: paths below a folder.
#include "installer/product/ExactPaths.h"

#include <gtest/gtest.h>

namespace Vantu::Testing {
namespace {

TEST(ExactPathsTest, BelowTakesOnePlainNameOnly) {
  CFSPath folder;
  folder.SetLocal("C:\\windows\\JAVA\\lib\\org");
  EXPECT_STREQ("C:\\windows\\JAVA\\lib\\org\\novra", Below(folder, "novra").GetNative());
  EXPECT_STREQ("C:\\windows\\JAVA\\lib\\org\\DAZizarud (1).exe", Below(folder, "DAZizarud (1).exe").GetNative());
  // Anything that could name the folder itself, its parent or another place
  // gives a path no file-system call takes.
  for (const char* name : {"", ".", "..", "/", "../x", "a/b", "a\\b", "\\", "C:", "C:\\x", "novra.", "NUL"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Below(folder, name).IsValid());
  }
  EXPECT_FALSE(Below(CFSPath(), "novra").IsValid()) << "nothing below no folder";
}

}  // namespace
}  // namespace Vantu::Testing
