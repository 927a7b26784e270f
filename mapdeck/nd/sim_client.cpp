/*
 * Connects to the simulator through SimConnect and turns its messages into the module's shared
 * state. openSimConnect starts the dispatch, and ndSimConnectDispatch checks each message's size
 * before a handler reads its fields. The open message registers the data definitions, the start
 * event then requests the own-aircraft data and the one-second tick, and each tick asks for the
 * surrounding traffic. Replies are read at fixed byte offsets, so the order and types in the two
 * definition tables must match the offsets in OnOwnData and OnTraffic.
 */
#include "mapdeck/nd/sim_client.h"

#include <cstring>
#include <string>

#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/property_service.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/traffic.h"
#include "mapdeck/nd/wx_terrain.h"

namespace mapdeck {

sim::Handle simConnectHandle = nullptr;
// Overwritten by each call in turn, so it tells the result of the latest one and not of a whole
// sequence.
sim::HResult simConnectLastResult = 0;

namespace {

using sim::DataType;
// Short names for the definition tables. In a reply F takes 8 bytes, S 256, L 24 (three doubles)
// and I 4, and the offsets in the handlers are the running sums of these.
constexpr DataType F = DataType::Float64, S = DataType::String256, L = DataType::LatLonAlt,
                   I = DataType::Int32;

enum : uint32_t { kEventPaused = 0, kEventUnpaused = 1, kEventSimStart = 2, kEvent1Sec = 3 };
enum : uint32_t { kDefOwn = 0, kDefTraffic = 1, kDefAltitude = 2 };
// Weather and cloud replies use number ranges of their own, tested in OnWeather and OnCloudState.
enum : uint32_t { kRequestOwn = 0, kRequestTraffic = 1 };

// Replies since the last traffic request, the own aircraft included; it serves the TCAS test log.
int g_trafficReplies = 0;
// Each flag holds back repeated warnings. A complete reply clears the own-aircraft and traffic
// flags, so a later short one is logged again. The weather flag is shared by observations and
// cloud states and stays set after its first warning.
bool g_shortOwnLogged = false, g_shortTrafficLogged = false, g_shortWeatherLogged = false;

// Copied bytewise, because a message buffer need not be aligned for a double.
double F64(const uint8_t* p, size_t offset) {
  double v;
  std::memcpy(&v, p + offset, 8);
  return v;
}

// A 256-byte text field: copied (255 characters at most) only when it holds its terminator.
void CopyIdent(char* into, const uint8_t* p, size_t offset) {
  const char* s = reinterpret_cast<const char*>(p + offset);
  const size_t n = strnlen(s, 256);
  // The ident from an earlier reply stays in place here. The destination needs room for 256 bytes:
  // 255 characters and the terminator.
  if (n == 256) return;
  std::memcpy(into, s, n);
  into[n] = '\0';
}

// Unlike CopyIdent, this accepts a field without a terminator and then takes all 256 bytes.
std::string Text(const uint8_t* p, size_t offset) {
  const char* s = reinterpret_cast<const char*>(p + offset);
  return std::string(s, strnlen(s, 256));
}

StationPosition Position(const uint8_t* p, size_t offset) {
  return {F64(p, offset), F64(p, offset + 8), F64(p, offset + 16)};
}

bool TcasTest() { return gaugeSettings().doProtoTCASTestData == 1; }

void ShortReply(bool& logged, const char* what, uint32_t got, uint32_t needed) {
  if (logged) return;
  logged = true;
  protoWarning(protoFormat("SimConnect %s reply of %u bytes is shorter than %u bytes and was dropped!", what,
                           got, needed));
}

void OnOpen() {
  auto h = simConnectHandle;
  simConnectLastResult = sim::SubscribeToSystemEvent(h, kEventSimStart, "SimStart");
  simConnectLastResult = sim::SubscribeToSystemEvent(h, kEventPaused, "Paused");
  simConnectLastResult = sim::SubscribeToSystemEvent(h, kEventUnpaused, "Unpaused");
  // The entries are added in table order, and the simulator packs the reply in that same order.
  // Inserting or moving one shifts the offset of every field after it.
  for (const DatumSpec& d : kOwnDefinition)
    simConnectLastResult = sim::AddToDataDefinition(h, kDefOwn, d.name, d.units, d.type, 0.0f, sim::kUnused);
  for (const DatumSpec& d : kTrafficDefinition)
    simConnectLastResult =
        sim::AddToDataDefinition(h, kDefTraffic, d.name, d.units, d.type, 0.0f, sim::kUnused);
  simConnectLastResult =
      sim::AddToDataDefinition(h, kDefAltitude, "PLANE ALTITUDE", "feet", F, 0.0f, sim::kUnused);
  setPropertyServiceDefaults();
}

void OnOneSecond() {
  // Without power no request goes out, and the traffic list and the reply count stay as they were.
  if (!ndInputs().ndPowered) return;
  const int n = std::min(trafficTargetCount, kTrafficTrendEntries);
  // The trend keeps the targets as they stood before the sort below, cut to the size of the trend
  // array.
  for (int i = 0; i < n; ++i)
    trafficTrend[i] = {trafficTargets[i].verticalSpeed, trafficTargets[i].altitude, trafficTargets[i].atcId};
  sortTrafficByDistance();
  // The list is emptied before the new request, so that the replies to it do not add to the nodes
  // of the previous second.
  freeTrafficList();
  if (TcasTest())
    protoInfo(
        0, protoFormat("TCAS SimConnect new request started! %d targets received till last request! Range = "
                       "80nm ---------------------------------------------------------------",
                       g_trafficReplies));
  g_trafficReplies = 0;
  // Both requests share one id and one definition, so aircraft and helicopters arrive in OnTraffic
  // alike and join the same list.
  simConnectLastResult = sim::RequestDataOnSimObjectType(simConnectHandle, kRequestTraffic, kDefTraffic,
                                                         kTrafficRadiusMetres, sim::SimObjectType::Aircraft);
  simConnectLastResult = sim::RequestDataOnSimObjectType(
      simConnectHandle, kRequestTraffic, kDefTraffic, kTrafficRadiusMetres, sim::SimObjectType::Helicopter);
}

void OnEvent(const sim::RecvEvent& e) {
  switch (e.event_id) {
    case kEventPaused:
      simPaused = true;
      break;
    case kEventUnpaused:
      simPaused = false;
      break;
    case kEventSimStart:
      // Checked at every simulation frame, but with the changed flag a reply comes only when a
      // value differs from the last one sent.
      simConnectLastResult =
          sim::RequestDataOnSimObject(simConnectHandle, kRequestOwn, kDefOwn, sim::kObjectIdUser,
                                      sim::Period::SimFrame, sim::kRequestFlagChanged);
      // The tick is subscribed here and not in OnOpen, so traffic requests begin only once the
      // simulation has started.
      simConnectLastResult = sim::SubscribeToSystemEvent(simConnectHandle, kEvent1Sec, "1sec");
      break;
    case kEvent1Sec:
      OnOneSecond();
      break;
    default:
      break;
  }
}

void OnOwnData(const sim::RecvSimObjectData& m, uint32_t size) {
  if (m.request_id != kRequestOwn) return;
  const uint32_t needed = sizeof(sim::RecvSimObjectData) + kOwnBlockSize;
  // Both the received size and the size stated in the message must cover the block. A short reply
  // leaves the previous state untouched.
  if (size < needed || m.data_size < kOwnBlockSize) {
    ShortReply(g_shortOwnLogged, "own-aircraft", size, needed);
    return;
  }
  g_shortOwnLogged = false;
  OwnAircraftState& o = *getOwnAircraftState();
  const uint8_t* p = m.Data();
  o.dataBlock = p;
  o.ownDataArrived = 1;
  // Echoes the life bit with each complete own-aircraft reply, so the acknowledgement stands still
  // when these replies stop.
  writeLVar(LV_MCDU_LifeBitAck, ndInputs().lifeBit == 1 ? 1.0 : 0.0);
  o.altitude = F64(p, 0);
  o.latitude = F64(p, 8);
  o.longitude = F64(p, 16);
  // Offsets 24 and 32 hold the throttle lever and the heading indicator in radians, which are not
  // taken over. They still count in the layout, which is why this field is at 40.
  o.groundSpeed = F64(p, 40);
  o.trueAirspeed = F64(p, 48);
  o.windSpeed = F64(p, 56);
  o.windDirection = F64(p, 64);
  o.headingGyro = F64(p, 72);
  o.headingTrue = F64(p, 80);
  o.headingMagnetic = F64(p, 88);
  o.nav1Frequency = F64(p, 96);
  o.nav2Frequency = F64(p, 104);
  o.nav1Obs = F64(p, 112);
  o.nav2Obs = F64(p, 120);
  CopyIdent(o.nav1Ident, p, 128);
  CopyIdent(o.adf1Ident, p, 384);
  CopyIdent(o.adf2Ident, p, 640);
  CopyIdent(o.nav2Ident, p, 896);
  o.adf1Frequency = F64(p, 1152);
  o.adf2Frequency = F64(p, 1160);
  o.nav1Dme = F64(p, 1168);
  o.nav2Dme = F64(p, 1176);
  o.velocityWorldX = F64(p, 1184);
  o.velocityWorldZ = F64(p, 1192);
  o.magVar = F64(p, 1200);
  o.nav1HasNav = F64(p, 1208);
  o.nav1HasLocalizer = F64(p, 1216);
  o.nav1HasGlideSlope = F64(p, 1224);
  o.nav2HasNav = F64(p, 1232);
  o.nav2HasLocalizer = F64(p, 1240);
  o.nav2HasGlideSlope = F64(p, 1248);
  o.adf1Signal = F64(p, 1256);
  o.adf2Signal = F64(p, 1264);
  o.nav1GsFlag = F64(p, 1272);
  o.nav1Radial = F64(p, 1280);
  o.nav2Radial = F64(p, 1288);
  o.nav1MagVar = F64(p, 1296);
  o.nav2MagVar = F64(p, 1304);
  o.adf1Radial = F64(p, 1312);
  o.adf2Radial = F64(p, 1320);
  o.vor1Position = Position(p, 1328);
  o.vor2Position = Position(p, 1352);
  o.adf1Position = Position(p, 1376);
  o.adf2Position = Position(p, 1400);
  o.nav1Codes = F64(p, 1424);
  o.nav2Codes = F64(p, 1432);
  o.nav1GsError = F64(p, 1440);
  o.onGround = F64(p, 1448);
  o.nav1Cdi = F64(p, 1456);
  o.nav2Cdi = F64(p, 1464);
  o.absoluteTime = F64(p, 1472);
  o.radioHeight = F64(p, 1480);
  // In feet per second, while the traffic definition asks for feet per minute.
  o.verticalSpeed = F64(p, 1488);
  o.atcId = Text(p, 1496);
  o.deltaHeadingRate = F64(p, 1752);
  o.gearHandle = F64(p, 1760);
  o.inCloud = F64(p, 1768);
  o.visibility = F64(p, 1776);
  o.precipState = F64(p, 1784);
  o.slewActive = F64(p, 1792);
  o.timeOfDay = F64(p, 1800);
  o.localMonth = F64(p, 1808);
  o.indicatedAltitude = F64(p, 1816);
  // Copies kept outside the state struct; OnWeather takes the altitude from here for the scan
  // reports.
  ownLongitude = o.longitude;
  ownLatitude = o.latitude;
  ownAltitude = o.altitude;
  o.dataBlock = nullptr;  // the message is gone once the dispatch returns
}

void OnTraffic(const sim::RecvSimObjectData& m, uint32_t size) {
  // The simulator's own "nothing found" reply: no entries at all.
  if (m.out_of == 0) {
    if (TcasTest())
      protoInfo(0, "TCAS SimConnect returns zero for dwData! Normal if no helicopter target available!");
    return;
  }
  const uint32_t needed = sizeof(sim::RecvSimObjectData) + kTrafficBlockSize;
  if (size < needed || m.data_size < kTrafficBlockSize) {
    ShortReply(g_shortTrafficLogged, "traffic", size, needed);
    return;
  }
  g_shortTrafficLogged = false;
  const uint8_t* p = m.Data();
  ++g_trafficReplies;
  // Despite its name, ias is the indicated altitude in feet, the fifth entry of the definition. rh
  // is the radio height in feet.
  const double lat = F64(p, 0), lon = F64(p, 8), vs = F64(p, 16), rh = F64(p, 24), ias = F64(p, 32);
  const double alt = F64(p, 40), gnd = F64(p, 48);
  int32_t onGround;
  std::memcpy(&onGround, p + 56, 4);
  const std::string atc = Text(p, 60), category = Text(p, 316), aiState = Text(p, 572);
  // The request by type also returns the user's own aircraft. It is recognised by its ATC id and
  // kept out of the target list.
  if (atc == ndInputs().ownAtcId) {
    if (TcasTest())
      protoInfo(
          0, protoFormat("TCAS SimConnect %d, ATCID:%s ,CATEGORY:%s,AITS:%s, Lat:%f, Lon:%f, RadHgt:%f, "
                         "IndAlt:%f, PressAlt:%f, GndAlt:%f, VSpeedFPM:%f,OnGround:%d, this is own aircraft!",
                         trafficNodeCount, atc.c_str(), category.c_str(), aiState.c_str(), lat, lon, rh, ias,
                         alt, gnd, vs, onGround));
    return;
  }
  // A target at a radio height of 20 ft or less is left out, which covers parked and taxiing
  // aircraft: 20.0 is dropped, 20.5 goes on to the altitude window. That window is tested with the
  // indicated altitude, while the node stores the plane altitude. The test log below also lists
  // the targets left out.
  if (rh > 20.0 && trafficAltitudeWindow(ias)) addTrafficNode(lat, lon, rh, alt, vs, atc);
  if (TcasTest())
    protoInfo(0, protoFormat("TCAS SimConnect %d, ATCID:%s ,CATEGORY:%s, AITS:%s, Lat:%f, Lon:%f, RadHgt:%f, "
                             "IndAlt:%f, PressAlt:%f, GndAlt:%f, VSpeedFPM:%f,OnGround:%d",
                             trafficNodeCount, atc.c_str(), category.c_str(), aiState.c_str(), lat, lon, rh,
                             ias, alt, gnd, vs, onGround));
}

void OnWeather(const sim::RecvWeatherObservation& m, uint32_t size) {
  if (size <= sizeof(sim::RecvWeatherObservation)) {
    ShortReply(g_shortWeatherLogged, "weather observation", size, sizeof(sim::RecvWeatherObservation) + 1);
    return;
  }
  // The text may lack a terminator, so the search ends with the message. The size check above
  // leaves at least one byte after the header.
  const std::string metar(m.Metar(), strnlen(m.Metar(), size - sizeof(sim::RecvWeatherObservation)));
  WxShared& w = wxShared();
  WxTerrain& wx = wxTerrain();
  ++w.wxObservationReplyCount;
  const uint32_t id = m.request_id;
  // 25 ids, one for each scan point: 4000000003 is point 3. These reports do not reach the
  // precipitation tables below.
  if (id >= 4000000000u && id <= 4000000024u) {
    wx.processScanMetar(static_cast<int>(id - 4000000000u), metar.c_str(),
                        static_cast<float>(ownAltitude.load()));
    return;
  }
  wx.putMetarToWXPrecipArray(id, metar.c_str(), true);
  const struct {
    int table;
    uint32_t base;
  } tables[] = {{1, 1500000000u}, {0, 1000000000u}};
  for (const auto& t : tables) {
    const int slots = wx.precipSlotCount(t.table);
    const uint32_t count = static_cast<uint32_t>(std::max(0, wx.precipRequestCount(t.table)));
    // Requests are numbered upward from the table's base, and the slots are reused in a ring. With
    // 100 slots and a count of 250, id 1000000205 goes to slot 5 of table 0. Testing id against
    // the base first keeps the unsigned difference from wrapping, and a table without slots is
    // skipped to avoid a modulo by zero.
    if (id >= t.base && id - t.base <= count && slots > 0)
      wx.storePrecipMetar(t.table, static_cast<int>((id - t.base) % static_cast<uint32_t>(slots)),
                          metar.c_str());
  }
}

void OnCloudState(const sim::RecvCloudState& m, uint32_t size) {
  if (size < sizeof(sim::RecvCloudState) + kCloudDensityBytes) {
    ShortReply(g_shortWeatherLogged, "cloud state", size, sizeof(sim::RecvCloudState) + kCloudDensityBytes);
    return;
  }
  WxShared& w = wxShared();
  ++w.cloudStateReplyCount;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < kCloudDensityBytes; ++i) sum += m.Data()[i];
  // An array size of zero gives a mean of 0 instead of a division by zero.
  w.meanCloudDensity = m.array_size ? static_cast<double>(sum) / m.array_size : 0.0;
  // 75 ids in groups of three, one group for each index from 0 to 24: 10000006 to 10000008 all
  // mark index 2.
  if (m.request_id >= 10000000u && m.request_id <= 10000074u)
    wxTerrain().markCloudStateReply(static_cast<int>((m.request_id - 10000000u) / 3), m.request_id);
}

}  // namespace

