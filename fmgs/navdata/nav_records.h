#pragma once
// The records the navigation-data readers fill, the candidate of the identifier search, and the navaid
// classes. Positions are degrees (north and east positive) kept as floats, as the readers store them.
#include <cstdint>

// An airport from the airport line of its procedure file.
struct cNavAirport {
  char ident[6];
  char name[33];
  float latitude;
  float longitude;
  int32_t elevation;           // feet
  int32_t transitionAltitude;  // feet
  int32_t keptInt8;            // file positions 8 and 9, stored unchanged
  int32_t keptInt9;
  int32_t key;  // 0 from the database
};

// A runway: name is the ICAO code followed by the designator (EDDF25C).
struct cNavRunway {
  char name[11];
  float latitude;  // threshold
  float longitude;
  int32_t elevation;  // feet
  int32_t course;     // degrees
  int32_t keptInt5;   // file position 5 (the runway width in feet in our data)
  int32_t length;     // feet
  int32_t ilsFlag;
  float ilsFrequency;  // MHz
  int32_t ilsCourse;   // degrees
  float glideSlope;    // degrees
  int32_t keptInt13;
  int32_t keptInt14;
  int32_t keptInt15;
  int32_t key;         // 0 from the database
  int32_t storedInt1;  // used only by pilot-stored runways
  int32_t storedInt2;
};

// The common navaid view: a database navaid, or a pilot-stored one converted into this layout.
struct cNavNavaid {
  char ident[6];
  char name[41];
  char region[4];
  float latitude;
  float longitude;
  int32_t elevation;  // feet
  float frequency;    // MHz, kHz for NDBs
  uint8_t vorFlag;
  uint8_t dmeFlag;
  int32_t range;  // NM
  int32_t course;
  int32_t furtherInt;   // the category of a pilot-stored navaid
  int32_t declination;  // station declination, degrees east positive
  int32_t key;          // line number in "navaids.txt" from 1, or a negative pilot-stored key
  int32_t runwayLink;   // pilot-stored ILS only
};

// One entry of the navaid result list.
struct cNavNavaidEntry {
  char ident[6];
  char name[41];
  char region[4];
  float latitude;
  float longitude;
  int32_t elevation;
  float frequency;
  uint8_t vorFlag;
  uint8_t dmeFlag;
  int32_t range;
  int32_t key;  // line number
};

struct cNavWaypoint {
  char ident[6];
  float latitude;
  float longitude;
};

struct cNavAirway {
  char ident[7];
  int32_t segmentCount;
  int32_t spare;
};

struct cNavAirwaySegment {
  int32_t spare;
  char firstIdent[6];
  float firstLatitude;
  float firstLongitude;
  char secondIdent[6];
  float secondLatitude;
  float secondLongitude;
  float keptReal10;  // file positions 10, 8 and 9, stored unchanged
  int32_t keptInt8;
  int32_t keptInt9;
  uint8_t flag;
};

enum cNavProcType : int32_t { kProcSid = 1, kProcStar = 2, kProcApptr = 3, kProcFinal = 4 };

struct cNavProcedure {
  int32_t type;  // cNavProcType
  char name[11];
  char runway[21];  // runway designator, "ALL", or a transition name
  char routeType[6];
  char code[2];  // "0" unless a FINAL header gives one
  int32_t spare;
};

// ARINC 424 path terminators as leg types 1 to 23; 0 is no (or no valid) leg type.
enum cNavLegType : int32_t {
  kLegNone = 0,
  kLegAF,
  kLegCA,
  kLegCD,
  kLegCI,
  kLegCF,
  kLegCR,
  kLegDF,
  kLegFA,
  kLegFC,
  kLegFD,
  kLegFM,
  kLegIF,
  kLegPI,
  kLegRF,
  kLegTF,
  kLegVA,
  kLegVD,
  kLegVI,
  kLegVM,
  kLegVR,
  kLegHF,
  kLegHA,
  kLegHM,
};
// A hold flown as a racetrack at its fix until it is left: HF, and HM with its manual termination (in the
// missed approach).
inline bool IsRacetrackHold(int legType) { return legType == kLegHF || legType == kLegHM; }
// The two-letter code of a leg type ("AF" .. "HM"), "" outside 1..23.
const char* NavLegTypeCode(int legType);

// One leg of a procedure. Which fields a leg line gives depends on its type; the others stay 0 or empty:
// fix and its position (all but CA, VA, CI, CR, VI, VR, VM); navaid with theta (all but CA, VA, VM; FA and
// IF too); rho (CD, CF, FC, FD, PI, TF, VD, HF, HA, HM, DF, RF, FA, IF); distance (AF: the arc radius, and
// the C group); course (all but DF, RF, IF).
struct cNavProcLeg {
  int32_t legType;   // cNavLegType
  char fixIdent[7];  // up to 6 characters (FA fixes)
  float fixLatitude;
  float fixLongitude;
  float theta;
  float rho;
  char navaidIdent[6];
  int32_t course;  // degrees magnetic
  float distance;
  uint8_t holdFlag;       // HF, HA, HM
  int32_t turnDirection;  // 0 none, 1 left, 2 right
  int32_t altitudeType;   // 1 at, 2 at or above, 3 at or below
  int32_t altitude1;      // feet
  int32_t altitude2;      // feet, the upper altitude of a window
  int32_t tailInt4;
  int32_t speedLimit;  // knots
  int32_t tailInt6;
  int32_t tailInt7;
  uint8_t flag;
  double finalReal;  // 0 when the line has none
  int32_t key;
};

// One navigation element found for an identifier (identifier entry, DUPLICATE NAMES, pilot-stored data).
struct cLookupCandidate {
  enum Kind : int32_t { kEmpty = -1, kWaypoint = 0, kNavaid = 1, kAirport = 2, kRunway = 3 };

  int32_t kind = kEmpty;
  int32_t key = -1;  // navaid line number; 0 for other database elements; negative for pilot-stored ones
  char name[11] = {};
  double latitude = -201.0;
  double longitude = -201.0;
  double value = -1.0;  // navaid frequency
};

// Navaid classes in class-number order, as the NAVAID page names them and pilot-stored navaids number them.
enum cNavaidClass : int32_t {
  kNavaidVor = 0,
  kNavaidDme,
  kNavaidVorDme,
  kNavaidVorTac,
  kNavaidNdb,
  kNavaidLoc,
  kNavaidIls,
  kNavaidIlsDme,
};
const char* NavaidClassName(int navaidClass);  // "VOR" .. "ILSDME", "" outside 0..7
// The class of a database navaid from its flags and frequency (never ILS or ILSDME).
int NavaidClassOf(bool vorFlag, bool dmeFlag, double frequency);
