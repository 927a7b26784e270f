#pragma once
// D2DGauge: the one drawing class of the ECAM. Each of the two gauges owns one object; its render thread
// draws every frame through the object's virtual operations onto a render target bound to the gauge's image.
// The class keeps the brushes, the text formats of the frame, the per-frame layout values and the primitives
// both displays share: arcs clipped to a sector, dots and ticks on a circle, the numbered lines of the
// warning and memo areas, texts with the display's number conventions and the brightness overlays.
//
// Design space: 340 x 340 units, origin top left, y down, scaled per axis to the target; angles in degrees
// counter-clockwise from the positive x axis; stroke widths unscaled.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "monitordeck/ecam/shared_state.h"
#include "platform/draw/canvas.h"
#include "platform/draw/path_geometry.h"
#include "platform/draw/text_format.h"
#include "platform/gauge/gauge.h"
#include "platform/os/sync.h"

namespace monitordeck {

// The service number the gauge sends itself to build its render target; the simulator never sends it.
constexpr int32_t CreateRenderTargetService = 99999;

class D2DGauge {
 public:
  D2DGauge();
  virtual ~D2DGauge();
  D2DGauge(const D2DGauge&) = delete;
  D2DGauge& operator=(const D2DGauge&) = delete;

  virtual void OnPanelService(gauge::GaugeHeader* header, int32_t service);
  virtual int32_t CreateTextFormats();
  virtual int32_t CreateBrushes();
  virtual void DrawArc(const draw::Color& brush, float fromAngle, float toAngle, float cx, float cy,
                       float radius, float extra, bool large);
  virtual void DrawDotOnCircle(const draw::Color& brush, float angle, float cx, float cy, float radius,
                               float w, float h, float extra);
  virtual void BuildSectorGeometry(int kind, float fromAngle, float toAngle, float cx, float cy, float radius,
                                   float w, float h, float extra, bool large);
  virtual void DrawWarningLine(const draw::Color& brush, uint8_t kind, int line, std::string text, float a5,
                               float a6, bool boxed);
  virtual void DrawMemoLine(const draw::Color& brush, int line, std::string text);
  virtual void DrawNumberText(const draw::TextFormat* format, const draw::Color& brush, draw::RectF rect,
                              std::string text, int mode, double value);
  virtual void DrawLabelText(const draw::TextFormat* format, const draw::Color& brush, draw::RectF rect,
                             std::string text, int mode);
  virtual void DrawRadialTick(const draw::Color& brush, double angle, float cx, float cy, float radius,
                              float w, float h, float inner1, float inner2);

  // The display contents. The upper display's operations are defined in monitordeck/upper, the
  // lower display's in monitordeck/pages.
  virtual void DrawEngineDataCFM();
  virtual void DrawEngineDataIAE();
  virtual void DrawWarnings();
  virtual void DrawMemos();
  virtual void DrawParameterLabelsCFM();
  virtual void DrawParameterLabelsIAE();
  virtual void DrawDialScalesCFM();
  virtual void DrawDialScalesIAE();
  virtual void DrawUpperDividers();
  virtual void DrawEngine1DialsCFM();
  virtual void DrawEngine1DialsIAE();
  virtual void DrawEngine2DialsCFM();
  virtual void DrawEngine2DialsIAE();
  virtual void DrawDialPointersCFM();
  virtual void DrawDialPointersIAE();
  virtual void DrawAthrTarget();
  virtual void DrawFlapsSlats();
  virtual void DrawLowerDividers();
  virtual void DrawPermanentData();
  virtual void DrawWheelPage();
  virtual void DrawEnginePage();
  virtual void DrawApuPage();
  virtual void DrawCondPage();
  virtual void DrawElecPage();
  virtual void DrawFlightControlPage();
  virtual void DrawFuelPage();
  virtual void DrawCruisePage();
  virtual void DrawDoorOxyPage();
  virtual void DrawBleedPage();
  virtual void DrawCabPressPage();
  virtual void DrawHydPage();
  virtual void DrawStatusPage();
  // The lower display's symbols (design units; W, H the target size the page read at its start).
  virtual void DrawRadialLine(const draw::Color& brush, double angle, double cx, double cy, double radius,
                              double w, double h, double inset1, double inset2);
  virtual void DrawTrianglePairSymbol(const draw::Color& brush, float x, float y, float w, float h);
  virtual void DrawSpoilerSymbol(const draw::Color& brush, float x, float y, float w, float h, bool extended,
                                 int number);
  virtual void DrawFlowArrow(const draw::Color& brush, float x, float y, float w, float h, bool flag, int);
  virtual void DrawArcUpOrDown(const draw::Color& brush, float cx, float cy, float radius, float w, float h,
                               float width, int up);
  virtual void DrawValveSymbol(const draw::Color& brush, double angle, double cx, double cy, double radius,
                               double w, double h, double width);
  virtual void DrawPumpBox(const draw::Color& brush, int state, double x, double y, double half, double w,
                           double h, double);
  virtual double LookupCorrectedTable(double x, double fraction);
  virtual double Interpolate(double x, double x0, double x1, double y0, double y1);
  virtual void DrawHydSystemLetter(const draw::Color& brush, int system, double x, double y);
  virtual void DrawTriangle(const draw::Color& brush, int orientation, double angle, double size, double x,
                            double y);
  // The STATUS page's two columns: one line at the counter's row, then the counter moves on.
  virtual void AddStatusLine(int& counter, std::string text);
  virtual void AddInopSysLine(int& counter, std::string text);
  virtual void DrawUpperBrightness();
  virtual void DrawLowerBrightness();
  virtual void DrawCreditsPage();