// clang-format off
const DatumSpec kOwnDefinition[65] = {
    {"Plane Altitude", "feet", F}, {"Plane Latitude", "degrees", F}, {"Plane Longitude", "degrees", F},
    {"GENERAL ENG THROTTLE LEVER POSITION:1", "percent", F}, {"HEADING INDICATOR", "radians", F},
    {"GROUND VELOCITY", "knots", F}, {"AIRSPEED TRUE", "knots", F}, {"AMBIENT WIND VELOCITY", "knots", F},
    {"AMBIENT WIND DIRECTION", "degrees", F}, {"Plane heading degrees gyro", "degrees", F},
    {"Plane heading degrees true", "degrees", F}, {"PLANE HEADING DEGREES MAGNETIC", "degrees", F},
    {"NAV1 ACTIVE FREQUENCY", "MHz", F}, {"NAV ACTIVE FREQUENCY:2", "MHz", F}, {"NAV1 OBS", "degrees", F},
    {"NAV OBS:2", "degrees", F}, {"NAV1 IDENT", nullptr, S}, {"ADF1 IDENT", nullptr, S}, {"ADF IDENT:2", nullptr, S},
    {"NAV2 IDENT", nullptr, S}, {"ADF ACTIVE FREQUENCY:1", "KHz", F}, {"ADF ACTIVE FREQUENCY:2", "KHz", F},
    {"NAV1 DME", "nmiles", F}, {"NAV2 DME", "nmiles", F}, {"Velocity world X", "m/s", F},
    {"Velocity world Z", "m/s", F}, {"Magvar", "degrees", F}, {"NAV1 HAS NAV", "bool", F},
    {"NAV1 HAS LOCALIZER", "bool", F}, {"NAV1 HAS GLIDE SLOPE", "bool", F}, {"NAV2 HAS NAV", "bool", F},
    {"NAV2 HAS LOCALIZER", "bool", F}, {"NAV2 HAS GLIDE SLOPE", "bool", F}, {"ADF1 SIGNAL", "number", F},
    {"ADF SIGNAL:2", "number", F}, {"NAV GS FLAG:1", "bool", F}, {"NAV RADIAL:1", "degrees", F},
    {"NAV RADIAL:2", "degrees", F}, {"NAV MAGVAR:1", "degrees", F}, {"NAV MAGVAR:2", "degrees", F},
    {"ADF1 radial", "degrees", F}, {"ADF radial:2", "degrees", F}, {"NAV VOR LATLONALT:1", nullptr, L},
    {"NAV VOR LATLONALT:2", nullptr, L}, {"ADF LATLONALT:1", nullptr, L}, {"ADF LATLONALT:2", nullptr, L},
    {"NAV CODES:1", "Flags", F}, {"NAV CODES:2", "Flags", F}, {"NAV1 GLIDE SLOPE ERROR", "degrees", F},
    {"SIM ON GROUND", "Bool", F}, {"NAV1 CDI", "number", F}, {"NAV CDI:2", "number", F},
    {"ABSOLUTE TIME", "Seconds", F}, {"RADIO HEIGHT", "feet", F}, {"VERTICAL SPEED", "feet per second", F},
    {"ATC ID", nullptr, S}, {"DELTA HEADING RATE", "Radians per second", F}, {"GEAR HANDLE POSITION", "bool", F},
    {"AMBIENT IN CLOUD", "bool", F}, {"AMBIENT VISIBILITY", "Meters", F}, {"AMBIENT PRECIP STATE", "Mask", F},
    {"IS SLEW ACTIVE", "Bool", F}, {"TIME OF DAY", "Enum", F}, {"LOCAL MONTH OF YEAR", "Number", F},
    {"Indicated Altitude", "feet", F},
};
// Seven doubles fill bytes 0 to 55, the 32-bit ground flag follows at 56, and the three texts
// start at 60, 316 and 572 without padding. The block is 828 bytes long.
const DatumSpec kTrafficDefinition[11] = {
    {"PLANE LATITUDE", "degrees", F}, {"PLANE LONGITUDE", "degrees", F}, {"VERTICAL SPEED", "feet per minute", F},
    {"RADIO HEIGHT", "feet", F}, {"Indicated Altitude", "feet", F}, {"PLANE ALTITUDE", "feet", F},
    {"GROUND ALTITUDE", "feet", F}, {"SIM ON GROUND", "bool", I}, {"ATC ID", nullptr, S},
    {"CATEGORY", nullptr, S}, {"AI TRAFFIC STATE", nullptr, S},
};
// clang-format on

