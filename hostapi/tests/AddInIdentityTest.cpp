#include "hostapi/AddInIdentity.h"

#include <gtest/gtest.h>

#include <string>

// The registry keys are named by these texts; a digit out of place would register a class COM
// never finds.
TEST(AddInIdentity, ClassIdsRenderAsTheRegistryNamesThem) {
  struct Case {
    const TClassIdentity& Class;
    const char* Text;
  } cases[] = {
      {identity::Pelarcom, "{4E1E6FCB-96A5-4CBB-ADE2-9B88EAD83001}"},
      {identity::Fiscal, "{0975617A-74E7-456C-9A56-7DCACD86150A}"},
      {identity::PropPage, "{BD484133-B2F2-443E-86FB-54C3AF0BA416}"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassIdText(c.Class.ClassId), c.Text);
}

TEST(AddInIdentity, ProgIdsAreTheServerNameAndTheClassName) {
  const std::string server = std::string(identity::ServerName) + ".";
  EXPECT_EQ(identity::Pelarcom.ProgId, server + "Pelarcom");
  EXPECT_EQ(identity::Fiscal.ProgId, server + "DIDIZ1I1Z");
  EXPECT_EQ(std::u16string(identity::Fiscal.Extension), u"DIDIZ1I1Z");
}

// 1C on Linux creates the objects by these names; COM by the ProgIDs they are cut from.
TEST(AddInIdentity, ClassNamesAreTheProgIdsWithoutTheServer) {
  EXPECT_EQ(ClassName(identity::Pelarcom), u"Pelarcom");
  EXPECT_EQ(ClassName(identity::Fiscal), u"DIDIZ1I1Z");
  EXPECT_EQ(ClassName(identity::PropPage), u"");
  EXPECT_EQ(AddInClassNames(), u"Pelarcom|DIDIZ1I1Z");
}
