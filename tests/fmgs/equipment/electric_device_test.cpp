// The power test of the equipment: the DC essential bus L:var, exactly 1.0.
#include "fmgs/equipment/electric_device.h"

#include <gtest/gtest.h>

#include "fmgs/frame/module_frame.h"
#include "platform/gauge/testing/test_panel.h"

namespace {

TEST(ElectricDevice, OnlyExactlyOnePowersTheBus) {
  gauge::testing::TestPanel panel(ImportTable);
  // 0.5, 0.99 and 2.0 are there because a test for non-zero, for at least 1 or with rounding would
  // take one of them as powered.
  for (double value : {0.5, 2.0, 0.99, -1.0, 0.0}) {
    panel.store().SetLVar("DC_ESS_Avail", value);
    EXPECT_FALSE(IsDcEssAvail()) << value;
  }
  panel.store().SetLVar("DC_ESS_Avail", 1.0);
  EXPECT_TRUE(IsDcEssAvail());
}

TEST(ElectricDevice, AnUnregisteredBusIsRegisteredAndReadsUnpowered) {
  gauge::testing::TestPanel panel(ImportTable);
  // Has to come before the first read: IsDcEssAvail itself registers the variable, after which
  // Check no longer gives -1.
  ASSERT_EQ(panel.store().Check("DC_ESS_Avail"), -1);
  EXPECT_FALSE(IsDcEssAvail());
  EXPECT_NE(panel.store().Check("DC_ESS_Avail"), -1);
}

TEST(ElectricDevice, BaseOperationsDoNothing) {
  cElectricDeviceAC ac;
  cElectricDeviceDC dc;
  cElectricDevice* devices[] = {&ac, &dc};
  for (cElectricDevice* d : devices) {
    EXPECT_EQ(d->GetValue(), 0.0);
    EXPECT_TRUE(d->IsOperative());
    // Step gives nothing back to compare, so this only shows that the call returns for both kinds
    // of device.
    d->Step(1.0, 2.0, 3.0);
  }
}

}  // namespace
