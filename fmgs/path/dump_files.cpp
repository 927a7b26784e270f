/*
 * Saves a flight plan with its alternate, radio tuning and DIR TO radial to a dump file, and
 * restores the hub from one. Saving gathers the extras, encodes everything in memory and commits
 * the file in one step. Restoring reads and decodes the whole file first; only then, under the
 * flight-plan lock, does it reset the hub, apply the content, retune the radios and publish the
 * L:vars and the export file. Page resets follow once the lock is released.
 */
#include "fmgs/path/dump_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/path/fpl_export.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "fmgs/plan/plan_dump.h"
#include "platform/os/paths.h"

namespace {

// Automatic snapshots take the numbers 0 to 3; named saves neither use nor advance the counter.
constexpr int32_t kMaxAutomaticDumps = 4;
// No dump the pages can build comes near this; a bigger file is refused unread.
constexpr size_t kMaxDumpFileBytes = 16u << 20;

std::atomic<int32_t> g_dumpCounter{0};

cDumpRadios ReadRadios(cRadioSet& radios) {
  auto lock = radios.Lock();
  cDumpRadios r;
  r.vor1 = radios.vor1.active;
  r.vor2 = radios.vor2.active;
  r.ils = radios.ils.active;
  // The two parts are joined into one kHz value: 350 and 50 become 350.5. TuneRadios splits it
  // again.
  auto adfKhz = [](CAdfRadio& adf) {
    int whole = 0, fraction = 0;
    adf.GetFrequency(true, &whole, &fraction);
    return whole + fraction / 100.0;
  };
  r.adf1 = adfKhz(radios.adf1);
  r.adf2 = adfKhz(radios.adf2);
  r.vor1Course = radios.vor1.GetCourse();
  r.vor2Course = radios.vor2.GetCourse();
  r.ilsCourse = radios.ils.GetCourse();
  return r;
}

// Sets frequencies, then courses, and writes each value to its L:var as well, all under one hold
// of the radio lock.
void TuneRadios(cRadioSet& radios, const cDumpRadios& r) {
  auto lock = radios.Lock();
  const struct {
    CAbstractRadio* radio;
    double frequency;
    const char* lvar;
  } navs[] = {{&radios.vor1, r.vor1, "MCDU_VOR1"},
              {&radios.vor2, r.vor2, "MCDU_VOR2"},
              {&radios.ils, r.ils, "MCDU_ILS1"}};
  for (const auto& n : navs) {
    // Navigation frequencies are held in hundredths: 11030 tunes 110 and 30, and the L:var gets
    // 110.3.
    const int v = TruncateToInt(n.frequency);
    n.radio->SetFrequency(true, v / 100, v % 100, CAbstractRadio::kTuneAuto);
    cNamedVar(n.lvar).SetDouble(v / 100.0);
  }
  const struct {
    CAdfRadio* radio;
    double khz;
    const char* lvar;
  } adfs[] = {{&radios.adf1, r.adf1, "MCDU_ADF1"}, {&radios.adf2, r.adf2, "MCDU_ADF2"}};
  for (const auto& a : adfs) {
    // The fraction is the last two digits of the value in hundredths: 350.5 gives 350 and 35050 %
    // 100 = 50.
    a.radio->SetFrequency(false, TruncateToInt(a.khz), TruncateToInt(a.khz * 100.0) % 100,
                          CAbstractRadio::kTuneAuto);
    cNamedVar(a.lvar).SetDouble(a.khz);
  }
  const struct {
    CAbstractRadio* radio;
    int32_t course;
    const char* lvar;
  } courses[] = {{&radios.vor1, r.vor1Course, "MCDU_VOR1_CRS"},
                 {&radios.vor2, r.vor2Course, "MCDU_VOR2_CRS"},
                 {&radios.ils, r.ilsCourse, "MCDU_ILS1_CRS"}};
  for (const auto& c : courses) {
    c.radio->SetCourse(c.course);
    cNamedVar(c.lvar).SetInt(c.course);
  }
  // The stations are found again by the next reception update.
  for (CAbstractRadio* radio : std::initializer_list<CAbstractRadio*>{&radios.vor1, &radios.vor2, &radios.ils,
                                                                      &radios.adf1, &radios.adf2})
    radio->SetIdent(nullptr);
}

// The restored performance values the other gauges read.
void WriteRestoredLVars(const cFlightPlan& plan) {
  // The plan must have its performance data and a destination, as both are used here without a
  // check. Weights are divided by 1000 for the L:vars, so 62000 is written as 62. The general
  // transition altitude is the arrival's once the flight phase is above 1, and the departure's
  // before that.
  const cPerfInitData& p = *plan.perf;
  LogLine(g_fmgsLog, "MCDU_Cruisealt: %d.\n", p.crzAlt.value);
  auto set = [](const char* name, double v) { cNamedVar(name).SetDouble(v); };
  set("MCDU_Cruisealt", p.crzAlt.value);
  set("MCDU_FLT_PHS", p.flightPhase);
  set("MCDU_THR_RED", p.thrRedHeight.value);
  set("MCDU_THR_ACC", p.accHeight.value);
  set("MCDU_THS_ENT", 1);
  set("MCDU_THS", p.ths.value);
  set("MCDU_APP_LDGCONF", p.ldgConf);
  set("MCDU_FLAPS_ENT", 1);
  set("MCDU_FLAPS", p.flaps.value);
  set("MCDU_ZFW_ENT", 1);
  set("MCDU_ZFW", p.zfw.value / 1000.0);
  set("MCDU_BLOCK_ENT", 1);
  set("MCDU_BLOCK", p.block.value / 1000.0);
  set("MCDU_V1_ENT", 1);
  set("MCDU_V1", p.v1.value);
  set("MCDU_VR_ENT", 1);
  set("MCDU_VR", p.vr.value);
  set("MCDU_V2_ENT", 1);
  set("MCDU_V2", p.v2.value);
  set("MCDU_APP_VAPP", p.vapp.value);
  set("MCDU_APP_MDA_ENT", 1);
  set("MCDU_APP_MDA", p.mda.value);
  set("MCDU_APP_DH_ENT", 1);
  set("MCDU_APP_DH", p.dh.value);
  set("MCDU_APP_QNH_ENT", 1);
  set("MCDU_APP_QNH", p.qnh.value);
  set("FADEC_FLXTEMP", p.flexTemp.value);
  set("MCDU_DepTrans_alt", p.depTransAlt.value);
  set("MCDU_Trans_alt_ENT", 1);
  set("MCDU_Trans_alt", p.flightPhase > 1 ? p.arrTransAlt.value : p.depTransAlt.value);
  const cNavRunway& rwy = plan.destination->runway;
  set("TS_AP_MCDU_RWYALT", rwy.elevation);
  set("TS_AP_MCDU_RWYHDG", rwy.course);
  set("TS_AP_MCDU_RWYGSANGLE", rwy.glideSlope);
}

// The whole file, or false (with errno) when it cannot be read or is too big.
bool ReadWholeFile(FILE* f, std::vector<uint8_t>* out) {
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Checked before the block is added, so the buffer never grows past the limit; a file of
    // exactly 16 MiB is still accepted. errno is set by hand because the caller logs it as the
    // reason.
    if (out->size() + n > kMaxDumpFileBytes) {
      errno = EFBIG;
      return false;
    }
    out->insert(out->end(), buffer, buffer + n);
  }
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
  return !std::ferror(f);
}