  // Not virtual: a line in design units with an unscaled width.
  void DrawScaledLine(const draw::Color& brush, float strokeWidth, double x0, double y0, double x1,
                      double y1);
  void ResetTransform();
  void ApplyTransform(const draw::Matrix& m);

  // One frame as the render thread runs it (upper or lower by mode and TS_MPL_ECAMU_Power), followed by the
  // hand-over of the picture to the gauge image. Public for the benchmark and the tests.
  void RenderFrame();
  float ScaleToSurface(float fontSizeC);
  void UpperFrame();
  void LowerFrame();
  // Text formats live for one frame: the render thread releases them after each.
  void ReleaseTextFormats();
  // Stops the render thread and waits for it. Called before the object is destroyed: the thread calls virtual
  // operations, which must not run while a derived part is being taken down.
  void StopRenderThread();

  // True on the one render thread that keeps the warning and memo state (window end, paged warning, CLR
  // presses, motion state). While TS_MPL_ECAMU_Power is 0 both render threads draw the upper display; only
  // the upper display's thread (or, without one, the first thread that draws it) may change that state, so
  // that one CLR press is taken once.
  bool UpdatesUpperState();

  // Text in the layout rectangle with the format's alignment. The 8-bit text is widened character by
  // character; where a stand-in face draws for "ECAMa" or "TessaroDisp", the characters those faces show
  // differently become what they show ("!" ".", ";" "°C", "@" "%", "," "+", "=" delta, a tab an indent).
  void DrawWideText(const draw::TextFormat* format, const draw::Color& brush, draw::RectF rect,
                    const std::wstring& text);

  // --- fields ---
  std::unique_ptr<draw::Canvas> renderTarget;  // the DC render target: drawn here, copied to the image
  draw::Color brushGrey, brushWhite, brushRed, brushDarkGrey, brushCyan, brushGreen, brushMagenta,
      brushOrange, brushAmber, brushBlack;
  bool brushesCreated = false;
  draw::Color lowerDimBrush, upperDimBrush;
  bool lowerDimCreated = false, upperDimCreated = false;
  std::unique_ptr<draw::TextFormat> FormatDisp12, FormatDisp10, FormatEcam10, FormatEcam12Left,
      FormatEcam11_5Right, FormatEcam10_5, FormatEcam10Right, FormatEcam16, FormatEcam12;
  draw::PathGeometry sectorGeometry;
  bool sectorGeometryValid = false;
  draw::Matrix transform;
  double diagonalSquared = 0;
  double upperKnobCache = -1, lowerKnobCache = -1;
  float RowGap = 0;
  float RowY1 = 0, RowY2 = 0, RowY3 = 0, RowY4 = 0, RowY5 = 0, DialY1 = 0, DialY2 = 0, DialRadius1 = 0,
        DialRadius2 = 0;
  float FontSizeA = 0, FontSizeB = 0, FontSizeC = 0, FontSizeD = 0, FontSizeE = 0;
  float StrokeWidth = 0;
  float LowerPos1 = 0, LowerPos2 = 0, LowerPos3 = 0, LowerPos4 = 0, LowerPos5 = 0, LowerPos6 = 0;
  std::atomic<gauge::ElementHeader*> element{nullptr};
  std::unique_ptr<os::Thread> renderThread;  // null until the render thread was started
  std::atomic<uint8_t> stopRender{0};
  uint8_t iaeLayout = 0;
  int mode = 0;  // 1 upper display, 2 lower display

 private:
  void CreateRenderTarget(gauge::GaugeHeader* header);
  void RenderThread();
  void PublishPicture();
  void DrawBrightness(NamedVarIndex knob, double* cache, draw::Color* brush, bool* created);
};

// Text helpers of the displays.
std::string DoubleToString(double value);
std::string FormatFixed(int precision, double value);
std::wstring WidenString(const std::string& text);
std::string ReplaceChar(std::string text, char from, char to);
std::string ConcatStrings(const std::string& a, const std::string& b);
// A split read-out: the integer part (toward zero) and the first decimal digit of a value, as the crew reads
// the value written with one decimal. Taken from the count of tenths, so that a value with one decimal shows
// its own digit (92.8 is 92.7999... as a double); further decimals are cut, not rounded.
struct SplitReadout {
  std::string whole, tenth;
};
SplitReadout SplitTenths(double value);
// A read-out with one decimal, cut as SplitTenths cuts it: every digit of the integer part, the point and the
// tenth, and a minus sign unless the read-out is zero. Not a number or infinite: as DoubleToString writes it.
std::string TenthsText(double value);
// The text as the format's face draws it, in UTF-8: a stand-in for a display face shows the characters that
// face draws differently as what they show.
std::string ShownText(const draw::TextFormat& format, const std::wstring& text);
// The text that DrawLabelText and DrawNumberText hand to the drawing, by mode (NUL fill characters included).
// The number modes 4 and 5 cut a text after its first decimal.
std::string PrepareLabelText(std::string text, int mode);
std::string PrepareNumberText(std::string text, int mode, double value);

// Brightness overlay: the veil's alpha for a knob value (clamped to 0..20; not a number counts as 0) and its
// colour.
double BrightnessAlpha(double knob);
draw::Color BrightnessColor(double knob);

}  // namespace monitordeck
