// The token: made once with owner-only permissions, read back the same, refused when others may
// read it, and matched only in full.
#include "service/Token.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// The first call creates the token and later calls only read it. 64 lowercase hex digits carry the
// 256 bits the last check relies on.
TEST(Token, MadeOnceOwnerOnlyAndReadBackTheSame) {
  TTempDir dir;
  const std::string path = dir / "token";
  std::string first, second, third, error;
  ASSERT_TRUE(svc::LoadOrCreateToken(path, first, error)) << error;
  ASSERT_EQ(first.size(), 64u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Masking with 0777 keeps only the permission bits, so 0600 means owner read and write, with
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(svc::LoadOrCreateToken(path, second, error));
  EXPECT_EQ(first, second);
  TTempDir other;
  ASSERT_TRUE(svc::LoadOrCreateToken(other / "token", third, error));
  EXPECT_NE(first, third);  // 256 random bits
}

TEST(Token, AFileOthersMayReadOrThatHoldsNoTokenIsRefused) {
  TTempDir dir;
  const std::string path = dir / "token";
  std::string token, error;
  ASSERT_TRUE(svc::LoadOrCreateToken(path, token, error));
  // 0640 lets the group read the existing token, which must now be refused with a message that
  // names the chmod 600 remedy.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_FALSE(svc::LoadOrCreateToken(path, token, error));
  EXPECT_NE(error.find("chmod 600"), std::string::npos);
  std::ofstream(dir / "short") << "abc\n";
  // The short file is made owner-only first, so its refusal can come only from its content, "abc"
  // not being a whole token.
  ASSERT_EQ(::chmod((dir / "short").c_str(), 0600), 0);
  EXPECT_FALSE(svc::LoadOrCreateToken(dir / "short", token, error));
}

TEST(Token, OnlyTheWholeBearerTokenMatches) {
  const std::string t(64, 'a');
  struct TCase {
    std::string header;
    bool matches;
  } cases[] = {
      {"Bearer " + t, true},
      {"", false},
      {"Bearer ", false},
      {t, false},
      {"Basic " + t, false},
      {"bearer " + t, false},
      {"Bearer " + t.substr(0, 63) + "b", false},
      {"Bearer b" + t.substr(1), false},
      {"Bearer " + t + "a", false},
      {"Bearer " + t.substr(1), false},
  };
  // A match needs the exact "Bearer " scheme, then exactly the expected token: one changed first
  // or last digit, one digit more or one less each fail.
  for (const TCase& c : cases) EXPECT_EQ(svc::TokenMatches(c.header, t), c.matches) << c.header;
  // An empty expected token matches nothing, even a header that is just the scheme and that same
  // empty token.
  EXPECT_FALSE(svc::TokenMatches("Bearer ", ""));
}

}  // namespace
