// STATUS: the status lines on the left, the inoperative systems right of the divider, and "NORMAL" during
// the first 5 seconds after the page was selected while INOP SYS is empty.
#include "monitordeck/pages/page_kit.h"

namespace monitordeck {

using namespace pages;

namespace {

// Draws the STATUS page as two text columns whose rows are numbered by a counter the caller owns.
// DrawStatusPage starts both counters at 2, and AddStatusLine and AddInopSysLine each write one
// row through this helper and move their counter on. The counter also serves as state: 2 means
// that the column is still empty.
void ColumnLine(D2DGauge& g, double x, int counter, const std::string& text) {
  Page p(g);
  g.FormatEcam12->SetTextAlignment(draw::TextAlignment::Leading);
  // Each row lowers the bottom edge by 24 units: 122 for counter 2, 146 for counter 3.
  p.TextIn(g.FormatEcam12.get(), g.brushAmber, x, 0, 340, 74 + 24.0 * counter, text);
  g.FormatEcam12->SetTextAlignment(draw::TextAlignment::Center);
}

}  // namespace

void D2DGauge::AddStatusLine(int& counter, std::string text) {
  if (!renderTarget || !FormatEcam12) return;
  ColumnLine(*this, 10, counter, text);
  ++counter;
}

void D2DGauge::AddInopSysLine(int& counter, std::string text) {
  if (!renderTarget || !FormatEcam12) return;
  // The heading comes with the first row, so a caller has to start at 2 to get it.
  if (counter == 2) {
    Page p(*this);
    p.Text(FormatEcam12.get(), brushWhite, 277.5, 46.5, "INOP SYS");
    p.Line(brushWhite, 1.2f, 250, 53, 305, 53);
  }
  ColumnLine(*this, 225, counter, text);
  ++counter;
}

void D2DGauge::DrawStatusPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  p.Text(FormatEcam16.get(), brushWhite, 170, 15, "STATUS");
  p.Line(brushDarkGrey, 1.2f, 145, 24, 195, 24);
  p.Line(brushWhite, 1.2f, 215, 50, 215, 260);
  int left = 2, inop = 2;
  if (Lv(LV_ECAM_CALL_75) != 0 || Lv(LV_ECAM_CALL_76) != 0) AddStatusLine(left, "APU BAT START NOT AVAIL");
  const bool eng1 = Ad(AD_GENERAL_ENG_COMBUSTION_1) != 0, eng2 = Ad(AD_GENERAL_ENG_COMBUSTION_2) != 0;
  const bool pack1Off = Lv(LV_PackcontrolL_off) == 1, pack2Off = Lv(LV_PackcontrolR_off) == 1;
  // Two lost packs share one row while both engines run. Otherwise each pack is listed just when
  // its own engine runs.
  if (pack1Off && pack2Off && eng1 && eng2) {
    AddInopSysLine(inop, "PACK 1,2");
  } else {
    if (pack1Off && eng1) AddInopSysLine(inop, "PACK 1");
    if (pack2Off && eng2) AddInopSysLine(inop, "PACK 2");
  }
  const double since = Ad(AD_ABSOLUTE_TIME) - GetSharedState().varBlock->StatusOffTime.load();
  // This test reads the counter, so it must stay after the last INOP SYS row.
  if (since < 5 && inop == 2) p.Text(FormatEcam12.get(), brushGreen, 140, 145, "NORMAL");
}

}  // namespace monitordeck