// The alternate that goes with a plan: the secondary's own, the alternate in use with the plan in use, else
// the active plan's.
cFlightPlan* AlternateOf(const cFMGC_Data& hub, const cFlightPlan* plan) {
  // The secondary plan is tested first, so it gets its own alternate even while it is the plan in
  // use.
  if (plan == hub.secPlan()) return hub.secAltnPlan();
  if (plan == hub.planInUse && hub.altnPlanInUse) return hub.altnPlanInUse;
  return hub.altnPlan();
}

}  // namespace

int32_t DumpCounter() { return g_dumpCounter.load(); }

// A null name asks for a numbered snapshot, and once the limit is reached the call returns without
// a log line. The caller holds the flight-plan lock, so the plan stays still while it is encoded.
void WriteDump(cFMGC_Data& hub, cFlightPlan* plan, const char* name, cLNavServices* services) {
  if (!plan) return;
  int32_t number = -1;
  if (!name) {
    number = g_dumpCounter.load();
    if (number >= kMaxAutomaticDumps) return;
  }
  const std::string file =
      std::string(hub.documentsFolder) + (name ? name : "FMGS" + std::to_string(number) + ".dmp");
  // Written beside the file and renamed into place: a failed save (a full disk) leaves the save of before.
  os::AtomicFile out(os::MapPath(file));
  os::WriteFailure failure;
  if (!out.Open(&failure)) {
    const int err = failure.error;
    LogLine(g_fmgsLog, "[DMPw] Failed to open file [%d;%d;%s].\n", err, err, std::strerror(err));
    if (name && hub.hooks.showMessage) hub.hooks.showMessage(hub, 0, "NOT ALLOWED");
    return;
  }
  if (name) {
    LogLine(g_fmgsLog, "[DMPw] Dump to %s started.\n", name);
  } else {
    LogLine(g_fmgsLog, "[DMPw] Dump #%d started.\n", number);
    // Counted only after the file has opened: a failed open leaves the number for the next
    // snapshot, while a later write error still uses it up.
    ++g_dumpCounter;
  }

  cDumpExtras extras;
  // Radios and the DIR TO radial are optional; the has flags record whether they were there, and
  // ReadDump looks at them before restoring either.
  cRadioSet* radios = hub.root ? hub.root->radioSet : nullptr;
  if (radios) {
    extras.hasRadios = true;
    extras.radios = ReadRadios(*radios);
  }
  if (services && services->DirPageExists()) {
    extras.hasDirRadial = true;
    extras.dirRadial = services->DirRadial();
  }
  extras.hasEntryMarks = true;  // the pilot's values stay the pilot's across save and load
  extras.altn = AlternateOf(hub, plan);
  int items = 0;
  const std::vector<uint8_t> bytes = EncodeDump(*plan, extras, &items);
  if (!out.Commit(bytes.data(), bytes.size(), &failure)) {
    const int err = failure.error;
    LogLine(g_fmgsLog, "[DMPw] Write error [%d;%s].\n", err, std::strerror(err));
    // The closing log line then reports 0 items instead of the number encoded.
    items = 0;
    // A save the crew asked for is told to fail; the automatic snapshots only in the log.
    if (name && hub.hooks.showMessage) hub.hooks.showMessage(hub, 0, "NOT ALLOWED");
  }
  LogLine(g_fmgsLog, "[DMPw] Total %d items written, rev: %d.\n", items, kDumpVersion);
}