void ndSimConnectDispatch(const sim::Recv* message, uint32_t size, void*) {
  // The id may be read only once the common header is known to be there.
  if (!message || size < sizeof(sim::Recv)) return;
  switch (message->id) {
    case sim::RecvId::Open:
      OnOpen();
      break;
    case sim::RecvId::Event:
      if (size >= sizeof(sim::RecvEvent)) OnEvent(*static_cast<const sim::RecvEvent*>(message));
      break;
    case sim::RecvId::SimObjectData:
      if (size >= sizeof(sim::RecvSimObjectData))
        OnOwnData(*static_cast<const sim::RecvSimObjectData*>(message), size);
      break;
    case sim::RecvId::SimObjectDataByType:
      if (size >= sizeof(sim::RecvSimObjectData))
        OnTraffic(*static_cast<const sim::RecvSimObjectData*>(message), size);
      break;
    case sim::RecvId::WeatherObservation:
      // The weather and cloud handlers test the size themselves before they read a field, so that
      // a short message is logged and not just ignored.
      OnWeather(*static_cast<const sim::RecvWeatherObservation*>(message), size);
      break;
    case sim::RecvId::CloudState:
      OnCloudState(*static_cast<const sim::RecvCloudState*>(message), size);
      break;
    default:
      break;
  }
}

bool openSimConnect() {
  protoInfo(0, "Opening SimConnect...");
  simConnectLastResult = sim::Open(&simConnectHandle, "mapdeck", nullptr, 0, nullptr, 0);
  // A success code without a handle counts as a failure too.
  if (!sim::Succeeded(simConnectLastResult) || !simConnectHandle) {
    simConnectHandle = nullptr;
    protoError(
        protoFormat("SimConnect could not be opened (result 0x%08X); the ND runs without own-aircraft data!",
                    static_cast<unsigned>(simConnectLastResult)));
    return false;
  }
  // OnOpen works with the global handle, so it has to be set before the dispatch can deliver the
  // open message.
  simConnectLastResult = sim::CallDispatch(simConnectHandle, ndSimConnectDispatch, nullptr);
  protoInfo(0, "SimConnect opened successfull...");
  return true;
}

void closeSimConnect() {
  if (simConnectHandle) simConnectLastResult = sim::Close(simConnectHandle);
  // Clearing the handle lets this be called again, or after a failed open, without a second
  // sim::Close.
  simConnectHandle = nullptr;
  protoInfo(0, "SimConnect closed successfull");
}

}  // namespace mapdeck
