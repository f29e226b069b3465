#include <gtest/gtest.h>

#include "data/registrycontract.h"
#include "foundation/dvregistryfake.h"

namespace kestrova {
namespace {

TEST(FakeRegistry, KeepsThePortsContract) {
  fakeregistry reg;
  testdata::checkregistrycontract(reg, registryroot::currentuser, L"\\Software\\Brennic\\KestrovaTest");
  testdata::checkregistrycontract(reg, registryroot::localmachine, L"Software\\Brennic\\KestrovaTest\\");
}

TEST(FakeRegistry, RootsAreSeparate) {
  fakeregistry reg;
  reg.putstring(registryroot::localmachine, L"\\Software\\X", L"V", L"machine");
  EXPECT_EQ(reg.openread(registryroot::currentuser, L"\\Software\\X"), nullptr);
  EXPECT_EQ(reg.openread(registryroot::localmachine, L"software\\x")->readstring(L"v"), L"machine");
}

TEST(FakeRegistry, ExpandStringsAndBinaryValues) {
  fakeregistry reg;
  reg.putexpandstring(registryroot::currentuser, L"K", L"Path", L"%WINDIR%\\x.bmp");
  reg.putbinary(registryroot::currentuser, L"K", L"Blob");
  auto key = reg.openread(registryroot::currentuser, L"K");
  EXPECT_EQ(key->readstring(L"Path"), L"%WINDIR%\\x.bmp");  // unexpanded
  EXPECT_EQ(key->readstring(L"Blob"), std::nullopt);
  EXPECT_EQ(key->readinteger(L"Blob"), std::nullopt);
}

TEST(FakeRegistry, FailureSwitches) {
  fakeregistry reg;
  reg.putstring(registryroot::localmachine, L"A\\B", L"V", L"x");
  reg.denyopen(registryroot::localmachine, L"A\\B");
  EXPECT_EQ(reg.openread(registryroot::localmachine, L"A\\B"), nullptr);
  EXPECT_EQ(reg.openwrite(registryroot::localmachine, L"A\\B"), nullptr);
  EXPECT_FALSE(reg.deletekey(registryroot::localmachine, L"A"));
  EXPECT_TRUE(reg.keyexists(registryroot::localmachine, L"A\\B"));

  reg.putstring(registryroot::currentuser, L"C", L"V", L"x");
  reg.denywrites(registryroot::currentuser, L"C");
  auto key = reg.openwrite(registryroot::currentuser, L"C");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->readstring(L"V"), L"x");
  EXPECT_FALSE(key->writestring(L"V", L"y"));
  EXPECT_FALSE(key->deletevalue(L"V"));
  EXPECT_EQ(reg.get(registryroot::currentuser, L"C", L"V")->text, L"x");
}

TEST(FakeRegistry, KeyDeletedWhileOpen) {
  fakeregistry reg;
  auto key = reg.openwrite(registryroot::currentuser, L"Gone");
  ASSERT_TRUE(reg.deletekey(registryroot::currentuser, L"Gone"));
  EXPECT_EQ(key->readstring(L"V"), std::nullopt);
  EXPECT_FALSE(key->writestring(L"V", L"x"));
  EXPECT_FALSE(reg.keyexists(registryroot::currentuser, L"Gone"));
}

TEST(RegistrySubkey, DropsOuterBackslashes) {
  EXPECT_EQ(registrysubkey(L"\\Software\\Brennic\\Kestrova"), L"Software\\Brennic\\Kestrova");
  EXPECT_EQ(registrysubkey(L"Software\\X\\"), L"Software\\X");
  EXPECT_EQ(registrysubkey(L"\\\\"), L"");
  EXPECT_EQ(registrysubkey(L""), L"");
}

}  // namespace
}  // namespace kestrova