// Returns false before touching the hub when the name is null or the file cannot be opened, read
// or decoded. The caller may pass a null plan to restore into the plan in use.
bool ReadDump(cFMGC_Data& hub, cFlightPlan* plan, const char* name, cLNavServices* services) {
  if (!name) return false;
  const std::string file = std::string(hub.documentsFolder) + name;
  FILE* f = os::OpenFile(file, "rb");
  if (!f) {
    const int err = errno;
    LogLine(g_fmgsLog, "[DMPr] Failed to open file [%d;%d;%s].\n", err, err, std::strerror(err));
    return false;
  }
  std::vector<uint8_t> bytes;
  const bool read = ReadWholeFile(f, &bytes);
  // Taken before fclose, which may change errno.
  const int err = errno;
  std::fclose(f);
  if (!read) {
    LogLine(g_fmgsLog, "[DMPr] Failed to read file %s [%d;%s]; nothing changed.\n", name, err,
            std::strerror(err));
    return false;
  }

  // Everything is checked before anything changes: a bad file leaves the plans as they are.
  cDumpContent content;
  std::string error;
  if (!DecodeDump(bytes.data(), bytes.size(), &content, &error)) {
    // A file shorter than four bytes gets only the general refusal line, without a version
    // comparison.
    if (bytes.size() >= 4 && content.version != kDumpVersion)
      LogLine(g_fmgsLog, "[DMPr] Format compatibility error: %d vs %d.\n", content.version, kDumpVersion);
    LogLine(g_fmgsLog, "[DMPr] %s refused (%s); nothing changed.\n", name, error.c_str());
    return false;
  }

  {
    std::lock_guard<os::CriticalSection> lock(hub.fpLock);
    hub.autoResetDone = 0;
    // The flag is up only while the reset runs under the lock; the page work itself is done by
    // ResetPages at the end, after this block has released the lock.
    hub.pageWorkAfterLock_ = true;
    if (hub.mcduLink)
      hub.mcduLink->ResetAllData(0);
    else
      hub.ResetAllData(false);
    hub.pageWorkAfterLock_ = false;

    // The plan in use is taken under the lock: a revision on a key thread may change it.
    if (!plan) plan = hub.planInUse;
    // The alternate is picked by the same rule as in WriteDump, so a dump of the secondary plan
    // goes back into the secondary's alternate.
    ApplyDump(&content, plan, AlternateOf(hub, plan));
    cRadioSet* radios = hub.root ? hub.root->radioSet : nullptr;
    if (radios && content.extras.hasRadios) TuneRadios(*radios, content.extras.radios);
    if (services && services->DirPageExists())
      services->RestoreDirRadial(content.extras.hasDirRadial ? content.extras.dirRadial : -1);
    LogLine(g_fmgsLog, "[DMPr] Total %d items read, rev: %d.\n", content.items, content.version);
    // Cleared after the content is applied, so the restored plan counts as neither predicted nor
    // having a built profile, whatever ApplyDump left there.
    plan->predicted = 0;
    plan->profileBuilt = 0;

    WriteRestoredLVars(*plan);
    WriteFplData(hub, plan, true, services);
    // The search for the TO waypoint starts at index 1 and passes over pseudo waypoints; nothing
    // is published when no real one follows. It comes after WriteFplData because
    // PublishNextToIndex looks the waypoint up among the lines of the file last written.
    int index = plan->SkipPseudo(1, '+');
    if (plan->RealWptAt(&index, 0, '+') && index > 0 && index < plan->WptCount())
      PublishNextToIndex(*plan, index);
  }
  hub.ResetPages();
  return true;
}

void cLNav::HubServices::WriteDump(cFlightPlan* plan) {
  // The leading :: selects the free function instead of this method. The null name makes it an
  // automatic snapshot, and the navigation object's services are preferred over this object when
  // there is one.
  if (hub) ::WriteDump(*hub, plan, nullptr, nav ? nav->Services() : this);
}
