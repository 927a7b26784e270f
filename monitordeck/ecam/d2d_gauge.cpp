/*
 * Renders the gauge's two pictures, upper and lower, in software on a thread of its own and hands
 * finished frames to the simulator's surface. Panel service calls create the canvas and start that
 * thread, which then scales fonts and rows to the surface, draws and publishes in a loop. Text
 * passes through helpers that cut or mark numbers and then swap special characters for what a
 * substitute font can show. The gauges share one state block, which holds the worker thread, the
 * start flags and the one gauge that owns the upper state. The thread must be joined before the
 * canvas it draws on is replaced or released.
 */
#include "monitordeck/ecam/d2d_gauge.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "monitordeck/ecam/module_services.h"
#include "monitordeck/ecam/worker.h"
#include "platform/os/clock.h"

namespace monitordeck {
namespace {

constexpr double kDegToRad = M_PI / 180.0;
constexpr draw::Color kOpaqueBlack{0, 0, 0, 1};

// Veil opacity by brightness knob: 1 - T[knob].
constexpr double kBrightnessTable[21] = {0.0,  0.06, 0.10, 0.15, 0.20, 0.25, 0.30, 0.35, 0.40, 0.45, 0.50,
                                         0.55, 0.60, 0.65, 0.70, 0.75, 0.80, 0.89, 0.98, 0.92, 0.84};

// Cut to n characters, or filled up to n with NUL characters.
std::string FitTo(std::string text, size_t n) {
  text.resize(n, '\0');
  return text;
}

// Encodes one code point up to U+FFFF in one to three bytes; ShownText replaces anything larger
// beforehand. For example 0x394 gives 0xC0 | 0x0E and 0x80 | 0x14, the bytes CE 94.
void AppendUtf8(std::string* out, uint32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The display faces are not part of this system. "ECAMa" has a monospaced stand-in, since its texts set their
// columns with blanks (the memo dots and actions) and its procedure lines fill the warning area at 0.6 em a
// character.
const std::string& EcamFamily() {
  // The font lookup runs once and its answer is kept for the life of the program. If neither
  // family is found, the first name is returned all the same, and DrawnByStandIn then reports a
  // substitute.
  static const std::string family = [] {
    for (const char* f : {"ECAMa", "DejaVu Sans Mono"})
      if (draw::FontFace::Find(f)->is_requested_family()) return std::string(f);
    return std::string("ECAMa");
  }();
  return family;
}

// A stand-in face draws the characters that the display faces show differently as what they show.
bool DrawnByStandIn(const draw::TextFormat& f) {
  // True for any other family name, and also for the two display families when the font lookup did
  // not find them.
  return !((f.family() == "ECAMa" || f.family() == "TessaroDisp") && f.FamilyFound());
}

// Texts carry these marks whichever face is in use, and they are resolved here at the last step
// before drawing. The label "12!3" thus comes out as "12.3" in a substitute face, while the
// display face receives the '!' itself.
void AppendShown(std::string* out, uint32_t c) {
  switch (c) {
    case '!':  // a small decimal point
      out->push_back('.');
      break;
    case ';':  // degrees Celsius
      AppendUtf8(out, 0xB0);
      out->push_back('C');
      break;
    case '@':
      out->push_back('%');
      break;
    case ',':  // the plus sign of the temperatures
      out->push_back('+');
      break;
    case '=':  // delta, as in the cabin's differential pressure
      AppendUtf8(out, 0x394);
      break;
    case '\t':  // the indent of a condition under its action
      out->append("  ");
      break;
    default:
      AppendUtf8(out, c);
  }
}

}  // namespace

std::string ShownText(const draw::TextFormat& format, const std::wstring& text) {
  const bool remap = DrawnByStandIn(format);
  std::string utf8;
  utf8.reserve(text.size());
  for (wchar_t wc : text) {
    // Caps the value so that the three-byte branch of AppendUtf8 is enough; a larger value becomes
    // the replacement character U+FFFD.
    const uint32_t c = static_cast<uint32_t>(wc) > 0xFFFF ? 0xFFFD : static_cast<uint32_t>(wc);
    if (remap)
      AppendShown(&utf8, c);
    else
      AppendUtf8(&utf8, c);
  }
  return utf8;
}

// --- text helpers ---

std::string DoubleToString(double value) {
  std::ostringstream out;
  // The classic locale keeps the decimal point a '.' and adds no digit grouping. The Prepare
  // functions search for that '.', so a comma from a user's locale would slip past them.
  out.imbue(std::locale::classic());
  out << value;
  return out.fail() ? std::string() : out.str();
}

// Rounds to the given precision, unlike the tenths helpers, which cut. TenthsText therefore passes
// it a number that is already whole.
std::string FormatFixed(int precision, double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(precision) << value;
  return out.str();
}

std::wstring WidenString(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  for (size_t i = 0; i < text.size(); ++i)
    wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  return wide;
}

std::string ReplaceChar(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

std::string ConcatStrings(const std::string& a, const std::string& b) { return a + b; }

namespace {

// The count of tenths in a value, further decimals cut.
double TenthsOf(double value) {
  // For -12.34 this is about -123.4, which is not close to a whole number and is cut to -123. A
  // product that misses a whole number by rounding error alone is snapped to it first, since
  // cutting would lose a full tenth. NaN and infinity fail the comparison and pass through trunc
  // unchanged.
  const double tenths = value * 10;
  // The product of a one-decimal value and 10 lands within a few units of the last place of a whole number.
  const double nearest = std::nearbyint(tenths);
  if (std::fabs(tenths - nearest) <= 16 * DBL_EPSILON * std::max(1.0, std::fabs(tenths))) return nearest;
  return std::trunc(tenths);
}

}  // namespace

SplitReadout SplitTenths(double value) {
  // The sign stays with the whole part and the digit is taken from the absolute value: -12.34
  // gives "-12" and "3". For -0.34 the whole part is negative zero, which prints as "-0", so the
  // minus sign survives.
  const double tenths = TenthsOf(value);
  // A read-out of zero has no sign (-0.04 showed "-0.0").
  const double whole = tenths == 0 ? 0.0 : std::trunc(tenths / 10);
  // Not a number or infinite: both parts print as the stream writes them.
  const double digit = std::isfinite(tenths) ? std::fmod(std::fabs(tenths), 10.0) : tenths - tenths;
  return {DoubleToString(whole), DoubleToString(digit)};
}

std::string TenthsText(double value) {
  if (!std::isfinite(value)) return DoubleToString(value);
  // Works on the absolute value and puts the sign back as text, since the whole part of -0.34
  // alone could not carry it reliably. A value such as -0.04 has no tenths left and reads "0.0"
  // without a sign.
  const double tenths = TenthsOf(std::fabs(value));
  // Every digit of the integer part: the stream's six significant digits would cut a large one.
  return (value < 0 && tenths != 0 ? "-" : "") + FormatFixed(0, std::trunc(tenths / 10)) + "." +
         DoubleToString(std::fmod(tenths, 10.0));
}

std::string PrepareLabelText(std::string text, int mode) {
  // The '!' put in by modes 2 and 4 is the mark for the small decimal point. Mode 3 fixes the
  // length at five characters, and an unlisted mode leaves the text as it is.
  switch (mode) {
    case 2:
      return "!" + text;
    case 3:
      return FitTo(std::move(text), 5);
    case 4:
      return ReplaceChar(std::move(text), '.', '!');
    default:
      return text;
  }
}

std::string PrepareNumberText(std::string text, int mode, [[maybe_unused]] double value) {
  // Modes 4 and 5 are the number modes here, so mode 4 does not reach PrepareLabelText from this
  // function; the other modes behave as they do for labels.
  if (mode != 4 && mode != 5) return PrepareLabelText(std::move(text), mode);
  if (mode == 4) text = ReplaceChar(std::move(text), '.', '!');
  // One decimal kept whatever the value: a cut to a count of characters by the value's size lost the tenth
  // of a negative value (-0.3 showed "-0.") and the digits beyond a thousand.
  const size_t point = text.find_first_of(".!");
  // Keeps the point and one character after it, without rounding: "12.345" has its point at index
  // 2 and is resized to 4, giving "12.3", or "12!3" in mode 4. Text with no point or with a single
  // decimal is left alone.
  if (point != std::string::npos && point + 2 < text.size()) text.resize(point + 2);
  return text;
}

double BrightnessAlpha(double knob) {
  // The knob is another gauge's L:var: out of range or not a number, it must not index beside the table.
  const double k = knob >= 0 ? std::min(knob, 20.0) : 0.0;
  // The cast drops the fraction, so 17.9 uses entry 17 and gives 1 - 0.89 = 0.11. Knob 0 gives
  // 1.0, a veil that hides the picture completely.
  return 1.0 - kBrightnessTable[static_cast<int>(k)];
}

draw::Color BrightnessColor(double knob) {
  const float a = static_cast<float>(BrightnessAlpha(knob));
  // Up to this point a near-black veil thins out as the knob rises. From 18 on the veil is a
  // grey-blue whose opacity grows again, 0.02, 0.08 and 0.16 for 18, 19 and 20, which lifts the
  // black background instead of darkening the picture.
  if (knob >= 18) return {0.2838f, 0.3158f, 0.4005f, a};
  return {0.004f, 0.004f, 0.004f, a};
}

// --- object ---

D2DGauge::D2DGauge() { g_lastResult.store(0); }

D2DGauge::~D2DGauge() {
  // Joined first, because the thread draws on renderTarget and may hold the upper state until it
  // ends.
  StopRenderThread();
  D2DGauge* self = this;
  // Clears the owner just when it is this gauge, so that another gauge's claim is left standing.
  GetSharedState().upperStateOwner.compare_exchange_strong(self, nullptr);
  renderTarget.reset();
}

void D2DGauge::StopRenderThread() {
  // The flag must be set before the join, or the render loop would never end. The wait can last
  // for a frame plus its sleep, or up to about a second while the thread still waits for drawing
  // to start. A kill followed by the destructor comes through here twice.
  stopRender = 1;
  if (renderThread) renderThread->Join();
}

void D2DGauge::OnPanelService(gauge::GaugeHeader* header, int32_t service) {
  SharedState& s = GetSharedState();
  switch (service) {
    case gauge::PANEL_SERVICE_PRE_INITIALIZE:
      WriteLog("PANEL_SERVICE_PRE_INITIALIZE\n");
      if (s.computedValues) s.computedValues->GroundFdeEnabled = ReadDisplaySetting(1) ? 0 : 1;
      break;
    case gauge::PANEL_SERVICE_PRE_DRAW:
      // Releases the render threads that wait for this flag before their first frame.
      s.DrawingStarted = 1;
      // The worker is shared by the gauges, so the first pre-draw that finds varBlock set starts
      // it. The handle is stored after a successful start, which means that a failed start is
      // tried again at the next pre-draw.
      if (!s.WorkerHandle && s.varBlock) {
        auto worker = std::make_unique<os::Thread>();
        if (worker->Start(WorkerThread)) s.WorkerHandle = std::move(worker);
      }
      // The canvas and its thread are made on the first pre-draw after registration is done. The
      // acquire load makes what was written before that flag was set visible here.
      if (!renderThread && s.RegistrationDone.load(std::memory_order_acquire))
        OnPanelService(header, CreateRenderTargetService);
      break;
    case gauge::PANEL_SERVICE_PRE_KILL:
      StopRenderThread();
      renderTarget.reset();
      // Forces the brightness brushes to be worked out again on the next frame, even if the knobs
      // have not moved.
      brushesCreated = lowerDimCreated = upperDimCreated = false;
      WriteLog("Thread Killed\n");
      break;
    case CreateRenderTargetService:
      CreateRenderTarget(header);
      break;
    default:
      break;
  }
}

void D2DGauge::CreateRenderTarget(gauge::GaugeHeader* header) {
  gauge::ElementHeader* e = header && header->elements_list ? header->elements_list[0] : nullptr;
  element = e;
  // No device context yet: the next pre-draw tries again.
  if (!e || !e->surface.pixels || e->surface.format != gauge::PixelFormat::Argb32) return;
  // A render thread still running must not see its target replaced under it.
  stopRender = 1;
  if (renderThread) renderThread->Join();
  // Must be cleared before the new thread starts, or its loops would end at once. It is cleared
  // after the join, so that the old thread cannot miss the request to stop.
  stopRender = 0;
  // The target draws in software in any case: the setting is read but changes nothing here.
  ReadDisplaySetting(0);
  // The canvas takes its size from the surface at this moment. The frame code reads the size back
  // from the canvas and not from the surface.
  renderTarget = std::make_unique<draw::Canvas>(e->surface.width, e->surface.height);
  CreateBrushes();
  element = e;
  auto thread = std::make_unique<os::Thread>();
  const bool started = thread->Start([this] { RenderThread(); });
  renderThread = std::move(thread);
  WriteLog(std::to_string(g_lastResult.load()) + (started ? "Thread Created\n" : "Thread not created\n"));
}

int32_t D2DGauge::CreateBrushes() {
  // The components are red, green, blue and opacity, from 0 to 1.
  brushGrey = {0.74f, 0.75f, 0.77f, 1};
  brushWhite = {0.922f, 0.922f, 0.922f, 1};
  brushRed = {1, 0, 0, 1};
  brushDarkGrey = {0.36f, 0.35f, 0.38f, 1};
  brushCyan = {0.208f, 0.753f, 0.863f, 1};
  brushGreen = {0.12f, 1.0f, 0.15f, 1};
  brushMagenta = {0.894f, 0.239f, 0.894f, 1};
  brushOrange = {0.886f, 0.42f, 0.22f, 1};
  brushAmber = {0.973f, 0.592f, 0.141f, 1};
  brushBlack = {0, 0, 0, 1};
  brushesCreated = true;
  return 0;
}

int32_t D2DGauge::CreateTextFormats() {
  auto make = [](const std::string& family, float size, draw::TextAlignment text,
                 draw::ParagraphAlignment paragraph) {
    auto f = std::make_unique<draw::TextFormat>(family, size);
    f->SetTextAlignment(text);
    f->SetParagraphAlignment(paragraph);
    return f;
  };
  using TA = draw::TextAlignment;
  using PA = draw::ParagraphAlignment;
  // The FontSize fields must be set by ScaleToSurface first. The frame methods test FormatDisp12
  // alone to see whether the whole set exists, so the formats have to be created and released
  // together.
  FormatDisp12 = make("TessaroDisp", FontSizeA, TA::Center, PA::Center);
  FormatDisp10 = make("TessaroDisp", FontSizeB, TA::Center, PA::Center);
  FormatEcam10 = make(EcamFamily(), FontSizeB, TA::Center, PA::Center);
  FormatEcam12Left = make(EcamFamily(), FontSizeA, TA::Leading, PA::Center);
  FormatEcam10_5 = make(EcamFamily(), FontSizeC, TA::Center, PA::Far);
  FormatEcam11_5Right = make(EcamFamily(), FontSizeD, TA::Trailing, PA::Far);
  FormatEcam10Right = make(EcamFamily(), FontSizeB, TA::Trailing, PA::Center);
  FormatEcam16 = make(EcamFamily(), FontSizeE, TA::Center, PA::Center);
  FormatEcam12 = make(EcamFamily(), FontSizeA, TA::Center, PA::Center);
  return 0;
}

void D2DGauge::ReleaseTextFormats() {
  FormatDisp12.reset();
  FormatDisp10.reset();
  FormatEcam10.reset();
  FormatEcam12Left.reset();
  FormatEcam11_5Right.reset();
  FormatEcam10_5.reset();
  FormatEcam10Right.reset();
  FormatEcam16.reset();
  FormatEcam12.reset();
}

// --- threads and frames ---

void D2DGauge::RenderThread() {
  SharedState& s = GetSharedState();
  // A gauge in mode 1 takes the upper state even if another gauge holds it. In the other modes a
  // gauge gets it through UpdatesUpperState, and then just when it is free.
  if (mode == 1) s.upperStateOwner.store(this);
  while (!s.DrawingStarted && !stopRender) os::Sleep(1000);
  while (!stopRender) {
    if (element.load()) RenderFrame();
    // With the drawing time added, this holds the rate below 25 frames a second.
    os::Sleep(40);
    // The formats have their font size built in, so they are dropped after each pass and made
    // again with the sizes of the next frame.
    ReleaseTextFormats();
  }
  D2DGauge* self = this;
  // Frees the upper state for another gauge, unless one has taken it over in the meantime.
  s.upperStateOwner.compare_exchange_strong(self, nullptr);
}

bool D2DGauge::UpdatesUpperState() {
  std::atomic<D2DGauge*>& owner = GetSharedState().upperStateOwner;
  // True when this gauge already owns the upper state or claims it now. If two gauges find it free
  // together, the exchange lets one win and the other gets false.
  D2DGauge* current = owner.load();
  if (current == this) return true;
  if (current) return false;
  return owner.compare_exchange_strong(current, this);
}

void D2DGauge::RenderFrame() {
  if (!renderTarget) return;
  int kind = mode;
  // With the upper display's knob at 0, the mode 2 gauge shows the upper picture in place of its
  // own.
  if (mode == 2 && GetNamedVar(LV_TS_MPL_ECAMU_Power) == 0) kind = 1;
  if (kind == 1)
    UpperFrame();
  else
    LowerFrame();
  PublishPicture();
}

void D2DGauge::PublishPicture() {
  gauge::ElementHeader* e = element.load();
  if (!e || !renderTarget) return;
  // The simulator copies the picture while the on-screen bit is clear and sets it when done: write the
  // image only after it has taken the last one, so that it never copies half a frame.
  std::atomic_ref<uint32_t> flags(e->image_flags);
  // If the last picture has not been taken yet, this frame is dropped and the next pass tries with
  // a newer one.
  if (!(flags.load(std::memory_order_acquire) & gauge::IMAGE_ON_SCREEN)) return;
  if (!renderTarget->CopyToSurface(e->surface)) return;
  // Release order puts the pixel writes before the cleared bit. When the copy above fails the bit
  // stays set, so the next frame may write again.
  flags.fetch_and(~gauge::IMAGE_ON_SCREEN, std::memory_order_release);
}

// Sizes follow the surface: rows with its height, fonts with its diagonal (340 x 340 is the design size).
// Returns the row scale.
float D2DGauge::ScaleToSurface(float fontSizeC) {
  const draw::SizeF size = renderTarget->GetSize();
  const double w = size.width, h = size.height;
  const float s = static_cast<float>(h / 340.0);
  // 480.8 is the diagonal of a 340 x 340 square, so the design size gives a factor of about 1. A
  // 680 x 340 surface keeps the row scale at 1 but enlarges the fonts by about 1.58.
  const float f = static_cast<float>(std::sqrt(w * w + h * h) / 480.8);
  diagonalSquared = w * w + h * h;
  RowGap = 2 * s;
  FontSizeA = 12 * f;
  FontSizeB = 10 * f;
  FontSizeC = fontSizeC * f;
  FontSizeD = 11.5f * f;
  FontSizeE = 16 * f;
  return s;
}

void D2DGauge::UpperFrame() {
  // Comes before the text formats are created, because it sets the font sizes they are built with.
  const float s = ScaleToSurface(10);
  if (!FormatDisp12) CreateTextFormats();
  renderTarget->BeginDraw();
  const double type = GetNamedVar(LV_TS_TypeIdent);
  // The last digit of the whole part selects the layout: 21 sets it, 20 does not. Nothing in this
  // method sets the flag back, so the choice holds for later frames. The finite check keeps NaN
  // and infinity out of fmod.
  if (std::isfinite(type) && std::fmod(std::trunc(type), 10.0) == 1) iaeLayout = 1;
  transform = draw::Matrix::Identity();
  renderTarget->SetTransform(transform);
  renderTarget->Clear(kOpaqueBlack);
  // Without this supply nothing is drawn after the clear, and the black frame is still published.
  if (GetNamedVar(LV_DC_ESS_Avail) != 0) {
    DrawUpperDividers();
    if (!iaeLayout) {
      // Row and dial positions are in design units times the row scale, and are set before the
      // drawing calls that follow. RowY2 is given a value in the other layout alone.
      RowY1 = 48 * s, RowY3 = 93 * s, RowY4 = 132 * s, RowY5 = 158 * s, DialY1 = 37 * s, DialY2 = 104 * s;
    } else {
      RowY1 = 158 * s, RowY2 = 38 * s, RowY3 = 98 * s, RowY4 = 145 * s, RowY5 = 108 * s, DialY1 = 158 * s,
      DialY2 = 109 * s;
    }
    DialRadius1 = 28;
    DialRadius2 = 27;
    StrokeWidth = 1.35f;
    if (!iaeLayout) {
      DrawParameterLabelsCFM();
      DrawEngine1DialsCFM();
      DrawEngine2DialsCFM();
      DrawDialPointersCFM();
      DrawDialScalesCFM();
      DrawEngineDataCFM();
    } else {
      DrawParameterLabelsIAE();
      DrawEngine1DialsIAE();
      DrawEngine2DialsIAE();
      DrawDialPointersIAE();
      DrawDialScalesIAE();
      DrawEngineDataIAE();
    }
    DrawFlapsSlats();
    DrawWarnings();
    DrawMemos();
    // Drawn last, so that the veil covers the whole picture. The knob follows the gauge and not
    // the picture: a mode 2 gauge showing the upper picture is still dimmed by the lower knob.
    if (mode == 2)
      DrawLowerBrightness();
    else
      DrawUpperBrightness();
  }
  const draw::DrawResult r = renderTarget->EndDraw();
  WriteLog(std::to_string(static_cast<int>(r)) + "-HR_EndDraw\n");
}

void D2DGauge::LowerFrame() {
  const float s = ScaleToSurface(10.5f);
  LowerPos1 = 48 * s, LowerPos2 = 105 * s, LowerPos3 = 140 * s, LowerPos4 = 160 * s, LowerPos5 = 187 * s,
  LowerPos6 = 202 * s;
  DialRadius2 = 27;
  StrokeWidth = 1.35f;
  if (!FormatDisp12) CreateTextFormats();
  renderTarget->BeginDraw();
  transform = draw::Matrix::Identity();
  renderTarget->SetTransform(transform);
  renderTarget->Clear(kOpaqueBlack);
  if (GetNamedVar(LV_DC_ESS_Avail) != 0) {
    DrawLowerDividers();
    DrawPermanentData();
    const double page = GetNamedVar(LV_LowECAM_Page);
    // A page number with no branch here, such as 0 or 12, leaves the dividers and the permanent
    // data on an otherwise empty display.
    if (page == 1)
      DrawEnginePage();
    else if (page == 2)
      DrawBleedPage();
    else if (page == 3)
      DrawCabPressPage();
    else if (page == 4)
      DrawElecPage();
    else if (page == 5)
      DrawHydPage();
    else if (page == 6)
      DrawFuelPage();
    else if (page == 7)
      DrawApuPage();
    else if (page == 8)
      DrawCondPage();
    else if (page == 9)
      DrawDoorOxyPage();
    else if (page == 10)
      DrawWheelPage();
    else if (page == 11)
      DrawFlightControlPage();
    else if (page == 13)
      DrawStatusPage();
    else if (page == 14)
      DrawCruisePage();
    else if (page == 99)
      DrawCreditsPage();
    if (mode == 2)
      DrawLowerBrightness();
    else
      DrawUpperBrightness();
  }
  renderTarget->EndDraw();
}

// --- primitives ---

void D2DGauge::ResetTransform() {
  transform = draw::Matrix::Identity();
  if (renderTarget) renderTarget->SetTransform(transform);
}

void D2DGauge::ApplyTransform(const draw::Matrix& m) {
  // Builds on the transforms applied before it, until ResetTransform starts again from identity.
  // The product is kept in the field even when there is no canvas.
  transform = m * transform;
  if (renderTarget) renderTarget->SetTransform(transform);
}

void D2DGauge::DrawScaledLine(const draw::Color& brush, float strokeWidth, double x0, double y0, double x1,
                              double y1) {
  if (!renderTarget) return;
  const draw::SizeF size = renderTarget->GetSize();
  // End points are in 340 x 340 design units and are stretched for each axis, so (10, 20) lands on
  // (20, 40) at 680 x 680. The stroke width is passed on unscaled.
  const double sx = size.width / 340.0, sy = size.height / 340.0;
  renderTarget->DrawLine({static_cast<float>(x0 * sx), static_cast<float>(y0 * sy)},
                         {static_cast<float>(x1 * sx), static_cast<float>(y1 * sy)}, brush, strokeWidth);
}

void D2DGauge::BuildSectorGeometry(int, float fromAngle, float toAngle, float cx, float cy, float radius,
                                   float w, float h, float extra, bool large) {
  // The centre is already in pixels here, while radius and extra are in design units and are
  // scaled below. Angles are in degrees, with 0 to the right and 90 up, hence the minus sign on y.
  const double r = radius + extra;
  const double kx = w / 340.0, ky = h / 340.0;
  const draw::PointF start{static_cast<float>(cx + r * kx * std::cos(fromAngle * kDegToRad)),
                           static_cast<float>(cy - r * ky * std::sin(fromAngle * kDegToRad))};
  const draw::PointF end{static_cast<float>(cx + r * kx * std::cos(toAngle * kDegToRad)),
                         static_cast<float>(cy - r * ky * std::sin(toAngle * kDegToRad))};
  const draw::SizeF radii{static_cast<float>(r * kx), static_cast<float>(r * ky)};
  sectorGeometry = draw::PathGeometry();
  sectorGeometry.SetFillMode(draw::FillMode::Winding);
  sectorGeometry.BeginFigure(start, draw::FigureBegin::Filled);
  // The arc runs clockwise on the screen, so 90 to 0 goes from the top to the right. The path
  // returns along the chord to the start and then passes through the centre to the end; the arc
  // segment and the triangle together make a full pie slice. The other branch closes the arc with
  // its chord and leaves the centre out.
  if (!large && std::fabs(fromAngle - toAngle) < 180) {
    sectorGeometry.AddArc(end, radii, 0, draw::SweepDirection::Clockwise, draw::ArcSize::Small);
    sectorGeometry.AddLine(start);
    sectorGeometry.AddLine({cx, cy});
    sectorGeometry.AddLine(end);
  } else {
    sectorGeometry.AddArc(end, radii, 0, draw::SweepDirection::Clockwise,
                          large ? draw::ArcSize::Large : draw::ArcSize::Small);
  }
  sectorGeometry.EndFigure(draw::FigureEnd::Closed);
  sectorGeometryValid = sectorGeometry.IsValid();
}

void D2DGauge::DrawArc(const draw::Color& brush, float fromAngle, float toAngle, float cx, float cy,
                       float radius, float extra, bool large) {
  if (!renderTarget) return;
  const draw::SizeF size = renderTarget->GetSize();
  const float sx = size.width / 340.0f, sy = size.height / 340.0f;
  // The centre is converted to pixels for the call, while the radius stays in design units because
  // the callee scales it.
  BuildSectorGeometry(2, fromAngle, toAngle, cx * sx, cy * sy, radius, size.width, size.height, extra, large);
  if (sectorGeometryValid) {
    draw::LayerParameters layer;
    layer.geometric_mask = &sectorGeometry;
    renderTarget->PushLayer(layer);
    // A whole ellipse is stroked and the sector mask lets just the wanted part through. The mask
    // has to reach past the stroke: radius 27 with an extra of 3 masks out to 30. The layer points
    // at the sectorGeometry field, which must therefore stay unchanged until the layer is popped.
    renderTarget->DrawEllipse({cx * sx, cy * sy}, radius * sx, radius * sy, brush, StrokeWidth);
    renderTarget->PopLayer();
  }
  sectorGeometry = draw::PathGeometry();
  sectorGeometryValid = false;
}

void D2DGauge::DrawDotOnCircle(const draw::Color& brush, float angle, float cx, float cy, float radius,
                               float w, float h, float extra) {
  if (!renderTarget) return;
  const double kx = w / 340.0, ky = h / 340.0;
  // The dot has a radius of 2, so the added 2 makes it rest on the circle: with radius 28 and no
  // extra it covers 28 to 32. Unlike DrawArc, this method takes its centre in pixels.
  const double d = radius + extra + 2;
  const draw::PointF c{static_cast<float>(cx + d * kx * std::cos(angle * kDegToRad)),
                       static_cast<float>(cy - d * ky * std::sin(angle * kDegToRad))};
  renderTarget->DrawEllipse(c, static_cast<float>(2 * kx), static_cast<float>(2 * ky), brush, StrokeWidth);
}

void D2DGauge::DrawRadialTick(const draw::Color& brush, double angle, float cx, float cy, float radius,
                              float w, float h, float inner1, float inner2) {
  // An angle above 360 draws nothing.
  if (!renderTarget || angle > 360) return;
  const double kx = w / 340.0, ky = h / 340.0;
  const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
  // The tick runs inward from the circle, and both lengths are taken off: radius 28 with 3 and 2
  // ends at 23.
  const double inner = radius - inner1 - inner2;
  renderTarget->DrawLine({static_cast<float>(cx + radius * kx * c), static_cast<float>(cy - radius * ky * s)},
                         {static_cast<float>(cx + inner * kx * c), static_cast<float>(cy - inner * ky * s)},
                         brush, StrokeWidth);
}

void D2DGauge::DrawWideText(const draw::TextFormat* format, const draw::Color& brush, draw::RectF rect,
                            const std::wstring& text) {
  if (!renderTarget || !format) return;
  renderTarget->DrawText(ShownText(*format, text), *format, rect, brush);
}

void D2DGauge::DrawLabelText(const draw::TextFormat* format, const draw::Color& brush, draw::RectF rect,
                             std::string text, int mode) {
  // The mode is applied to the plain bytes first; DrawWideText then turns the '!' marks into
  // points if a substitute face is in use.
  DrawWideText(format, brush, rect, WidenString(PrepareLabelText(std::move(text), mode)));
}

void D2DGauge::DrawNumberText(const draw::TextFormat* format, const draw::Color& brush, draw::RectF rect,
                              std::string text, int mode, double value) {
  DrawWideText(format, brush, rect, WidenString(PrepareNumberText(std::move(text), mode, value)));
}

void D2DGauge::DrawWarningLine(const draw::Color& brush, uint8_t kind, int line, std::string text, float a5,
                               float a6, bool boxed) {
  if (!renderTarget) return;
  const double end = GetSharedState().varBlock->WarningWindowEnd.load();
  double row = line;
  if (end - 6 < row && row <= end)
    row = row - (end - 7);
  else if (line != 1)
    return;
  const draw::SizeF size = renderTarget->GetSize();
  const float sx = size.width / 340.0f, sy = size.height / 340.0f;
  // This is the vertical centre of the line: the text rectangles run from 0 to 2 * y and the
  // format centres the text in them.
  const float y = static_cast<float>((FontSizeB + 3.25) * row + 224 * sy);
  if (kind == 1) {
    renderTarget->SetTransform(draw::Matrix::Translation(10 * sx, 0));
    // The given lengths fit the title in the display face at one size only: box and underline span the title
    // as drawn, so that they follow the display's size and the face.
    float length = a5;
    if ((boxed || a5 != 0) && FormatEcam12Left)
      length = renderTarget
                   ->MeasureText(ShownText(*FormatEcam12Left, WidenString(text)), *FormatEcam12Left,
                                 {0, 0, 2 * size.width, 2 * y})
                   .width;
    // A box takes precedence over an underline. Without a box, a nonzero a5 asks for the
    // underline, and its value no longer sets the length.
    if (boxed) {
      renderTarget->DrawRectangle({-1, y - sy - FontSizeB / 2, length + 1, y + sy + FontSizeB / 2}, brush, 1);
    } else if (a5 != 0) {
      const float ly = y - sy + FontSizeB / 2;
      renderTarget->DrawLine({-1, ly}, {length + 1, ly}, brush, 1);
    }
    DrawWideText(FormatEcam12Left.get(), brush, {0, 0, 2 * size.width, 2 * y}, WidenString(text));
  } else {
    renderTarget->SetTransform(draw::Matrix::Translation((a6 + 50) * sx, 0));
    DrawWideText(FormatEcam12Left.get(), brush, {0, 0, size.width, 2 * y}, WidenString(text));
  }
  // The canvas is left at identity, whatever transform it had before, and the transform field is
  // not updated.
  renderTarget->SetTransform(draw::Matrix::Identity());
}

void D2DGauge::DrawMemoLine(const draw::Color& brush, int line, std::string text) {
  if (!renderTarget || line > 8) return;
  const draw::SizeF size = renderTarget->GetSize();
  const float sx = size.width / 340.0f, sy = size.height / 340.0f;
  const float y = (FontSizeB + 3) * line + 224 * sy;
  renderTarget->SetTransform(draw::Matrix::Translation(225 * sx, 0));
  DrawWideText(FormatEcam12Left.get(), brush, {0, 0, 450 * sx, 2 * y}, WidenString(text));
  renderTarget->SetTransform(draw::Matrix::Identity());
}

void D2DGauge::DrawBrightness(NamedVarIndex knob, double* cache, draw::Color* brush, bool* created) {
  if (!renderTarget) return;
  // The veil has to cover the whole surface, so a rotation or shift left by earlier drawing must
  // go first.
  ResetTransform();
  const double k = GetNamedVar(knob);
  // The colour is worked out again when the knob has moved or the flag was cleared. A NaN knob
  // differs from any cached value, so it is redone each frame, with the result for knob 0.
  if (!*created || k != *cache) {
    *cache = k;
    *brush = BrightnessColor(k);
    *created = true;
  }
  const draw::SizeF size = renderTarget->GetSize();
  renderTarget->FillRectangle({0, 0, 340 * (size.width / 340), 340 * (size.height / 340)}, *brush);
}

void D2DGauge::DrawUpperBrightness() {
  DrawBrightness(LV_TS_MPL_ECAMU_Power, &upperKnobCache, &upperDimBrush, &upperDimCreated);
}

void D2DGauge::DrawLowerBrightness() {
  DrawBrightness(LV_TS_MPL_ECAML_Power, &lowerKnobCache, &lowerDimBrush, &lowerDimCreated);
}

}  // namespace monitordeck
